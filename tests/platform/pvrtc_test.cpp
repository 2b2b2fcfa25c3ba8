// PVRTC decoding, checked against blocks put together by hand whose decoded pixels
// follow from the format's definition, and the glCompressedTexImage2D stand-in on a GL
// without the PVRTC extension.

#include <support/HeadlessGL.h>

#include <platform/gl.h>
#include <platform/pvrtc.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using zutest::Rgba;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Colours of the block's colour word: A in bits 1-15 (bit 0 is the mode), B in 16-31.
const std::uint16_t A_BLACK = 0x8000;  // opaque, R5 G5 B4 all 0
const std::uint16_t A_RED = 0xFC00;    // opaque, R 31
const std::uint16_t A_GREEN = 0x83E0;  // opaque, G 31
const std::uint16_t A_BLUE = 0x801E;   // opaque, B 15 (widened to 31)
const std::uint16_t A_WHITE = 0xFFFE;
const std::uint16_t B_BLACK = 0x8000;
const std::uint16_t B_WHITE = 0xFFFF;  // opaque, R5 G5 B5 all 31
const std::uint16_t B_HALF_RED = 0x7F00;  // translucent: alpha 7 (of 7), red 15 (of 15)

struct Block {
  std::uint32_t modulation;
  std::uint16_t a, b;
  bool mode;
};

// The blocks in storage order, 8 bytes each.
Bytes blocks(const std::vector<Block>& list) {
  Bytes out;
  for (const Block& k : list) {
    const std::uint32_t colours = std::uint32_t(k.a) | std::uint32_t(k.b) << 16 | (k.mode ? 1u : 0u);
    for (std::uint32_t word : {k.modulation, colours})
      for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(word >> (8 * i)));
  }
  return out;
}

std::vector<Rgba> decode(const Bytes& data, int w, int h, bool twoBits, bool alpha = true) {
  std::vector<Rgba> out(std::size_t(w) * h, Rgba{1, 2, 3, 4});
  EXPECT_TRUE(platform::decodePvrtc(data.data(), data.size(), w, h, twoBits, alpha,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  return out;
}

Rgba grey(std::uint8_t v) { return Rgba{v, v, v, 255}; }

}  // namespace

TEST(Pvrtc, FourBitModulationBlendsBetweenTheColours) {
  // Every block black to white; in each row the pixels take the four modulation
  // values 0 to 3 (weights 0, 3/8, 5/8 and 1 of white).
  const Block k{0xE4E4E4E4, A_BLACK, B_WHITE, false};
  const std::vector<Rgba> px = decode(blocks({k, k, k, k}), 8, 8, false);
  const Rgba row[4] = {grey(0), grey(96), grey(159), grey(255)};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(px[std::size_t(y) * 8 + x], row[x % 4]) << x << ", " << y;
}

TEST(Pvrtc, BlocksAreStoredInInterleavedOrderAndUpscaledWithWrapping) {
  // Four blocks of pure colour A, stored as (0, 0), (0, 1), (1, 0), (1, 1): y is the low
  // bit of the block index. Each colour belongs to its block's centre.
  const Bytes data = blocks({{0, A_RED, B_BLACK, false},
                             {0, A_BLUE, B_BLACK, false},
                             {0, A_GREEN, B_BLACK, false},
                             {0, A_WHITE, B_BLACK, false}});
  const std::vector<Rgba> px = decode(data, 8, 8, false);
  auto at = [&](int x, int y) { return px[std::size_t(y) * 8 + x]; };
  EXPECT_EQ(at(2, 2), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(at(6, 2), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(at(2, 6), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(at(6, 6), (Rgba{255, 255, 255, 255}));
  // Halfway between the red and green centres; and at the left edge, halfway to the
  // green block on the far side.
  EXPECT_EQ(at(4, 2), (Rgba{128, 128, 0, 255}));
  EXPECT_EQ(at(0, 2), (Rgba{128, 128, 0, 255}));
  // A quarter of the way from red to green, and the middle of all four.
  EXPECT_EQ(at(3, 2), (Rgba{191, 64, 0, 255}));
  EXPECT_EQ(at(4, 4), (Rgba{128, 128, 128, 255}));
}

TEST(Pvrtc, PunchThroughAndTranslucentColours) {
  // Mode 1: value 2 is half of each colour and transparent, value 1 half without.
  const Block k{0x00000024, A_BLACK, B_HALF_RED, true};  // pixel 0: 0, pixel 1: 1, pixel 2: 2
  const Bytes data = blocks({k, k, k, k});
  const std::vector<Rgba> px = decode(data, 8, 8, false);
  EXPECT_EQ(px[0], (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(px[1], (Rgba{128, 0, 0, 247}));  // alpha (15 + 14) / 2 of 15
  EXPECT_EQ(px[2].a, 0);
  EXPECT_EQ(px[3], (Rgba{0, 0, 0, 255}));
  // The RGB formats have no alpha to punch through.
  EXPECT_EQ(decode(data, 8, 8, false, false)[2].a, 255);
}

TEST(Pvrtc, TwoBitModulation) {
  // Mode 0: one bit per pixel, here a checkerboard of black and white.
  const Block direct{0x55AA55AA, A_BLACK, B_WHITE, false};
  std::vector<Rgba> px = decode(blocks({direct, direct, direct, direct}), 16, 8, true);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(px[std::size_t(y) * 16 + x], grey(((x + y) % 2) ? 255 : 0)) << x << ", " << y;

  // Mode 1: 2-bit values for the pixels with even x + y, white in rows 0 and 2 and
  // black in rows 1 and 3; the pixels between take their neighbours' mean. Bits 0 and
  // 20 choose which neighbours (and then copy bits 1 and 21).
  struct Case {
    const char* fill;
    std::uint32_t modulation;
    Rgba between;  // pixel (1, 0): white to each side, black above and below
  } cases[] = {
      {"all four", 0x00FF00FE, grey(128)},
      {"beside", 0x00EF00FF, grey(255)},
      {"above and below", 0x00FF00FF, grey(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    const Block k{c.modulation, A_BLACK, B_WHITE, true};
    px = decode(blocks({k, k, k, k}), 16, 8, true);
    EXPECT_EQ(px[0], grey(255));
    EXPECT_EQ(px[16 + 1], grey(0));  // (1, 1): stored, black
    EXPECT_EQ(px[1], c.between);
  }
}

TEST(Pvrtc, SmallAndOddLevelsAndRefusals) {
  // Levels below the two-block minimum still take 2 x 2 blocks; the pixels come from
  // their top-left corner.
  EXPECT_EQ(platform::pvrtcSize(1, 1, false), 32u);
  EXPECT_EQ(platform::pvrtcSize(2, 1, true), 32u);
  EXPECT_EQ(platform::pvrtcSize(64, 32, false), 1024u);
  EXPECT_EQ(platform::pvrtcSize(64, 32, true), 512u);
  const Block k{0, A_RED, B_BLACK, false};
  const Bytes four = blocks({k, k, k, k});
  EXPECT_EQ(decode(four, 1, 1, false)[0], (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(decode(four, 3, 2, true)[5], (Rgba{255, 0, 0, 255}));

  // A non-square grid: 4 x 2 blocks, the extra bit of x above the interleaved ones.
  std::vector<Block> wide(8, Block{0, A_BLACK, B_BLACK, false});
  wide[4] = Block{0, A_GREEN, B_BLACK, false};  // index 4 = x 2, y 0
  const std::vector<Rgba> px = decode(blocks(wide), 16, 8, false);
  EXPECT_EQ(px[2 * 16 + 10], (Rgba{0, 255, 0, 255}));

  std::uint8_t out[4 * 64];
  std::memset(out, 7, sizeof out);
  const Bytes twelve = blocks(std::vector<Block>(12, k));
  EXPECT_FALSE(platform::decodePvrtc(four.data(), four.size() - 1, 8, 8, false, true, out)) << "too few bytes";
  EXPECT_FALSE(platform::decodePvrtc(twelve.data(), twelve.size(), 12, 8, false, true, out)) << "3 blocks across";
  EXPECT_FALSE(platform::decodePvrtc(four.data(), four.size(), 0, 8, false, true, out));
  EXPECT_FALSE(platform::decodePvrtc(four.data(), four.size(), 8, -8, false, true, out));
  for (std::uint8_t b : out) ASSERT_EQ(b, 7) << "a refusal writes nothing";
}

TEST(Pvrtc, GLWithoutTheExtensionTakesPvrtcThroughTheStandIn) {
  zutest::HeadlessGL screen({16, 16, 32, false});
  if (platform::hasGLExtension("GL_IMG_texture_compression_pvrtc")) GTEST_SKIP() << "this GL takes PVRTC itself";

  const Block k{0, A_RED, B_BLACK, false};
  const Bytes data = blocks({k, k, k, k});
  GLuint texture = 0;
  platform::gl.glGenTextures(1, &texture);
  platform::gl.glBindTexture(GL_TEXTURE_2D, texture);
  platform::gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 8, 8, 0,
                                      GLsizei(data.size()), data.data());
  EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));

  // Drawn over the whole screen, the texture shows its red.
  platform::gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  platform::gl.glEnable(GL_TEXTURE_2D);
  const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  const GLfloat uv[] = {0, 0, 1, 0, 0, 1, 1, 1};
  platform::gl.glEnableClientState(GL_VERTEX_ARRAY);
  platform::gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  platform::gl.glVertexPointer(2, GL_FLOAT, 0, corners);
  platform::gl.glTexCoordPointer(2, GL_FLOAT, 0, uv);
  platform::gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  platform::gl.glDisableClientState(GL_VERTEX_ARRAY);
  platform::gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  platform::gl.glDisable(GL_TEXTURE_2D);
  screen.present();
  EXPECT_TRUE(screen.regionIs(0, 0, 16, 16, 0xFFFF0000));

  // What cannot be decoded meets GL's refusal of the format; other formats pass.
  platform::gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 8, 8, 0,
                                      GLsizei(data.size() - 8), data.data());
  EXPECT_NE(platform::gl.glGetError(), GLenum(GL_NO_ERROR));
  const std::uint8_t etc1[8] = {0xF8, 0, 0, 0, 0, 0, 0, 0};
  platform::gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, 4, 4, 0, 8, etc1);
  EXPECT_EQ(platform::gl.glGetError(), GLenum(GL_NO_ERROR));
  platform::gl.glDeleteTextures(1, &texture);
}
