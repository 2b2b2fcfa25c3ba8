// Bitmap fonts: reading the font file (its glyph records and image), and drawing and
// measuring texts glyph by glyph.
#include <game/BitmapFont.h>

#include "DataFile.h"

#include <gr/Context.h>
#include <io/DataInputStream.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/OutOfMemoryException.h>
#include <lang/TempBuffer.h>

#include <climits>
#include <cstdio>

namespace game {

namespace {

// A record's size: six 16-bit fields.
const int RECORD_BYTES = 6 * 2;

// A text's UTF-16 code units in scratch memory. The temporary arena serves texts that
// fit; longer ones come from the heap (lang::ByteTempBuffer falls back by itself).
class CodeUnits {
 public:
  explicit CodeUnits(const lang::String& text) : m_buffer(bytesFor(text)) {
    m_count = text.getUTF16(m_buffer.as<short>(), m_buffer.size() / 2);
  }
  const short* codes() const { return m_buffer.as<short>(); }
  int count() const { return m_count; }

  // [offset, offset + count) cut to the units present, in 64 bits so that no sum
  // overflows (the whole-text forms pass the largest int as the count).
  void cut(int& offset, int& count) const {
    long long begin = offset;
    long long end = begin + count;
    if (begin < 0) begin = 0;
    if (begin > m_count) begin = m_count;
    if (end > m_count) end = m_count;
    if (end < begin) end = begin;
    offset = int(begin);
    count = int(end - begin);
  }

 private:
  // A UTF-8 byte never yields more than one code unit (a 4-byte sequence yields two),
  // so length + 1 units hold the text and its terminating 0.
  static int bytesFor(const lang::String& text) {
    const long long bytes = (static_cast<long long>(text.length()) + 1) * 2;
    if (bytes > INT_MAX) lang::throw_OutOfMemoryException();
    return int(bytes);
  }

  lang::ByteTempBuffer m_buffer;
  int m_count = 0;
};

}  // namespace

BitmapFont::BitmapFont(gr::Context* context, const lang::String& path)
    : m_tracking(0), m_maxAscending(0), m_maxDescending(0), m_leading(0) {
  DataFile file(path);
  io::DataInputStream in(&file);

  const lang::String imageName = in.readUTF();
  m_sheet = new SpriteSheet(lang::Ptr<gr::Image>(context->createImage(file.siblingPath(imageName))));

  m_leading = in.readShort();
  m_tracking = in.readShort();
  const int count = file.checkCount(in.readShort(), RECORD_BYTES, "glyph");
  for (int i = 0; i < count; ++i) {
    const short code = static_cast<short>(in.readShort());
    const int x = in.readShort();
    const int y = in.readShort();
    const int width = in.readShort();
    const int height = in.readShort();
    const int ascent = in.readShort();
    if (ascent > m_maxAscending) m_maxAscending = ascent;
    if (height - ascent > m_maxDescending) m_maxDescending = height - ascent;
    char name[8];
    std::snprintf(name, sizeof name, "%u", unsigned(static_cast<unsigned short>(code)));
    m_glyphs[code] = m_sheet->createSprite(name, x, y, width, height, 0, ascent);
  }
}

BitmapFont::~BitmapFont() {}

void BitmapFont::drawString(gr::Context* context, const lang::String& text, float x, float y,
                            Anchor anchor) const {
  drawString(context, text, 0, INT_MAX, x, y, anchor);
}

void BitmapFont::drawString(gr::Context* context, const lang::String& text, int offset, int count, float x,
                            float y, Anchor anchor) const {
  if (!text.hasData()) return;
  const CodeUnits units(text);
  units.cut(offset, count);
  drawString(context, units.codes(), offset, count, x, y, anchor);
}

int BitmapFont::getStringWidth(const lang::String& text, int offset, int count) const {
  if (!text.hasData()) return 0;
  const CodeUnits units(text);
  units.cut(offset, count);
  return getStringWidth(units.codes(), offset, count);
}

void BitmapFont::drawString(gr::Context* context, const short* codes, int offset, int count, float x, float y,
                            Anchor anchor) const {
  const int asc = m_maxAscending;
  const int desc = m_maxDescending;
  switch (anchor.m_vertical) {
    case Anchor::TOP: y += float(asc); break;
    case Anchor::VCENTER: y += float(asc - ((asc + desc) >> 1)); break;
    case Anchor::BOTTOM: y -= float(desc); break;
    default: break;  // the baseline is at y
  }
  switch (anchor.m_horizontal) {
    case Anchor::HCENTER: x -= float(getStringWidth(codes, offset, count) >> 1); break;
    case Anchor::RIGHT: x -= float(getStringWidth(codes, offset, count)); break;
    default: break;
  }
  const Anchor origin(Anchor::VPIVOT, Anchor::HPIVOT);
  for (int i = offset; i < offset + count; ++i) {
    const Sprite* glyph = m_glyphs.get(codes[i]);
    if (!glyph)
      lang::throwError(lang::Exception(lang::Format("Trying to draw character not present in font: {0}", codes[i])));
    m_sheet->drawSprite(context, glyph, x, y, origin);
    x += float(glyph->getWidth() + m_tracking);
  }
}

int BitmapFont::getStringWidth(const short* codes, int offset, int count) const {
  long long width = 0;
  for (int i = offset; i < offset + count; ++i) {
    const Sprite* glyph = m_glyphs.get(codes[i]);
    if (glyph) width += glyph->getWidth();
  }
  width += (static_cast<long long>(count) - 1) * m_tracking;
  if (width > INT_MAX) return INT_MAX;
  if (width < INT_MIN) return INT_MIN;
  return int(width);
}

}  // namespace game
