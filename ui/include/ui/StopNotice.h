#ifndef UI_STOPNOTICE_H
#define UI_STOPNOTICE_H

#include <ui/Font.h>

#include <string>
#include <vector>

namespace ui {

class Renderer;

/// What a game that stopped on an error shows in its window: the window host draws it
/// when the shell says that the App's frames stopped (framework::Overlay::framesStopped).
/// Over the whole screen as the player sees it (in the context's orientation), the
/// picture under it dimmed: "The game stopped" in bold, the reason in full, wrapped to
/// the screen's width (lines), and a last line saying that closing the window ends the
/// game, which always fits: a reason too long for the screen is cut after its last line
/// that fits.
///
/// Main thread only.
class StopNotice {
 public:
  /// Draws the notice for reason (any bytes) into the renderer's context, between its
  /// begin and end; the caller presents. Throws what Font throws when a font file cannot
  /// be read.
  static void draw(Renderer& renderer, const std::string& reason);

  /// reason set in lines of at most width points in font, at most maxLines of them (at
  /// least one). The text is read as UTF-8, a byte that starts no whole character shown
  /// as "?"; a line break ("\n", "\r\n" or "\r") starts a new line, a tab indents by two
  /// spaces, and any other control character shows as a space. White space before and
  /// after the whole text is left out ("unknown exception" when nothing else is left).
  /// Lines wrap at spaces (the spaces where they wrap are dropped), and a word wider than
  /// width breaks between characters. When the text needs more than maxLines lines, the
  /// last one ends with "...", characters taken off its end until it fits.
  static std::vector<std::string> lines(const std::string& reason, const Font& font, float width, int maxLines);
};

}  // namespace ui

#endif
