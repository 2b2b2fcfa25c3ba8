#ifndef GR_PALETTE_H
#define GR_PALETTE_H

#include <gr/ContextObject.h>
#include <gr/SurfaceFormat.h>

namespace gr {

/// A table of colours.
class Palette : public ContextObject {
 public:
  /// Stores count entries, given in format, from entry first on.
  virtual void setEntries(int first, const void* entries, const SurfaceFormat& format, int count) = 0;
  /// Reads count entries into destination, converted to format.
  virtual void getEntries(int first, void* destination, const SurfaceFormat& format, int count) = 0;
  /// The number of entries.
  virtual int entries() const = 0;

 protected:
  Palette();
  ~Palette() override;
};

}  // namespace gr

#endif
