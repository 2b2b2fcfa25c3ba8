// The cover of a table while its page loads: the table background colour with a large
// white spinner at (160, 160).
#ifndef VELTRA_SYSTEM_UI_SKINNING_VTTABLOADINGVIEW_H
#define VELTRA_SYSTEM_UI_SKINNING_VTTABLOADINGVIEW_H

#include <ui/ActivityIndicatorView.h>
#include <ui/View.h>

class VTTabLoadingView : public ui::View {
 public:
  /// Grows with its superview, opaque in the master skin's table background colour, with
  /// the spinner spinning.
  explicit VTTabLoadingView(const ui::Rect& frame);  // initWithFrame

  ui::ActivityIndicatorView* _spinner() const { return m_spinner; }

 private:
  ui::ActivityIndicatorView* m_spinner;  // borrowed: a subview
};

#endif
