#include <system/UI/Skinning/VTTextField.h>

void VTTextField::touchesBegan(const ui::TouchList& touches) {
  // Holds a reference to the field across both calls below.
  lang::Ptr<ui::View> self(this);
  // The next responder sees the touch first, then the field handles it as usual.
  if (m_passThroughEvents)
    if (ui::Responder* next = nextResponder()) next->touchesBegan(touches);
  ui::TextField::touchesBegan(touches);
}

void VTTextField::touchesEnded(const ui::TouchList& touches) {
  lang::Ptr<ui::View> self(this);
  if (m_passThroughEvents)
    if (ui::Responder* next = nextResponder()) next->touchesEnded(touches);
  ui::TextField::touchesEnded(touches);
}
