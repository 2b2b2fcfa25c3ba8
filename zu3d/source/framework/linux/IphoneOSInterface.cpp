/*
 * Passes the framework's OS requests to the AppController: orientation changes reach the status
 * bar, context and App, and the App's update stop and start become the controller's hold and
 * release.
 */
#include <framework/IphoneOSInterface.h>

#include <framework/AppController.h>

#include "StatusBar.h"

namespace framework {

IphoneOSInterface::IphoneOSInterface(AppController* controller) : m_controller(controller) {}

void IphoneOSInterface::loadShaders(const lang::String&, bool) {}

lang::String IphoneOSInterface::getDefaultDataPath() { return m_defaultDataPath; }

void IphoneOSInterface::setResolution(int, int) {}

void IphoneOSInterface::setOrientation(gr::Context::OrientationType orientation) {
  gr::Context* context = m_controller->context();
  // A repeated orientation does nothing, so the orientationChanged hook runs only when the
  // orientation actually changes, or when there is no context.
  if (context && context->orientation() == orientation) return;
  setStatusBarOrientation(orientation);
  if (context) context->setOrientation(orientation);
  if (App* app = App::get()) app->orientationChanged();
}

void IphoneOSInterface::stopUpdate() { m_controller->holdUpdate(); }

void IphoneOSInterface::startUpdate() { m_controller->releaseUpdate(); }

}  // namespace framework
