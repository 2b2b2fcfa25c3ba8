#ifndef PLATFORM_TEXTINPUT_H
#define PLATFORM_TEXTINPUT_H

// Text input: the characters the player types, and the few editing keys a one-line text
// field needs, delivered to the one client that has the keyboard.
//
// A client takes the keyboard with setClient and gives it back with setClient(nullptr).
// While a client holds it, the desktop back end has the window's text input switched on
// (SDL's text input events), and every typed text and editing key reaches the client.
// Without a client, what arrives is dropped.
//
// Feeding it: the desktop back end's event pump calls insertText for each text input
// event (its UTF-8 text) and pressKey for the editing keys; it installs an activation
// handler that switches the window's text input on and off, and says that its keyboard
// is a physical one, which hides nothing of the screen. Tests call insertText and
// pressKey themselves: that is the headless back end, whose keyboard is the phone's.
//
// Main thread only.

#include <functional>
#include <string>

namespace platform {

/// The editing keys a text field understands.
enum class TextKey {
  Backspace,  ///< deletes the character before the caret
  Delete,     ///< deletes the character after the caret
  Left,
  Right,
  Home,
  End,
  Return,
};

/// What holds the keyboard: a text field.
class TextInputClient {
 public:
  virtual ~TextInputClient() = default;
  /// Typed text, UTF-8 (one character or several, as the input method composed them).
  virtual void insertText(const std::string& utf8) = 0;
  virtual void pressKey(TextKey key) = 0;
};

class TextInput {
 public:
  /// The process's text input.
  static TextInput& shared();

  /// Gives the keyboard to client (borrowed: it must call setClient(nullptr) before it
  /// goes, if it still holds the keyboard), or takes it away with nullptr. Switching on
  /// or off calls the activation handler.
  void setClient(TextInputClient* client);
  TextInputClient* client() const { return m_client; }
  /// Whether some client has the keyboard.
  bool active() const { return m_client != nullptr; }

  /// Delivers typed text to the client. Bytes that are not UTF-8 are passed as they are;
  /// the client decides. Empty text is dropped.
  void insertText(const std::string& utf8);
  /// Delivers an editing key to the client.
  void pressKey(TextKey key);

  /// The height in points of the keyboard that covers the bottom of the screen while a
  /// client has the keyboard, in portrait or in landscape. The phone draws its keyboard
  /// over the screen: the interface leaves it 215 points in portrait and 161 in
  /// landscape. A physical keyboard covers nothing: 0.
  float keyboardHeight(bool landscape) const;
  /// Whether the keyboard is a physical one (false at the start); the desktop back end
  /// says so while it exists.
  void setPhysicalKeyboard(bool physical) { m_physicalKeyboard = physical; }
  bool hasPhysicalKeyboard() const { return m_physicalKeyboard; }

  /// Called with true when a client takes the keyboard and false when the last one
  /// gives it back; the desktop back end switches the window's text input with it. An
  /// empty function removes the handler.
  void setActivationHandler(std::function<void(bool active)> handler);

 private:
  TextInput() = default;

  TextInputClient* m_client = nullptr;             // borrowed
  std::function<void(bool)> m_activationHandler;  // the back end's, or empty
  bool m_physicalKeyboard = false;                // no keyboard is drawn over the screen
};

}  // namespace platform

#endif
