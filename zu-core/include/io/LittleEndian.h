// Little-endian fields of binary headers held in memory (image and sound files). The
// streams' typed reads (io::DataInputStream) are big-endian; these are the other order.
#ifndef IO_LITTLEENDIAN_H
#define IO_LITTLEENDIAN_H

namespace io {

/// The unsigned 16-bit little-endian value at byte offset of buf. The caller checks that
/// the two bytes lie inside buf.
inline unsigned getUInt16LE(const void* buf, int offset) {
  const unsigned char* p = static_cast<const unsigned char*>(buf) + offset;
  return unsigned(p[0]) | unsigned(p[1]) << 8;
}

/// The unsigned 32-bit little-endian value at byte offset of buf. The caller checks that
/// the four bytes lie inside buf.
inline unsigned getUInt32LE(const void* buf, int offset) {
  const unsigned char* p = static_cast<const unsigned char*>(buf) + offset;
  return unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24;
}

}  // namespace io

#endif
