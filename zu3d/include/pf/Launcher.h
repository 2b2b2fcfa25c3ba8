#ifndef PF_LAUNCHER_H
#define PF_LAUNCHER_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace pf {

class LauncherImpl;

/// Opens URLs in the machine's own program for them (the browser, the mail program).
///
/// Only absolute http, https and mailto URLs are handed on (platform/urlopener.h); in tests
/// and on the headless back end the URL is recorded instead of opened. Main thread
/// only.
class Launcher : public lang::Object {
 public:
  Launcher();
  ~Launcher() override;

  /// Asks the platform to open url (UTF-8). Returns whether it was handed on; false,
  /// opening nothing, when the text is not a URL that may be opened.
  bool openURL(const lang::String& url);

 private:
  lang::Ptr<LauncherImpl> m_impl;

  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;
};

}  // namespace pf

#endif
