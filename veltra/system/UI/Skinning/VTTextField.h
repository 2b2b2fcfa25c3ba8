// A text field that can also hand its touches on: while passThroughEvents is set, each
// touch that begins or ends on it goes to its next responder as well, before the field
// handles it.
#ifndef VELTRA_SYSTEM_UI_SKINNING_VTTEXTFIELD_H
#define VELTRA_SYSTEM_UI_SKINNING_VTTEXTFIELD_H

#include <ui/TextField.h>

class VTTextField : public ui::TextField {
 public:
  using ui::TextField::TextField;

  bool passThroughEvents() const { return m_passThroughEvents; }
  void setPassThroughEvents(bool on) { m_passThroughEvents = on; }

  void touchesBegan(const ui::TouchList& touches) override;
  void touchesEnded(const ui::TouchList& touches) override;

 private:
  bool m_passThroughEvents = false;
};

#endif
