// The Facebook client's stand-in: every request fails the way a player who gives up
// makes it fail.

#include <platform/facebook.h>
#include <platform/runloop.h>

namespace platform {

// m_alive is shared with every callback queued below; the destructor sets it false, so a callback
// that runs after the session is gone calls no delegate.
FacebookSession::FacebookSession(const std::string& applicationKey, const std::string& sessionProxyUrl,
                                 FacebookSessionDelegate* delegate)
    : m_applicationKey(applicationKey),
      m_sessionProxyUrl(sessionProxyUrl),
      m_delegate(delegate),
      m_alive(std::make_shared<bool>(true)) {}

FacebookSession::~FacebookSession() { *m_alive = false; }

// No saved session is ever restored, so callers always fall back to logging in.
bool FacebookSession::resume() { return false; }

void FacebookSession::showLoginDialog() {
  // The callback takes copies of the flag and the delegate pointer rather than this, so it never
  // touches a destroyed session.
  std::shared_ptr<bool> alive = m_alive;
  FacebookSessionDelegate* delegate = m_delegate;
  RunLoop::main().performLater([alive, delegate] {
    if (*alive && delegate) delegate->sessionDidNotLogin();
  });
}

// The requested permissions are ignored; the dialog delegate is always told the player cancelled.
void FacebookSession::showPermissionDialog(const std::string&, FacebookDialogDelegate* dialogDelegate) {
  std::shared_ptr<bool> alive = m_alive;
  RunLoop::main().performLater([alive, dialogDelegate] {
    if (*alive && dialogDelegate) dialogDelegate->dialogDidCancel();
  });
}

void FacebookSession::logout() {
  std::shared_ptr<bool> alive = m_alive;
  FacebookSessionDelegate* delegate = m_delegate;
  RunLoop::main().performLater([alive, delegate] {
    if (*alive && delegate) delegate->sessionDidLogout();
  });
}

}  // namespace platform
