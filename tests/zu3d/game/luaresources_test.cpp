// The scripts' resource object "res", driven by Lua snippets against a temporary data
// folder: every function, the optional arguments, the strict argument checks and the
// messages, sound through OpenAL Soft's wave-file backend (see AudioTestSupport), and
// calls after the object is gone. Drawing goes to the recording context.
#include "GameTestSupport.h"

#include "zu3d/audio/AudioTestSupport.h"
#include "zu3d/lua/LuaTestSupport.h"

#include <audio/AudioOutput.h>
#include <game/LuaResources.h>
#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <platform/urlopener.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace gametest;

namespace {

// "Excepted type X at stack position N but found Y", without the call trace.
std::string typeError(const std::string& expected, int position, const std::string& found) {
  // The message is built exactly as the binding reports it, so it can be matched as a prefix of
  // the thrown text.
  return "Excepted type " + expected + " at stack position " + std::to_string(position) + " but found " + found;
}

// Members are built in declaration order and destroyed in reverse, so res is created after state
// and context and destroyed before them.
class LuaResourcesTest : public ::testing::Test {
 protected:
  TempFolder dir;
  RecordingContext context;
  lua::LuaState state;
  std::unique_ptr<game::LuaResources> res{new game::LuaResources(&state, &context)};

  // Only files are written here; each test loads what it needs through Lua, so the path set first
  // applies to those loads.
  LuaResourcesTest() {
    res->setPath(str(dir.path()));
    // A sheet, a font whose 'A' is 8 and 'B' 6 pixels wide, texts in two languages and
    // a tenth of a second of sound.
    zutest::writeSheet(dir / "items.sheet", {"items.png", {{"coin", 2, 3, 10, 12, 4, 6}, {"gem", 0, 0, 7, 9, 1, 2}}},
                       zutest::solidImage(32, 32, 0xFFFFFFFF));
    zutest::FontFile font;
    font.image = "font.png";
    font.tracking = 1;
    font.leading = 2;
    font.glyphs = {{'A', 0, 0, 8, 10, 7}, {'B', 8, 0, 6, 9, 9}};
    zutest::writeFont(dir / "menu.font", font, zutest::solidImage(16, 16, 0xFFFFFFFF));
    zutest::LocalisationFile texts;
    texts.languages = {"en_EN", "fi_FI"};
    texts.ids = {"title", "hello"};
    texts.texts = {{"AB", "Hello"}, {"BA", "Hei"}};
    zutest::writeLocalisation(dir / "texts.loc", texts);
    // The sound is 8820 samples over 2 channels, which is 4410 frames; at 44100 frames a second
    // that is 0.1 s.
    audiotest::writeFile(dir / "beep.wav",
                         audiotest::wavFile(2, 44100, 16, audiotest::pcm16(std::vector<int>(8820, 1000))));
  }

  void run(const std::string& code) { luatest::run(state, code); }
  // The message of the engine exception that running code throws; "" when none is.
  std::string fails(const std::string& code) {
    try {
      run(code);
    } catch (const lang::Exception& e) {
      return message(e);
    }
    return "";
  }
  // The value of a Lua expression as text (tostring).
  std::string eval(const std::string& expression) {
    // The value goes through the global result, so each eval overwrites the last one.
    run("result = tostring(" + expression + ")");
    return text(state.globals().getString("result"));
  }
  const std::vector<Draw>& draws() const { return context.draws(); }
};

TEST_F(LuaResourcesTest, TheTableHoldsTheFunctionsInTheGlobalRes) {
  const char* names[] = {"setPath", "createSpriteSheet", "createBitmapFont", "createSystemFont",
                         "createTextGroupSet", "createAudioOutput", "createAudioInput", "createAudio",
                         "releaseSpriteSheet", "loadLocale", "useLocale", "useFont", "drawSprite", "drawString",
                         "getString", "playAudio", "stopAudio", "stopAllAudio", "isAudioPlaying",
                         "getSpriteBounds", "getSpritePivot", "getStringWidth", "getFontMaxAscending",
                         "getFontMaxDescending", "getFontLeading", "getFontTracking", "getFontHeight",
                         "startAudioOutput", "stopAudioOutput", "startAudioInput", "stopAudioInput",
                         "setMasterVolume", "setTrackVolume", "getTrackVolume", "openURL"};
  for (const char* name : names) EXPECT_EQ("function", eval(std::string("type(res.") + name + ")")) << name;
  // getMasterVolume exists on the C++ object but is not given to scripts.
  EXPECT_EQ("nil", eval("res.getMasterVolume"));
  EXPECT_EQ("true", eval("res.this == res and res._G == _G"));
}

TEST_F(LuaResourcesTest, SpritesAreDrawnWithAnchorsFromEitherOrder) {
  run("res.createSpriteSheet('items.sheet')");
  const std::string image = dir.path() + "/items.png";
  // coin: 10 x 12 from (2, 3), pivot (4, 6).
  const struct {
    const char* call;
    float x, y;
  } cases[] = {
      {"res.drawSprite('items', 'coin', 100, 50)", 96, 44},                // pivot both ways
      {"res.drawSprite('', 'coin', 100, 50)", 96, 44},                     // searched
      {"res.drawSprite('items', 'coin', 100, 50, 'TOP')", 96, 50},         // vertical set, pivot kept
      {"res.drawSprite('items', 'coin', 100, 50, 'RIGHT')", 90, 44},       // horizontal set
      {"res.drawSprite('items', 'coin', 100, 50, 'BOTTOM', 'HCENTER')", 95, 38},
      {"res.drawSprite('items', 'coin', 100, 50, 'HCENTER', 'BOTTOM')", 95, 38},
      {"res.drawSprite('items', 'coin', 100, 50, 'TOP', 'BOTTOM')", 96, 38},  // the second wins
      {"res.drawSprite('items', 'coin', 100, 50, '', 'LEFT')", 100, 44},     // "" keeps the default
      {"res.drawSprite('items', 'coin', 100.5, 50, 'LEFT', 'TOP', 'extra')", 100.5f, 50},
  };
  for (const auto& c : cases) {
    context.forgetDraws();
    run(c.call);
    ASSERT_EQ(1u, draws().size()) << c.call;
    EXPECT_EQ((Draw{image, c.x, c.y, 2, 3, 10, 12}), draws()[0]) << c.call;
  }

  context.forgetDraws();
  // An unknown sprite or sheet draws nothing and raises no error, whether the sheet is named or
  // searched.
  run("res.drawSprite('items', 'none', 1, 1) res.drawSprite('nosheet', 'coin', 1, 1) res.drawSprite('', 'none', 1, 1)");
  EXPECT_TRUE(draws().empty());
  // The anchor is parsed before drawing, so the refused keyword leaves no draw.
  EXPECT_EQ("Invalid anchor: top", fails("res.drawSprite('items', 'coin', 1, 1, 'top')"));
  EXPECT_TRUE(draws().empty());
}

TEST_F(LuaResourcesTest, SpriteBoundsAndPivotsAreTwoNumbers) {
  run("res.createSpriteSheet('items.sheet')");
  // The two numbers are width then height. An empty sheet name searches all loaded sheets.
  EXPECT_EQ("10 12", eval("table.concat({res.getSpriteBounds('items', 'coin')}, ' ')"));
  EXPECT_EQ("7 9", eval("table.concat({res.getSpriteBounds('', 'gem')}, ' ')"));
  EXPECT_EQ("4 6", eval("table.concat({res.getSpritePivot('items', 'coin')}, ' ')"));
  EXPECT_EQ("0 0", eval("table.concat({res.getSpriteBounds('nosheet', 'coin')}, ' ')"));
  EXPECT_EQ("0 0", eval("table.concat({res.getSpritePivot('items', 'none')}, ' ')"));

  // Releasing by a path in another folder with another extension still removes the items sheet, so
  // afterwards no sheet holds the coin.
  run("res.releaseSpriteSheet('elsewhere/items.other')");
  EXPECT_EQ("0 0", eval("table.concat({res.getSpriteBounds('', 'coin')}, ' ')"));
}

TEST_F(LuaResourcesTest, StringsAreLocalisedMeasuredAndDrawnWithTheCurrentFont) {
  run("res.createTextGroupSet('texts.loc') res.createBitmapFont('menu.font') res.createSystemFont('menu')");
  // An unknown text set returns the id itself. Before any loadLocale, the current language is
  // en_EN, and it is not yet loaded.
  EXPECT_EQ("title", eval("res.getString('nosuchset', 'title')"));
  EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"en_EN\"",
            fails("res.getString('texts', 'title')"));
  run("res.loadLocale('texts', 'en_EN')");
  EXPECT_EQ("AB", eval("res.getString('texts', 'title')"));
  // An id missing from a loaded language also comes back as the id.
  EXPECT_EQ("missing", eval("res.getString('texts', 'missing')"));
  EXPECT_EQ("No font is set while trying to draw string", fails("res.drawString('texts', 'title', 0, 0)"));
  EXPECT_EQ("No font is set while trying to get string width", fails("res.getStringWidth('AB')"));

  run("res.useFont('menu')");
  // 8 + 6 + 1 tracking = 15.
  EXPECT_EQ("15", eval("res.getStringWidth('AB')"));
  EXPECT_EQ("0", eval("res.getStringWidth('')"));
  // Ascent is max(7, 9) = 9 and descent is max(10 - 7, 9 - 9) = 3. Height is 9 + 3 = 12, without
  // the leading of 2.
  EXPECT_EQ("9 3 12 2 1", eval("table.concat({res.getFontMaxAscending(), res.getFontMaxDescending(), "
                               "res.getFontHeight(), res.getFontLeading(), res.getFontTracking()}, ' ')"));

  // 'A' then 'B' of "AB"; TOP puts the top of the tallest glyph (ascent 9) at y.
  const std::string image = dir.path() + "/font.png";
  const struct {
    const char* call;
    float ax, ay, bx, by;
  } cases[] = {
      {"res.drawString('texts', 'title', 100, 50)", 100, 52, 109, 50},
      {"res.drawString('texts', 'title', 100, 50, 'HCENTER')", 93, 52, 102, 50},
      {"res.drawString('texts', 'title', 100, 50, 'HCENTER', 'VCENTER')", 93, 46, 102, 44},
      {"res.drawString('texts', 'title', 100, 50, 'VCENTER', 'HCENTER')", 93, 46, 102, 44},
      {"res.drawString('texts', 'title', 100, 50, 'BASELINE', 'RIGHT')", 85, 43, 94, 41},
  };
  for (const auto& c : cases) {
    context.forgetDraws();
    run(c.call);
    ASSERT_EQ(2u, draws().size()) << c.call;
    EXPECT_EQ((Draw{image, c.ax, c.ay, 0, 0, 8, 10}), draws()[0]) << c.call;
    EXPECT_EQ((Draw{image, c.bx, c.by, 8, 0, 6, 9}), draws()[1]) << c.call;
  }

  // Another language: loaded, then chosen; the first one is let go.
  run("res.loadLocale('texts', 'fi_FI')");
  // Loading fi_FI does not switch to it: the current language is still en_EN, which is no longer
  // loaded.
  EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"en_EN\"",
            fails("res.getString('texts', 'title')"));
  run("res.useLocale('fi_FI')");
  EXPECT_EQ("BA", eval("res.getString('texts', 'title')"));
  // A language absent from the file fails and leaves fi_FI current, which the next line confirms.
  EXPECT_EQ("Trying to load TextGroup for language not present in data file. Language: \"xx\"",
            fails("res.loadLocale('texts', 'xx')"));
  EXPECT_EQ("Hei", eval("res.getString('texts', 'hello')"));
}

TEST_F(LuaResourcesTest, UseFontOfAnUnknownOrSystemFontKeepsTheCurrentOne) {
  EXPECT_EQ("No font is set while trying to get font height!", fails("res.getFontHeight()"));
  // A system font chosen with useFont leaves no font set for the metric getters.
  run("res.createSystemFont('system') res.useFont('system')");
  EXPECT_EQ("No font is set while trying to get font tracking", fails("res.getFontTracking()"));
  // Choosing a system font or an unknown name after the bitmap font keeps the bitmap font, whose
  // height is 9 + 3 = 12.
  run("res.createBitmapFont('menu.font') res.useFont('menu') res.useFont('system') res.useFont('nothing')");
  EXPECT_EQ("12", eval("res.getFontHeight()"));
}

TEST_F(LuaResourcesTest, ArgumentsAreCheckedStrictlyBeforeAnythingHappens) {
  // An empty path makes the data folder itself the base, so items.sheet still loads below.
  run("res.setPath('')");
  // The path stays the data folder: a number is refused, and the sheet still loads.
  const std::string wrongPath = fails("res.setPath(5)");
  // The type error comes first, and a call stack follows it after a newline; only the head is
  // compared.
  EXPECT_EQ(0u, wrongPath.rfind(typeError("STRING", 1, "NUMBER") + "\nCall stack:\n", 0)) << wrongPath;
  EXPECT_NO_THROW(run("res.createSpriteSheet('items.sheet')"));

  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"res.createSpriteSheet()", "Excepted type STRING at stack position 1 but found INVALID"},
      {"res.createAudio('beep.wav')", "Excepted type STRING at stack position 2 but found INVALID"},
      {"res.createAudioOutput('2', 16, 44100)", "Excepted type NUMBER at stack position 1 but found STRING"},
      {"res.drawSprite('items', 'coin', 1)", "Excepted type NUMBER at stack position 4 but found INVALID"},
      {"res.drawSprite('items', 'coin', 1, 2, 3)", "Excepted type STRING at stack position 5 but found NUMBER"},
      {"res.drawSprite('items', 'coin', 1, 2, nil, 'LEFT')",
       "Excepted type STRING at stack position 5 but found NIL"},
      {"res.drawString('t', 'id', '1', 2)", "Excepted type NUMBER at stack position 3 but found STRING"},
      {"res.playAudio('beep', 1, 1)", "Excepted type BOOLEAN at stack position 3 but found NUMBER"},
      {"res.playAudio(nil)", "Excepted type STRING at stack position 1 but found NIL"},
      {"res.getSpriteBounds('items')", "Excepted type STRING at stack position 2 but found INVALID"},
      {"res.setTrackVolume(0.5)", "Excepted type NUMBER at stack position 2 but found INVALID"},
      {"res.isAudioPlaying({})", "Excepted type STRING at stack position 1 but found TABLE"},
  };
  context.forgetDraws();
  for (const auto& c : cases) {
    const std::string error = fails(c.call);
    EXPECT_EQ(0u, error.rfind(c.error, 0)) << c.call << ": " << error;
  }
  // None of the refused calls drew anything, since arguments are checked before acting.
  EXPECT_TRUE(draws().empty());
  // A script's pcall catches the failure like any error.
  EXPECT_EQ("false", eval("pcall(res.useFont, 1)"));
}

TEST_F(LuaResourcesTest, ScriptPathsStayInsideTheDataFolder) {
  std::filesystem::create_directory(dir / "images");
  zutest::writeSheet(dir / "images/menu.sheet", {"menu.png", {{"m", 0, 0, 3, 3, 0, 0}}},
                     zutest::solidImage(4, 4, 0xFFFFFFFF));
  // setPath is taken relative to the data folder, and later names are resolved from the new base.
  run("res.setPath('images') res.createSpriteSheet('menu.sheet')");
  EXPECT_EQ("3 3", eval("table.concat({res.getSpriteBounds('menu', 'm')}, ' ')"));

  EXPECT_EQ("Path \"/etc\" leaves the data directory", fails("res.setPath('/etc')"));
  EXPECT_EQ("Path \"images/../..\" leaves the data directory", fails("res.setPath('images/../..')"));
  // The refused path changed nothing: names are still read from images/.
  run("res.createSpriteSheet('menu.sheet')");

  const char* calls[] = {"res.createSpriteSheet('../items.sheet')", "res.createBitmapFont('/menu.font')",
                         "res.createTextGroupSet('..\\\\texts.loc')", "res.createAudio('../beep.wav', 'b')"};
  // The output is created first so that createAudio gets past the missing-output check and reaches
  // the path check.
  run("res.createAudioOutput(2, 16, 44100)");
  for (const char* call : calls) {
    const std::string error = fails(call);
    EXPECT_NE(std::string::npos, error.find("\" leaves the data directory")) << call << ": " << error;
  }
}

TEST_F(LuaResourcesTest, ClipsPlayQueryAndStop) {
  EXPECT_EQ("Trying to play audio clip but no audio output has been created", fails("res.playAudio('beep')"));
  EXPECT_EQ("Trying to create audio but no audio output has been created", fails("res.createAudio('beep.wav', 'beep')"));
  EXPECT_EQ("false", eval("res.isAudioPlaying('beep')"));

  run("res.createAudioOutput(2, 16, 44100) res.createAudio('beep.wav', 'beep')");
  // A stopped output refuses to play.
  EXPECT_EQ("-1", eval("res.playAudio('beep')"));
  run("res.startAudioOutput()");
  EXPECT_EQ("-1", eval("res.playAudio('nokey')"));

  // The arguments are key, volume and loop. A looping clip keeps playing until it is stopped.
  run("id = res.playAudio('beep', 0.5, true)");
  EXPECT_EQ("true", eval("id >= 0"));
  EXPECT_EQ("true", eval("res.isAudioPlaying('beep')"));
  // Stopping a key that was never created is silent.
  run("res.stopAudio('beep') res.stopAudio('nokey')");
  EXPECT_EQ("false", eval("res.isAudioPlaying('beep')"));

  // Track numbers are truncated, so 7.9 is track 7.
  run("res.playAudio('beep', 1, true, 7.9) res.playAudio('beep', 1, true, 2)");
  EXPECT_EQ("true", eval("res.isAudioPlaying('beep')"));
  run("res.stopAllAudio()");
  EXPECT_EQ("false", eval("res.isAudioPlaying('beep')"));
  EXPECT_EQ("Track 8 out of bounds! Range [0-7]", fails("res.playAudio('beep', 1, false, 8)"));
  // -1.5 truncates to -1, and 1e30 appears in the message as 2.14748e+09.
  EXPECT_EQ("Track -1 out of bounds! Range [0-7]", fails("res.playAudio('beep', 1, false, -1.5)"));
  EXPECT_EQ("Track 2.14748e+09 out of bounds! Range [0-7]", fails("res.playAudio('beep', 1, false, 1e30)"));
  run("res.stopAudioOutput()");
}

TEST_F(LuaResourcesTest, PlayAudioWithoutATrackPlaysOnTrackZero) {
  run("res.createAudioOutput(2, 16, 44100) res.createAudio('beep.wav', 'beep') res.startAudioOutput()");
  audio::AudioOutput* output = res->getResources()->getAudioOutput();
  // Track 0 limited to one clip: a second one is refused there and nowhere else.
  output->setClipCountLimit(0, 1);
  EXPECT_EQ("true", eval("res.playAudio('beep', 1, true) >= 0"));
  EXPECT_EQ("-1", eval("res.playAudio('beep')"));
  EXPECT_EQ("-1", eval("res.playAudio('beep', 1, false)"));
  // 0.9 truncates to track 0 and is refused, while track 1 is free.
  EXPECT_EQ("-1", eval("res.playAudio('beep', 1, false, 0.9)"));
  EXPECT_EQ("true", eval("res.playAudio('beep', 1, false, 1) >= 0"));
  run("res.stopAudioOutput()");
}

TEST_F(LuaResourcesTest, OutputsAndVolumes) {
  EXPECT_EQ("Trying to set track volume but no audio output has been created", fails("res.setTrackVolume(0.5, 1)"));
  EXPECT_EQ("Trying to get track volume but no audio output has been created", fails("res.getTrackVolume(1)"));
  EXPECT_EQ("Trying to start audio output but no audio output has been created", fails("res.startAudioOutput()"));
  EXPECT_EQ("Trying to stop audio clip but no audio output has been created", fails("res.stopAudio('x')"));
  EXPECT_EQ("Trying to stop all audio clips but no audio output has been created", fails("res.stopAllAudio()"));
  EXPECT_EQ("Trying to start audio input but no audio input has been created", fails("res.startAudioInput()"));
  // With no output or input, stopping them and setting the master volume are silent, and the
  // master volume reads 0.
  run("res.stopAudioOutput() res.stopAudioInput() res.setMasterVolume(0.5)");
  EXPECT_EQ(0.f, res->getMasterVolume());

  // 1.9 channels is one.
  run("res.createAudioOutput(1.9, 16, 22050)");
  EXPECT_EQ("Unsupported count of channels while creating AudioOutput", fails("res.createAudioOutput(0.9, 16, 22050)"));
  // The failed create leaves no output at all, not even the one made by the call before it.
  EXPECT_EQ(nullptr, res->getResources()->getAudioOutput());
  EXPECT_EQ("Unsupported samples per second while creating AudioOutput", fails("res.createAudioOutput(2, 16, 0/0)"));
  EXPECT_EQ("Unsupported bits per sample while creating AudioOutput", fails("res.createAudioOutput(2, 16.5e9, 8000)"));
  // 8.7 bits and 22050.9 samples a second are accepted, truncated like the channel count.
  run("res.createAudioOutput(1.9, 8.7, 22050.9)");
  ASSERT_NE(nullptr, res->getResources()->getAudioOutput());

  run("res.setMasterVolume(0.25)");
  EXPECT_EQ(0.25f, res->getMasterVolume());
  // The Lua setter, the C++ setter and the resources' getter all share one master volume.
  res->setMasterVolume(0.75f);
  EXPECT_EQ(0.75f, res->getResources()->getMasterVolume());
  run("res.setTrackVolume(0.5, 3.7) res.setTrackVolume(2, 4)");
  // 3.7 names track 3. A volume of 2 set on track 4 reads back as 1, and a track never set reads
  // 1.
  EXPECT_EQ("0.5 1 1", eval("table.concat({res.getTrackVolume(3), res.getTrackVolume(4), res.getTrackVolume(0)}, ' ')"));
  EXPECT_EQ("Track 8 out of bounds! Range [0-7]", fails("res.setTrackVolume(0.5, 8)"));
  run("res.setTrackVolume(0.25, 0)");
  EXPECT_EQ("0.25", eval("res.getTrackVolume(0/0)"));  // NaN names track 0

  // Input follows the same create, start and stop steps, with its own channel check below.
  run("res.createAudioInput(2, 16, 44100) res.startAudioInput() res.stopAudioInput()");
  EXPECT_EQ("Unsupported count of channels while creating AudioInput", fails("res.createAudioInput(3, 16, 44100)"));
}

TEST_F(LuaResourcesTest, OpenURLHandsOnlyWebAndMailURLsToTheLauncher) {
  // The headless opener records each accepted URL instead of launching it, so the list below shows
  // exactly which calls got through.
  ASSERT_STREQ("headless", platform::urlOpenerBackendName());
  platform::clearRecordedURLs();
  EXPECT_EQ("true", eval("res.openURL('https://example.com/game?id=1')"));
  EXPECT_EQ("true", eval("res.openURL('mailto:player@example.com')"));
  EXPECT_EQ("false", eval("res.openURL('not a url')"));
  EXPECT_EQ("false", eval("res.openURL('file:///etc/passwd')"));
  // Only https and mailto URLs pass: a file URL, plain text and an http URL with shell characters
  // are refused and not recorded.
  EXPECT_EQ("false", eval("res.openURL('http://x/; rm -rf ~')"));
  EXPECT_EQ(0u, fails("res.openURL(1)").rfind(typeError("STRING", 1, "NUMBER"), 0));
  EXPECT_EQ((std::vector<std::string>{"https://example.com/game?id=1", "mailto:player@example.com"}),
            platform::recordedURLs());
  platform::clearRecordedURLs();
}

TEST_F(LuaResourcesTest, AfterTheObjectIsGoneResFailsInsteadOfReachingIt) {
  // Functions copied out of res before the reset must fail as well, not only lookups through res.
  run("keep = res.getStringWidth draw = res.drawSprite");
  res.reset();
  EXPECT_EQ("table", eval("type(res)"));
  const char* calls[] = {"res.getFontHeight()", "keep('x')", "draw('', 'coin', 1, 2)", "res.setPath('x')"};
  for (const char* call : calls)
    EXPECT_EQ("Called a function of a native object that no longer exists", fails(call)) << call;
  // The table stays usable for plain lookups: a key with no function is just nil.
  EXPECT_EQ("nil", eval("res[0]"));
}

}  // namespace
