// The notice of a stopped game: its text and its drawing.

#include <ui/StopNotice.h>

#include <ui/Canvas.h>
#include <ui/Color.h>
#include <ui/DisplayList.h>
#include <ui/Renderer.h>
#include <ui/TextLayout.h>

#include <gr/Context.h>
#include <lang/UTFConverter.h>

namespace ui {

namespace {

// Points, which are the context's pixels.
const float MARGIN = 12.f;       // around the notice
const float HEADING_GAP = 6.f;   // between the heading and the reason
const float CLOSING_GAP = 10.f;  // between the reason and the closing line
const float HEADING_SIZE = 17.f;
const float TEXT_SIZE = 13.f;

const char* const HEADING = "The game stopped";
const char* const CLOSING_LINE = "Closing the window ends the game.";

// Three quarters black over the picture: the picture still shows, the white text reads.
const Color DIM(0.f, 0.f, 0.f, 0.75f);
const Color CLOSING_COLOR(0.8f, 0.8f, 0.8f);

// reason as plain text of whole UTF-8 characters and line breaks: see StopNotice::lines.
std::string plainText(const std::string& reason) {
  const lang::UTFConverter utf8(lang::UTFConverter::ENCODING_UTF8);
  std::string text;
  text.reserve(reason.size());
  for (std::size_t at = 0; at < reason.size();) {
    const unsigned char lead = static_cast<unsigned char>(reason[at]);
    if (lead == '\r' || lead == '\n') {
      text += '\n';
      at += lead == '\r' && at + 1 < reason.size() && reason[at + 1] == '\n' ? 2 : 1;
      continue;
    }
    if (lead == '\t') {
      text += "  ";
      ++at;
      continue;
    }
    // The other C0 controls (NUL among them, which UTF-8 does not decode) and DEL.
    if (lead < 0x20 || lead == 0x7F) {
      text += ' ';
      ++at;
      continue;
    }
    int used = 0, code = 0;
    if (!utf8.decode(reason.data() + at, reason.data() + reason.size(), &used, &code) || used <= 0) {
      text += '?';
      ++at;
      continue;
    }
    // The C1 controls, U+0080 to U+009F.
    if (code >= 0x80 && code < 0xA0)
      text += ' ';
    else
      text.append(reason, at, std::size_t(used));
    at += std::size_t(used);
  }
  const std::size_t first = text.find_first_not_of(" \n");
  if (first == std::string::npos) return "unknown exception";
  return text.substr(first, text.find_last_not_of(" \n") - first + 1);
}

void trimTrailingSpaces(std::string& line) {
  const std::size_t end = line.find_last_not_of(' ');
  line.erase(end == std::string::npos ? 0 : end + 1);
}

}  // namespace

std::vector<std::string> StopNotice::lines(const std::string& reason, const Font& font, float width, int maxLines) {
  if (maxLines < 1) maxLines = 1;
  const std::string text = plainText(reason);
  const TextLayout layout(text, font, width, maxLines);
  std::vector<std::string> result;
  for (const TextLayout::Line& line : layout.lines()) {
    result.push_back(text.substr(line.begin, line.end - line.begin));
    trimTrailingSpaces(result.back());
  }
  if (layout.truncated() && !result.empty()) {
    std::string& last = result.back();
    while (!last.empty() && font.widthOfLine(last + "...") > width) {
      // The last whole character goes (the text is valid UTF-8 by now).
      std::size_t cut = last.size() - 1;
      while (cut > 0 && (static_cast<unsigned char>(last[cut]) & 0xC0) == 0x80) --cut;
      last.erase(cut);
      trimTrailingSpaces(last);
    }
    last += "...";
  }
  return result;
}

void StopNotice::draw(Renderer& renderer, const std::string& reason) {
  const gr::Context& context = *renderer.context();
  const float width = float(context.width());
  const float height = float(context.height());
  const float textWidth = width - 2.f * MARGIN;
  const Font headingFont = Font::boldSystemFont(HEADING_SIZE);
  const Font textFont = Font::systemFont(TEXT_SIZE);

  // The heading and the closing line always show; the reason gets the lines between.
  const TextLayout heading(HEADING, headingFont, textWidth);
  const TextLayout closing(CLOSING_LINE, textFont, textWidth);
  const float room = height - 2.f * MARGIN - heading.size().height - HEADING_GAP - CLOSING_GAP - closing.size().height;
  const float lineHeight = closing.lineHeight();
  const int maxLines = lineHeight > 0.f && room >= lineHeight ? int(room / lineHeight) : 1;
  // Set once more, line by line, as lines set them.
  const std::vector<std::string> set = lines(reason, textFont, textWidth, maxLines);
  std::string text;
  for (std::size_t i = 0; i < set.size(); ++i) text += (i ? "\n" : "") + set[i];
  const TextLayout message(text, textFont);

  DisplayList list;
  Canvas canvas(list);
  canvas.fillRect(Rect(0.f, 0.f, width, height), DIM);
  float y = MARGIN;
  canvas.setFillColor(Color::white());
  canvas.drawLayout(heading, Rect(MARGIN, y, textWidth, heading.size().height), TextAlignment::Left, false);
  y += heading.size().height + HEADING_GAP;
  canvas.drawLayout(message, Rect(MARGIN, y, textWidth, message.size().height), TextAlignment::Left, false);
  y += message.size().height + CLOSING_GAP;
  canvas.setFillColor(CLOSING_COLOR);
  canvas.drawLayout(closing, Rect(MARGIN, y, textWidth, closing.size().height), TextAlignment::Left, false);
  renderer.draw(list, renderer.pixelsToWindow(), 1.f);
}

}  // namespace ui
