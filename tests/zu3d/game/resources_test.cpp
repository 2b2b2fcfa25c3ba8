// The resource registry from native code: keys by base name and their replacement,
// findSheet's order, sprite queries, the current font, languages, the audio output
// and clips, and file names that try to leave the data folder. Drawing goes to the
// recording context; sound to OpenAL Soft's wave-file backend (see AudioTestSupport).
#include "GameTestSupport.h"

#include "zu3d/audio/AudioTestSupport.h"

#include <audio/AudioClip.h>
#include <audio/AudioOutput.h>
#include <game/Resources.h>
#include <lang/HashTable.h>
#include <lang/Ptr.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using game::Anchor;
using game::Resources;
using namespace gametest;

namespace {

const Anchor PIVOT(Anchor::VPIVOT, Anchor::HPIVOT);

// Each test gets a fresh temporary data folder, a context that records draws instead of rendering
// them, and a Resources built on that context.
class ResourcesTest : public ::testing::Test {
 protected:
  TempFolder dir;
  RecordingContext context;
  // This is declared after context, so the context exists when the Resources is made. Members are
  // destroyed in reverse order, so the Resources is gone before the context.
  lang::Ptr<Resources> res = new Resources(&context);

  // Relative names resolve below the temporary folder: "gone.sheet" is looked for at the folder
  // path plus "/gone.sheet", as the failure messages below show.
  ResourcesTest() { res->setPath(str(dir.path())); }

  // The folders of a file below the data folder.
  void folders(const std::string& file) {
    // create_directories makes every missing level. It does nothing when the parent already
    // exists, as it does for a file directly in the data folder.
    std::filesystem::create_directories(std::filesystem::path(dir / file).parent_path());
  }

  // A sheet file of the sprites, with a 64 x 64 image.
  void sheet(const std::string& file, const std::vector<zutest::SheetSprite>& sprites,
             const std::string& image = "sheet.png") {
    folders(file);
    // Sprite records read name, x, y, width, height, pivot x, pivot y.
    zutest::writeSheet(dir / file, {image, sprites}, zutest::solidImage(64, 64, 0xFFFFFFFF));
  }

  // A font of 'A' (8 wide, ascent 7, height 10) and 'B' (6 wide, ascent 9, height 9).
  void font(const std::string& file, int tracking = 1) {
    // Glyph records read character, x, y, width, height, ascent. So the largest ascent is 9 (B),
    // the largest descent is 10 - 7 = 3 (A), and the height is 9 + 3 = 12.
    zutest::FontFile f;
    f.image = "font.png";
    f.leading = 3;
    f.tracking = tracking;
    f.glyphs = {{'A', 0, 0, 8, 10, 7}, {'B', 8, 0, 6, 9, 9}};
    folders(file);
    zutest::writeFont(dir / file, f, zutest::solidImage(16, 16, 0xFFFFFFFF));
  }

  // Each inner list holds one language's texts in id order, so en_EN gives "Hello" for hello and
  // fi_FI gives "Hei".
  void texts(const std::string& file) {
    zutest::LocalisationFile f;
    f.languages = {"en_EN", "fi_FI"};
    f.ids = {"hello", "title"};
    f.texts = {{"Hello", "AB"}, {"Hei", "BA"}};
    folders(file);
    zutest::writeLocalisation(dir / file, f);
  }

  void wav(const std::string& file) {
    // This writes a stereo 16-bit 44100 Hz file whose samples all hold 1000; the tests need a
    // readable clip, not a particular sound.
    audiotest::writeFile(dir / file, audiotest::wavFile(2, 44100, 16, audiotest::pcm16(std::vector<int>(8820, 1000))));
  }
};

// Both files give the key "menu", because folder and extension are dropped. The second load
// replaces the first, so the first sheet's sprite is found nowhere.
TEST_F(ResourcesTest, SheetsAreKeyedByBaseNameAndReplacedAndReleasedByIt) {
  sheet("a/menu.sheet", {{"first", 0, 0, 4, 4, 0, 0}});
  sheet("b/menu.other", {{"second", 0, 0, 5, 5, 0, 0}});
  game::SpriteSheet* one = res->createSpriteSheet("a/menu.sheet");
  ASSERT_EQ(one, res->getSpriteSheet("menu"));
  game::SpriteSheet* two = res->createSpriteSheet("b/menu.other");
  EXPECT_EQ(two, res->getSpriteSheet("menu"));
  EXPECT_EQ(nullptr, res->findSheet("first"));
  EXPECT_EQ(5, res->getSpriteWidth("menu", "second"));

  // Releasing goes by the key of the name alone, so a path naming no file still removes "menu".
  res->releaseSpriteSheet("c/menu.x");
  EXPECT_EQ(nullptr, res->getSpriteSheet("menu"));
  res->releaseSpriteSheet("c/menu.x");  // an absent key is no error
}

TEST_F(ResourcesTest, AFailedLoadKeepsTheEntryStoredBefore) {
  sheet("menu.sheet", {{"kept", 0, 0, 4, 4, 0, 0}});
  game::SpriteSheet* kept = res->createSpriteSheet("menu.sheet");
  // This file maps to the same key "menu". It is empty, so reading it runs off its end and the
  // sheet stored before stays.
  folders("other/menu.sheet");
  zutest::writeFile(dir / "other/menu.sheet", "");
  EXPECT_EQ(endOfFile(dir.path() + "/other/menu.sheet"), failureOf([&] { res->createSpriteSheet("other/menu.sheet"); }));
  EXPECT_EQ("io: Failed to open " + dir.path() + "/gone.sheet", failureOf([&] { res->createSpriteSheet("gone.sheet"); }));
  EXPECT_EQ(kept, res->getSpriteSheet("menu"));
}

TEST_F(ResourcesTest, FindSheetTakesTheFirstSheetInTheTablesIterationOrder) {
  // Every sheet holds "shared" with its own width; which one findSheet gives is the
  // first key of the table's iteration order, worked out with a table of the same
  // keys inserted in the same order.
  const std::vector<std::string> keys = {"zeta", "alpha", "menu", "hud", "birds", "level1", "x"};
  // This table gets the same keys in the same insertion order, with each key's index as its value.
  // The test relies on iteration order depending only on keys and insertion order.
  lang::Hashtable<lang::String, int> order;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Sheet i gives "shared" the width i + 1, so the width tells which sheet answered. "own" plus
    // the key exists in one sheet only.
    sheet(keys[i] + ".sheet", {{"shared", 0, 0, int(i) + 1, 1, 0, 0}, {"own" + keys[i], 0, 0, 1, 1, 0, 0}});
    res->createSpriteSheet(str(keys[i] + ".sheet"));
    order[str(keys[i])] = int(i);
  }
  lang::HashtableIterator<lang::String, int> it(order);
  ASSERT_TRUE(it.next());
  // For example, if iteration starts at "alpha" (index 1), findSheet must give alpha's sheet and
  // the width of "shared" must be 2.
  const int first = it.value();

  EXPECT_EQ(res->getSpriteSheet(str(keys[std::size_t(first)])), res->findSheet("shared"));
  // An empty sheet name makes the query search like findSheet.
  EXPECT_EQ(first + 1, res->getSpriteWidth("", "shared"));
  EXPECT_EQ(res->getSpriteSheet("hud"), res->findSheet("ownhud"));
  EXPECT_EQ(nullptr, res->findSheet("nowhere"));

  // This clears earlier draws so the count below sees only these two calls, which must pick the
  // same sheet.
  context.forgetDraws();
  res->drawSprite("shared", 10, 20, PIVOT);
  res->drawSprite("", "shared", 10, 20, PIVOT);
  ASSERT_EQ(2u, context.draws().size());
  EXPECT_EQ(first + 1, context.draws()[0].width);
  EXPECT_EQ(context.draws()[0], context.draws()[1]);
}

TEST_F(ResourcesTest, SpriteQueriesAndDrawsFindTheSheetByKeyOrBySearch) {
  sheet("items.sheet", {{"coin", 2, 3, 10, 12, 4, 6}});
  sheet("other.sheet", {{"gem", 0, 0, 7, 9, 1, 2}});
  res->createSpriteSheet("items.sheet");
  res->createSpriteSheet("other.sheet");

  // A sheet key restricts the lookup to that sheet. "other" has no coin, so all four values are 0
  // even though items has one. An unknown key also gives 0, and an empty key searches every sheet.
  struct Case {
    const char* sheet;
    const char* sprite;
    int width, height, pivotX, pivotY;
  } cases[] = {
      {"items", "coin", 10, 12, 4, 6}, {"", "coin", 10, 12, 4, 6},  {"other", "coin", 0, 0, 0, 0},
      {"nosheet", "coin", 0, 0, 0, 0}, {"items", "none", 0, 0, 0, 0}, {"", "gem", 7, 9, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + "/" + c.sprite);
    EXPECT_EQ(c.width, res->getSpriteWidth(c.sheet, c.sprite));
    EXPECT_EQ(c.height, res->getSpriteHeight(c.sheet, c.sprite));
    EXPECT_EQ(c.pivotX, res->getSpritePivotX(c.sheet, c.sprite));
    EXPECT_EQ(c.pivotY, res->getSpritePivotY(c.sheet, c.sprite));
  }

  context.forgetDraws();
  res->drawSprite("items", "coin", 100, 50, PIVOT);
  res->drawSprite("other", "coin", 100, 50, PIVOT);    // not in that sheet
  res->drawSprite("nosheet", "coin", 100, 50, PIVOT);  // no such sheet
  res->drawSprite("nowhere", 1, 1, PIVOT);
  // Only the items draw reaches the context; failed lookups draw nothing.
  ASSERT_EQ(1u, context.draws().size());
  // Coin has pivot (4, 6), so a draw at (100, 50) puts its corner at (96, 44). The source is (2,
  // 3), 10 x 12, of the helper's default image.
  EXPECT_EQ((Draw{dir.path() + "/sheet.png", 96, 44, 2, 3, 10, 12}), context.draws()[0]);
}

TEST_F(ResourcesTest, TheCurrentFontStaysUsableWhenItsKeyIsReplaced) {
  EXPECT_EQ("lang: No font is set while trying to get font height!", failureOf([&] { res->getFontHeight(); }));
  font("fonts/big.font");
  // No system font is made here; the call gives null.
  EXPECT_EQ(nullptr, res->createSystemFont("big"));
  // Creating the bitmap font stores it under "big" but does not make it current, so the leading
  // query still fails.
  res->createBitmapFont("fonts/big.font");
  EXPECT_EQ("lang: No font is set while trying to get font leading", failureOf([&] { res->getFontLeading(); }));

  res->useFont("big");
  EXPECT_EQ(9, res->getFontMaxAscending());
  EXPECT_EQ(3, res->getFontMaxDescending());
  EXPECT_EQ(12, res->getFontHeight());
  EXPECT_EQ(3, res->getFontLeading());
  EXPECT_EQ(1, res->getFontTracking());
  // The width is A's 8, plus a tracking of 1 between the glyphs, plus B's 6. An end far past the
  // string still measures only "AB".
  EXPECT_EQ(8 + 1 + 6, res->getStringWidth("AB", 0, 2147483647));
  // An unknown name leaves the current font in place.
  res->useFont("missing");
  EXPECT_EQ(1, res->getFontTracking());

  // The font under "big" is replaced and the old one released from the table: the
  // current font is still the old one, alive, until useFont picks the new.
  font("big.font", 5);
  res->createBitmapFont("big.font");
  EXPECT_EQ(1, res->getFontTracking());
  // The width is still 8 + 1 + 6, because the measurements come from the old font.
  EXPECT_EQ(15, res->getStringWidth("AB", 0, 2));
  res->useFont("big");
  EXPECT_EQ(5, res->getFontTracking());
}

TEST_F(ResourcesTest, FontQueriesWithoutAFontNameWhatWasAsked) {
  // drawString fails on the font check even though no set "none" was ever created.
  const struct {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { res->getStringWidth("x", 0, 1); }, "No font is set while trying to get string width"},
      {[&] { res->getFontMaxAscending(); }, "No font is set while trying to get font max ascending"},
      {[&] { res->getFontMaxDescending(); }, "No font is set while trying to get font max descending"},
      {[&] { res->getFontLeading(); }, "No font is set while trying to get font leading"},
      {[&] { res->getFontTracking(); }, "No font is set while trying to get font tracking"},
      {[&] { res->getFontHeight(); }, "No font is set while trying to get font height!"},
      {[&] { res->drawString("none", "id", 0, 0, Anchor(0, 0)); }, "No font is set while trying to draw string"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string("lang: ") + c.message, failureOf(c.call));
}

TEST_F(ResourcesTest, TextsComeFromTheCurrentLocaleOfTheNamedSet) {
  texts("loc/texts.loc");
  EXPECT_EQ("hello", text(res->getString("texts", "hello")));  // no such set yet
  res->createTextGroupSet("loc/texts.loc");
  // The set is now stored but no language is loaded, and en_EN is current without any useLocale
  // call.
  EXPECT_EQ("lang: Trying to get TextGroup for language which is not loaded. Language: \"en_EN\"",
            failureOf([&] { res->getString("texts", "hello"); }));

  res->loadLocale("texts", "en_EN");
  EXPECT_EQ("Hello", text(res->getString("texts", "hello")));
  // An unknown id or an unknown set gives the id back instead of failing.
  EXPECT_EQ("unknown", text(res->getString("texts", "unknown")));
  EXPECT_EQ("hello", text(res->getString("other", "hello")));

  // Loading a language does not switch to it, and lets the others go.
  res->loadLocale("texts", "fi_FI");
  EXPECT_EQ("lang: Trying to get TextGroup for language which is not loaded. Language: \"en_EN\"",
            failureOf([&] { res->getString("texts", "hello"); }));
  res->useLocale("fi_FI");
  EXPECT_EQ("Hei", text(res->getString("texts", "hello")));
  // useLocale accepts a language the file lacks; the failure comes only at the next lookup.
  res->useLocale("sv_SE");
  EXPECT_EQ("lang: Trying to get TextGroup for language not present in data file. Language: \"sv_SE\"",
            failureOf([&] { res->getString("texts", "hello"); }));

  res->loadLocale("nosuchset", "fi_FI");  // nothing happens

  // "ALL" loads every language the file lists.
  res->loadLocale("texts", "ALL");
  res->useLocale("en_EN");
  EXPECT_EQ("Hello", text(res->getString("texts", "hello")));
  res->useLocale("fi_FI");
  EXPECT_EQ("Hei", text(res->getString("texts", "hello")));
}

TEST_F(ResourcesTest, AFailedLoadLocaleKeepsTheTextsLoadedBefore) {
  texts("texts.loc");
  res->createTextGroupSet("texts.loc");
  res->loadLocale("texts", "en_EN");

  // A language the file lacks fails the load, and en_EN stays loaded and current.
  EXPECT_EQ("lang: Trying to load TextGroup for language not present in data file. Language: \"de_DE\"",
            failureOf([&] { res->loadLocale("texts", "de_DE"); }));
  EXPECT_EQ("Hello", text(res->getString("texts", "hello")));

  // The file is cut short after the set read its codes: the error names it, and the
  // loaded language stays.
  const std::string whole = zutest::readFile(dir / "texts.loc");
  zutest::writeFile(dir / "texts.loc", whole.substr(0, whole.size() - 4));
  EXPECT_EQ(endOfFile(dir.path() + "/texts.loc"), failureOf([&] { res->loadLocale("texts", "fi_FI"); }));
  EXPECT_EQ("Hello", text(res->getString("texts", "hello")));
}

TEST_F(ResourcesTest, FileNamesMustStayBelowTheBasePath) {
  sheet("menu.sheet", {{"s", 0, 0, 1, 1, 0, 0}});
  // Absolute names, parent steps with either slash, and a bare ".." are refused for each kind of
  // file, with the name quoted as given.
  const char* names[] = {"/etc/menu.sheet", "../menu.sheet", "images/../../menu.sheet", "a\\..\\..\\x.sheet",
                         "\\menu.sheet", ".."};
  for (const char* name : names) {
    const std::string expected = std::string("io: File name \"") + name + "\" leaves the data directory";
    EXPECT_EQ(expected, failureOf([&] { res->createSpriteSheet(name); }));
    EXPECT_EQ(expected, failureOf([&] { res->createBitmapFont(name); }));
    EXPECT_EQ(expected, failureOf([&] { res->createTextGroupSet(name); }));
  }
  // Dots inside names are fine.
  EXPECT_NE(nullptr, res->createSpriteSheet("./menu.sheet"));
  // The "./" prefix still gives the key "menu".
  EXPECT_NE(nullptr, res->getSpriteSheet("menu"));
  const std::string tooLong(300, 'a');
  // rfind at 0 checks only that the message starts with the too-long prefix.
  EXPECT_EQ(0u, failureOf([&] { res->createSpriteSheet(str(tooLong)); }).rfind("io: Too long path name: ", 0));
}

TEST_F(ResourcesTest, WithoutAnOutputTheSoundCallsThrowOrDoNothing) {
  // Without an output, the volume reads 0 and setting it has no effect. The stop calls and
  // isAudioPlaying also do nothing instead of failing.
  EXPECT_EQ(0.f, res->getMasterVolume());
  res->setMasterVolume(0.5f);
  EXPECT_EQ(0.f, res->getMasterVolume());
  res->stopAudioOutput();
  res->stopAudioInput();
  EXPECT_FALSE(res->isAudioPlaying("any"));
  const struct {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { res->createAudio("a.wav", "a"); }, "Trying to create audio but no audio output has been created"},
      {[&] { res->playAudio("unknown", 1, false, 0); }, "Trying to play audio clip but no audio output has been created"},
      {[&] { res->stopAudio("unknown"); }, "Trying to stop audio clip but no audio output has been created"},
      {[&] { res->stopAllAudio(); }, "Trying to stop all audio clips but no audio output has been created"},
      {[&] { res->startAudioOutput(); }, "Trying to start audio output but no audio output has been created"},
      {[&] { res->startAudioInput(); }, "Trying to start audio input but no audio input has been created"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string("lang: ") + c.message, failureOf(c.call));
}

TEST_F(ResourcesTest, ReplacingAPlayingClipStopsItsInstancesFirst) {
  wav("one.wav");
  wav("two.wav");
  // The fields are channels, bits per sample and rate, as the refused formats in
  // ARefusedOutputLeavesNone show.
  audio::AudioOutput* output = res->createAudioOutput({2, 16, 44100});
  ASSERT_TRUE(res->startAudioOutput());
  // The Ptr keeps the first clip alive after the table lets it go, so the output can still be
  // asked about it.
  lang::Ptr<audio::AudioClip> old = res->createAudio("one.wav", "sfx");
  ASSERT_GE(res->playAudio("sfx", 1, true, 0), 0);
  ASSERT_TRUE(output->isClipPlaying(old));

  // A clip that cannot be read changes nothing.
  EXPECT_EQ("io: Failed to open " + dir.path() + "/none.wav", failureOf([&] { res->createAudio("none.wav", "sfx"); }));
  EXPECT_TRUE(output->isClipPlaying(old));

  // The same key "sfx" stops the old clip's playing instances before the new clip takes its place,
  // and the new clip is not started.
  audio::AudioClip* fresh = res->createAudio("two.wav", "sfx");
  EXPECT_NE(fresh, old.ptr());
  EXPECT_FALSE(output->isClipPlaying(old));
  EXPECT_FALSE(res->isAudioPlaying("sfx"));
  // With an output present, an unknown name gives -1 instead of failing.
  EXPECT_EQ(-1, res->playAudio("unknown", 1, false, 0));
  // Tracks run 0 to 7, so 8 fails.
  EXPECT_EQ("lang: Track 8 out of bounds! Range [0-7]", failureOf([&] { res->playAudio("sfx", 1, false, 8); }));
  res->stopAudioOutput();
}

TEST_F(ResourcesTest, ARefusedOutputLeavesNone) {
  audio::AudioOutput* first = res->createAudioOutput({1, 8, 22050});
  EXPECT_EQ(first, res->getAudioOutput());
  // 24 bits per sample is refused, and the refusal also drops the output made before.
  EXPECT_EQ("lang: Unsupported bits per sample while creating AudioOutput",
            failureOf([&] { res->createAudioOutput({2, 24, 44100}); }));
  EXPECT_EQ(nullptr, res->getAudioOutput());
  EXPECT_EQ("lang: Trying to play audio clip but no audio output has been created",
            failureOf([&] { res->playAudio("x", 1, false, 0); }));

  EXPECT_NE(nullptr, res->createAudioInput({1, 16, 8000}));
  EXPECT_TRUE(res->startAudioInput());
  // Input follows the same rule: the started input is dropped when a 3-channel create is refused.
  EXPECT_EQ("lang: Unsupported count of channels while creating AudioInput",
            failureOf([&] { res->createAudioInput({3, 16, 8000}); }));
  EXPECT_EQ(nullptr, res->getAudioInput());
}

}  // namespace
