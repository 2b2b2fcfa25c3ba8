#ifndef IMG_IMAGEREADER_H
#define IMG_IMAGEREADER_H

#include <gr/SurfaceFormat.h>
#include <io/ByteArrayInputStream.h>
#include <io/FileFormat.h>
#include <io/InputStream.h>
#include <lang/Array.h>
#include <lang/Huffman16.h>
#include <lang/Object.h>

#include <climits>
#include <cstdint>
#include <memory>

namespace img {

/// Reads one image file (BMP, Targa, PNG, PVR or NTX) from a stream and delivers its
/// surfaces, one per readSurface call, in whatever pixel format the caller asks for.
///
/// The constructor (or reset) reads the header; afterwards surfaceWidth(),
/// surfaceHeight(), format() and mipLevels() describe what the file holds, and each
/// readSurface delivers the next surface: the next mip level, or for a PVR cube map
/// the next level of the current face. PVR files are read completely into memory by
/// the header; BMP, Targa and NTX rows are read from the stream by readSurface, and so
/// are a PNG's pixels, which libpng decodes straight into the caller's buffer when the
/// caller asks for the stored format and size.
///
/// Every file is outside input: a bad or truncated file throws io::IOException (or a
/// subclass) whose message names the stream, never reads or writes out of bounds, and
/// leaves the reader unusable. An allocation that fails throws
/// lang::OutOfMemoryException.
///
/// The stream is borrowed: the caller keeps it open, and reads nothing else from it,
/// for the reader's life; the reader never closes it. One thread at a time.
class ImageReader : public lang::Object {
 public:
  /// One surface held in memory: a mip level, or one level of one face.
  class Surface {
   public:
    Surface() : width(0), height(0) {}

    lang::Array<unsigned char> data;  // the pixels, rows packed without padding
    int width;                        // pixels
    int height;                       // pixels
  };

  /// A reader with no surfaces, then reset(in, fmt). Images wider or taller than
  /// maxSide pixels are refused by every reset, before anything is allocated for their
  /// pixels (a texture loader passes the GL's largest texture size).
  ImageReader(io::InputStream* in, io::FileFormat fmt, int maxSide = INT_MAX);
  ~ImageReader() override;

  /// Reads the header of the image that starts at the stream's position, replacing
  /// whatever the reader held. fmt picks the reader: FILEFORMAT_BMP, _TGA, _PNG, _NTX
  /// or _PVR; any other format throws io::IOException.
  ///
  /// Nothing is allocated for pixels the stream cannot hold. A BMP or plain Targa
  /// file must hold every row its header states, and a run-length Targa file the
  /// smallest packets that could code them; a shorter one fails here as reading its
  /// rows would, with io::IOException "Failed to read {bytes} bytes from {stream}" for
  /// the first read the stream cannot serve. A PNG file must hold at least the bytes
  /// that deflate could squeeze the pixels into (it packs at most 1032 bytes into one);
  /// otherwise io::IOException "Image {0} is truncated: {1}x{2} pixels need at least
  /// {3} bytes, {4} are left". A side above the reader's maxSide throws
  /// io::IOException "Image {0} is {1}x{2} pixels, larger than the {3}x{3} allowed".
  void reset(io::InputStream* in, io::FileFormat fmt);

  /// Writes the current surface to data and moves on to the next one.
  ///
  /// data receives the surface in format, rows pitch bytes apart; palette and
  /// paletteFormat describe the destination palette when format is P4 or P8 (a
  /// palettized format without a palette throws lang::Exception). width and height
  /// must be surfaceWidth() and surfaceHeight(), and data must hold height rows of
  /// pitch bytes, each at least (width x format.bitsPerPixel() + 7) / 8 bytes. A PVRTC or
  /// ETC1 surface is copied as it is stored: format must be the file's format() and
  /// data must hold format.getMemoryUsage(width, height) bytes, else io::IOException.
  /// A block-compressed destination for any other file receives nothing.
  ///
  /// May be called at most once per stored surface. Throws io::IOException for
  /// missing or corrupt pixel data.
  void readSurface(void* data, int pitch, int width, int height, gr::SurfaceFormat format,
                   const void* palette, gr::SurfaceFormat paletteFormat);

  /// The format of the stored pixels: P4 or P8 for palettized images, the stored
  /// compressed format for PVRTC and ETC1 files.
  gr::SurfaceFormat format() const { return m_format; }
  /// Mip levels stored per face; 1 unless a PVR header says more.
  int mipLevels() const { return m_mipLevels; }
  /// Width of the surface that the next readSurface delivers, in pixels.
  int surfaceWidth() const { return m_width; }
  /// Height of the surface that the next readSurface delivers, in pixels.
  int surfaceHeight() const { return m_height; }

  /// The unsigned 16-bit little-endian value at byte offset of buf.
  static unsigned getUInt16LE(const void* buf, int offset);
  /// The unsigned 32-bit little-endian value at byte offset of buf.
  static unsigned getUInt32LE(const void* buf, int offset);
  /// Reads exactly bytes bytes from in into buf with one read call; fewer throws
  /// io::IOException "Failed to read {bytes} bytes from {stream}".
  static void readFully(io::InputStream* in, void* buf, int bytes);
  /// Reads count colour-map entries of bytesPerEntry bytes (0 to 4; count at most 256)
  /// into map, 4 bytes per entry. An entry stored blue, green, red (, fourth byte)
  /// becomes red, green, blue, fourth byte, with 0 for a missing fourth byte. Throws
  /// as readFully does.
  static void readColorMap(io::InputStream* in, int bytesPerEntry, int count, unsigned char* map);

 private:
  enum { COLORMAP_BYTES = 1024 };

  io::InputStream* m_in;                   // borrowed; &m_bytes for a Huffman-coded NTX
  int m_maxSide;                           // the largest width or height taken, pixels
  int m_width;                             // current surface, pixels
  int m_height;                            // current surface, pixels
  int m_bitsPerPixel;                      // of the stored pixels, as the header gives them
  int m_bytesPerScanline;                  // of a stored row, padding included
  int m_mipLevels;                         // per face
  int m_surfaces;                          // stored surfaces, all faces
  int m_surfaceIndex;                      // the surface the next readSurface delivers
  unsigned char m_colorMap[COLORMAP_BYTES];  // up to 256 entries of m_paletteFormat
  gr::SurfaceFormat m_format;              // of the stored pixels
  gr::SurfaceFormat m_paletteFormat;       // of the colour-map entries; UNKNOWN without one
  io::FileFormat m_fileFormat;
  bool m_bottomUp;                         // stored rows run from the bottom row up
  bool m_rle;                              // rows are Targa run-length packets
  lang::Array<Surface> m_surfaceData;      // decoded surfaces of PNG and PVR files
  io::ByteArrayInputStream m_bytes;        // decoded data of a Huffman-coded NTX file
  lang::Huffman16 m_huffman;

  struct PngDecoder;                       // libpng's state from a PNG header to its pixels
  struct PngDecoderDelete {
    void operator()(PngDecoder* d) const;
  };
  std::unique_ptr<PngDecoder, PngDecoderDelete> m_png;  // until the PNG's pixels are read

  /// Throws the size error when a side exceeds m_maxSide.
  void checkSize(int64_t width, int64_t height) const;
  /// Throws the truncation error when the stream holds fewer than needed bytes.
  void checkAvailable(int64_t needed, int64_t width, int64_t height) const;
  /// For a BMP or Targa header that has set the size and row layout: when the stream
  /// holds fewer than m_height rows of at least rowBytes bytes each, throws what reading
  /// the rows would throw (a run-length file is decoded, without keeping a pixel, up to
  /// the read that fails).
  void checkRowsAvailable(int64_t rowBytes);
  void readHeader_bmp();
  void readHeader_tga();
  void readHeader_png();
  void readHeader_pvr();
  void readHeader_ntx();
  /// Decodes one run-length row into row, or only reads it past when row is null.
  void readScanline_tgaRLE(unsigned char* row);
  void readScanlines(void* data, int pitch, int width, int height, gr::SurfaceFormat format,
                     const void* palette, gr::SurfaceFormat paletteFormat);
  void readSurfaceFromSurfaceBuffer(void* data, int pitch, int width, int height,
                                    gr::SurfaceFormat format, const void* palette,
                                    gr::SurfaceFormat paletteFormat);
  void readSurface_png(void* data, int pitch, int width, int height, gr::SurfaceFormat format,
                       const void* palette, gr::SurfaceFormat paletteFormat);

  ImageReader(const ImageReader&) = delete;
  ImageReader& operator=(const ImageReader&) = delete;
};

}  // namespace img

#endif
