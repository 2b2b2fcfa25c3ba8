// The navigation controller's handling of links: the client's own "veltra://" actions,
// store links, challenge starts, page links, form submissions (JSON or URL-encoded) and
// the profile-photo upload through the image picker.

#include <system/UI/ViewControllers/VTGlobalNavController.h>

#include <system/HTTP/VTFetchManager.h>
#include <system/Session/VTDataStore.h>
#include <system/Session/VTPrivateSession.h>
#include <system/Session/VTServiceConfig.h>
#include <system/VTJPEGRepresentation.h>
#include <system/VTJSON.h>
#include <system/VTLog.h>

#include <ui/Application.h>
#include <ui/Window.h>

#include <algorithm>
#include <cctype>
#include <vector>

using json = nlohmann::json;

// The photo is squared before it is scaled, so the uploaded picture is always PHOTO_SIDE x
// PHOTO_SIDE pixels.
const int VTGlobalNavController::PHOTO_SIDE = 114;
const float VTGlobalNavController::PHOTO_QUALITY = 0.8f;
// How long imagePickerControllerDidCancel's timer waits before clearUnderlayTimerMethod takes the
// underlay off the window.
const double VTGlobalNavController::UNDERLAY_CLEAR_DELAY = 2.0;

namespace {

// The priority given to every page this file creates: form posts, photo uploads and plain page
// links.
const int PAGE_PRIORITY = 10;

bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0; }

// Whether the text begins with a URL scheme ("name:").
bool hasScheme(const std::string& link) {
  // A scheme must open with a letter, so "" and "/page" count as relative and are appended to the
  // service base.
  if (link.empty() || !std::isalpha((unsigned char)link[0])) return false;
  for (size_t i = 1; i < link.size(); ++i) {
    const char c = link[i];
    if (c == ':') return true;
    // Any character other than a letter, digit, '+', '-' or '.' before the first ':' ends the
    // scan, so "page?x=a:b" stops at '?' and counts as relative.
    if (!std::isalnum((unsigned char)c) && c != '+' && c != '-' && c != '.') return false;
  }
  // Reaching the end without a ':' means the text has no scheme ("news" is relative).
  return false;
}

}  // namespace

platform::URL VTGlobalNavController::urlForLink(const std::string& link) const {
  const std::string base = serviceBase();
  const platform::URL baseURL(base);
  if (baseURL.empty()) {
    VTLog("[VTGlobalNavController] no service address: the link %s goes nowhere", link.c_str());
    return platform::URL();
  }
  // A relative link is joined to the base as text with no separator added, so base B and link
  // "news" give B followed directly by "news".
  const platform::URL url = hasScheme(link) ? platform::URL(link) : platform::URL(base + link);
  // Only pages of the service itself: its fields and cookie go with every request.
  if (url.empty() || url.origin() != baseURL.origin() || url.path().compare(0, baseURL.path().size(), baseURL.path()) != 0) {
    VTLog("[VTGlobalNavController] refused the link %s: it does not lead below the service's address", link.c_str());
    return platform::URL();
  }
  return url;
}

// Handles the client's own actions first, each ending the call, then turns what is left into an
// address below the service base and either posts the shown page's form, starts the photo picker
// or pushes the linked page.
void VTGlobalNavController::listItemSelectedNotification(const platform::Notification& notification) {
  const json& info = notification.userInfo;
  const std::string* address = VTJSONText(info, "url");
  if (!address) return;
  // Holds the controller for the length of the call, as the actions below switch navigation states
  // and sessions.
  lang::Ptr<VTGlobalNavController> self(this);
  std::string link = *address;
  VTPrivateSession* session = VTPrivateSession::sharedInstance();

  // The stored logged-in flag is written only after the global navigation has been switched on.
  if (link == "veltra://activateui" || link == "veltra://activateuiasguest") {
    activateGlobalNavUiAsGuest(link == "veltra://activateuiasguest");
    VTDataStore::sharedInstance()->dictionary()[VTDataStoreKeyUserLoggedIn] = "YES";
    VTDataStore::sharedInstance()->writeToFile();
    return;
  }
  if (link == "veltra://deactivateui") return activateBasicNavUi();
  if (link == "veltra://facebooklogin") return session->displayFacebookLoginDialog();
  if (link == "veltra://facebooklogout") return session->logoutFromFacebook();
  if (link == "veltra://facebookpermissions") return session->displayFacebookPermissionsDialog();
  if (startsWith(link, "itms://")) {
    VTLog("[VTGlobalNavController] store links open nothing on this system: %s", link.c_str());
    return;
  }
  // Past the named actions, a link of fewer than two characters ("" or "/") is dropped.
  if (link.size() < 2) return;
  // The session turns the challenge link into its start address; that address is remembered,
  // watched and then followed like any page link, so urlForLink still checks it.
  if (startsWith(link, "veltra://startchallenge")) {
    const platform::URL start = session->notifyStartChallengeWithUrlString(link);
    if (start.empty()) return;
    m_startChallengeUrl = start;
    observeFetchesOf(start);
    // The start is confirmed by its answer: an answer kept from an earlier start must not
    // stand in for it.
    VTFetchManager::sharedInstance()->clearUrlFromCache(start);
    link = start.absoluteString();
  }

  const platform::URL url = urlForLink(link);
  if (url.empty()) return;
  const platform::URL shown = m_viewUrlStack.empty() ? platform::URL() : m_viewUrlStack.back();
  // The form model is looked up by the shown page's address; with an empty page stack the key is
  // an empty URL's text.
  auto model = m_formModelHeap.find(shown.absoluteString());
  lang::Ptr<VTFormModel> formModel = model != m_formModelHeap.end() ? model->second : nullptr;
  VTFetchManager* manager = VTFetchManager::sharedInstance();
  lang::Ptr<VTUIDescription> page;

  // When both flags are set, "formsubmit" wins and the body is JSON.
  const bool asJson = VTJSONMember(info, "formsubmit"), urlEncoded = !asJson && VTJSONMember(info, "formsubmiturlencoded");
  // Without a form model for the shown page a form flag has no effect, and the link is handled as
  // an image or page link.
  if (formModel && (asJson || urlEncoded)) {
    manager->clearUrlFromCache(url);
    manager->clearUrlFromCache(shown);
    page = new VTUIDescription(url, PAGE_PRIORITY, 0);
    // The session's common fields go into the stored model's own values, which are then serialised
    // as the body.
    session->addCommonFieldsToFormModel(&formModel->values);
    page->set_postData(asJson ? VTDumpJSON(formModel->values) : session->urlEncodedDictionary(&formModel->values));
    manager->queueServerDataForPost(page);
  } else {
    // A flag's index is the picker type passed on (library 0, camera 1, album 2); the first flag
    // found in this order wins.
    static const char* const IMAGE_FLAGS[] = {"imagesubmitlibrary", "imagesubmitcamera", "imagesubmitalbum"};
    for (unsigned type = 0; type < 3; ++type) {
      if (!VTJSONMember(info, IMAGE_FLAGS[type])) continue;
      manager->clearUrlFromCache(url);
      manager->clearUrlFromCache(shown);
      initiateImagePickerWithTypeAndUrlString(type, url.absoluteString());
      return;
    }
    // A cached page is reused unless its data is already in and marked no-cache; other kinds of
    // server data cast to null, and both cases make a fresh page.
    page = dynamic_cast<VTUIDescription*>(manager->serverDataForURL(url));
    if (page && page->dataAvailable() && page->isCacheControlNoCache()) {
      manager->clearUrlFromCache(url);
      page = nullptr;
    }
    if (!page) page = new VTUIDescription(url, PAGE_PRIORITY, 0);
  }
  if (VTJSONMember(info, "nostackpush"))
    pushViewOnTabAnimationNoStackPush(page, "", VTNavAnimationNone, true);
  else
    pushViewOnTabAnimationNoStackPush(page, "", VTNavAnimationFromRight, false);
}

// ---- The image picker ----------------------------------------------------------------------

void VTGlobalNavController::initiateImagePickerWithTypeAndUrlString(unsigned type, const std::string& urlString) {
  // doDoInitiateImagePicker and doImagePickerWithImage read these later, after the picker answers.
  m_pendingUrlString = urlString;
  m_pendingImagePickerType = type;
  // An earlier underlay is torn down first; its picker's delegate is cleared so that picker can no
  // longer call back into this controller.
  if (m_imagePickerUnderlay) {
    if (ui::ImagePickerController* picker = dynamic_cast<ui::ImagePickerController*>(m_imagePickerUnderlay->modalViewController()))
      picker->setDelegate(nullptr);
    m_imagePickerUnderlay->dismissModalViewController(false);
    m_imagePickerUnderlay = nullptr;
  }
  ui::Window* window = VTPrivateSession::sharedInstance()->getTopApplicationWindow();
  if (!window) {
    VTCheckFailed("[VTGlobalNavController] no window to show the image picker in");
    return;
  }
  // The underlay covers the whole 320 x 480 portrait window.
  m_imagePickerUnderlay = new VTImagePickerUnderlay();
  m_imagePickerUnderlay->view()->setFrame(ui::Rect(0, 0, 320, 480));
  window->addSubview(m_imagePickerUnderlay->view());
  lang::Ptr<VTGlobalNavController> self(this);
  // The picker starts one run-loop turn later, after the underlay's view has been added; the
  // captured self keeps the controller alive until then.
  platform::RunLoop::main().performLater([self]() { self->doDoInitiateImagePicker(); });
}

void VTGlobalNavController::doDoInitiateImagePicker() {
  // Nothing starts if the underlay was cleared in the meantime.
  if (m_imagePickerUnderlay) m_imagePickerUnderlay->initiateImagePickerWithTypeAndDelegate(m_pendingImagePickerType, this);
}

void VTGlobalNavController::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController* picker,
                                                                               const ui::ImagePickerMediaInfo& info) {
  lang::Ptr<VTGlobalNavController> self(this);
  // The user's edited picture is preferred over the original.
  const std::string& bytes = !info.editedImage.empty() ? info.editedImage : info.originalImage;
  // Decoded into 8-bit RGBA within the client's picture limits, whatever the file held.
  if (std::shared_ptr<const VTImage> image = VTImage::decode(bytes))
    doImagePickerWithImage(image);
  else
    VTLog("[VTGlobalNavController] the chosen picture is no PNG or JPEG picture within the limits: nothing is sent");
  // Success and failure both end through the cancel path, which dismisses the picker and schedules
  // the underlay's removal.
  imagePickerControllerDidCancel(picker);
}

void VTGlobalNavController::imagePickerControllerDidCancel(ui::ImagePickerController* picker) {
  if (picker) picker->setDelegate(nullptr);
  if (m_imagePickerUnderlay) m_imagePickerUnderlay->dismissModalViewController(true);
  // Only one clearing timer is pending at a time: an earlier one is invalidated before a new one
  // is scheduled.
  if (m_clearUnderlayTimer) m_clearUnderlayTimer->invalidate();
  // The run loop holds the timer; the controller's end invalidates it.
  m_clearUnderlayTimer = platform::RunLoop::main().scheduleTimer(UNDERLAY_CLEAR_DELAY, false, [this]() {
    // The field is reset before the work runs, so the work never sees a stale timer.
    m_clearUnderlayTimer.reset();
    clearUnderlayTimerMethod();
  });
}

void VTGlobalNavController::clearUnderlayTimerMethod() {
  if (m_imagePickerUnderlay) {
    // The view is taken off the window only when it was loaded.
    if (m_imagePickerUnderlay->isViewLoaded()) m_imagePickerUnderlay->view()->removeFromSuperview();
    ui::releaseLater(lang::Ptr<lang::Object>(m_imagePickerUnderlay.ptr()));
    m_imagePickerUnderlay = nullptr;
  }
  // The shown page's selection is cleared once the underlay is gone.
  if (m_primaryViewController) m_primaryViewController->clearSelection();
}

// ---- The upload ----------------------------------------------------------------------------

void VTGlobalNavController::doImagePickerWithImage(const std::shared_ptr<const VTImage>& image) {
  if (m_pendingUrlString.empty()) {
    VTCheckFailed("[VTGlobalNavController] doImagePickerWithImage needs a URL to go to");
    return;
  }
  if (!image) return;
  // Each step depends on the one before: any null result leaves jpeg empty and gives the single
  // failure below. E.g. 640 x 480 becomes 480 x 480, then 114 x 114, then JPEG at quality 0.8.
  const std::shared_ptr<const VTImage> square = makeSquareImageFromImage(image);
  const std::shared_ptr<const VTImage> small = square ? makeResizedImageFromImage(PHOTO_SIDE, PHOTO_SIDE, *square) : nullptr;
  const std::string jpeg = small ? VTJPEGRepresentation(*small, PHOTO_QUALITY) : std::string();
  if (jpeg.empty()) {
    VTCheckFailed("[VTGlobalNavController] didn't manage to generate a JPEG representation to POST");
    return;
  }
  // Passed through urlForLink again, so only an address below the service base is posted to.
  const platform::URL url = urlForLink(m_pendingUrlString);
  if (url.empty()) return;
  lang::Ptr<VTUIDescription> page = new VTUIDescription(url, PAGE_PRIORITY, 0);
  page->set_postData(jpeg);
  VTFetchManager::sharedInstance()->queueServerDataForPost(page);
  // The upload's answer replaces the top of the page stack at once, with no slide.
  pushViewOnTabAnimationNoStackPush(page, "", VTNavAnimationNone, true);
}

std::shared_ptr<const VTImage> VTGlobalNavController::makeSquareImageFromImage(const std::shared_ptr<const VTImage>& image) {
  if (!image || image->width() <= 0 || image->height() <= 0) return nullptr;
  const int w = image->width(), h = image->height();
  // A square picture is returned as the same object, not copied.
  if (w == h) return image;
  const int side = std::min(w, h);
  // 640 x 480 gives side 480 and x0 80; 480 x 640 gives y0 80. An odd difference rounds down: 641
  // x 480 gives x0 80, leaving the extra column on the right.
  const int x0 = w > h ? (w - h) / 2 : 0, y0 = h > w ? (h - w) / 2 : 0;
  std::vector<std::uint8_t> rgba(size_t(side) * size_t(side) * 4);
  // Each output row is side*4 bytes copied from source row y0+y, starting at column x0.
  for (int y = 0; y < side; ++y)
    std::copy_n(image->rgba().begin() + std::ptrdiff_t((size_t(y0 + y) * size_t(w) + size_t(x0)) * 4), size_t(side) * 4,
                rgba.begin() + std::ptrdiff_t(size_t(y) * size_t(side) * 4));
  return std::make_shared<const VTImage>(side, side, std::move(rgba), std::string());
}

std::shared_ptr<const VTImage> VTGlobalNavController::makeResizedImageFromImage(int width, int height, const VTImage& image) {
  const int sw = image.width(), sh = image.height();
  if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return nullptr;
  // Area averaging in two passes, across then down, in premultiplied colour so that
  // transparent pixels lend no colour to their neighbours. Each output pixel takes the
  // source pixels it covers, weighted by how much of each it covers.
  const double fx = double(sw) / width, fy = double(sh) / height;
  std::vector<double> across(size_t(width) * size_t(sh) * 4, 0.0);
  const std::vector<std::uint8_t>& src = image.rgba();
  for (int x = 0; x < width; ++x) {
    // Output column x covers source span [a, b): for x 0 that is [0, 4.21), so source columns 0 to
    // 4, with column 4 weighted (4.21 - 4) / 4.21, about 0.05.
    const double a = x * fx, b = (x + 1) * fx;
    for (int sx = int(a); sx < sw && sx < b; ++sx) {
      // The share of the output pixel's span that this source pixel fills; when enlarging, the
      // span lies in one pixel and the weight is 1.
      const double w = (std::min(b, double(sx + 1)) - std::max(a, double(sx))) / fx;
      if (!(w > 0.0)) continue;
      for (int y = 0; y < sh; ++y) {
        const std::uint8_t* p = &src[(size_t(y) * size_t(sw) + size_t(sx)) * 4];
        double* q = &across[(size_t(y) * size_t(width) + size_t(x)) * 4];
        const double alpha = p[3] / 255.0;
        // Colour is weighted by its alpha (premultiplied); alpha itself is only weighted by
        // coverage.
        q[0] += w * p[0] * alpha;
        q[1] += w * p[1] * alpha;
        q[2] += w * p[2] * alpha;
        q[3] += w * p[3];
      }
    }
  }
  std::vector<std::uint8_t> out(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    const double a = y * fy, b = (y + 1) * fy;
    for (int x = 0; x < width; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (int sy = int(a); sy < sh && sy < b; ++sy) {
        // Same coverage weights as the first pass, taken down the rows.
        const double w = (std::min(b, double(sy + 1)) - std::max(a, double(sy))) / fy;
        if (!(w > 0.0)) continue;
        const double* q = &across[(size_t(sy) * size_t(width) + size_t(x)) * 4];
        for (int c = 0; c < 4; ++c) sum[c] += w * q[c];
      }
      std::uint8_t* o = &out[(size_t(y) * size_t(width) + size_t(x)) * 4];
      const double alpha = sum[3];
      o[3] = std::uint8_t(std::min(255.0, alpha + 0.5));
      for (int c = 0; c < 3; ++c)
        o[c] = alpha > 0.0 ? std::uint8_t(std::min(255.0, sum[c] * 255.0 / alpha + 0.5)) : 0;
    }
  }
  return std::make_shared<const VTImage>(width, height, std::move(out), std::string());
}
