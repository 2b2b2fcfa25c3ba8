#ifndef GR_OGLES_EGL_PALETTE_H
#define GR_OGLES_EGL_PALETTE_H

#include <gr/Palette.h>

namespace gr {

/// A colour table in memory: entries() colours of format A8R8G8B8. Created by the
/// context's createPalette. The entries start as 0 (transparent black).
class EGL_Palette : public Palette {
 public:
  /// Room for entries colours. Throws gr::GraphicsException for a negative count,
  /// lang::OutOfMemoryException when the table cannot be allocated.
  explicit EGL_Palette(int entries);
  ~EGL_Palette() override;

  /// Stores count entries, given in format, as entries first to first + count - 1.
  /// Throws gr::GraphicsException, changing nothing, unless those lie within the
  /// palette; lang::Exception for a palettized format (which has no colours to give).
  void setEntries(int first, const void* entries, const SurfaceFormat& format, int count) override;
  /// Writes entries first to first + count - 1, converted to format, as the elements 0
  /// to count - 1 of destination. Throws gr::GraphicsException unless those entries lie
  /// within the palette.
  void getEntries(int first, void* destination, const SurfaceFormat& format, int count) override;
  int entries() const override;
  /// Nothing.
  void lock(LockType type) override;
  void unlock() override;

  /// A8R8G8B8.
  SurfaceFormat format() const { return m_format; }

 private:
  unsigned char* m_data;   // 4 bytes per entry, owned
  int m_entries;
  SurfaceFormat m_format;  // always A8R8G8B8

  void checkRange(int first, int count) const;

  EGL_Palette(const EGL_Palette&) = delete;
  EGL_Palette& operator=(const EGL_Palette&) = delete;
};

}  // namespace gr

#endif
