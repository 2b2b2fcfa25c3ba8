/*
 * Supplies a rendering context whose images carry only a path and a size. createImage reads the
 * size from a PNG header. Each RecordingImage::draw passes a Draw back to its owning context,
 * which counts it and also keeps it while keeping is on.
 */
#include "support/RecordingContext.h"

#include <io/FileInputStream.h>
#include <lang/Ptr.h>

namespace zutest {

bool operator==(const Draw& a, const Draw& b) {
  return a.image == b.image && a.x == b.x && a.y == b.y && a.srcX == b.srcX && a.srcY == b.srcY &&
         a.width == b.width && a.height == b.height;
}

std::ostream& operator<<(std::ostream& out, const Draw& d) {
  return out << "{" << d.image << " at (" << d.x << ", " << d.y << ") from (" << d.srcX << ", " << d.srcY << ") "
             << d.width << "x" << d.height << "}";
}

RecordingImage::RecordingImage(RecordingContext* owner, const std::string& path, int width, int height)
    : m_owner(owner), m_path(path), m_width(width), m_height(height) {}

void RecordingImage::draw(gr::Context* context, float x, float y, int srcX, int srcY, int width, int height) {
  m_owner->recordDraw(Draw{m_path, x, y, srcX, srcY, width, height});
}

// No pixels exist, so callers get a null pointer and a pitch of 0.
void RecordingImage::getData(void** data, int* pitch) const {
  *data = nullptr;
  *pitch = 0;
}

RecordingContext::RecordingContext() {}

gr::Image* RecordingContext::createImage(const lang::String& name) {
  io::FileInputStream in(name);
  // A PNG keeps its size big-endian at bytes 16 to 23 (the IHDR chunk).
  unsigned char head[24] = {};
  int width = 0, height = 0;
  // Files shorter than 24 bytes, or without the PNG signature letters, stay 0 x 0.
  if (in.read(head, sizeof head) == int(sizeof head) && head[1] == 'P' && head[2] == 'N' && head[3] == 'G') {
    width = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
    height = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
  }
  const std::string path(name.data(), size_t(name.length()));
  m_created.push_back(path);
  return new RecordingImage(this, path, width, height);
}

void RecordingContext::recordDraw(const Draw& draw) {
  // Draws are counted even when they are not kept, so benchmarks see the total without m_draws
  // growing.
  ++m_drawCount;
  if (m_keep) m_draws.push_back(draw);
}

}  // namespace zutest
