/*
 * Edits one line of UTF-8 text held in m_text, with m_caret as a byte offset on a character
 * boundary. In secure mode each character shows as a three-byte dot, and displayedOffset and
 * textOffset convert between offsets in m_text and offsets in the dots. becomeFirstResponder
 * registers the field with the shared platform text input, which then delivers insertText and
 * pressKey. Every edit passes through replace so the delegate can refuse it. While editing, the
 * text shifts left to keep the caret in view, and touches map back through the same shift.
 */
#include <ui/TextField.h>

#include <ui/Canvas.h>
#include <ui/TextLayout.h>

#include "GlyphCache.h"

#include <cmath>

namespace ui {

namespace {

const char* const DOT = "\xE2\x97\x8F";  // U+25CF, three bytes
const float CARET_WIDTH = 2.f;
const float PADDING = 2.f;  // between the bounds' edges and the caret at either end

// The offset of the character boundary before or after offset in text.
size_t previousBoundary(const std::string& text, size_t offset) {
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte. Example: in bytes 61 C3
  // A9, offset 3 steps to 2, which is a continuation byte, and then to 1.
  if (offset == 0) return 0;
  size_t p = offset - 1;
  while (p > 0 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) --p;
  return p;
}

// Moves forward one decoded code point with nextCodepoint. At or past the end it stays at the end.
size_t nextBoundary(const std::string& text, size_t offset) {
  if (offset >= text.size()) return text.size();
  size_t p = offset;
  detail::nextCodepoint(text, p);
  return p;
}

}  // namespace

TextField::TextField() { setRedrawsOnResize(true); }

TextField::TextField(const Rect& frame) : View(frame) { setRedrawsOnResize(true); }

// Unregisters from the shared text input only if this field is still the client, so a later
// field's registration is kept.
TextField::~TextField() {
  platform::TextInput& input = platform::TextInput::shared();
  if (input.client() == this) input.setClient(nullptr);
}

void TextField::setText(const std::string& text) {
  m_text = text;
  // New text puts the caret at its end.
  m_caret = m_text.size();
  setNeedsDisplay();
}

void TextField::setFont(const Font& font) {
  m_font = font;
  setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
  m_textColor = color;
  setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
  m_secure = secure;
  setNeedsDisplay();
}

std::string TextField::displayedText() const {
  if (!m_secure) return m_text;
  std::string dots;
  // Adds one three-byte dot per code point.
  for (size_t p = 0; p < m_text.size();) {
    detail::nextCodepoint(m_text, p);
    dots += DOT;
  }
  return dots;
}

// Maps a byte offset in m_text to one in the dot string: the number of code points before it,
// times three. Example: for bytes 61 C3 A9, offset 3 counts 2 code points and gives 6.
size_t TextField::displayedOffset(size_t offset) const {
  if (!m_secure) return offset;
  size_t count = 0;
  for (size_t p = 0; p < offset && p < m_text.size(); ++count) detail::nextCodepoint(m_text, p);
  return count * 3;
}

// The inverse: every three display bytes advance one code point. Example: 6 in the same text gives
// 3, and offsets inside a dot round down.
size_t TextField::textOffset(size_t displayed) const {
  if (!m_secure) return displayed;
  size_t p = 0;
  for (size_t k = 0; k < displayed / 3 && p < m_text.size(); ++k) detail::nextCodepoint(m_text, p);
  return p;
}

bool TextField::becomeFirstResponder() {
  // When already editing there is nothing to do, and the delegate is not asked again.
  if (m_editing) return true;
  lang::Ptr<View> self(this);  // the delegate may let go of the field
  if (m_delegate && !m_delegate->textFieldShouldBeginEditing(this)) return false;
  if (!View::becomeFirstResponder()) return false;
  m_editing = true;
  // Editing starts with the caret at the end.
  m_caret = m_text.size();
  platform::TextInput::shared().setClient(this);
  setNeedsDisplay();
  if (m_delegate) m_delegate->textFieldDidBeginEditing(this);
  return true;
}

bool TextField::resignFirstResponder() {
  lang::Ptr<View> self(this);
  // The base resigns even when the field is not editing; the delegate hears only of an edit that
  // ends.
  View::resignFirstResponder();
  if (!m_editing) return true;
  m_editing = false;
  platform::TextInput& input = platform::TextInput::shared();
  if (input.client() == this) input.setClient(nullptr);
  setNeedsDisplay();
  if (m_delegate) m_delegate->textFieldDidEndEditing(this);
  return true;
}

void TextField::replace(size_t location, size_t length, const std::string& replacement) {
  lang::Ptr<View> self(this);
  // Both values are clamped to the text, so the delegate always sees a valid range. Example: in a
  // 5-byte text, location 7 and length 2 become 5 and 0.
  if (location > m_text.size()) location = m_text.size();
  if (length > m_text.size() - location) length = m_text.size() - location;
  if (m_delegate && !m_delegate->textFieldShouldChangeCharactersInRange(this, location, length, replacement)) return;
  m_text.replace(location, length, replacement);
  // The caret goes after the inserted text. A refused change leaves both the text and the caret
  // unchanged.
  m_caret = location + replacement.size();
  setNeedsDisplay();
}

void TextField::insertText(const std::string& utf8) {
  // One line: line ends and other control characters are not text.
  std::string text;
  // Only bytes below 0x20 and 0x7F are dropped. Bytes of 0x80 and up are kept, so multibyte UTF-8
  // characters pass whole.
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
  if (!text.empty()) replace(m_caret, 0, text);
}

void TextField::pressKey(platform::TextKey key) {
  switch (key) {
    case platform::TextKey::Backspace: {
      const size_t p = previousBoundary(m_text, m_caret);
      // Removes the whole character before the caret; at offset 0 there is none to remove.
      if (p < m_caret) replace(p, m_caret - p, std::string());
      break;
    }
    case platform::TextKey::Delete: {
      const size_t p = nextBoundary(m_text, m_caret);
      if (p > m_caret) replace(m_caret, p - m_caret, std::string());
      break;
    }
    case platform::TextKey::Left:
      m_caret = previousBoundary(m_text, m_caret);
      setNeedsDisplay();
      break;
    case platform::TextKey::Right:
      m_caret = nextBoundary(m_text, m_caret);
      setNeedsDisplay();
      break;
    case platform::TextKey::Home:
      m_caret = 0;
      setNeedsDisplay();
      break;
    case platform::TextKey::End:
      m_caret = m_text.size();
      setNeedsDisplay();
      break;
    case platform::TextKey::Return: {
      lang::Ptr<View> self(this);
      // Return only asks the delegate; the field neither inserts a line nor ends editing by
      // itself.
      if (m_delegate) m_delegate->textFieldShouldReturn(this);
      break;
    }
  }
}

float TextField::textOrigin(float caretX) const {
  // The room is the width less the padding on both sides and the caret's width; when the caret
  // would pass it, the text shifts left by the excess. Example: a width of 100 leaves 94, so a
  // caret at 120 shifts the text 26 to the left.
  const float room = bounds().size.width - 2.f * PADDING - CARET_WIDTH;
  const float shift = caretX > room ? caretX - room : 0.f;
  return bounds().minX() + PADDING - shift;
}

void TextField::touchesBegan(const TouchList& touches) {
  if (touches.empty()) return;
  const bool wasEditing = m_editing;
  if (!becomeFirstResponder()) return;
  const Point p = touches.front()->locationInView(this);
  const std::string shown = displayedText();
  const TextLayout layout(shown, m_font);
  // The origin must match drawRect's: it follows the caret while editing and uses plain padding
  // before that. A touch that starts editing is therefore mapped against the unshifted text.
  const float origin = wasEditing ? textOrigin(layout.caretOffset(displayedOffset(m_caret))) : textOrigin(0.f);
  // The touch's x is taken to the nearest caret stop in the displayed text, then converted back to
  // a byte offset in m_text.
  m_caret = textOffset(layout.offsetAt(p.x - origin));
  setNeedsDisplay();
}

void TextField::drawRect(Canvas& canvas, const Rect& rect) {
  const Rect& b = bounds();
  const std::string shown = displayedText();
  const TextLayout layout(shown, m_font);
  const float caretX = layout.caretOffset(displayedOffset(m_caret));
  const float x = m_editing ? textOrigin(caretX) : b.minX() + PADDING;
  const float lineHeight = layout.lineHeight();
  // Centres the line vertically and rounds to whole pixels. Example: a height of 30 and a line
  // height of 17 give 6.5, rounded to 7.
  const float y = b.minY() + std::floor((b.size.height - lineHeight) * 0.5f + 0.5f);
  canvas.save();
  canvas.clipToRect(b);
  canvas.setFillColor(m_textColor);
  // The clip to the bounds, not this very wide rect, limits what shows.
  canvas.drawLayout(layout, Rect(x, y, 1e6f, lineHeight), TextAlignment::Left, false);
  // The caret is drawn only while editing, at its x within the shifted text.
  if (m_editing) canvas.fillRect(Rect(x + caretX, y, CARET_WIDTH, lineHeight), m_textColor);
  canvas.restore();
}

}  // namespace ui
