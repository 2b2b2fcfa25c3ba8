/*
 * Default behaviour for the OpenGL ES shaders: locking and technique selection do nothing,
 * hasTechnique and enabled answer true, the parameter-keyed texture and float setters pass on the
 * parameter's name from toString, and the getters give null or zeros.
 */
#include <gr/ogles/EGL_Shader.h>

namespace gr {

EGL_Shader::EGL_Shader() {}

EGL_Shader::~EGL_Shader() {}

void EGL_Shader::lock(LockType) {}

void EGL_Shader::unlock() {}

void EGL_Shader::setTechnique(const char*) {}

bool EGL_Shader::hasTechnique(const char*) const { return true; }

bool EGL_Shader::enabled() const { return true; }

void EGL_Shader::setTexture(ParamType param, BaseTexture* texture) { setTexture(toString(param), texture); }

void EGL_Shader::setFloat(ParamType param, float value) { setFloat(toString(param), value); }

void EGL_Shader::setMatrixArray(ParamType, math::float4x4**, int) {}

BaseTexture* EGL_Shader::getTexture(const char*) { return nullptr; }

math::float4x4 EGL_Shader::getMatrix(const char*) { return math::float4x4(0.f); }

math::float4 EGL_Shader::getVector(const char*) { return math::float4(0.f, 0.f, 0.f, 0.f); }

float EGL_Shader::getFloat(const char*) { return 0.f; }

}  // namespace gr
