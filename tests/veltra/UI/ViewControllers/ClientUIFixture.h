// The client's interface in full for the navigation and table-page tests: a theme with
// both navigation bars, row skins and the dialogs (solid-colour pictures, so pixels tell
// the parts apart), the pages of the local fake service, the session with a game delegate
// that records what it hears, and the navigation controller laid into the headless
// screen's window as the session would lay it.
//
// Portrait layout: pages at 0..320 of the window, the bar below (its picture covers only
// its top 40 points, so what a page would draw beyond its area would show under it).
#ifndef TESTS_VELTRA_UI_VIEWCONTROLLERS_CLIENTUIFIXTURE_H
#define TESTS_VELTRA_UI_VIEWCONTROLLERS_CLIENTUIFIXTURE_H

#include "../ThemeFixture.h"

#include <system/Session/VeltraSessionDelegate.h>
#include <system/UI/Skinning/VTSkinnedTableViewCell.h>
#include <system/UI/ViewControllers/VTGenericTableViewController.h>
#include <system/UI/ViewControllers/VTGlobalNavController.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zutest {

// Colours of the theme's pictures.
const std::uint32_t ROW_BG = 0xFF402000, TALL_BG = 0xFF004020, BAR_BG = 0xFF606060, BACK = 0xFF00FF00,
                    CLOSE = 0xFFFF0000, TAB = 0xFF0000FF, TAB_ON = 0xFFFFFF00, DIALOG_BG = 0xFF000080,
                    YES = 0xFF00C000, NO = 0xFFC00000, SWITCH_ON = 0xFFFFFFFF, PAGE_BG = 0xFF102030;

struct GameDelegate : VeltraSessionDelegate {
  int deactivated = 0;
  std::vector<bool> splashAnswers;
  std::vector<std::string> challenges;
  void veltraUiDeactivated() override { ++deactivated; }
  void splashScreenFinishedWithActivateVeltra(bool activate) override { splashAnswers.push_back(activate); }
  void challengeStartedWithGameConfig(const std::string& config) override { challenges.push_back(config); }
};

/// A row element of the skin "row" showing label, linking to href when one is given.
nlohmann::json row(const std::string& label, const std::string& href = "", nlohmann::json extra = nlohmann::json::object());
/// A page payload of one group of rows.
nlohmann::json page(const std::string& title, const nlohmann::json& rows, const std::string& cache = "");

class ClientUITest : public ThemeTest {
 protected:
  GameDelegate game;
  lang::Ptr<VTGlobalNavController> nav;

  void SetUp() override;
  void TearDown() override;

  /// Marks the player as signed in secondsAgo ago (none: never signed in).
  void signedIn(std::optional<double> secondsAgo);
  /// A navigation controller on "profiletab" (or the launch page) in the window, as the
  /// session lays it; then the first page loaded.
  VTGlobalNavController* open(const std::optional<std::string>& launch = std::nullopt);
  /// The page shown.
  VTGenericTableViewController* shown() const;
  /// The addresses of the page stack, as names below the service base.
  std::vector<std::string> stack() const;
  /// Turns of the run loop for the network, and the virtual clock moved on in steps of
  /// 0.05 s for seconds (timers, slides, dialogs).
  void settle(double seconds = 0.5);
  /// A finger down and up at a window point, then the 0.01 s of the link timer.
  void tap(float x, float y);
  /// Taps row (of group 0) of the shown page, whose rows start at the window's top.
  void tapRow(int rowIndex);
  /// A dialog's button once the dialog has grown into place.
  void tapDialogButton(int button);
  std::string name(const platform::URL& url) const;
};

}  // namespace zutest

#endif
