// Textures and palettes: loading image files of every kind into textures and images
// and drawing them on the screen, uploads in other formats, render targets GL cannot
// render into, and palette entries.

#include "GrTestSupport.h"

#include <support/ImageWriters.h>
#include <support/Messages.h>
#include <support/TempFolder.h>

#include <gr/GraphicsException.h>
#include <gr/Image.h>
#include <gr/Palette.h>
#include <gr/Texture.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_Texture.h>
#include <io/IOException.h>
#include <lang/Exception.h>

#include <platform/pvrtc.h>

#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

using gr::Context;
using platform::GLEntry;
using platform::GLRecorder;
using zutest::Bytes;
using SF = gr::SurfaceFormat;

namespace {

using zutest::TempFolder;
using zutest::writeFile;

// Colours as 0xAARRGGBB, all opaque, and compared as such with the screen's pixels.
const std::uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;

// An 8x8 picture of four 4x4 quadrants: red, green / blue, white.
std::uint32_t quadrant(int x, int y) { return y < 4 ? (x < 4 ? RED : GREEN) : (x < 4 ? BLUE : WHITE); }

// The picture's rows, each pixel encoded by put (which appends its bytes).
Bytes rowsOf(int w, int h, const std::function<void(Bytes&, std::uint32_t)>& put) {
  // Rows go top to bottom and pixels left to right; for example rgb appends 3 bytes a pixel, so 8
  // x 8 gives 192 bytes.
  Bytes b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(b, quadrant(x, y));
  return b;
}

unsigned r8(std::uint32_t c) { return (c >> 16) & 255; }
unsigned g8(std::uint32_t c) { return (c >> 8) & 255; }
unsigned b8(std::uint32_t c) { return c & 255; }

// Blue, green and red in that order, the byte order BMP and Targa keep for pixels.
void bgr(Bytes& b, std::uint32_t c) { b.insert(b.end(), {std::uint8_t(b8(c)), std::uint8_t(g8(c)), std::uint8_t(r8(c))}); }
void bgra(Bytes& b, std::uint32_t c) { bgr(b, c), b.push_back(std::uint8_t(c >> 24)); }
void rgb(Bytes& b, std::uint32_t c) { b.insert(b.end(), {std::uint8_t(r8(c)), std::uint8_t(g8(c)), std::uint8_t(b8(c))}); }
void rgba(Bytes& b, std::uint32_t c) { rgb(b, c), b.push_back(std::uint8_t(c >> 24)); }
void le16(Bytes& b, unsigned v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
// Five bits per channel from the top of each byte, with the top bit 0; for example GREEN gives 31
// << 5 = 0x03E0, written little-endian.
void x1r5g5b5(Bytes& b, std::uint32_t c) { le16(b, (r8(c) >> 3) << 10 | (g8(c) >> 3) << 5 | b8(c) >> 3); }
// For example GREEN gives 63 << 5 = 0x07E0 and WHITE 0xFFFF, each written low byte first.
void r5g6b5(Bytes& b, std::uint32_t c) { le16(b, (r8(c) >> 3) << 11 | (g8(c) >> 2) << 5 | b8(c) >> 3); }

// The PVRTC blocks of the picture (4bpp, 2 x 2 blocks, each of one colour A): the
// colours are exact at the block centres (2, 2), (6, 2), (2, 6) and (6, 6).
Bytes pvrtcQuadrants() {
  const std::uint16_t a[4] = {0xFC00, 0x801E, 0x83E0, 0xFFFE};  // red, blue, green, white in storage order
  Bytes b;
  for (std::uint16_t colourA : a) {
    // Each 8-byte block starts with four zero bytes, then colour A and the word 0x8000, both
    // little-endian; the four blocks make 32 bytes.
    b.insert(b.end(), 4, 0);
    le16(b, colourA);
    le16(b, 0x8000);
  }
  return b;
}

// Draws the whole texture onto the w x h rectangle at (x, y) with a "sprite" shader.
void drawTexture(gr::EGL_Context& c, gr::Texture* texture, int x, int y, int w, int h) {
  gr::VertexFormat f;
  f.addPosition(gr::VertexFormat::FLOAT3);
  f.addTextureCoordinate(gr::VertexFormat::FLOAT2);
  gr::Primitive* p = c.getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLESTRIP, f, 4, 0);
  // The pixel rectangle is turned into normalized device coordinates through grtest, so that with
  // the orthographic projection it lands on exactly those pixels.
  const float l = grtest::ndcX(c, float(x)), r = grtest::ndcX(c, float(x + w));
  const float t = grtest::ndcY(c, float(y)), b = grtest::ndcY(c, float(y + h));
  const math::float4 pos[4] = {{l, t, 0, 1}, {r, t, 0, 1}, {l, b, 0, 1}, {r, b, 0, 1}};
  const math::float4 uv[4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}};
  p->setVertexPositions(0, pos, 4);
  p->setVertexTextureCoordinates(0, 0, uv, 4);
  p->setVertexRangeBegin(0);
  p->setVertexRangeEnd(4);
  // Each call makes its own sprite shader, which lets its texture go when the function returns.
  lang::Ptr<gr::Shader> sprite(c.createShader("sprite", 0));
  sprite->setTexture("BASEMAP", texture);
  c.setOrthographicProjection();
  // Identity world and view matrices, so only the projection places the quad.
  sprite->setMatrix(gr::Shader::WORLDTM, math::float4x4(1.f));
  sprite->setMatrix(gr::Shader::VIEWTM, math::float4x4(1.f));
  p->setShader(sprite);
  grtest::withShader(sprite, [&] { p->render(); });
  p->setShader(nullptr);
}

class TextureTest : public grtest::ContextTest {
 protected:
  // Writes the file into the test's folder and returns its path.
  lang::String file(const std::string& name, const Bytes& bytes) {
    // Each test gets its own TempFolder, so equal file names in different tests do not clash.
    const std::string path = m_folder / name;
    writeFile(path, std::string(bytes.begin(), bytes.end()));
    return lang::String(path.c_str());
  }

  // Clears the screen to black, draws the image 1:1 at (x, y) and presents.
  void show(gr::Image* image, int x = 0, int y = 0) {
    gr::EGL_Context& c = context();
    c.clear(0xFF000000, true, false, false);
    // The whole image is drawn as its source rectangle at the given point, at its own size.
    image->draw(&c, float(x), float(y), 0, 0, image->width(), image->height());
    c.present();
  }

  // The four quadrant centres of the picture drawn at (x, y).
  void expectQuadrants(int x = 0, int y = 0) {
    // Quadrant centres, two pixels inside each 4 x 4 quadrant, where filtering has no neighbouring
    // colour to mix in.
    EXPECT_TRUE(screen().pixelIs(x + 2, y + 2, RED));
    EXPECT_TRUE(screen().pixelIs(x + 6, y + 2, GREEN));
    EXPECT_TRUE(screen().pixelIs(x + 2, y + 6, BLUE));
    EXPECT_TRUE(screen().pixelIs(x + 6, y + 6, WHITE));
  }

  TempFolder m_folder;
};

// A file to write and the texture format its loaded image is expected to have.
struct FileCase {
  const char* name;
  std::function<Bytes()> write;
  SF::SurfaceFormatType textureFormat;
};

const std::vector<FileCase>& fileCases() {
  // Built once; the second test picks entries 0 (rgb.png) and 11 (pvrtc4.pvr) from it by position.
  static const std::vector<FileCase> cases = {
      {"rgb.png",
       [] {
         zutest::PngImage p;
         p.width = p.height = 8;
         p.colorType = PNG_COLOR_TYPE_RGB;
         p.rows = rowsOf(8, 8, rgb);
         return zutest::writePng(p);
       },
       SF::SURFACE_B8G8R8},
      {"rgba.png",
       [] {
         zutest::PngImage p;
         p.width = p.height = 8;
         p.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
         p.rows = rowsOf(8, 8, rgba);
         return zutest::writePng(p);
       },
       SF::SURFACE_A8B8G8R8},
      {"palette.png",
       [] {
         zutest::PngImage p;
         p.width = p.height = 8;
         p.colorType = PNG_COLOR_TYPE_PALETTE;
         // The palette has no alpha, yet the image is still expected to load as A8B8G8R8.
         p.palette = {RED & 0xFFFFFF, GREEN & 0xFFFFFF, BLUE & 0xFFFFFF, WHITE & 0xFFFFFF};
         p.rows = rowsOf(8, 8, [](Bytes& b, std::uint32_t c) {
           // Each quadrant's colour becomes its index in the palette above.
           b.push_back(c == RED ? 0 : c == GREEN ? 1 : c == BLUE ? 2 : 3);
         });
         return zutest::writePng(p);
       },
       SF::SURFACE_A8B8G8R8},
      {"rgb24.bmp",
       [] {
         zutest::BmpImage b;
         b.width = b.height = 8;
         b.bits = 24;
         b.rows = rowsOf(8, 8, bgr);
         return zutest::writeBmp(b);
       },
       SF::SURFACE_B8G8R8},
      // No GL form of their own: X8R8G8B8 and R5G5B5 arrive converted.
      {"x32.bmp",
       [] {
         zutest::BmpImage b;
         b.width = b.height = 8;
         b.bits = 32;
         // A 32-bit bitmap whose fourth byte is 0 on every pixel; it is expected to load as
         // B8G8R8.
         b.rows = rowsOf(8, 8, [](Bytes& r, std::uint32_t c) { bgr(r, c), r.push_back(0); });
         return zutest::writeBmp(b);
       },
       SF::SURFACE_B8G8R8},
      {"r16.bmp",
       [] {
         zutest::BmpImage b;
         b.width = b.height = 8;
         b.bits = 16;
         b.rows = rowsOf(8, 8, x1r5g5b5);
         return zutest::writeBmp(b);
       },
       SF::SURFACE_R5G6B5},
      {"p8.bmp",
       [] {
         zutest::BmpImage b;
         b.width = b.height = 8;
         b.bits = 8;
         b.palette = {RED & 0xFFFFFF, GREEN & 0xFFFFFF, BLUE & 0xFFFFFF, WHITE & 0xFFFFFF};
         // Only four palette entries are declared as used.
         b.colorsUsed = 4;
         b.rows = rowsOf(8, 8, [](Bytes& r, std::uint32_t c) {
           r.push_back(c == RED ? 0 : c == GREEN ? 1 : c == BLUE ? 2 : 3);
         });
         return zutest::writeBmp(b);
       },
       SF::SURFACE_A8B8G8R8},
      {"argb32.tga",
       [] {
         zutest::TgaImage t;
         t.width = t.height = 8;
         t.bits = 32;
         t.rows = rowsOf(8, 8, bgra);
         return zutest::writeTga(t);
       },
       SF::SURFACE_A8B8G8R8},
      {"rle24.tga",
       [] {
         zutest::TgaImage t;
         t.width = t.height = 8;
         t.bits = 24;
         t.rle = true;
         // Run-length packets and rows stored top first, in the same file.
         t.topDown = true;
         t.rows = rowsOf(8, 8, bgr);
         return zutest::writeTga(t);
       },
       SF::SURFACE_B8G8R8},
      {"r16.tga",
       [] {
         zutest::TgaImage t;
         t.width = t.height = 8;
         t.bits = 16;
         t.rows = rowsOf(8, 8, x1r5g5b5);
         return zutest::writeTga(t);
       },
       SF::SURFACE_R5G6B5},
      {"r565.pvr",
       [] {
         zutest::PvrHeader h;
         h.width = h.height = 8;
         h.flags = 0x13;
         h.bits = 16;
         return zutest::writePvr(h, rowsOf(8, 8, r5g6b5));
       },
       SF::SURFACE_R5G6B5},
      {"pvrtc4.pvr",
       [] {
         zutest::PvrHeader h;
         h.width = h.height = 8;
         h.flags = 0x8019;
         h.bits = 4;
         return zutest::writePvr(h, pvrtcQuadrants());
       },
       SF::SURFACE_RGBA_PVRTC_GL_4BPP},
      {"argb.ntx",
       [] {
         zutest::NtxImage n;
         n.width = n.height = 8;
         n.pixelFormat = SF::SURFACE_A8R8G8B8;
         // Bytes in blue, green, red, alpha order for an A8R8G8B8 file; the image is expected as
         // A8B8G8R8.
         n.rows = rowsOf(8, 8, bgra);
         return zutest::writeNtx(n);
       },
       SF::SURFACE_A8B8G8R8},
      {"p8huffman.ntx",
       [] {
         zutest::NtxImage n;
         n.width = n.height = 8;
         n.pixelFormat = SF::SURFACE_R5G6B5;
         n.paletteEntries = 4;
         n.huffman = true;
         // The four palette colours as R5G6B5, appended in index order 0 to 3.
         for (std::uint32_t c : {RED, GREEN, BLUE, WHITE}) r5g6b5(n.palette, c);
         n.rows = rowsOf(8, 8, [](Bytes& r, std::uint32_t c) {
           r.push_back(c == RED ? 0 : c == GREEN ? 1 : c == BLUE ? 2 : 3);
         });
         return zutest::writeNtx(n);
       },
       SF::SURFACE_A8B8G8R8},
  };
  return cases;
}

TEST_F(TextureTest, ImagesLoadFromEveryKindOfFileAndShowTheirPixels) {
  gr::EGL_Context& c = context();
  for (const FileCase& k : fileCases()) {
    SCOPED_TRACE(k.name);
    // The counters are reset for each file, so allocatedImages below counts only this image.
    c.statistics().reset();
    lang::Ptr<gr::Image> image(c.createImage(file(k.name, k.write())));
    EXPECT_EQ(image->width(), 8);
    EXPECT_EQ(image->height(), 8);
    EXPECT_EQ(image->format().type(), k.textureFormat);
    EXPECT_EQ(c.statistics().allocatedImages, 1);
    // Drawn away from the origin, so a wrong offset or a flipped row order shows in the checks.
    show(image, 100, 200);
    expectQuadrants(100, 200);
    EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));
  }
}

TEST_F(TextureTest, TexturesLoadFromFilesAndDrawThroughAShader) {
  gr::EGL_Context& c = context();
  // Copies of entries 0 and 11 of the table: one PNG and one compressed PVRTC file.
  for (const FileCase& k : {fileCases()[0], fileCases()[11]}) {
    SCOPED_TRACE(k.name);
    c.statistics().reset();
    lang::Ptr<gr::Texture> texture(c.createTexture(file(k.name, k.write())));
    EXPECT_EQ(texture->rect(), gr::Rect(0, 0, 8, 8));
    EXPECT_EQ(texture->format().type(), k.textureFormat);
    EXPECT_EQ(c.statistics().allocatedTextures, 1);
    // The reported texture memory equals what the texture's own format needs for 8 x 8 pixels.
    EXPECT_EQ(c.statistics().allocatedTextureMemory, texture->format().getMemoryUsage(8, 8));

    c.clear(0xFF000000, true, false, false);
    drawTexture(c, texture, 0, 0, 8, 8);
    c.present();
    expectQuadrants();
  }
}

TEST_F(TextureTest, ImageOfAnOddSizeSitsInThePowerOfTwoTextureAndIsCounted) {
  // A single-level 60x30 A8R8G8B8 file.
  zutest::TgaImage t;
  t.width = 60;
  t.height = 30;
  t.bits = 32;
  // 60 x 30 pixels of one colour, 4 bytes each.
  for (int i = 0; i < 60 * 30; ++i) bgra(t.rows, 0xFF102030);
  gr::EGL_Context& c = context();
  lang::Ptr<gr::Image> image(c.createImage(file("odd.tga", zutest::writeTga(t))));
  EXPECT_EQ(image->width(), 60);
  EXPECT_EQ(image->height(), 30);
  // The texture is rounded up to powers of two: 60 to 64 and 30 to 32.
  EXPECT_EQ(image->getTexture()->width(), 64);
  EXPECT_EQ(image->getTexture()->height(), 32);
  const Context::Statistics& s = c.statistics();
  EXPECT_EQ(s.allocatedImages, 1);
  // The image counts 60 * 30 * 4 = 7200 bytes, and its texture 64 * 32 * 4 = 8192.
  EXPECT_EQ(s.allocatedImageMemory, 60 * 30 * 4);
  EXPECT_EQ(s.allocatedTextures, 1);
  EXPECT_EQ(s.allocatedTextureMemory, 64 * 32 * 4);
  show(image, 10, 10);
  EXPECT_TRUE(screen().regionIs(10, 10, 60, 30, 0xFF102030));
  // (70, 20) is right of the 60 pixels drawn from x = 10, inside the texture's padding, and stays
  // black.
  EXPECT_TRUE(screen().pixelIs(70, 20, 0xFF000000));
}

TEST_F(TextureTest, PvrtcMipChainIsUploadedLevelByLevel) {
  // 8x8 with a full chain of four levels, 32 bytes each (two by two blocks at least).
  zutest::PvrHeader h;
  h.width = h.height = 8;
  // Three mip levels after the first, so 8, 4, 2 and 1 pixels wide.
  h.mipCount = 3;
  h.flags = 0x19;
  h.bits = 4;
  // The first level holds the quadrants, the smaller ones are blue.
  Bytes data = pvrtcQuadrants();
  for (int level = 1; level < 4; ++level)
    for (int block = 0; block < 4; ++block) data.insert(data.end(), {0, 0, 0, 0, 0x1E, 0x80, 0x00, 0x80});
  gr::EGL_Context& c = context();
  const lang::String name = file("chain.pvr", zutest::writePvr(h, data));
  GLRecorder rec;
  lang::Ptr<gr::Texture> texture(c.createTexture(name));
  // Only the compressed uploads are kept, one for each level.
  const std::vector<platform::GLCall> uploads = rec.callsTo(GLEntry::glCompressedTexImage2D);
  ASSERT_EQ(uploads.size(), 4u);
  for (int level = 0; level < 4; ++level) {
    const platform::GLCall& call = uploads[size_t(level)];
    // In order: level, internal format, width 8 >> level (8, 4, 2, 1) and 32 bytes each, since
    // even 1 x 1 takes four blocks.
    EXPECT_EQ(call.args[1].integer, level);
    EXPECT_EQ(call.args[2].integer, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG);
    EXPECT_EQ(call.args[3].integer, 8 >> level);
    EXPECT_EQ(call.args[6].integer, 32);
  }
  // Four levels at 32 bytes each make 128 bytes.
  EXPECT_EQ(c.statistics().allocatedTextureMemory, 4 * 32);
  EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));

  // A full chain gets mipmapped filtering: drawn at half size, level 1 shows.
  c.clear(0xFF000000, true, false, false);
  drawTexture(c, texture, 0, 0, 8, 8);
  // Drawn at half size, mipmapped filtering picks level 1, which is all blue.
  drawTexture(c, texture, 20, 0, 4, 4);
  c.present();
  expectQuadrants();
  EXPECT_TRUE(screen().regionIs(20, 0, 4, 4, BLUE));
}

TEST_F(TextureTest, FileErrorsReachTheCallerAndLeaveNothingBehind) {
  gr::EGL_Context& c = context();
  zutest::BmpImage b;
  b.width = b.height = 8;
  b.rows = rowsOf(8, 8, bgr);
  Bytes truncated = zutest::writeBmp(b);
  // The file loses its last 20 bytes, cutting into its final row.
  truncated.resize(truncated.size() - 20);
  zutest::NtxImage depth;
  depth.width = depth.height = 2;
  depth.pixelFormat = SF::SURFACE_D16;
  // 2 x 2 pixels at 2 bytes each: 8 bytes of rows.
  depth.rows.assign(8, 0);

  const std::string missing = m_folder / "missing.png";
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { c.createImage(lang::String(missing.c_str())); }),
            "Failed to open " + missing);
  const lang::String jpg = file("photo.jpg", Bytes(64, 0xFF));
  EXPECT_EQ(zutest::thrown<io::IOException>([&] { c.createTexture(jpg); }),
            "Unsupported image file format while reading " + zutest::text(jpg));
  const lang::String cut = file("cut.bmp", truncated);
  // Only the presence of a message is checked, not its wording.
  EXPECT_NE(zutest::thrown<io::IOException>([&] { c.createImage(cut); }), "");
  const lang::String d16 = file("depth.ntx", zutest::writeNtx(depth));
  EXPECT_EQ(zutest::thrown<gr::GraphicsException>([&] { c.createTexture(d16); }),
            "Cannot load " + zutest::text(d16) + ": its pixel format D16 has no texture format");

  // Nothing is left bound, and GL has seen no error.
  EXPECT_EQ(EGL_State::sm_current.boundTexture(0), 0u);
  EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));
}

// The most the process has held at once, in KiB.
long peakKiB() {
  // The resource usage of this process, whose ru_maxrss field holds its peak resident size.
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

TEST_F(TextureTest, OversizedImagesFailBeforeAnythingLargeIsAllocated) {
  gr::EGL_Context& c = context();
  // Overwrites two bytes at a given offset, unlike the file-level le16, which appends them.
  auto le16 = [](Bytes& b, size_t at, unsigned v) { b[at] = std::uint8_t(v), b[at + 1] = std::uint8_t(v >> 8); };
  // A 4-bit bitmap with its 16-colour table and no rows: 118 bytes.
  zutest::BmpImage b;
  b.width = b.height = 1;
  b.bits = 4;
  b.palette.assign(16, 0x808080);
  b.rows = Bytes(1, 0);
  Bytes bmp = zutest::writeBmp(b);
  bmp.resize(bmp.size() - 4);  // the row, padded to 4 bytes
  // Offsets 18 and 22 hold the bitmap's width and height, now 16384 each; at 4 bits per pixel one
  // row needs 8192 bytes, which the file no longer has.
  le16(bmp, 18, 16384);
  le16(bmp, 22, 16384);
  // An 8-bit Targa with a 16-entry, 32-bit colour map and no rows: 82 bytes; and a
  // run-length one.
  zutest::TgaImage t;
  t.width = t.height = 1;
  t.bits = 8;
  t.colorMapBits = 32;
  t.palette.assign(16, 0x808080);
  t.rows = Bytes(1, 0);
  Bytes tga = zutest::writeTga(t);
  tga.resize(tga.size() - 1);
  // Offsets 12 and 14 hold the Targa's width and height: 16384 bytes a row at 8 bits.
  le16(tga, 12, 16384);
  le16(tga, 14, 16384);
  Bytes rle = tga;
  // Image type 9 is the run-length colour-mapped form of the same file, whose first read is a
  // single packet byte.
  rle[2] = 9;
  // A PNG wider than any texture can be, its rows (one grey pixel after another)
  // packing into a few bytes.
  const int largest = grtest::glInteger(GL_MAX_TEXTURE_SIZE);
  zutest::PngImage p;
  // One pixel wider than GL_MAX_TEXTURE_SIZE, so the size check refuses it before any row is read.
  p.width = largest + 1;
  p.height = 2;
  p.colorType = 0;
  // Both rows of 8-bit grey in one run of equal bytes, which the PNG writer packs small.
  p.rows = Bytes(size_t(p.width) * 2, 0x80);
  const Bytes png = zutest::writePng(p);

  // Peak memory before the failing loads, compared with the peak afterwards.
  const long before = peakKiB();
  const struct {
    const char* name;
    Bytes bytes;
    std::string before;  // the message: before the path
    std::string after;   // and after it
  } cases[] = {
      // The short files fail as reading their first row would.
      {"huge.bmp", bmp, "Failed to read 8192 bytes from ", ""},
      {"huge.tga", tga, "Failed to read 16384 bytes from ", ""},
      {"huge_rle.tga", rle, "Failed to read 1 bytes from ", ""},
      {"wide.png", png, "Image ",
       " is " + std::to_string(largest + 1) + "x2 pixels, larger than the " + std::to_string(largest) + "x" +
           std::to_string(largest) + " allowed"},
  };
  for (const auto& k : cases) {
    const lang::String path = file(k.name, k.bytes);
    // Each message is the part before the path, the path as zutest::text writes it, then the part
    // after.
    const std::string expected = k.before + zutest::text(path) + k.after;
    EXPECT_EQ(zutest::thrown<io::IOException>([&] { c.createTexture(path); }), expected);
    // createImage must fail the same way as createTexture and give the same message.
    EXPECT_EQ(zutest::thrown<io::IOException>([&] { c.createImage(path); }), expected);
  }
  // 14-byte file header, 40-byte info header and 16 four-byte colours.
  EXPECT_EQ(bmp.size(), 118u);
  // 18-byte header and 16 four-byte map entries.
  EXPECT_EQ(tga.size(), 82u);
  // Each of them once allocated (and cleared) hundreds of MiB before failing.
  EXPECT_LT(peakKiB() - before, 64 * 1024);
}

TEST_F(TextureTest, CompatibleFormats) {
  // Whether DXT1 stays compressed depends on this extension, so the last case's expected format
  // does too.
  const bool dxt1 = platform::hasGLExtension("GL_EXT_texture_compression_dxt1");
  struct Case {
    SF::SurfaceFormatType from, to;
  } cases[] = {
      {SF::SURFACE_R5G6B5, SF::SURFACE_R5G6B5},       {SF::SURFACE_P8, SF::SURFACE_A8B8G8R8},
      {SF::SURFACE_P4, SF::SURFACE_A8B8G8R8},         {SF::SURFACE_R8G8B8, SF::SURFACE_B8G8R8},
      {SF::SURFACE_A8R8G8B8, SF::SURFACE_A8B8G8R8},   {SF::SURFACE_X8R8G8B8, SF::SURFACE_B8G8R8},
      {SF::SURFACE_R5G5B5, SF::SURFACE_R5G6B5},       {SF::SURFACE_A1R5G5B5, SF::SURFACE_R5G5B5A1},
      {SF::SURFACE_A4R4G4B4, SF::SURFACE_R4G4B4A4},   {SF::SURFACE_A8, SF::SURFACE_A8L8},
      {SF::SURFACE_DXT5, SF::SURFACE_A8B8G8R8},       {SF::SURFACE_A32B32G32R32F, SF::SURFACE_A8B8G8R8},
      {SF::SURFACE_RGB_PVRTC_GL_2BPP, SF::SURFACE_RGB_PVRTC_GL_2BPP},
      {SF::SURFACE_ETC1_RGB_4BPP, SF::SURFACE_ETC1_RGB_4BPP},
      {SF::SURFACE_D16, SF::SURFACE_D16},
      {SF::SURFACE_DXT1, dxt1 ? SF::SURFACE_DXT1 : SF::SURFACE_A8B8G8R8},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(gr::convertToCompatibleSurfaceFormat(k.from).type(), k.to) << SF(k.from).toString();
    // Every converted format has a GL form except D16, which converts to itself.
    EXPECT_EQ(gr::EGL_Texture::hasGLFormat(k.to), k.to != SF::SURFACE_D16) << SF(k.to).toString();
  }
}

// Pixels given in another format than the texture's arrive converted.
TEST_F(TextureTest, BltConvertsPixelsOfOtherFormats) {
  gr::EGL_Context& c = context();
  // 0xAARRGGBB values as A8R8G8B8 pixels, into an A8B8G8R8 texture.
  lang::Ptr<gr::Image> argb(c.createImage(8, 8, 0, SF::SURFACE_A8R8G8B8, nullptr));
  // Asking for A8R8G8B8 gives an image in A8B8G8R8.
  EXPECT_EQ(argb->format().type(), SF::SURFACE_A8B8G8R8);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels.push_back(quadrant(x, y));
  // A pitch of 32 bytes is 8 pixels of 4 bytes.
  argb->blt(0, 0, pixels.data(), 32, 0, 8, 8, SF::SURFACE_A8R8G8B8, nullptr, SF());
  show(argb);
  expectQuadrants();

  // Palette indices need their palette.
  lang::Ptr<gr::Image> p8(c.createImage(8, 8, 0, SF::SURFACE_P8, nullptr));
  const std::uint8_t index[4] = {0, 1, 2, 3};
  // 256 entries with only the first four set, the rest zero.
  const std::uint32_t palette[256] = {RED, GREEN, BLUE, WHITE};
  Bytes indices;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) indices.push_back(index[quadrant(x, y) == RED ? 0 : quadrant(x, y) == GREEN ? 1 : quadrant(x, y) == BLUE ? 2 : 3]);
  // Indices given without a palette are refused with an exception that carries a message.
  EXPECT_NE(zutest::thrown<lang::Exception>(
                [&] { p8->blt(0, 0, indices.data(), 8, 0, 8, 8, SF::SURFACE_P8, nullptr, SF()); }),
            "");
  // The same indices with the palette given in A8R8G8B8 load and show the four quadrants.
  p8->blt(0, 0, indices.data(), 8, 0, 8, 8, SF::SURFACE_P8, palette, SF::SURFACE_A8R8G8B8);
  show(p8);
  expectQuadrants();

  // DXT blocks: DXT1 kept compressed where GL names the extension (and decoded on
  // upload if it still refuses them), decoded into A8B8G8R8 where it does not (here
  // with the extension hidden); DXT3 is always decoded.
  const std::uint8_t redBlock[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};  // both colours R5G6B5 red
  struct Case {
    const char* what;
    SF::SurfaceFormatType format;
    bool hideExtension;
  } cases[] = {{"DXT1", SF::SURFACE_DXT1, false}, {"DXT1 without the extension", SF::SURFACE_DXT1, true},
               {"DXT3", SF::SURFACE_DXT3, false}};
  // Static, so the capture-free lambda below can call it and still converts to the function
  // pointer that glGetString holds.
  static const GLubyte* (*realGetString)(GLenum) = nullptr;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Bytes block(redBlock, redBlock + 8);
    // A DXT3 block is 16 bytes: 8 bytes of explicit alpha, all set here, before the same colour
    // block.
    if (k.format == SF::SURFACE_DXT3) block.insert(block.begin(), 8, 0xFF);  // opaque explicit alpha
    realGetString = platform::gl.glGetString;
    if (k.hideExtension)
      platform::gl.glGetString = [](GLenum name) -> const GLubyte* {
        // Only the extension list is replaced, with one that lacks the DXT1 name; every other
        // query goes to the saved function.
        return name == GL_EXTENSIONS ? reinterpret_cast<const GLubyte*>("GL_OES_framebuffer_object") : realGetString(name);
      };
    {
      lang::Ptr<gr::Image> dxt(c.createImage(4, 4, 0, k.format, nullptr));
      // A pitch of 0 for compressed blocks.
      dxt->blt(0, 0, block.data(), 0, 0, 4, 4, k.format, nullptr, SF());
      // The image stays DXT1 only for DXT1 with the extension visible; the other two cases decode.
      EXPECT_EQ(dxt->format().type() == SF::SURFACE_DXT1, k.format == SF::SURFACE_DXT1 && !k.hideExtension);
      show(dxt, 20, 20);
      EXPECT_TRUE(screen().regionIs(20, 20, 4, 4, RED));
    }
    // The saved glGetString is put back before the next case.
    platform::gl.glGetString = realGetString;
    EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));
  }
}

TEST_F(TextureTest, RenderTargetGLCannotRenderIntoIsRefused) {
  gr::EGL_Context& c = context();
  // The framebuffer binding before the attempt, which the refusal must leave unchanged.
  const GLint before = grtest::glInteger(GL_FRAMEBUFFER_BINDING_OES);
  const std::string message = zutest::thrown<gr::GraphicsException>(
      [&] { c.createTexture(16, 16, 0, SF::SURFACE_L8, nullptr, Context::USAGE_RENDERTARGET); });
  // rfind from position 0 checks that the message starts with this text, whatever status number
  // follows.
  EXPECT_EQ(message.rfind("Cannot render into a 16x16 texture of format L8: framebuffer status ", 0), 0u) << message;
  EXPECT_EQ(grtest::glInteger(GL_FRAMEBUFFER_BINDING_OES), before);
  EXPECT_EQ(grtest::glInteger(GL_TEXTURE_BINDING_2D), 0);
  // The refused target is not counted and leaves no error in GL.
  EXPECT_EQ(c.statistics().allocatedTextures, 0);
  EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));

  // After a batch clipped to a corner, a new target is still cleared whole.
  c.getRenderState2D().clip = gr::Rect(0, 0, 2, 2);
  c.fillRect2D(WHITE, 0, 0, 10, 10);
  c.present();
  lang::Ptr<gr::Texture> target(c.createTexture(16, 16, 0, SF::SURFACE_R5G6B5, nullptr, Context::USAGE_RENDERTARGET));
  c.clear(0xFF000000, true, false, false);
  drawTexture(c, target, 0, 0, 16, 16);
  c.present();
  // All 16 x 16 pixels of the new target show the same colour, not only the clipped corner.
  EXPECT_TRUE(screen().regionIs(0, 0, 16, 16, 0xFFFF00FF));
}

TEST_F(TextureTest, PaletteEntries) {
  gr::EGL_Context& c = context();
  // A negative entry count is refused with a message that repeats the count.
  EXPECT_EQ(zutest::thrown<gr::GraphicsException>([&] { c.createPalette(-1); }),
            "Palette of -1 entries not possible");
  lang::Ptr<gr::Palette> palette(c.createPalette(4));
  EXPECT_EQ(palette->entries(), 4);
  const std::uint32_t argb[4] = {RED, GREEN, BLUE, WHITE};
  palette->setEntries(0, argb, SF::SURFACE_A8R8G8B8, 4);

  // Entries convert on the way in and out; the first index is an entry of the palette
  // at both ends.
  std::uint16_t r565[2] = {0, 0};
  // Entries 2 and 3, blue and white, as R5G6B5: 0x001F and 0xFFFF.
  palette->getEntries(2, r565, SF::SURFACE_R5G6B5, 2);
  EXPECT_EQ(r565[0], 0x001F);  // blue
  EXPECT_EQ(r565[1], 0xFFFF);  // white
  const std::uint16_t in565[1] = {0x07E0};
  // Entry 3 becomes R5G6B5 green: 0x07E0 holds 63 in the six green bits.
  palette->setEntries(3, in565, SF::SURFACE_R5G6B5, 1);
  std::uint32_t out[4] = {};
  palette->getEntries(0, out, SF::SURFACE_A8R8G8B8, 4);
  EXPECT_EQ(out[0], RED);
  // 63 widened to eight bits is 252, 0xFC, so the entry reads 0xFF00FC00.
  EXPECT_EQ(out[3], 0xFF00FC00u) << "six bits of green, widened";

  // Out of range: refused, nothing changed or written.
  struct Case {
    int first, count;
  } bad[] = {{3, 2}, {-1, 1}, {0, 5}, {0, -1}, {5, 0}};
  for (const Case& k : bad) {
    std::uint32_t dst[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    const std::string expected = "Palette entries " + std::to_string(k.first) + " to " +
                                 std::to_string(k.first + k.count - 1) + " outside the 4 entries of the palette";
    EXPECT_EQ(zutest::thrown<gr::GraphicsException>([&] { palette->setEntries(k.first, argb, SF::SURFACE_A8R8G8B8, k.count); }),
              expected);
    EXPECT_EQ(zutest::thrown<gr::GraphicsException>([&] { palette->getEntries(k.first, dst, SF::SURFACE_A8R8G8B8, k.count); }),
              expected);
    // A refused getEntries writes nothing to its destination.
    EXPECT_EQ(dst[0], 7u);
  }
  // No refused setEntries changed the palette: entry 0 and entry 3 read as before.
  palette->getEntries(0, out, SF::SURFACE_A8R8G8B8, 4);
  EXPECT_EQ(out[0], RED);
  EXPECT_EQ(out[3], 0xFF00FC00u);
  palette->getEntries(4, out, SF::SURFACE_A8R8G8B8, 0);  // the empty range at the end
}

}  // namespace
