/*
 * Forwards opening a URL to the Linux LauncherImpl it creates, returning its result.
 */
#include <pf/Launcher.h>

#include "linux/LauncherImpl.h"

namespace pf {

Launcher::Launcher() : m_impl(new LauncherImpl) {}

Launcher::~Launcher() {}

bool Launcher::openURL(const lang::String& url) { return m_impl->openURL(url); }

}  // namespace pf
