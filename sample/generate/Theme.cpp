// The pictures of the sample's theme for the social client's interface, painted from
// code into out/theme/images/ (straight alpha, as the client reads PNG pictures). The
// skins that place them are sample/theme/*.vtd; the build packs both into the theme
// archive with zu-theme. Each picture is painted at the size its skin item has, so it is
// drawn unscaled in the landscape interface the game uses.
#include "Canvas.h"
#include "Generate.h"
#include "Lettering.h"

#include <tools/Files.h>

#include <cmath>
#include <string>
#include <vector>

namespace sample {

namespace {

const float PI = 3.14159265f;

const Colour NAVY = rgb(0x1B2A3A);
const Colour BAR_TOP = rgb(0x2C4A6B);
const Colour BAR_BOTTOM = rgb(0x1A3048);
const Colour GOLD = rgb(0xFFC247);
const Colour GOLD_DARK = rgb(0xC98A12);
const Colour PALE = rgb(0xF2F2F2);
const Colour STEEL = rgb(0x5B6F86);
const Colour GREEN = rgb(0x49B45A);
const Colour RED = rgb(0xD9503F);

class Images {
 public:
  explicit Images(const std::string& out) : m_folder(tools::joinPath(out, "theme/images")) {
    tools::makeFolders(tools::joinPath(m_folder, "global_components"));
  }
  void add(const std::string& name, const Canvas& canvas) {
    tools::writePng(tools::joinPath(m_folder, name + ".png"), canvas.image());
  }

 private:
  std::string m_folder;
};

Paint vertical(const Colour& top, const Colour& bottom, float height) {
  return [=](float, float y) { return mix(top, bottom, y / height); };
}

Paint horizontal(const Colour& left, const Colour& right, float width) {
  return [=](float x, float) { return mix(left, right, x / width); };
}

// A five-pointed star.
void star(Canvas& c, float cx, float cy, float outer, const Colour& colour) {
  std::vector<Point> points;
  for (int i = 0; i < 10; ++i) {
    const float a = -PI / 2.f + float(i) * PI / 5.f;
    const float r = i % 2 ? outer * 0.45f : outer;
    points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  c.polygon(points, colour);
}

// A raised button face of w x h.
void buttonFace(Canvas& c, float w, float h, const Colour& face, const Colour& edge) {
  c.rect(0, 0, w, h, 9, edge);
  c.rect(2, 2, w - 4, h - 4, 8, vertical(shade(face, 1.12f), shade(face, 0.88f), h));
}

// The splash's answers, w x h: a check with "Go online" and a cross with "Not now",
// named "ok" and "later" followed by suffix.
void splashAnswers(Images& images, int w, int h, const std::string& suffix) {
  const float unit = float(h) / 56.f;  // drawn for 56 pixels high, scaled to h
  const Lettering words(true, int(std::lround(17.f * unit)));
  const float mark = 29.f * unit, text = (float(w) + 40.f * unit) / 2.f, baseline = float(h) / 2.f + 6.f * unit;
  {
    Canvas c(w, h);
    buttonFace(c, float(w), float(h), GREEN, rgb(0x1E5A27));
    c.line(mark - 11.f * unit, mark, mark - 3.f * unit, mark + 8.f * unit, 5.f * unit, PALE);
    c.line(mark - 3.f * unit, mark + 8.f * unit, mark + 11.f * unit, mark - 9.f * unit, 5.f * unit, PALE);
    words.centred(c, text, baseline, "Go online", PALE);
    images.add("ok" + suffix, c);
  }
  {
    Canvas c(w, h);
    buttonFace(c, float(w), float(h), STEEL, rgb(0x25323F));
    c.line(mark - 7.f * unit, mark - 7.f * unit, mark + 7.f * unit, mark + 7.f * unit, 4.f * unit, PALE);
    c.line(mark + 7.f * unit, mark - 7.f * unit, mark - 7.f * unit, mark + 7.f * unit, 4.f * unit, PALE);
    words.centred(c, text, baseline, "Not now", PALE);
    images.add("later" + suffix, c);
  }
}

// ---- The navigation bars ------------------------------------------------------------

void bars(Images& images) {
  {
    Canvas c(160, 320);
    c.rect(0, 0, 160, 320, 0, vertical(BAR_TOP, BAR_BOTTOM, 320));
    c.rect(157, 0, 3, 320, 0, rgb(0x0E1A26));
    images.add("bar_landscape", c);
  }
  {
    Canvas c(320, 160);
    c.rect(0, 0, 320, 160, 0, vertical(BAR_TOP, BAR_BOTTOM, 160));
    c.rect(0, 0, 320, 3, 0, rgb(0x0E1A26));
    images.add("bar_portrait", c);
  }
  {
    Canvas c(64, 36);
    buttonFace(c, 64, 36, STEEL, rgb(0x25323F));
    c.polygon({{18, 18}, {32, 8}, {32, 14}, {46, 14}, {46, 22}, {32, 22}, {32, 28}}, PALE);
    images.add("back", c);
  }
  {
    Canvas c(64, 36);
    buttonFace(c, 64, 36, RED, rgb(0x5A1A12));
    c.line(24, 10, 40, 26, 4, PALE);
    c.line(40, 10, 24, 26, 4, PALE);
    images.add("close", c);
  }
  // The tabs: an icon on a plate, the plate lit while the tab is chosen.
  struct Tab {
    const char* name;
    void (*icon)(Canvas&, float, float, const Colour&);
  };
  const Tab tabs[] = {
      {"profile",
       [](Canvas& c, float cx, float cy, const Colour& ink) {
         c.circle(cx, cy - 8, 8, ink);
         c.ellipse(cx, cy + 12, 15, 9, ink);
       }},
      {"leaderboard",
       [](Canvas& c, float cx, float cy, const Colour& ink) {
         c.rect(cx - 18, cy - 2, 10, 20, 1, ink);
         c.rect(cx - 5, cy - 16, 10, 34, 1, ink);
         c.rect(cx + 8, cy + 6, 10, 12, 1, ink);
       }},
      {"achievements", [](Canvas& c, float cx, float cy, const Colour& ink) { star(c, cx, cy + 1, 19, ink); }},
      {"challenges",
       [](Canvas& c, float cx, float cy, const Colour& ink) {
         c.line(cx - 15, cy + 15, cx + 13, cy - 13, 4, ink);
         c.line(cx + 15, cy + 15, cx - 13, cy - 13, 4, ink);
         c.line(cx - 17, cy + 6, cx - 6, cy + 17, 3, ink);
         c.line(cx + 17, cy + 6, cx + 6, cy + 17, 3, ink);
       }},
  };
  for (const Tab& tab : tabs) {
    for (int on = 0; on < 2; ++on) {
      Canvas c(144, 56);
      c.rect(0, 0, 144, 56, 10, on ? vertical(GOLD, GOLD_DARK, 56) : vertical(rgb(0x34506E), rgb(0x253C55), 56));
      tab.icon(c, 72, 28, on ? rgb(0x2A1C00) : PALE);
      images.add(std::string("tab_") + tab.name + (on ? "_on" : ""), c);
    }
  }
  {
    Canvas c(16, 16);
    c.circle(8, 8, 6.5f, GREEN);
    images.add("online", c);
  }
  {
    Canvas c(16, 16);
    c.circle(8, 8, 6.5f, rgb(0x8A8D96));
    images.add("offline", c);
  }
  {
    Canvas c(27, 21);
    c.rect(0, 0, 27, 21, 10, rgb(0xFFFFFF));
    c.rect(1.5f, 1.5f, 24, 18, 9, RED);
    images.add("global_components/badge", c);
  }
  {
    Canvas c(120, 120);
    c.circle(60, 60, 56, rgb(0x0E1A26, 0.6f));
    star(c, 60, 62, 44, GOLD);
    c.circle(60, 62, 12, NAVY);
    images.add("logo", c);
  }
}

// ---- Page rows ----------------------------------------------------------------------

void rows(Images& images) {
  {
    Canvas c(320, 44);
    c.rect(0, 0, 320, 44, 0, vertical(rgb(0x253A50), rgb(0x1F3246), 44));
    c.line(298, 15, 306, 22, 3, STEEL);
    c.line(306, 22, 298, 29, 3, STEEL);
    images.add("row", c);
  }
  {
    Canvas c(320, 44);
    c.rect(0, 0, 320, 44, 0, vertical(rgb(0x22364B), rgb(0x1D2F42), 44));
    images.add("row_plain", c);
  }
  {
    Canvas c(320, 52);
    c.rect(0, 0, 320, 52, 0, NAVY);
    c.rect(20, 6, 280, 40, 10, rgb(0x6E4A08));
    c.rect(22, 8, 276, 36, 9, vertical(shade(GOLD, 1.08f), GOLD_DARK, 44));
    images.add("buttonrow", c);
  }
  {
    Canvas c(320, 52);
    c.rect(0, 0, 320, 52, 0, rgb(0x1F3246));
    c.rect(112, 8, 198, 36, 6, rgb(0x0E1A26));
    c.rect(113.5f, 9.5f, 195, 33, 5, rgb(0xF7F7F2));
    images.add("field", c);
  }
}

// ---- Dialogs, the splash, the popup -----------------------------------------------------

void dialogs(Images& images) {
  {
    Canvas c(280, 280);
    c.rect(0, 0, 280, 280, 16, rgb(0x0E1A26));
    c.rect(3, 3, 274, 274, 14, vertical(rgb(0x2C4563), rgb(0x1B2A3A), 280));
    images.add("panel", c);
  }
  {
    Canvas c(110, 40);
    buttonFace(c, 110, 40, GOLD, rgb(0x6E4A08));
    images.add("button", c);
  }
  {
    Canvas c(110, 40);
    buttonFace(c, 110, 40, STEEL, rgb(0x25323F));
    images.add("button_alt", c);
  }
  // The splash asks whether to play online and says what that brings; its answers are
  // a check with "Go online" and a cross with "Not now".
  const std::string question = "Play online?";
  const std::string offer =
      "Sign in to post your best scores to the leaderboards, collect achievements and challenge your friends.";
  splashAnswers(images, 160, 56, "");
  splashAnswers(images, 128, 45, "_dialog");
  // The dialog: the panel with the question and the offer under the logo.
  {
    Canvas c(280, 280);
    c.rect(0, 0, 280, 280, 16, rgb(0x0E1A26));
    c.rect(3, 3, 274, 274, 14, vertical(rgb(0x2C4563), rgb(0x1B2A3A), 280));
    Lettering(true, 22).centred(c, 140, 104, question, GOLD);
    Lettering(false, 14).paragraph(c, 140, 132, 248, 19, offer, PALE);
    images.add("splash_panel", c);
  }
  // The full-screen splash: a night sky over the hills, the service's star rising, and
  // the same words over the hills.
  const Lettering title(true, 26), body(false, 16);
  for (int landscape = 0; landscape < 2; ++landscape) {
    const int w = landscape ? 480 : 320, h = landscape ? 320 : 480;
    const float top = landscape ? 146.f : 214.f;  // the question's baseline
    Canvas c(w, h);
    c.rect(0, 0, float(w), float(h), 0, vertical(rgb(0x0B1626), rgb(0x2A4A6E), float(h)));
    for (int i = 0; i < 40; ++i) {
      const float x = noise(float(i) * 7.f, 3.f, 64, 77) * float(w);
      const float y = noise(3.f, float(i) * 7.f, 64, 91) * (top - 30.f);
      c.circle(x, y, 1.2f, rgb(0xFFFFFF, 0.7f));
    }
    const float hill = float(h) * 0.72f;
    c.below([=](float x) { return hill + 18.f * std::sin(x / float(w) * 2.f * PI); }, vertical(rgb(0x1E3A2A), rgb(0x0F2016), float(h)));
    const float cx = float(w) / 2.f, cy = landscape ? 66.f : 112.f;
    c.circle(cx, cy, 52, rgb(0xFFC247, 0.15f));
    c.circle(cx, cy, 39, rgb(0xFFC247, 0.2f));
    star(c, cx, cy + 2, 34, GOLD);
    title.centred(c, cx, top, question, GOLD);
    body.paragraph(c, cx, top + 32.f, landscape ? 400.f : 280.f, 22.f, offer, PALE);
    images.add(landscape ? "splash_landscape" : "splash_portrait", c);
  }
  {
    Canvas c(300, 50);
    c.rect(0, 0, 300, 50, 12, rgb(0x0E1A26, 0.92f));
    c.rect(2, 2, 296, 46, 11, horizontal(rgb(0x2C4563, 0.95f), rgb(0x1B2A3A, 0.95f), 300));
    star(c, 26, 26, 16, GOLD);
    images.add("popup", c);
  }
}

}  // namespace

void paintTheme(const std::string& out) {
  Images images(out);
  bars(images);
  rows(images);
  dialogs(images);
}

}  // namespace sample
