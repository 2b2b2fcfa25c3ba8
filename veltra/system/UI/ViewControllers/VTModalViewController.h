// A modal dialog: one page description's element drawn by the skin its type names, over a
// black view that dims what lies behind; it grows into place, waits for a button, and
// leaves before it tells its delegate which button closed it. The controller's view covers
// the screen and holds the dimming view and the dialog. Main thread only.
#ifndef VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTMODALVIEWCONTROLLER_H
#define VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTMODALVIEWCONTROLLER_H

#include <system/ServerData/VTUIDescription.h>
#include <system/UI/Skinning/VTSkinnedView.h>
#include <system/UI/Skinning/VTSkinnedViewDelegate.h>
#include <system/UI/ViewControllers/VTModalViewDelegate.h>

#include <lang/Ptr.h>
#include <ui/ViewController.h>

#include <string>

class VTModalViewController : public ui::ViewController, public VTSkinnedViewDelegate {
 public:
  /// A dialog for page in parentView (borrowed: it must outlive the dialog's showing);
  /// null, after a failed check, when the page has no data. The creator calls loadView
  /// to show it.
  static lang::Ptr<VTModalViewController> initWithUIDescriptionParentViewWorkaroundsFullScreen(VTUIDescription* page,
                                                                                              ui::View* parentView,
                                                                                              bool workarounds,
                                                                                              bool fullScreen);
  /// Its views leave their superviews.
  ~VTModalViewController() override;

  /// Shows the dialog: the dim view in the parent view, the dialog in it, and the
  /// entrance. Without an element type or a skin for it, nothing stays on the screen and
  /// the delegate hears KVTModalButtonCancelled in the next turn of the run loop.
  void loadView() override;
  /// A button: the dialog leaves ("buttonpress"), then the delegate is told. Presses
  /// after the first are ignored.
  void skinnedViewButtonPressedWithIdItemTypeThemeUrl(VTSkinnedView* view, const std::string& buttonId,
                                                      const std::string& itemType, const std::string& themeUrl) override;
  void animationDidStopFinishedContext(const std::string& animationID, bool finished);
  void willRotateToInterfaceOrientation(int orientation, double duration) override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  /// Borrowed: the delegate owns the controller.
  void setDelegate(VTModalViewDelegate* delegate) { m_delegate = delegate; }
  /// Takes the dialog that holder keeps off the screen: the holder is cleared, the dialog
  /// tells no delegate any more, its view leaves its superview, and the dialog goes after
  /// the current turn of the run loop (a call of its own may be under way). Nothing when
  /// holder is null.
  static void letGo(lang::Ptr<VTModalViewController>& holder);

  VTUIDescription* _currentUIDescription() const { return m_currentUIDescription; }
  VTSkinnedView* _skinnedView() const { return m_skinnedView; }
  /// The black view that dims what lies behind the dialog (alpha 0.4 once shown).
  ui::View* _dimView() const { return m_dimView; }
  const std::string& _pendingButtonId() const { return m_pendingButtonId; }
  VTModalViewDelegate* _delegate() const { return m_delegate; }
  ui::View* _parentView() const { return m_parentView; }
  bool _useWorkarounds() const { return m_useWorkarounds; }
  bool _isFullScreen() const { return m_isFullScreen; }

  /// The dialog's frame for an orientation (3 and 4 are landscape).
  static ui::Rect dialogFrame(bool landscape, bool workarounds, bool fullScreen);

 private:
  VTModalViewController(VTUIDescription* page, ui::View* parentView, bool workarounds, bool fullScreen);

  lang::Ptr<VTUIDescription> m_currentUIDescription;
  lang::Ptr<VTSkinnedView> m_skinnedView;
  lang::Ptr<ui::View> m_dimView;  // the controller's view's first subview
  std::string m_pendingButtonId;
  VTModalViewDelegate* m_delegate = nullptr;  // borrowed
  ui::View* m_parentView;                     // borrowed
  bool m_useWorkarounds;
  bool m_isFullScreen;
  bool m_leaving = false;  // "buttonpress" has started: the button has acted

  void animate(const char* animationID, double delay);
  void endCancelled();
};

#endif
