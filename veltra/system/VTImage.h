// A decoded picture: what an image record holds and what the interface draws.
//
// Decoding takes PNG (through the engine's image reader) and JPEG (libjpeg), refusing
// anything beyond the limits of VTConfig (bytes, side, pixels), so a hostile picture from
// any host costs at most those. A decoded picture never changes: it is shared through
// std::shared_ptr (atomic counts) and may be read on any thread, which is how the fetch
// archive's background write encodes it.
#ifndef VELTRA_SYSTEM_VTIMAGE_H
#define VELTRA_SYSTEM_VTIMAGE_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class VTImage {
 public:
  /// The picture the bytes hold, or null when they are no PNG or JPEG picture within the
  /// limits. Main thread (the engine's image reader uses the string pool).
  static std::shared_ptr<const VTImage> decode(const std::string& bytes);

  int width() const { return m_width; }
  int height() const { return m_height; }
  /// Pixels, 4 bytes each (red, green, blue, alpha), rows from the top, no padding.
  const std::vector<std::uint8_t>& rgba() const { return m_rgba; }

  /// The picture as PNG bytes: the bytes it was decoded from when those were PNG,
  /// otherwise encoded once on first use. Any thread.
  const std::string& pngData() const;

  VTImage(int width, int height, std::vector<std::uint8_t> rgba, std::string png);

 private:
  int m_width;
  int m_height;
  std::vector<std::uint8_t> m_rgba;
  mutable std::once_flag m_pngOnce;
  mutable std::string m_png;  // written once, under m_pngOnce
};

#endif
