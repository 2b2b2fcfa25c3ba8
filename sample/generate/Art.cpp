// The sample's sprites, painted from code. Sheets and their sprites:
//  - BLOCKS: the physics objects (20 pixels per world unit, the body's origin at the
//    sprite's centre), the slingshot and the stone pedestal's shape;
//  - INGAME_BIRDS_1: the trail dots and the puff the engine draws for trails;
//  - PARTICLES: wood chips, rock chips, goo drops and an animated dust puff;
//  - THEMES: the background layers and the grass of the two themes (meadow, dusk),
//    each tiling seamlessly across its width, the pivot at its bottom-left corner;
//  - ROCK_TEXTURE: the stone surface drawn through the pedestal's shape (a sheet of
//    one 128 x 128 image, no padding, so the whole image tiles the world);
//  - UI: buttons, the panel, stars and the stones-left icon.
#include "Canvas.h"
#include "Generate.h"

#include <tools/Files.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace sample {

namespace {

const float PI = 3.14159265f;

tools::Image premultiplied(const tools::Image& straight) {
  tools::Image image = straight;
  for (std::uint32_t& pixel : image.argb) {
    const std::uint32_t a = pixel >> 24;
    auto times = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    pixel = a << 24 | times((pixel >> 16) & 0xFF) << 16 | times((pixel >> 8) & 0xFF) << 8 | times(pixel & 0xFF);
  }
  return image;
}

// One sheet's folder and pivot list.
class Sheet {
 public:
  Sheet(const std::string& out, const std::string& name)
      : m_folder(tools::joinPath(out, "sheets/" + name)), m_pivots(tools::joinPath(out, "sheets/" + name + ".pivots")) {
    tools::makeFolders(m_folder);
  }
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  /// A sprite whose pivot is its centre. Its image is stored premultiplied, as the
  /// engine blends sprites.
  void add(const std::string& name, const Canvas& canvas) { tools::writePng(path(name), premultiplied(canvas.image())); }
  /// A sprite with its pivot at (px, py) from its top-left corner.
  void add(const std::string& name, const Canvas& canvas, int px, int py) {
    add(name, canvas);
    m_list += name + " " + std::to_string(px) + " " + std::to_string(py) + "\n";
  }
  /// Writes the pivot list; once every sprite is added.
  void finish() { tools::writeFile(m_pivots, m_list); }

 private:
  std::string path(const std::string& name) const { return tools::joinPath(m_folder, name + ".png"); }
  std::string m_folder;
  std::string m_pivots;
  std::string m_list;
};

// ---- Materials ---------------------------------------------------------------------

const Colour WOOD = rgb(0xC8894A);
const Colour WOOD_DARK = rgb(0x7E4E22);
const Colour ROCK = rgb(0x9AA0A6);
const Colour ROCK_DARK = rgb(0x5E6369);
const Colour ICE = rgb(0xBFE8F5, 0.85f);
const Colour GLOOP = rgb(0x72C94E);
const Colour GLOOP_DARK = rgb(0x3B7F26);
const Colour INK = rgb(0x1E1E24);
const Colour WHITE = rgb(0xFFFFFF);

// Wood with its grain along x (along y when vertical).
Paint wood(bool vertical, std::uint32_t seed) {
  return [=](float x, float y) {
    const float along = vertical ? y : x;
    const float across = vertical ? x : y;
    const float grain = fractal(along / 40.f, across / 2.5f, 64, seed, 3);
    const float ring = 0.5f + 0.5f * std::sin(across * 1.3f + grain * 6.f);
    return mix(WOOD, shade(WOOD, 0.78f), ring * 0.55f + grain * 0.25f);
  };
}

Paint rock(std::uint32_t seed) {
  return [=](float x, float y) {
    const float n = fractal(x / 7.f, y / 7.f, 64, seed, 4);
    return mix(shade(ROCK, 0.82f), shade(ROCK, 1.12f), n);
  };
}

// Light from the top left on a round body of the given centre and radius.
Paint rounded(const Colour& base, float cx, float cy, float r) {
  return [=](float x, float y) {
    const float dx = (x - cx) / r;
    const float dy = (y - cy) / r;
    const float light = 1.05f - 0.35f * (dx + dy) * 0.5f - 0.25f * std::sqrt(dx * dx + dy * dy);
    return shade(base, light);
  };
}

void eyes(Canvas& c, float cx, float cy, float spacing, float size, float lookX) {
  for (float side : {-1.f, 1.f}) {
    const float ex = cx + side * spacing;
    c.circle(ex, cy, size, WHITE);
    c.circle(ex + lookX * size * 0.4f, cy + size * 0.15f, size * 0.5f, INK);
  }
}

// ---- BLOCKS ------------------------------------------------------------------------

void woodBox(Sheet& sheet) {
  Canvas c(40, 40);
  c.rect(0, 0, 40, 40, 2, wood(false, 11));
  for (float inset : {0.f}) {
    c.rect(inset, inset, 40 - 2 * inset, 4, 1, WOOD_DARK);
    c.rect(inset, 36 - inset, 40 - 2 * inset, 4, 1, WOOD_DARK);
    c.rect(inset, inset, 4, 40 - 2 * inset, 1, WOOD_DARK);
    c.rect(36 - inset, inset, 4, 40 - 2 * inset, 1, WOOD_DARK);
  }
  c.line(6, 34, 34, 6, 4, shade(WOOD_DARK, 1.15f));
  for (float p : {4.f, 36.f})
    for (float q : {4.f, 36.f}) c.circle(p, q, 1.2f, INK);
  sheet.add("WOOD_BOX", c);
}

void woodPlank(Sheet& sheet) {
  Canvas c(80, 10);
  c.rect(0, 0, 80, 10, 2, wood(false, 12));
  c.rect(0, 8, 80, 2, 1, shade(WOOD_DARK, 1.1f, 0.8f));
  for (float x : {6.f, 74.f}) c.circle(x, 5, 1.3f, INK);
  sheet.add("WOOD_PLANK", c);
}

void woodPost(Sheet& sheet) {
  Canvas c(10, 60);
  c.rect(0, 0, 10, 60, 2, wood(true, 13));
  c.rect(8, 0, 2, 60, 1, shade(WOOD_DARK, 1.1f, 0.8f));
  sheet.add("WOOD_POST", c);
}

void woodRoof(Sheet& sheet) {
  // The body: (-1.5, 0.75), (1.5, 0.75), (0, -0.75) in world units about the centre.
  Canvas c(60, 30);
  c.polygon({{0, 30}, {60, 30}, {30, 0}}, wood(false, 14));
  c.polygon({{0, 30}, {60, 30}, {56, 26}, {4, 26}}, WOOD_DARK);
  c.line(30, 3, 30, 26, 3, shade(WOOD_DARK, 1.2f));
  sheet.add("WOOD_ROOF", c);
}

void wheel(Sheet& sheet) {
  // Radius 1: 40 pixels across.
  Canvas c(40, 40);
  c.circle(20, 20, 20, WOOD_DARK);
  c.circle(20, 20, 16.5f, wood(false, 15));
  for (int i = 0; i < 4; ++i) {
    const float a = float(i) * PI / 4.f;
    c.line(20 - 16 * std::cos(a), 20 - 16 * std::sin(a), 20 + 16 * std::cos(a), 20 + 16 * std::sin(a), 3, WOOD_DARK);
  }
  c.circle(20, 20, 4, INK);
  sheet.add("WHEEL", c);
}

void rockBox(Sheet& sheet) {
  Canvas c(30, 30);
  c.rect(0, 0, 30, 30, 3, rock(21));
  c.rect(0, 26, 30, 4, 2, shade(ROCK_DARK, 1.f, 0.7f));
  c.line(7, 5, 12, 14, 1.2f, ROCK_DARK);
  c.line(12, 14, 10, 22, 1.2f, ROCK_DARK);
  c.line(20, 8, 25, 12, 1.2f, ROCK_DARK);
  sheet.add("ROCK_BOX", c);
}

void rockHex(Sheet& sheet) {
  // The body: a regular hexagon of radius 0.8 (16 pixels); 32 x 28 pixels, its centre
  // at (16, 14).
  Canvas c(32, 28);
  std::vector<Point> points;
  for (int i = 0; i < 6; ++i) {
    const float a = float(i) * PI / 3.f;
    points.push_back({16.f + 16.f * std::cos(a), 14.f + 16.f * std::sin(a)});
  }
  c.polygon(points, rock(22));
  c.line(8, 14, 24, 14, 1.2f, ROCK_DARK);
  sheet.add("ROCK_HEX", c);
}

void rockBall(Sheet& sheet) {
  // Radius 0.6: 24 pixels across.
  Canvas c(24, 24);
  c.circle(12, 12, 12, [](float x, float y) {
    const Colour base = rock(23)(x, y);
    return rounded(base, 12, 12, 12)(x, y);
  });
  sheet.add("ROCK_BALL", c);
}

void iceBlocks(Sheet& sheet) {
  Canvas box(20, 20);
  box.rect(0, 0, 20, 20, 2, ICE);
  box.rect(0, 0, 20, 20, 2, [](float x, float y) {
    const float edge = std::min(std::min(x, y), std::min(20.f - x, 20.f - y));
    return rgb(0xFFFFFF, edge < 2.f ? 0.6f : 0.f);
  });
  box.line(4, 15, 15, 4, 2, rgb(0xFFFFFF, 0.7f));
  sheet.add("ICE_BOX", box);

  Canvas ball(20, 20);
  ball.circle(10, 10, 10, ICE);
  ball.circle(7, 7, 3, rgb(0xFFFFFF, 0.8f));
  sheet.add("ICE_BALL", ball);
}

void gloops(Sheet& sheet) {
  // Radius 0.7: 28 pixels across. The hurt one has its eyes shut tight.
  for (int hurt = 0; hurt < 2; ++hurt) {
    Canvas c(28, 28);
    c.circle(14, 14, 14, GLOOP_DARK);
    c.circle(14, 14, 12.5f, rounded(GLOOP, 14, 14, 14));
    c.circle(9, 8, 3, rgb(0xFFFFFF, 0.35f));
    if (hurt) {
      c.line(6, 11, 11, 13, 2, INK);
      c.line(6, 15, 11, 13, 2, INK);
      c.line(22, 11, 17, 13, 2, INK);
      c.line(22, 15, 17, 13, 2, INK);
      c.ellipse(14, 20, 3, 2, INK);
    } else {
      eyes(c, 14, 12, 5, 3.2f, -1.f);
      c.line(10, 19, 18, 19, 1.5f, INK);
    }
    sheet.add(hurt ? "GLOOP_HURT" : "GLOOP", c);
  }
}

void stone(Sheet& sheet) {
  // The projectile: radius 0.5, 20 pixels across, with a determined face.
  Canvas c(20, 20);
  c.circle(10, 10, 10, rgb(0x4A4C55));
  c.circle(10, 10, 9, rounded(rgb(0x8A8D96), 10, 10, 10));
  eyes(c, 10, 9, 3.5f, 2.2f, 1.f);
  c.line(5, 5, 9, 6.5f, 1.4f, INK);
  c.line(15, 5, 11, 6.5f, 1.4f, INK);
  c.line(8, 14, 13, 14, 1.4f, INK);
  sheet.add("STONE", c);
}

void hook(Sheet& sheet) {
  Canvas c(10, 10);
  c.circle(5, 5, 5, rgb(0x3A3A44));
  c.circle(5, 5, 2, rgb(0x9999AA));
  sheet.add("HOOK", c);
}

void pedestal(Sheet& sheet) {
  // The shape of the rock pedestal (6 x 1.5 world units); its surface comes from the
  // mask image ROCK_TEXTURE, so only its alpha matters.
  Canvas c(120, 30);
  c.rect(0, 0, 120, 30, 5, WHITE);
  sheet.add("PEDESTAL", c);
}

void sling(Sheet& sheet) {
  // A forked stick; its pivot is the foot, the fork's tips at (4, 8) and (26, 8).
  Canvas c(30, 70);
  const Colour bark = shade(WOOD_DARK, 0.9f);
  c.line(15, 68, 15, 34, 7, bark);
  c.line(15, 36, 5, 8, 6, bark);
  c.line(15, 36, 25, 8, 6, bark);
  c.line(14, 66, 14, 38, 2, shade(WOOD, 0.9f));
  sheet.add("SLING", c, 15, 70);
}

void paintBlocks(const std::string& out) {
  Sheet sheet(out, "BLOCKS");
  woodBox(sheet);
  woodPlank(sheet);
  woodPost(sheet);
  woodRoof(sheet);
  wheel(sheet);
  rockBox(sheet);
  rockHex(sheet);
  rockBall(sheet);
  iceBlocks(sheet);
  gloops(sheet);
  stone(sheet);
  hook(sheet);
  pedestal(sheet);
  sling(sheet);
  sheet.finish();
}

// ---- INGAME_BIRDS_1: trails ---------------------------------------------------------

void paintTrails(const std::string& out) {
  Sheet sheet(out, "INGAME_BIRDS_1");
  const float radii[3] = {3.5f, 2.5f, 2.f};
  for (int i = 0; i < 3; ++i) {
    Canvas c(8, 8);
    c.circle(4, 4, radii[i], rgb(0xFFFFFF, 0.9f));
    sheet.add("TRAIL_WHITE_" + std::to_string(i + 1), c);
  }
  Canvas puff(20, 20);
  for (const Point& p : std::vector<Point>{{7, 11}, {13, 11}, {10, 7}, {10, 13}})
    puff.circle(p.x, p.y, 5.5f, rgb(0xFFFFFF, 0.85f));
  sheet.add("BIRD_SPECIAL", puff);
  sheet.finish();
}

// ---- PARTICLES ------------------------------------------------------------------------

void paintParticles(const std::string& out) {
  Sheet sheet(out, "PARTICLES");
  for (int i = 0; i < 3; ++i) {
    Canvas c(10, 6);
    const float w = 6.f + 2.f * float(i);
    c.polygon({{0, 3}, {w * 0.4f, 0}, {w, 2}, {w * 0.7f, 6}}, wood(false, 30 + std::uint32_t(i)));
    sheet.add("WOOD_CHIP_" + std::to_string(i + 1), c);
  }
  for (int i = 0; i < 2; ++i) {
    Canvas c(8, 8);
    c.polygon({{1, 2}, {5, 0}, {8, 4}, {5, 8}, {0, 6}}, rock(40 + std::uint32_t(i)));
    sheet.add("ROCK_CHIP_" + std::to_string(i + 1), c);
  }
  for (int i = 0; i < 3; ++i) {
    Canvas c(10, 10);
    const float r = 2.5f + float(i);
    c.circle(5, 5, r, rounded(GLOOP, 5, 5, r));
    sheet.add("GOO_" + std::to_string(i + 1), c);
  }
  {
    Canvas c(10, 10);
    c.circle(5, 5, 3.5f, rgb(0xE8F8FF, 0.9f));
    sheet.add("ICE_CHIP_1", c);
  }
  // Dust grows and thins over its life: four frames.
  for (int i = 0; i < 4; ++i) {
    Canvas c(24, 24);
    const float r = 5.f + 2.2f * float(i);
    const float a = 0.7f - 0.15f * float(i);
    c.circle(12, 12, r, [=](float x, float y) {
      const float n = fractal(x / 4.f, y / 4.f, 64, 50, 2);
      return rgb(0xD8CCB8, a * (0.6f + 0.4f * n));
    });
    sheet.add("DUST_" + std::to_string(i + 1), c);
  }
  sheet.finish();
}

// ---- THEMES -----------------------------------------------------------------------------

// A height profile that repeats every 256 pixels: sines whose periods divide 256.
float profile(float x, float phase, float a1, float a2, float a3) {
  const float t = x / 256.f * 2.f * PI;
  return a1 * std::sin(t + phase) + a2 * std::sin(2.f * t + phase * 1.7f) + a3 * std::sin(4.f * t + phase * 2.3f);
}

struct ThemeColours {
  const char* suffix;
  Colour cloud;
  Colour far;
  Colour near;
  Colour grass;
};

void paintTheme(Sheet& sheet, const ThemeColours& t) {
  const std::string s = t.suffix;
  {
    // Clouds high above the horizon: 256 x 340, drawn from the horizon up.
    Canvas c(256, 340);
    const std::vector<Point> puffs = {{40, 40}, {58, 34}, {74, 44}, {150, 90}, {170, 80}, {190, 92}, {230, 30}, {250, 36}};
    for (const Point& p : puffs) {
      for (float dx : {-256.f, 0.f, 256.f}) c.ellipse(p.x + dx, p.y, 20, 11, t.cloud);
    }
    sheet.add("CLOUDS_" + s, c, 0, 340);
  }
  {
    Canvas c(256, 120);
    c.below([](float x) { return 60.f + profile(x, 0.4f, 22.f, 9.f, 4.f); }, [&](float x, float y) {
      return mix(t.far, shade(t.far, 0.9f), y / 120.f);
    });
    sheet.add("HILLS_FAR_" + s, c, 0, 120);
  }
  {
    Canvas c(256, 80);
    c.below([](float x) { return 40.f + profile(x, 2.1f, 14.f, 8.f, 3.f); }, [&](float x, float y) {
      const float n = fractal(x / 16.f, y / 16.f, 16, 60, 2);
      return mix(t.near, shade(t.near, 0.85f), n * 0.6f + y / 160.f);
    });
    sheet.add("HILLS_NEAR_" + s, c, 0, 80);
  }
  {
    // Grass along the ground: blades above the ground line, sod below; the pivot is on
    // the ground line, 9 pixels down.
    Canvas c(128, 12);
    c.rect(0, 8, 128, 4, 0, shade(t.grass, 0.7f));
    for (int i = 0; i < 32; ++i) {
      const float x = float(i) * 4.f + 2.f;
      const float h = 4.f + 3.f * (0.5f + 0.5f * std::sin(float(i) * 2.4f));
      c.line(x, 10, x + ((i % 3) - 1) * 1.5f, 10 - h, 1.6f, shade(t.grass, 0.85f + 0.1f * float(i % 2)));
    }
    sheet.add("GRASS_" + s, c, 0, 9);
  }
}

void paintThemes(const std::string& out) {
  Sheet sheet(out, "THEMES");
  paintTheme(sheet, {"DAY", rgb(0xFFFFFF, 0.9f), rgb(0xA3CDB3), rgb(0x5DAA58), rgb(0x4C9A3A)});
  paintTheme(sheet, {"DUSK", rgb(0xF3B8C8, 0.75f), rgb(0x7A6595), rgb(0x453F6E), rgb(0x2F5244)});
  sheet.finish();
}

void paintRockTexture(const std::string& out) {
  Sheet sheet(out, "ROCK_TEXTURE");
  Canvas c(128, 128);
  c.rect(0, 0, 128, 128, 0, [](float x, float y) {
    const float n = fractal(x / 16.f, y / 16.f, 8, 70, 4);
    const float vein = std::fabs(std::sin((x + y * 0.5f) / 128.f * 2.f * PI * 2.f + n * 3.f));
    return mix(shade(ROCK, 0.7f + 0.5f * n), ROCK_DARK, vein < 0.08f ? 0.6f : 0.f);
  });
  sheet.add("ROCK_TEXTURE", c);
  sheet.finish();
}

// ---- UI ----------------------------------------------------------------------------------

void paintUI(const std::string& out) {
  Sheet sheet(out, "UI");
  const Colour face = rgb(0x8A5A32);
  const Colour edge = rgb(0x3A2412);
  {
    Canvas c(200, 40);
    c.rect(0, 0, 200, 40, 10, edge);
    c.rect(3, 3, 194, 34, 8, [&](float, float y) { return mix(shade(face, 1.05f), shade(face, 0.85f), y / 40.f); });
    sheet.add("BUTTON", c);
  }
  {
    Canvas c(72, 32);
    c.rect(0, 0, 72, 32, 8, edge);
    c.rect(3, 3, 66, 26, 6, [&](float, float y) { return mix(shade(face, 1.05f), shade(face, 0.85f), y / 32.f); });
    sheet.add("BUTTON_SMALL", c);
  }
  {
    Canvas c(300, 190);
    c.rect(0, 0, 300, 190, 14, rgb(0x1E1A28, 0.82f));
    c.rect(4, 4, 292, 182, 11, rgb(0x3A3350, 0.6f));
    sheet.add("PANEL", c);
  }
  for (int on = 0; on < 2; ++on) {
    Canvas c(26, 26);
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
      const float a = -PI / 2.f + float(i) * PI / 5.f;
      const float r = i % 2 ? 5.5f : 12.5f;
      points.push_back({13.f + r * std::cos(a), 13.5f + r * std::sin(a)});
    }
    c.polygon(points, on ? rgb(0x7A5A00) : rgb(0x2A2A33, 0.8f));
    for (Point& p : points) {
      p.x = 13.f + (p.x - 13.f) * 0.8f;
      p.y = 13.5f + (p.y - 13.5f) * 0.8f;
    }
    c.polygon(points, on ? rgb(0xFFD23A) : rgb(0x5A5A66, 0.8f));
    sheet.add(on ? "STAR_ON" : "STAR_OFF", c);
  }
  {
    Canvas c(16, 16);
    c.circle(8, 8, 7.5f, rgb(0x4A4C55));
    c.circle(8, 8, 6.5f, rounded(rgb(0x8A8D96), 8, 8, 7));
    sheet.add("ICON_STONE", c);
  }
  sheet.finish();
}

}  // namespace

void paintArt(const std::string& out) {
  paintBlocks(out);
  paintTrails(out);
  paintParticles(out);
  paintThemes(out);
  paintRockTexture(out);
  paintUI(out);
}

}  // namespace sample
