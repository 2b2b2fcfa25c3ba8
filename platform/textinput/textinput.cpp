// Text input: one client at a time, fed by the desktop back end or by tests.

#include <platform/textinput.h>

namespace platform {

TextInput& TextInput::shared() {
  static TextInput* input = new TextInput;  // clients may outlive main()
  return *input;
}

void TextInput::setClient(TextInputClient* client) {
  const bool wasActive = m_client != nullptr;
  m_client = client;
  const bool isActive = m_client != nullptr;
  if (wasActive != isActive && m_activationHandler) m_activationHandler(isActive);
}

void TextInput::insertText(const std::string& utf8) {
  if (m_client && !utf8.empty()) m_client->insertText(utf8);
}

void TextInput::pressKey(TextKey key) {
  if (m_client) m_client->pressKey(key);
}

float TextInput::keyboardHeight(bool landscape) const {
  if (m_physicalKeyboard) return 0;
  return landscape ? 161.f : 215.f;
}

void TextInput::setActivationHandler(std::function<void(bool)> handler) { m_activationHandler = std::move(handler); }

}  // namespace platform
