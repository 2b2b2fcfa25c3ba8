#ifndef UI_TEXTFIELD_H
#define UI_TEXTFIELD_H

#include <ui/Color.h>
#include <ui/Font.h>
#include <ui/View.h>

#include <platform/textinput.h>

#include <cstddef>
#include <string>

namespace ui {

class TextField;

/// What a text field asks and tells while it is edited. Offsets are byte offsets of the
/// field's UTF-8 text. Every method has a default (allow, do nothing).
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField* field) { return true; }
  virtual void textFieldDidBeginEditing(TextField* field) {}
  virtual void textFieldDidEndEditing(TextField* field) {}
  /// The bytes [location, location + length) are about to become replacement; false
  /// keeps the text as it is.
  virtual bool textFieldShouldChangeCharactersInRange(TextField* field, size_t location, size_t length,
                                                      const std::string& replacement) {
    return true;
  }
  /// Return was pressed; the answer is not used (the delegate resigns the field if it
  /// wants the keyboard to go).
  virtual bool textFieldShouldReturn(TextField* field) { return true; }
};

/// A one-line editable text. A tap gives it the keyboard focus (platform::TextInput then
/// feeds it typed text and editing keys) and places the caret; each change asks the
/// delegate first. Secure entry shows a dot per character. The text scrolls sideways to
/// keep the caret in view.
class TextField : public View, private platform::TextInputClient {
 public:
  enum KeyboardType { KEYBOARD_DEFAULT, KEYBOARD_EMAIL_ADDRESS };
  enum ReturnKeyType { RETURN_DEFAULT, RETURN_DONE };

  TextField();
  explicit TextField(const Rect& frame);
  /// Gives the keyboard back if it holds it.
  ~TextField() override;

  const std::string& text() const { return m_text; }
  /// Replaces the text without asking the delegate; the caret goes to the end.
  void setText(const std::string& text);
  const Font& font() const { return m_font; }
  void setFont(const Font& font);
  const Color& textColor() const { return m_textColor; }
  void setTextColor(const Color& color);
  bool isSecureTextEntry() const { return m_secure; }
  void setSecureTextEntry(bool secure);
  /// The delegate is borrowed: it must outlive its use or be set to null first.
  TextFieldDelegate* delegate() const { return m_delegate; }
  void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }

  // Hints for the platform's keyboard; a desktop keyboard ignores them, and the return
  // key's label and autocorrection are not even kept (no keyboard is drawn).
  KeyboardType keyboardType() const { return m_keyboardType; }
  void setKeyboardType(KeyboardType type) { m_keyboardType = type; }
  void setReturnKeyType(ReturnKeyType) {}
  bool autocapitalizes() const { return m_autocapitalizes; }
  void setAutocapitalizes(bool on) { m_autocapitalizes = on; }
  void setAutocorrects(bool) {}

  bool isEditing() const { return m_editing; }
  /// The caret's byte offset in the text.
  size_t caret() const { return m_caret; }
  /// What is drawn: the text, or a dot per character for secure entry.
  std::string displayedText() const;

  bool canBecomeFirstResponder() const override { return true; }
  /// Asks the delegate, takes the focus and the keyboard, puts the caret at the end and
  /// tells the delegate editing began.
  bool becomeFirstResponder() override;
  /// Ends editing: gives the keyboard back and tells the delegate.
  bool resignFirstResponder() override;

  void touchesBegan(const TouchList& touches) override;
  void touchesEnded(const TouchList& touches) override {}
  void drawRect(Canvas& canvas, const Rect& rect) override;

 private:
  std::string m_text;
  Font m_font = Font::systemFont(17.f);
  Color m_textColor = Color::black();
  bool m_secure = false;
  TextFieldDelegate* m_delegate = nullptr;  // borrowed
  KeyboardType m_keyboardType = KEYBOARD_DEFAULT;
  bool m_autocapitalizes = true;
  bool m_editing = false;
  size_t m_caret = 0;

  void insertText(const std::string& utf8) override;
  void pressKey(platform::TextKey key) override;
  void replace(size_t location, size_t length, const std::string& replacement);
  // Where the text starts, left of the bounds when it scrolls to show the caret.
  float textOrigin(float caretX) const;
  size_t displayedOffset(size_t offset) const;
  size_t textOffset(size_t displayed) const;
};

}  // namespace ui

#endif
