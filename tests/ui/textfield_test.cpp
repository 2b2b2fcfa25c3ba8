// The one-line text field fed by injected text input: focus, typing, deletion, caret
// moves, the delegate's say over each change, secure entry, and giving the keyboard back.

#include <support/UiScreen.h>

#include <platform/textinput.h>
#include <ui/ActivityIndicatorView.h>
#include <ui/TextField.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::TextInput;
using platform::TextKey;
using ui::Point;
using ui::Rect;
using ui::TextField;

// Test delegate that logs each callback as a string, so a test can compare the whole sequence at
// once. It logs "begin", "end" with the field's text at that moment, "return", and "change
// location+length 'replacement'" for every proposed edit. refuse turns every edit down.
// resignOnReturn makes Return give the keyboard up.
struct Recorder : ui::TextFieldDelegate {
  std::vector<std::string> events;
  bool refuse = false;
  bool resignOnReturn = true;
  bool textFieldShouldBeginEditing(TextField*) override { return true; }
  void textFieldDidBeginEditing(TextField*) override { events.push_back("begin"); }
  void textFieldDidEndEditing(TextField* f) override { events.push_back("end " + f->text()); }
  bool textFieldShouldChangeCharactersInRange(TextField* f, size_t location, size_t length,
                                              const std::string& replacement) override {
    // A change is logged before it is accepted or refused. Inserting "XY" with the caret at byte 1
    // logs "change 1+0 'XY'", and deleting one byte at 2 logs "change 2+1 ''".
    events.push_back("change " + std::to_string(location) + "+" + std::to_string(length) + " '" + replacement + "'");
    // Returning false makes the field drop the edit. The refusal test expects its text to stay
    // unchanged.
    return !refuse;
  }
  bool textFieldShouldReturn(TextField* f) override {
    events.push_back("return");
    // The Return test needs this resign to end editing and switch TextInput off. Without it the
    // field would keep the keyboard.
    if (resignOnReturn) f->resignFirstResponder();
    return true;
  }
};

class TextFieldTest : public ::testing::Test {
 protected:
  zutest::UiScreen screen;
  Recorder delegate;
  lang::Ptr<TextField> field;

  void SetUp() override {
    // The field spans x 20..220 and y 100..130 in window points. The tap at (30, 110) lands inside
    // it, and so do the ink bounds checked by the drawing tests.
    field = new TextField(Rect(20, 100, 200, 30));
    field->setDelegate(&delegate);
    screen.window().addSubview(field);
  }
  void TearDown() override {
    // The delegate is cleared before the field's reference is dropped, so nothing the field does
    // while it is released reaches the recorder.
    field->setDelegate(nullptr);
    field = nullptr;
  }
  // Input goes through the shared TextInput, the same path platform input takes. It reaches only
  // the responder that holds the keyboard.
  void type(const std::string& text) { TextInput::shared().insertText(text); }
  void key(TextKey k) { TextInput::shared().pressKey(k); }
};

TEST_F(TextFieldTest, TapTakesTheKeyboardAndTypedTextArrivesThroughTheDelegate) {
  type("lost");  // nobody has the keyboard
  // touchBegan returns true because the point is inside a view of the window, namely the field.
  EXPECT_TRUE(screen.window().touchBegan(1, Point(30, 110)));
  screen.window().touchEnded(1, Point(30, 110));
  EXPECT_TRUE(field->isEditing());
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(TextInput::shared().active());

  type("abc");
  key(TextKey::Left);
  key(TextKey::Left);
  // Trace: after "abc" the caret is at 3, two Lefts move it to 1, and "XY" goes in there, giving
  // "aXYbc" with the caret at 3.
  type("XY");            // a[XY]bc
  // With the caret at 3, Backspace asks for "change 2+1", taking the Y and leaving "aXbc" with the
  // caret at 2.
  key(TextKey::Backspace);  // aXbc
  key(TextKey::End);
  // End moves the caret to 4, and Backspace removes byte 3 ("change 3+1"), leaving "aXb".
  key(TextKey::Backspace);  // aXb
  key(TextKey::Home);
  // Home moves the caret to 0, and Delete removes the byte after it ("change 0+1"), leaving "Xb".
  key(TextKey::Delete);     // Xb
  key(TextKey::Backspace);  // at the start: nothing to delete, no change asked
  EXPECT_EQ(field->text(), "Xb");
  EXPECT_EQ(delegate.events,
            (std::vector<std::string>{"begin", "change 0+0 'abc'", "change 1+0 'XY'", "change 2+1 ''",
                                      "change 3+1 ''", "change 0+1 ''"}));
  // Nothing after Home moved the caret, so it is still at the start.
  EXPECT_EQ(field->caret(), 0u);
}

TEST_F(TextFieldTest, DelegateMayRefuseAChangeAndMultiByteCharactersGoWhole) {
  field->becomeFirstResponder();
  // The text is 6 bytes long and the caret ends after the last one.
  type("na\xC3\xAFve");  // naïve
  key(TextKey::Left);
  key(TextKey::Left);
  // Left steps over whole characters: bytes 6, then 5, then 4, landing just before 'v'. Backspace
  // then removes bytes 2..3 as one edit.
  key(TextKey::Backspace);  // the two bytes of ï
  EXPECT_EQ(field->text(), "nave");
  delegate.refuse = true;
  // The delegate still sees these edits, but because it refuses them the text and caret stay as
  // they were, with the caret at byte 2.
  type("zz");
  key(TextKey::Backspace);
  EXPECT_EQ(field->text(), "nave");
  delegate.refuse = false;
  // Only '!' survives the filtering. It is inserted at the unchanged caret, byte 2.
  type("\n\t!");  // control characters are not text in one line
  EXPECT_EQ(field->text(), "na!ve");
}

TEST_F(TextFieldTest, ReturnAndRemovalGiveTheKeyboardBack) {
  std::vector<bool> switches;
  // The handler records every switch of TextInput on or off, in order.
  TextInput::shared().setActivationHandler([&](bool on) { switches.push_back(on); });
  field->becomeFirstResponder();
  type("done");
  // Return reaches the delegate, which resigns the field. That ends editing and logs "end done".
  key(TextKey::Return);
  EXPECT_FALSE(field->isEditing());
  EXPECT_FALSE(TextInput::shared().active());
  EXPECT_EQ(delegate.events.back(), "end done");
  // The whole cycle is exactly one activation and one deactivation.
  EXPECT_EQ(switches, (std::vector<bool>{true, false}));

  field->becomeFirstResponder();
  field->removeFromSuperview();  // a field that leaves the window stops editing
  EXPECT_FALSE(TextInput::shared().active());
  // The field's text is still "done", so the end logged on removal reads the same as before.
  EXPECT_EQ(delegate.events.back(), "end done");
  TextInput::shared().setActivationHandler(nullptr);

  // A field that goes while it has the keyboard leaves none behind.
  lang::Ptr<TextField> other = new TextField(Rect(0, 0, 100, 30));
  screen.window().addSubview(other);
  other->becomeFirstResponder();
  other->removeFromSuperview();
  other->becomeFirstResponder();  // not in a window: refused
  EXPECT_FALSE(TextInput::shared().active());
  // Dropping the last reference after removal. The type that follows checks that TextInput holds
  // nothing pointing at the released field.
  other = nullptr;
  type("after");  // nothing to deliver to, and nothing dangling
}

TEST_F(TextFieldTest, SecureEntryShowsDotsAndTheCaretWhileEditing) {
  // White text on the black screen gives inkBounds something to find.
  field->setTextColor(ui::Color::white());
  field->setSecureTextEntry(true);
  field->setText("abc");
  // The displayed text is one three-byte sequence repeated three times, once per character of
  // "abc".
  EXPECT_EQ(field->displayedText(), "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F");
  screen.drawFrame();
  // The field's pixels are captured so the next frame, with different text of the same length, can
  // be compared against them.
  const std::vector<zutest::Rgba> abc = screen.gl().pixels(20, 100, 200, 30);
  const ui::Rect dots = screen.inkBounds(Rect(0, 0, 320, 480), 0xFF000000);
  EXPECT_FALSE(dots.isEmpty());
  field->setText("xyz");
  screen.drawFrame();
  EXPECT_EQ(screen.gl().pixels(20, 100, 200, 30), abc);  // the text itself never shows
  field->becomeFirstResponder();
  screen.drawFrame();
  const ui::Rect withCaret = screen.inkBounds(Rect(0, 0, 320, 480), 0xFF000000);
  // The caret is drawn past the right end of the dots, so it pushes the ink bounds further right.
  EXPECT_GT(withCaret.maxX(), dots.maxX());  // the caret stands after the last dot
}

TEST_F(TextFieldTest, LongTextScrollsToKeepTheCaretInside) {
  field->setTextColor(ui::Color::white());
  field->becomeFirstResponder();
  // Sixty W's are far wider than the field's 200 points.
  type(std::string(60, 'W'));
  screen.drawFrame();
  const ui::Rect ink = screen.inkBounds(Rect(0, 0, 320, 480), 0xFF000000);
  // The ink stays inside the field's x range 20..220. Its right end, past 210, shows the text has
  // scrolled so the caret at the end is at the right edge.
  EXPECT_GE(ink.minX(), 20);
  EXPECT_LE(ink.maxX(), 220);
  EXPECT_GT(ink.maxX(), 210);  // the caret at the right edge
}

TEST(Spinner, SpinsOnlyWhileAnimating) {
  zutest::UiScreen screen;
  lang::Ptr<ui::ActivityIndicatorView> spinner = new ui::ActivityIndicatorView;
  spinner->setCenter(Point(160, 160));
  screen.window().addSubview(spinner);
  screen.drawFrame();
  // A spinner that is not animating draws nothing at all.
  EXPECT_TRUE(screen.inkBounds(Rect(0, 0, 320, 480), 0xFF000000).isEmpty());
  spinner->startAnimating();
  screen.drawFrame();
  const std::vector<zutest::Rgba> first = screen.gl().pixels(140, 140, 40, 40);
  const ui::Rect ink = screen.inkBounds(Rect(0, 0, 320, 480), 0xFF000000);
  EXPECT_FALSE(ink.isEmpty());
  // The spinner's ink is centred on the point set with setCenter, within 2 points.
  EXPECT_NEAR(ink.midX(), 160, 2);
  EXPECT_NEAR(ink.midY(), 160, 2);
  screen.advance(0.25);
  screen.drawFrame();
  // After a quarter second the drawing changes, so the spinner moves with screen time rather than
  // per frame.
  EXPECT_NE(screen.gl().pixels(140, 140, 40, 40), first);  // the bright spoke moved on
  spinner->stopAnimating();
  screen.drawFrame();
  EXPECT_TRUE(screen.inkBounds(Rect(0, 0, 320, 480), 0xFF000000).isEmpty());
}

}  // namespace
