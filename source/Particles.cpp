// The particle system, published to the scripts as the global "particles".
#include <Particles.h>

void Particles::update(float) {}
