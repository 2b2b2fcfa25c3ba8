#ifndef PLATFORM_FACEBOOK_H
#define PLATFORM_FACEBOOK_H

// The Facebook client: a login session with its permission dialog and logout, as the
// social client uses them.
//
// No Facebook client exists on this system. This stand-in keeps the client's protocol
// and fails every request at once, the way the real client reports a player who gives
// up: a login ends with sessionDidNotLogin, a permission dialog with dialogDidCancel,
// a logout with sessionDidLogout, and a session is never resumed, so it never has a
// key or a secret. The answers come in the next turn of the main run loop, as the real
// client's do after its dialog; a session destroyed before then sends nothing.
//
// Main thread only.

#include <memory>
#include <string>

namespace platform {

/// Who hears what became of a login (the social client's session).
class FacebookSessionDelegate {
 public:
  virtual ~FacebookSessionDelegate() = default;
  /// The player logged in; the session has a key and a secret.
  virtual void sessionDidLogin() {}
  /// The login ended without a session.
  virtual void sessionDidNotLogin() {}
  /// The session was logged out.
  virtual void sessionDidLogout() {}
};

/// Who hears how a dialog ended.
class FacebookDialogDelegate {
 public:
  virtual ~FacebookDialogDelegate() = default;
  /// The player granted what the dialog asked for.
  virtual void dialogDidSucceed() {}
  /// The player closed the dialog without granting it.
  virtual void dialogDidCancel() {}
};

class FacebookSession {
 public:
  /// A session for the application key, with the address of the proxy that completes a
  /// login; the delegate is borrowed and must outlive the session.
  FacebookSession(const std::string& applicationKey, const std::string& sessionProxyUrl,
                  FacebookSessionDelegate* delegate);
  ~FacebookSession();
  FacebookSession(const FacebookSession&) = delete;
  FacebookSession& operator=(const FacebookSession&) = delete;

  /// Asks for a session kept from an earlier run; true when one was resumed. Never here.
  bool resume();
  /// Whether a session is logged in (it then has a key and a secret). Never here.
  bool isConnected() const { return false; }
  const std::string& sessionKey() const { return m_none; }
  const std::string& sessionSecret() const { return m_none; }

  /// Shows the login dialog; here the delegate hears sessionDidNotLogin.
  void showLoginDialog();
  /// Shows the dialog that asks for permission (as "publish_stream"); dialogDelegate
  /// (borrowed, it must outlive the session) hears dialogDidCancel here.
  void showPermissionDialog(const std::string& permission, FacebookDialogDelegate* dialogDelegate);
  /// Logs the session out; the delegate hears sessionDidLogout.
  void logout();

  const std::string& applicationKey() const { return m_applicationKey; }
  const std::string& sessionProxyUrl() const { return m_sessionProxyUrl; }

 private:
  std::string m_applicationKey;
  std::string m_sessionProxyUrl;
  FacebookSessionDelegate* m_delegate;        // borrowed
  std::shared_ptr<bool> m_alive;              // false once the session is gone
  std::string m_none;
};

}  // namespace platform

#endif
