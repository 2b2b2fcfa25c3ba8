/*
 * Builds a GL screen the way the program does and reads its pixels back for tests. The constructor
 * refuses ThreadSanitizer builds, reuses the shared application or makes a headless one, then
 * makes the window and MyEAGLView, checks the framebuffer, clears it and records the colour depth.
 * It registers itself in sm_current so presentCurrent can reach it, and the destructor removes it.
 * pixels reads the view's drawable straight into Rgba structs, and pixelIs and regionIs compare
 * them against a 0xAARRGGBB colour within a per-channel tolerance that depends on that colour
 * depth.
 */
#include <support/HeadlessGL.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace zutest {

bool operator==(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

std::ostream& operator<<(std::ostream& out, Rgba pixel) {
  return out << "rgba(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", "
             << int(pixel.a) << ")";
}

Rgba rgbaOf(std::uint32_t argb) {
  // Each cast keeps only the low byte of its shift; for example 0x80FF2010 gives r 0xFF, g 0x20, b
  // 0x10, a 0x80.
  return {std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb), std::uint8_t(argb >> 24)};
}

namespace {

#if defined(__SANITIZE_THREAD__)
#define ZU_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZU_UNDER_TSAN 1
#endif
#endif

void refuseUnderThreadSanitizer() {
#ifdef ZU_UNDER_TSAN
  // Mesa's software rasteriser runs threads of its own that ThreadSanitizer cannot
  // see synchronise, so a test that draws would make the pass report races at random.
  throw std::runtime_error(
      "a test that draws with GL is in the ThreadSanitizer pass: keep it out of ZU_THREADS_TESTS "
      "(tests/CMakeLists.txt)");
#endif
}

std::string sizeOf(const ScreenConfig& config) {
  return std::to_string(config.width) + "x" + std::to_string(config.height);
}

}  // namespace

HeadlessGL* HeadlessGL::sm_current = nullptr;

HeadlessGL::HeadlessGL(const ScreenConfig& config) {
  refuseUnderThreadSanitizer();
  // The last argument 0 leaves a value that the environment already sets.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  platform::Application* application = platform::Application::shared();
  if (!application) {
    m_ownApplication = platform::createApplication("headless");
    application = m_ownApplication.get();
  }

  // As the application delegate makes the program's screen: the window, the view over
  // the same frame with its context current, the view laid out into the window.
  const platform::Rect frame{0, 0, float(config.width), float(config.height)};
  m_window = application->createWindow(frame);
  std::string error;
  m_view.reset(MyEAGLView::initWithFrameAndParameters(frame, config.bitsPerPixel, config.depthBuffer, error));
  if (!m_view) throw std::runtime_error("no GL view of " + sizeOf(config) + ": " + error);
  m_window->addSubview(m_view->view());
  // An incomplete framebuffer would make every read-back meaningless, so construction stops here
  // with GL's status printed in hex.
  if (m_view->framebufferStatus() != GL_FRAMEBUFFER_COMPLETE_OES) {
    std::ostringstream message;
    message << "the GL view's framebuffer of " << sizeOf(config) << " is incomplete, status 0x" << std::hex
            << m_view->framebufferStatus();
    throw std::runtime_error(message.str());
  }
  m_window->makeKeyAndVisible();

  const platform::GL& gl = platform::gl;
  gl.glViewport(0, 0, config.width, config.height);
  gl.glScissor(0, 0, config.width, config.height);
  gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GLint green = 0;
  gl.glGetIntegerv(GL_GREEN_BITS, &green);
  // RGBA8 reports 8 green bits and RGB565 reports 6; any value other than 8 is treated as the
  // 16-bit format.
  m_colorBits = green == 8 ? 32 : 16;
  // The most recently constructed screen becomes current, replacing any earlier one.
  sm_current = this;
}

HeadlessGL::~HeadlessGL() {
  // sm_current is cleared only when it points here, so destroying an older screen leaves a newer
  // one registered.
  if (sm_current == this) sm_current = nullptr;
  // The view goes first with its context, then the window it lay in, then what brought
  // them.
  m_view.reset();
  m_window.reset();
  m_ownApplication.reset();
}

void HeadlessGL::present() { m_view->present(); }

void HeadlessGL::presentCurrent() {
  if (sm_current) sm_current->present();
}

std::vector<Rgba> HeadlessGL::pixels(int x, int y, int width, int height) const {
  // A non-positive width or height gives an empty buffer; otherwise there are width × height Rgba
  // of 4 bytes each, which readPixels fills as packed RGBA bytes in row order.
  std::vector<Rgba> result(static_cast<std::size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0));
  static_assert(sizeof(Rgba) == 4, "Rgba is read back as 4 packed bytes");
  m_view->view().readPixels(x, y, width, height, reinterpret_cast<std::uint8_t*>(result.data()));
  return result;
}

Rgba HeadlessGL::pixel(int x, int y) const { return pixels(x, y, 1, 1)[0]; }

int HeadlessGL::tolerance() const { return m_colorBits == 32 ? 1 : 8; }

bool HeadlessGL::matches(Rgba seen, Rgba wanted) const {
  int tol = tolerance();
  auto near = [tol](int a, int b) { return std::abs(a - b) <= tol; };
  // Alpha is compared only when the buffer is 32-bit, so on RGB565 any wanted alpha passes.
  return near(seen.r, wanted.r) && near(seen.g, wanted.g) && near(seen.b, wanted.b) &&
         (m_colorBits != 32 || near(seen.a, wanted.a));
}

::testing::AssertionResult HeadlessGL::pixelIs(int x, int y, std::uint32_t argb) const {
  Rgba seen = pixel(x, y);
  if (matches(seen, rgbaOf(argb))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << seen << ", wanted "
                                       << rgbaOf(argb) << " within " << tolerance();
}

::testing::AssertionResult HeadlessGL::regionIs(int x, int y, int width, int height, std::uint32_t argb) const {
  std::vector<Rgba> seen = pixels(x, y, width, height);
  Rgba wanted = rgbaOf(argb);
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (matches(seen[i], wanted)) continue;
    // The post-increment is zero only on the first mismatch, so first keeps that index; with width
    // 4 and first 6 the report names (x + 2, y + 1).
    if (differing++ == 0) first = i;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " of " << seen.size() << " pixels differ from " << wanted << " within "
         << tolerance() << "; first at (" << x + int(first % width) << ", " << y + int(first / width)
         << "): " << seen[first];
}

}  // namespace zutest
