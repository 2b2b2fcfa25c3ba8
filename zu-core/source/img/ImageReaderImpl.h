// Helpers shared by the image reader's source files; not part of the public interface.
#ifndef IMG_IMAGEREADERIMPL_H
#define IMG_IMAGEREADERIMPL_H

#include <gr/SurfaceFormat.h>
#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <io/InputStream.h>
#include <lang/Format.h>
#include <lang/String.h>

#include <cstdint>

namespace img {
namespace detail {

/// A stream or format failure.
[[noreturn]] void throwIO(const lang::Format& msg);

/// The failure of a read of bytes that in could not serve in full.
[[noreturn]] void throwShortRead(io::InputStream* in, int64_t bytes);

/// A file whose contents cannot be valid.
[[noreturn]] void throwCorrupt(const lang::Format& msg);

/// v in decimal. Header fields are up to 32 bits unsigned and sizes 64 bits, which the
/// message formatter would otherwise print in exponent form or saturate.
lang::String decimal(int64_t v);

/// The block-compressed formats that readers store and hand on as they are: the four
/// PVRTC formats and ETC1.
bool isStoredCompressed(gr::SurfaceFormat::SurfaceFormatType t);

}  // namespace detail
}  // namespace img

#endif
