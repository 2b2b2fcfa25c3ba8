/*
 * Keeps palette entries as 4 bytes each in A8R8G8B8 and converts them through
 * SurfaceFormat::copyPixels when entries are set or read. Both calls check the range first and
 * return early for a count of zero. Lock and unlock do nothing.
 */
#include <gr/ogles/EGL_Palette.h>

#include <gr/GraphicsException.h>
#include <lang/Format.h>
#include <lang/OutOfMemoryException.h>

#include <new>

namespace gr {

EGL_Palette::EGL_Palette(int entries)
    : m_data(nullptr), m_entries(entries), m_format(SurfaceFormat::SURFACE_A8R8G8B8) {
  if (entries < 0) lang::throwError(GraphicsException(lang::Format("Palette of {0} entries not possible", entries)));
  // Cleared, so that entries never set read as transparent black.
  m_data = new (std::nothrow) unsigned char[size_t(entries) * 4 + 1]();
  if (!m_data) lang::throw_OutOfMemoryException();
}

EGL_Palette::~EGL_Palette() { delete[] m_data; }

void EGL_Palette::checkRange(int first, int count) const {
  // The sum is taken in long long so that it cannot wrap. For example, first 250 and count 10 on
  // 256 entries is reported as entries 250 to 259.
  if (first < 0 || count < 0 || (long long)first + count > m_entries)
    lang::throwError(GraphicsException(lang::Format("Palette entries {0} to {1} outside the {2} entries of the palette",
                                                    first, (long long)first + count - 1, m_entries)));
}

void EGL_Palette::setEntries(int first, const void* entries, const SurfaceFormat& format, int count) {
  checkRange(first, count);
  // The range is checked before this return, so a negative first throws even with a count of 0.
  if (count == 0) return;
  m_format.copyPixels(m_data + size_t(first) * 4, SurfaceFormat(), nullptr, format, entries, SurfaceFormat(), nullptr,
                      count);
}

void EGL_Palette::getEntries(int first, void* destination, const SurfaceFormat& format, int count) {
  checkRange(first, count);
  if (count == 0) return;
  format.copyPixels(destination, SurfaceFormat(), nullptr, m_format, m_data + size_t(first) * 4, SurfaceFormat(),
                    nullptr, count);
}

int EGL_Palette::entries() const { return m_entries; }

void EGL_Palette::lock(LockType) {}

void EGL_Palette::unlock() {}

}  // namespace gr
