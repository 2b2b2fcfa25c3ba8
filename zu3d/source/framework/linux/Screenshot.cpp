// The screenshot of the shell's view: see framework/Screenshot.h.

#include <framework/MyEAGLView.h>
#include <framework/Screenshot.h>
#include <io/IOException.h>
#include <lang/Exception.h>

#include <png.h>

#include <cstring>

namespace framework {

namespace {

// The view pixel shown at the picture pixel (px, py) of a w x h picture: the screen is
// 320 x 480 points, portrait, and the picture turns it as the desktop window does.
void viewPixelAt(platform::InterfaceOrientation orientation, int px, int py, int viewWidth, int viewHeight, int& vx,
                 int& vy) {
  // Maps a picture pixel to the view pixel it copies. For example, with LandscapeRight and a 320 x
  // 480 view, the picture is 480 x 320, and picture pixel (0, 0) reads view pixel (319, 0).
  // PortraitUpsideDown turns the view half round, and Portrait, or any other value, maps each
  // pixel to itself.
  switch (orientation) {
    case platform::InterfaceOrientation::PortraitUpsideDown:
      vx = viewWidth - 1 - px;
      vy = viewHeight - 1 - py;
      break;
    case platform::InterfaceOrientation::LandscapeRight:  // the picture's top is the view's left edge
      vx = viewWidth - 1 - py;
      vy = px;
      break;
    case platform::InterfaceOrientation::LandscapeLeft:
      vx = py;
      vy = viewHeight - 1 - px;
      break;
    default:
      vx = px;
      vy = py;
      break;
  }
}

// Only these two orientations swap the picture's width and height.
bool isLandscape(platform::InterfaceOrientation orientation) {
  return orientation == platform::InterfaceOrientation::LandscapeRight ||
         orientation == platform::InterfaceOrientation::LandscapeLeft;
}

}  // namespace

Screenshot takeScreenshot(const MyEAGLView& view, platform::InterfaceOrientation orientation) {
  const platform::GLView& glView = const_cast<MyEAGLView&>(view).view();
  const int viewWidth = glView.drawableWidth();
  const int viewHeight = glView.drawableHeight();
  // Four bytes (RGBA) per view pixel, sized in size_t so that the product cannot overflow int.
  std::vector<std::uint8_t> pixels(std::size_t(viewWidth) * std::size_t(viewHeight) * 4);
  glView.readPixels(0, 0, viewWidth, viewHeight, pixels.data());

  Screenshot picture;
  // A turn keeps the pixel count, so the picture's buffer can take the view buffer's size.
  picture.width = isLandscape(orientation) ? viewHeight : viewWidth;
  picture.height = isLandscape(orientation) ? viewWidth : viewHeight;
  picture.rgba.resize(pixels.size());
  // Fills the picture row by row, copying each 4-byte pixel from the view pixel that viewPixelAt
  // picks.
  for (int py = 0; py < picture.height; ++py) {
    for (int px = 0; px < picture.width; ++px) {
      int vx = 0;
      int vy = 0;
      viewPixelAt(orientation, px, py, viewWidth, viewHeight, vx, vy);
      std::memcpy(&picture.rgba[(std::size_t(py) * std::size_t(picture.width) + std::size_t(px)) * 4],
                  &pixels[(std::size_t(vy) * std::size_t(viewWidth) + std::size_t(vx)) * 4], 4);
    }
  }
  return picture;
}

void writeScreenshot(const Screenshot& picture, const std::string& path) {
  png_image png;
  // The libpng simplified API needs a zeroed png_image, its opaque pointer included, before the
  // version is set.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(picture.width);
  png.height = png_uint_32(picture.height);
  png.format = PNG_FORMAT_RGBA;
  // An empty or negative size fails before libpng is called. A row stride of 0 makes libpng take
  // rows as packed, width * 4 bytes apart.
  if (picture.width <= 0 || picture.height <= 0 ||
      !png_image_write_to_file(&png, path.c_str(), 0, picture.rgba.data(), 0, nullptr)) {
    // Both kinds of failure throw the same IOException, which names the path.
    lang::throwError(io::IOException(lang::Format("Failed to write the screenshot {0}", path.c_str())));
  }
}

}  // namespace framework
