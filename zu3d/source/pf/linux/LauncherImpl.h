#ifndef PF_LINUX_LAUNCHERIMPL_H
#define PF_LINUX_LAUNCHERIMPL_H

#include <lang/Object.h>
#include <lang/String.h>

namespace pf {

/// pf::Launcher on Linux: the platform layer's URL opener.
class LauncherImpl : public lang::Object {
 public:
  /// See pf::Launcher::openURL.
  bool openURL(const lang::String& url);
};

}  // namespace pf

#endif
