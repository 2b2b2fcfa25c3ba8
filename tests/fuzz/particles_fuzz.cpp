// Fuzz target of hgr::ParticleSystem::Description: any property text reads into a
// description or is refused with io::IOException, and a description that reads is
// checked, which accepts it or refuses it with io::IOException.

#include <hgr/ParticleSystem.h>
#include <io/ByteArrayInputStream.h>
#include <io/IOException.h>
#include <lang/Ptr.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  io::ByteArrayInputStream in(data, int(size));
  lang::Ptr<hgr::ParticleSystem::Description> d = new hgr::ParticleSystem::Description;
  try {
    d->read(&in);
    d->check("fuzz.prs");
  } catch (const io::IOException&) {
  }
  return 0;
}
