#ifndef FRAMEWORK_OVERLAY_H
#define FRAMEWORK_OVERLAY_H

#include <cstdint>
#include <string>

namespace gr {
class Context;
}

namespace framework {

/// Views an App lays over its GL view (the social client's interface), which the shell
/// keeps going beside the App's own frames. The App makes it, owns it and hands it out
/// through App::overlay().
///
/// - Touches: every touch that begins goes first to touchBegan, in the GL view's own
///   portrait points whatever the screen's orientation; when the overlay takes it, every
///   later event of that touch is the overlay's and the App hears nothing of it.
/// - Frames: within the App's frames the App draws the overlay itself (after its own
///   drawing, before present). While the App's frames are held for a full-screen
///   interface (IphoneOSInterface::stopUpdate), the shell's frame loop runs frameAlone
///   in their place, each after a turn of the main run loop.
/// - A frame's exception stops the App's frames in a window: framesStopped, once, right
///   after, tells why. Nothing draws after it until the frames run again (the App's next
///   frame then covers what it drew). Not on the headless back end, where nobody watches.
/// - The desktop keyboard's Escape: escapePressed.
///
/// Main thread only.
class Overlay {
 public:
  virtual ~Overlay() {}

  /// A touch begins at (x, y); true when the overlay takes it.
  virtual bool touchBegan(std::uintptr_t touch, float x, float y) = 0;
  /// A later event of a touch; false when the touch is not the overlay's.
  virtual bool touchMoved(std::uintptr_t touch, float x, float y) = 0;
  virtual bool touchEnded(std::uintptr_t touch, float x, float y) = 0;
  virtual bool touchCancelled(std::uintptr_t touch, float x, float y) = 0;

  /// The App's frames are held from now on: the frame under way, if any, is the last
  /// one the App draws until they run again.
  virtual void framesHeld() = 0;
  /// One frame of the overlay alone, over the App's last picture; it presents.
  virtual void frameAlone(gr::Context* context) = 0;
  /// The App's frames stopped on a failure; reason is its message, as reported on
  /// standard error (any bytes). The screen holds the picture the player last saw (the
  /// failed frame's own drawing when the window never showed one) and the context draws
  /// to it: the overlay draws over it what the player should know, and presents.
  virtual void framesStopped(gr::Context* context, const std::string& reason) = 0;

  /// Escape went down on the desktop's keyboard.
  virtual void escapePressed() = 0;
};

}  // namespace framework

#endif
