// The interface's forms with the desktop back end, whose keyboard is the physical one:
// a focused text field hides nothing, so the page keeps its full height and the form's
// button stays in sight while the player types. Runs only where a display server is
// (scripts/test starts Xvfb for it); elsewhere it is skipped with the reason.

#include "ClientUIFixture.h"

#include <system/Session/VTPrivateSession.h>

#include <platform/application.h>
#include <platform/textinput.h>

#include <cstdlib>
#include <memory>

namespace {

using json = nlohmann::json;
using zutest::page;
using ui::Rect;

class DesktopKeyboardTest : public zutest::ClientUITest {
 protected:
  void SetUp() override {
    ClientUITest::SetUp();
    signedIn(100.0);
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
      GTEST_SKIP() << "no display server (DISPLAY is not set); scripts/test starts Xvfb for this test";
    try {
      m_desktop = platform::createApplication("sdl");
    } catch (const platform::ApplicationError& error) {
      GTEST_SKIP() << "the desktop back end cannot start here: " << error.what();
    }
  }
  void TearDown() override {
    platform::TextInput::shared().setClient(nullptr);
    ClientUITest::TearDown();
    m_desktop.reset();
  }

  std::unique_ptr<platform::Application> m_desktop;
};

TEST_F(DesktopKeyboardTest, AFocusedFieldKeepsTheWholePageAndTheFormsButtonInSight) {
  ASSERT_TRUE(platform::TextInput::shared().hasPhysicalKeyboard());
  // Four fields under the group's title (22 points), then the button: a tall row from
  // 198 to 278, below the 265 points the phone's keyboard would leave the page.
  json rows = json::array();
  for (int i = 0; i < 4; ++i) rows.push_back(json{{"type", "form_textinput"}, {"formid", "f" + std::to_string(i)}});
  rows.push_back(json{{"type", "tallrow"}, {"label", "Send"}, {"href", "sent.vuid"}, {"formid", "submit"}});
  m_fake.setPage("form.vuid", page("Form", rows));
  open(m_fake.baseURL() + "form.vuid");

  tap(100, 22 + 3 * 44 + 20);  // the last field
  ASSERT_TRUE(platform::TextInput::shared().active());
  EXPECT_TRUE(nav->_keyboardIsOut());
  platform::TextInput::shared().insertText("hi");
  settle(0.5);
  EXPECT_EQ(shown()->view()->frame(), Rect(0, 0, 320, 320));
  EXPECT_EQ(shown()->tableView()->contentOffset().y, 0);
  screen().drawFrame();
  EXPECT_TRUE(screen().gl().pixelIs(160, 275, zutest::TALL_BG)) << "the button's bottom is hidden";

  // Turned while typing: the landscape page area, whole.
  VTPrivateSession::sharedInstance()->lockToOrientation(4);
  nav->willRotateToInterfaceOrientation(4, 0.0);
  EXPECT_EQ(shown()->view()->frame(), Rect(160, 0, 320, 320));
  VTPrivateSession::sharedInstance()->lockToOrientation(1);
  nav->willRotateToInterfaceOrientation(1, 0.0);

  platform::TextInput::shared().pressKey(platform::TextKey::Return);
  EXPECT_FALSE(nav->_keyboardIsOut());
  EXPECT_EQ(shown()->view()->frame(), Rect(0, 0, 320, 320));
  EXPECT_EQ(shown()->_formModel()->values["f3"], "hi");
}

}  // namespace
