// The root controller of the client's interface: one page at a time (a table page) in a
// 320 x 320 point page area beside a skinned navigation bar with the tabs, the back and
// close buttons, the online status and the tab badges. It keeps the stack of page
// addresses, slides pages in and out, switches tabs, chooses at launch between the
// sign-in splash ("basic" navigation) and the full interface ("global" navigation), and
// lays everything out again when the keyboard shows or the device turns. It also handles
// the links the pages send ("tablelink"): the client's own "veltra://" actions, challenge
// starts, page links, form submissions and the profile-photo upload
// (VTGlobalNavControllerLinks.cpp).
//
// Links are addresses below the service base: a relative link is appended to it; an
// absolute one is followed only when it lies below the base (same https origin and
// path), so no page of another host is fetched with the service's fields. Others are
// refused with a log line.
//
// The session makes it when the interface opens, adds its view to the application's
// first window and lets it go when the interface closes. Main thread only.
//
// Layout (points; 3 and 4 are the landscape device orientations):
//   view                    320 x 480              | 480 x 320 (turned to the window)
//   navigation bar          0, 320, 320 x 160      | 0, 0, 160 x 320
//   page area               0, 0, 320 x 320        | 160, 0, 320 x 320
//   page area, keyboard out 0, 0, 320 x 265        | 160, 0, 320 x 159
// (the page area while the keyboard is out is what lies above the phone's keyboard; a
// physical keyboard, the desktop's, leaves the whole page area: platform/textinput.h)
#ifndef VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTGLOBALNAVCONTROLLER_H
#define VELTRA_SYSTEM_UI_VIEWCONTROLLERS_VTGLOBALNAVCONTROLLER_H

#include <system/ServerData/VTUIDescription.h>
#include <system/Session/VTSessionFacebookObserver.h>
#include <system/UI/Skinning/VTFormModel.h>
#include <system/UI/Skinning/VTSkinnedView.h>
#include <system/UI/Skinning/VTSkinnedViewDelegate.h>
#include <system/UI/ViewControllers/VTGenericTableViewController.h>
#include <system/UI/ViewControllers/VTImagePickerUnderlay.h>
#include <system/UI/ViewControllers/VTModalViewController.h>
#include <system/UI/ViewControllers/VTModalViewDelegate.h>
#include <system/VTImage.h>

#include <lang/Ptr.h>
#include <platform/notifications.h>
#include <platform/runloop.h>
#include <platform/urlconnection.h>
#include <ui/ImagePickerController.h>
#include <ui/ViewController.h>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Page slides (pushViewOnTabAnimation); any other value slides as VTNavAnimationFromRight.
enum VTNavAnimation {
  VTNavAnimationNone = 0,       ///< in place at once
  VTNavAnimationFromRight = 1,  ///< links
  VTNavAnimationFromBelow = 2,  ///< tabs in portrait, push notices
  VTNavAnimationFromLeft = 3,   ///< tabs in landscape
  VTNavAnimationBack = 4,       ///< the shown page slides out to the right, uncovering the new one
};

extern const char* const KVTNavBarSkinGlobalPortrait;   // "globalnav_portrait"
extern const char* const KVTNavBarSkinGlobalLandscape;  // "globalnav_landscape"
extern const char* const KVTNavBarSkinBasicPortrait;    // "basicnav_portrait"
extern const char* const KVTNavBarSkinBasicLandscape;   // "basicnav_landscape"
extern const char* const KVTNavPageGlobalNav;           // "globalnav.vuid"
extern const char* const KVTNavPageSplash;              // "splash.vuid"
extern const char* const KVTNavPageLogout;              // "logout"
extern const char* const KVTNavButtonBack;              // "backbutton"
extern const char* const KVTNavButtonClose;             // "closebutton"

class VTGlobalNavController : public ui::ViewController,
                              public VTSkinnedViewDelegate,
                              public VTSessionFacebookObserver,
                              public VTModalViewDelegate,
                              public ui::ImagePickerControllerDelegate {
 public:
  /// Seconds a sign-in counts: an older one opens the sign-in splash again.
  static const double SIGN_IN_LIFETIME;
  /// Seconds between 1970 and the reference date of the stored sign-in time (2001).
  static const double REFERENCE_DATE_1970;
  /// The side of the uploaded profile photo, in points (pixels).
  static const int PHOTO_SIDE;
  /// The JPEG quality of the uploaded photo, 0 to 1.
  static const float PHOTO_QUALITY;
  /// Seconds between the picker's answer and the underlay's end.
  static const double UNDERLAY_CLEAR_DELAY;

  /// A controller opening on defaultTabId, or on the page at urlString when one is given
  /// (used once). It observes the network monitor (the bars' online status redraws on
  /// every change, for the controller's life) and becomes the session's Facebook observer.
  static lang::Ptr<VTGlobalNavController> initWithDefaultTabIdAndUrlString(const std::string& defaultTabId,
                                                                           const std::optional<std::string>& urlString);
  static lang::Ptr<VTGlobalNavController> initWithDefaultTabId(const std::string& defaultTabId);
  /// Stops observing, stops being the Facebook observer, takes its view off the screen
  /// and lets its pages, dialog and underlay go.
  ~VTGlobalNavController() override;

  // ---- Loading and the navigation page ----------------------------------------------------

  /// Makes the view, chooses basic or global navigation, and pushes the first page.
  void loadView() override;
  void viewDidUnload() override;
  /// Fetches the navigation page ("globalnav.vuid"), whose element the bars draw.
  void loadUiDescription();
  void fetchUpdateNotification(const platform::Notification& notification);

  // ---- Pages ------------------------------------------------------------------------------

  void pushViewOnTabAnimation(VTUIDescription* page, const std::string& tabId, int animation);
  /// Pushes page; with noStackPush it replaces the top of the page stack.
  void pushViewOnTabAnimationNoStackPush(VTUIDescription* page, const std::string& tabId, int animation, bool noStackPush);
  void popViewWithAnimation(int animation);
  /// The end of the "incomingview" slide of transition tag: only the latest counts.
  void animationDidStopFinishedContext(const std::string& animationID, bool finished, unsigned transition);
  ui::Rect rectForBeforeAnimation(int animation) const;
  ui::Rect rectForAfterAnimation(int animation) const;
  void setPrimaryViewControllerNil();

  // ---- Bars ---------------------------------------------------------------------------------

  void useNavBarWithPortraitSkinLandscapeSkin(const std::string& portraitSkin, const std::string& landscapeSkin);
  void skinnedViewButtonPressedWithIdItemTypeThemeUrl(VTSkinnedView* view, const std::string& buttonId,
                                                      const std::string& itemType, const std::string& themeUrl) override;
  void setBackButtonDisabledLazy(bool disabled, bool lazy);
  /// The tab switch's work, one turn after the press.
  void doOpenUrlOnTab(const std::string& tabId);

  // ---- Navigation states and the sign-in clock ----------------------------------------------

  void activateGlobalNavUiAsGuest(bool guest);
  /// Logging out: the basic navigation with the logout page; the remembered form values
  /// and the service's cookies go.
  void activateBasicNavUi();
  void clockSignIn();
  void clearSignIn();
  bool isFirstSignInToday();

  std::string defaultTabUrlString();
  std::string tabUrlStringForTabId(const std::string& tabId);
  /// The first item with the id in the bar skin of that orientation (borrowed), or null.
  const nlohmann::json* skinItemForIdInPortrait(const std::string& itemId, bool portrait);
  nlohmann::json skinObjectForKeyInItemIdForPortrait(const std::string& key, const std::string& itemId, bool portrait);

  // ---- Keyboard, rotation, failures, notices -------------------------------------------------

  void keyboardWillAppearNotification(const platform::Notification& notification);
  void keyboardWillDisappearNotification(const platform::Notification& notification);
  void willRotateToInterfaceOrientation(int orientation, double duration) override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void genericTableViewControllerFailedToLoadPage(VTGenericTableViewController* controller);
  void displayIncomingPushNoticeWithUrlStringOnTab(const std::string& notice, const std::string& urlString,
                                                   const std::string& tabId);
  void modalViewControllerButtonPressedWithId(VTModalViewController* controller, const std::string& buttonId) override;
  void facebookSessionRequiredPageRefreshWithUrl(const std::string& urlString) override;
  void facebookSessionRequiredPageRefresh() override;
  void startFetchingTimerMethod();

  // ---- Links, forms and the photo upload (VTGlobalNavControllerLinks.cpp) --------------------

  /// A "tablelink" notification: {"url": link, and the flags "nostackpush", "formsubmit",
  /// "formsubmiturlencoded", "imagesubmitlibrary", "imagesubmitcamera",
  /// "imagesubmitalbum"}.
  void listItemSelectedNotification(const platform::Notification& notification);
  /// The address a link stands for: below the service base, or the empty URL (logged).
  platform::URL urlForLink(const std::string& link) const;
  void initiateImagePickerWithTypeAndUrlString(unsigned type, const std::string& urlString);
  void doDoInitiateImagePicker();
  void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController* picker,
                                                          const ui::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(ui::ImagePickerController* picker) override;
  void clearUnderlayTimerMethod();
  /// Squares, scales and posts the photo to the pending upload address.
  void doImagePickerWithImage(const std::shared_ptr<const VTImage>& image);
  /// The centre square of the picture (itself when it is square).
  static std::shared_ptr<const VTImage> makeSquareImageFromImage(const std::shared_ptr<const VTImage>& image);
  /// The picture drawn whole into width x height pixels, each pixel the average of the
  /// area of the picture it covers.
  static std::shared_ptr<const VTImage> makeResizedImageFromImage(int width, int height, const VTImage& image);

  // ---- Fields ---------------------------------------------------------------------------

  VTSkinnedView* _portraitNavBarView() const { return m_portraitNavBarView; }
  VTSkinnedView* _landscapeNavBarView() const { return m_landscapeNavBarView; }
  const nlohmann::json& _portraitSkin() const { return m_portraitSkin; }
  const nlohmann::json& _landscapeSkin() const { return m_landscapeSkin; }
  ui::ViewController* _primaryViewController() const { return m_primaryViewController; }
  ui::ViewController* _incomingViewController() const { return m_incomingViewController; }
  VTUIDescription* _currentUIDescription() const { return m_currentUIDescription; }
  const std::vector<platform::URL>& _viewUrlStack() const { return m_viewUrlStack; }
  const std::map<std::string, lang::Ptr<VTFormModel>>& _formModelHeap() const { return m_formModelHeap; }
  const std::string& _defaultTabId() const { return m_defaultTabId; }
  const std::string& _selectedTabId() const { return m_selectedTabId; }
  const std::string& _pendingTabId() const { return m_pendingTabId; }
  const std::string& _pendingUrlString() const { return m_pendingUrlString; }
  const platform::URL& _startChallengeUrl() const { return m_startChallengeUrl; }
  VTModalViewController* _modalViewController() const { return m_modalViewController; }
  VTImagePickerUnderlay* _imagePickerUnderlay() const { return m_imagePickerUnderlay; }
  unsigned _pendingImagePickerType() const { return m_pendingImagePickerType; }
  bool _keyboardIsOut() const { return m_keyboardIsOut; }
  bool _uiHasBeenActivated() const { return m_uiHasBeenActivated; }
  bool _isFirstPageOfSession() const { return m_isFirstPageOfSession; }
  bool _backgroundThreadRunning() const { return m_backgroundThreadRunning; }

 private:
  VTGlobalNavController(const std::string& defaultTabId, const std::optional<std::string>& urlString);

  lang::Ptr<VTSkinnedView> m_portraitNavBarView;
  lang::Ptr<VTSkinnedView> m_landscapeNavBarView;
  nlohmann::json m_portraitSkin;
  nlohmann::json m_landscapeSkin;
  lang::Ptr<VTGenericTableViewController> m_primaryViewController;
  lang::Ptr<VTGenericTableViewController> m_incomingViewController;
  lang::Ptr<VTUIDescription> m_currentUIDescription;  // the navigation page
  std::vector<platform::URL> m_viewUrlStack;          // the last is the page shown
  std::map<std::string, lang::Ptr<VTFormModel>> m_formModelHeap;  // page address -> form model
  std::string m_defaultTabId;
  std::string m_selectedTabId;
  std::string m_pendingTabId;
  std::string m_pendingUrlString;
  std::optional<std::string> m_launchUrlString;
  platform::URL m_startChallengeUrl;  // the challenge start whose answer waits
  lang::Ptr<VTModalViewController> m_modalViewController;
  lang::Ptr<VTImagePickerUnderlay> m_imagePickerUnderlay;
  unsigned m_pendingImagePickerType = 0;
  bool m_keyboardIsOut = false;
  bool m_uiHasBeenActivated = false;
  bool m_isFirstPageOfSession = false;
  bool m_backgroundThreadRunning = false;  // a tab switch is under way
  unsigned m_transition = 0;               // tags the latest "incomingview" slide
  std::shared_ptr<platform::Timer> m_startFetchingTimer;
  std::shared_ptr<platform::Timer> m_clearUnderlayTimer;
  const void* m_fetchManager = nullptr;    // the sender the fetch notifications must come from
  char m_reachabilityObserver = 0;         // its address keys the network monitor's observation

  std::string serviceBase() const;
  bool deviceIsLandscape() const;
  /// The shown page's frame in the device's orientation, or in landscape or portrait:
  /// the page area, less what the keyboard covers while it is out.
  ui::Rect pageFrame() const;
  ui::Rect pageFrameFor(bool landscape) const;
  lang::Ptr<VTUIDescription> pageForURL(const platform::URL& url) const;
  void observeFetchesOf(const platform::URL& url);
  void redrawBars();
  // The bars leave the screen and tell this controller nothing more.
  void dropNavBars();
  void showNavPageInBars();
  void closeInterface();
};

#endif
