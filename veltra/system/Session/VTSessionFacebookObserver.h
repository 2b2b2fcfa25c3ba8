// Who the session tells when a change of the Facebook session needs the page on screen
// fetched again (the navigation controller).
#ifndef VELTRA_SYSTEM_SESSION_VTSESSIONFACEBOOKOBSERVER_H
#define VELTRA_SYSTEM_SESSION_VTSESSIONFACEBOOKOBSERVER_H

#include <string>

class VTSessionFacebookObserver {
 public:
  virtual ~VTSessionFacebookObserver() = default;
  /// Fetch the page shown again.
  virtual void facebookSessionRequiredPageRefresh() = 0;
  /// Fetch the page at urlString and show it in place of the page shown.
  virtual void facebookSessionRequiredPageRefreshWithUrl(const std::string& urlString) = 0;
};

#endif
