// Themes: unpacking archives from the bundle (good, hostile, oversized and damaged ones),
// the content folder, skin and image lookups, colours and the master skin's settings, a
// remote theme from the local fake service, and the built-in page descriptions.

#include "../ThemeFixture.h"

#include <system/Session/VTPrivateSession.h>
#include <system/UI/Theming/VTTheming.h>
#include <system/VTConfig.h>
#include <system/VTLog.h>

#include <tools/Theme.h>

#include <platform/files.h>
#include <support/StageKill.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

namespace {

using json = nlohmann::json;
using zutest::ZipEntry;

class VTThemingTest : public zutest::ThemeTest {
 protected:
  VTTheming* theming() { return VTTheming::sharedInstance(); }
  std::string themeRoot() const { return m_folder / "veltra_themes"; }
  bool exists(const std::string& path) const {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }
  // Nothing under the documents folder but the bundle, the fake's files, the root folder
  // and what lies below it.
  void expectNothingOutsideTheRoot() {
    for (const std::string& p : documentTree())
      EXPECT_TRUE(p.rfind("veltra_themes", 0) == 0 || p.rfind("fake-service", 0) == 0 || p.rfind("bundle", 0) == 0)
          << p;
  }
  json button() { return json{{"items", json::array({json{{"id", "b"}, {"type", "button"}}})}}; }
};

TEST_F(VTThemingTest, GoodThemeUnpacksAndItsSkinsAndImagesAreFound) {
  auto entries = zutest::themeEntries("zarnok", zutest::standardMaster(), {{"popup", button()}},
                                      {{"images/red.png", zutest::solidPng(4, 2, 0xFFFF0000)}});
  entries.push_back({"__MACOSX/", ""});
  entries.push_back({"__MACOSX/._master.vtd", "junk"});
  writeTheme("zarnok_002", entries);

  theming()->setCurrentTheme("zarnok_002");
  EXPECT_EQ(theming()->currentThemePath(), themeRoot() + "/zarnok_002/zarnok");
  EXPECT_TRUE(theming()->isThemeAvailableLocally("anything"));
  EXPECT_EQ(theming()->getSkinDescription("popup"), button());
  EXPECT_EQ(theming()->getMasterDictionary(), zutest::standardMaster());
  EXPECT_TRUE(theming()->getSkinDescription("missing").is_null());

  lang::Ptr<ui::Image> a = theming()->getImageFromPath("theme://images/red.png");
  lang::Ptr<ui::Image> b = theming()->getImageFromPath("images/red.png");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->width(), 4);
  EXPECT_EQ(a->height(), 2);
  EXPECT_EQ(a->premultipliedRGBA(), b->premultipliedRGBA());
  EXPECT_EQ(a->premultipliedRGBA()[0], 255);
  EXPECT_FALSE(theming()->getImageFromPath(""));
  EXPECT_FALSE(theming()->getImageFromPath("theme://images/none.png"));
  expectNothingOutsideTheRoot();
}

TEST_F(VTThemingTest, ImagePathsStayInsideTheContentFolder) {
  writeTheme("zarnok_002", zutest::themeEntries("zarnok", zutest::standardMaster(), {},
                                                {{"images/red.png", zutest::solidPng(1, 1, 0xFFFF0000)}}));
  // A picture beside the theme folder, which no path may reach.
  std::ofstream(m_folder / "veltra_themes_secret.png") << zutest::solidPng(1, 1, 0xFF00FF00);
  theming()->setCurrentTheme("zarnok_002");
  for (const std::string path : {"theme://../red.png", "theme://images/../../zarnok/images/red.png",
                                 "../../../veltra_themes_secret.png", "/etc/passwd", "theme:///etc/passwd",
                                 "images/theme://red.png"})
    EXPECT_FALSE(theming()->getImageFromPath(path)) << path;
  // "theme://" counts only as a prefix; other dots and slashes that stay inside are fine.
  EXPECT_TRUE(theming()->getImageFromPath("theme://./images//red.png"));
  // Skin names become file names only when they are plain words.
  for (const std::string skin : {"../zarnok/master", "master.vtd", "", "a b"})
    EXPECT_TRUE(theming()->getSkinDescription(skin).is_null()) << skin;
}

TEST_F(VTThemingTest, ThreeTopLevelEntriesOrTwoContentFoldersGiveNoContentFolder) {
  writeTheme("zarnok_002", {{"a/master.vtd", zutest::standardMaster().dump()}, {"b/x", "1"}, {"c/y", "2"}});
  theming()->setCurrentTheme("zarnok_002");
  EXPECT_EQ(theming()->currentThemePath(), "");
  EXPECT_FALSE(theming()->isThemeAvailableLocally("zarnok_002"));
  EXPECT_TRUE(theming()->getSkinDescription("master").is_null());

  // Each later selection clears the store and unpacks the archive again.
  writeTheme("zarnok_002", zutest::themeEntries("zarnok", zutest::standardMaster(), {}));
  VTTheming::releaseSharedInstance();
  theming()->setCurrentTheme("zarnok_002");
  EXPECT_EQ(theming()->currentThemePath(), themeRoot() + "/zarnok_002/zarnok");
  EXPECT_FALSE(exists(themeRoot() + "/zarnok_002/a"));

  // Two folders, neither "__MACOSX": which one wins would depend on the listing order.
  writeTheme("other", {{"a/master.vtd", zutest::standardMaster().dump()}, {"b/master.vtd", "{}"}});
  VTTheming::releaseSharedInstance();
  theming()->setCurrentTheme("other");
  EXPECT_EQ(theming()->currentThemePath(), "");
  EXPECT_TRUE(theming()->getMasterDictionary().is_null());
}

TEST_F(VTThemingTest, HostileArchivesAreRefusedWholeAndLeaveNothingBehind) {
  const std::string good = zutest::standardMaster().dump();
  const std::vector<std::pair<const char*, std::vector<ZipEntry>>> cases = {
      {"climbs out", {{"zarnok/master.vtd", good}, {"zarnok/../../escaped.txt", "x"}}},
      {"climbs out at once", {{"../escaped.txt", "x"}, {"zarnok/master.vtd", good}}},
      {"absolute", {{"zarnok/master.vtd", good}, {"/tmp/zu-theme-escaped.txt", "x"}}},
      {"link", {{"zarnok/master.vtd", good}, {"zarnok/images", "/etc", true}}},
      {"link then through it", {{"zarnok/l", "..", true}, {"zarnok/l/escaped.txt", "x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    VTTheming::releaseSharedInstance();
    writeTheme("zarnok_002", c.second);
    const long checks = VTFailedCheckCount();
    theming()->setCurrentTheme("zarnok_002");
    EXPECT_GT(VTFailedCheckCount(), checks);
    EXPECT_TRUE(logged("[VTTheming] unable to unzip theme file"));
    EXPECT_FALSE(theming()->isThemeAvailableLocally("zarnok_002"));
    EXPECT_TRUE(theming()->getMasterDictionary().is_null());
    EXPECT_FALSE(exists(m_folder / "escaped.txt"));
    EXPECT_FALSE(exists("/tmp/zu-theme-escaped.txt"));
    // Not even the part before the bad entry: the private folder went with it.
    EXPECT_EQ(documentTree(), (std::vector<std::string>{"bundle", "bundle/zarnok_002.veltratheme",
                                                        "fake-service-ca.pem", "veltra_themes"}));
  }
}

TEST_F(VTThemingTest, ArchivesBeyondTheLimitsAreRefused) {
  std::vector<ZipEntry> many{{"zarnok/master.vtd", zutest::standardMaster().dump()}};
  for (int i = 0; i < VTConfig::MAX_THEME_ENTRIES; ++i) many.push_back({"zarnok/f" + std::to_string(i), ""});
  writeTheme("many", many);
  theming()->setCurrentTheme("many");
  EXPECT_TRUE(logged("more than 4096 entries"));
  EXPECT_FALSE(theming()->isThemeAvailableLocally("many"));

  VTTheming::releaseSharedInstance();
  writeTheme("huge", {{"zarnok/master.vtd", zutest::standardMaster().dump()},
                      {"zarnok/big.bin", std::string(VTConfig::MAX_THEME_BYTES + 1, '\0')}});
  theming()->setCurrentTheme("huge");
  EXPECT_TRUE(logged("bytes unpacked"));
  EXPECT_FALSE(theming()->isThemeAvailableLocally("huge"));
  EXPECT_EQ(documentTree().size(), 5u);  // bundle, its two archives, the CA file, the empty root

  VTTheming::releaseSharedInstance();
  const std::string longName = "zarnok/" + std::string(200, 'a') + "/" + std::string(200, 'b') + "/" +
                               std::string(200, 'c') + "/" + std::string(200, 'd') + "/" +
                               std::string(VTConfig::MAX_THEME_ENTRY_NAME + 1 - 7 - 4 * 201, 'e');
  writeTheme("long", {{"zarnok/master.vtd", zutest::standardMaster().dump()}, {longName, "x"}});
  theming()->setCurrentTheme("long");
  EXPECT_TRUE(logged("an entry name is too long"));
  EXPECT_FALSE(theming()->isThemeAvailableLocally("long"));
}

// What zu-theme packs at the limits it shares with the client is read whole: a skin of
// the most bytes at the deepest nesting, and a picture under the longest entry name.
TEST_F(VTThemingTest, AThemePackedAtTheLimitsIsReadWhole) {
  const std::string source = m_folder / "source";
  std::string picture;  // below the content folder: "zarnok/" + picture is the longest name
  mkdir(source.c_str(), 0700);
  for (const char part : {'a', 'b', 'c', 'd'}) {
    picture += std::string(200, part) + "/";
    mkdir((source + "/" + picture).c_str(), 0700);
  }
  picture += std::string(VTConfig::MAX_THEME_ENTRY_NAME - 7 - picture.size() - 4, 'e') + ".png";
  const size_t arrays = size_t(VTConfig::MAX_JSON_DEPTH) - 1;  // inside the skin's object
  std::string deep = "{\"items\": " + std::string(arrays, '[') + std::string(arrays, ']') + "}";
  deep.resize(VTConfig::MAX_SKIN_BYTES, ' ');
  zutest::writeFile(source + "/master.vtd", zutest::standardMaster().dump());
  zutest::writeFile(source + "/deep.vtd", deep);
  zutest::writeFile(source + "/" + picture, zutest::solidPng(3, 2, 0xFF00FF00));
  tools::packTheme(source, bundle() + "/edge.veltratheme", "zarnok");

  theming()->setCurrentTheme("edge");
  EXPECT_EQ(theming()->currentThemePath(), themeRoot() + "/edge/zarnok");
  const json skin = theming()->getSkinDescription("deep");
  ASSERT_TRUE(skin.is_object());
  EXPECT_TRUE(skin["items"].is_array());
  lang::Ptr<ui::Image> image = theming()->getImageFromPath("theme://" + picture);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 3);
}

TEST_F(VTThemingTest, DamagedOrMissingArchivesAreReported) {
  auto entries = zutest::themeEntries("zarnok", zutest::standardMaster(), {{"popup", button()}});
  writeTheme("zarnok_002", entries);
  std::string bytes;
  {
    std::ifstream in(bundle() + "/zarnok_002.veltratheme", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // A flipped byte inside the compressed data fails its CRC or its inflation.
  std::string flipped = bytes;
  flipped[60] = char(flipped[60] ^ 0x55);
  std::ofstream(bundle() + "/flipped.veltratheme", std::ios::binary) << flipped;
  std::ofstream(bundle() + "/cut.veltratheme", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::ofstream(bundle() + "/text.veltratheme", std::ios::binary) << "not a zip";
  for (const char* name : {"flipped", "cut", "text"}) {
    SCOPED_TRACE(name);
    VTTheming::releaseSharedInstance();
    theming()->setCurrentTheme(name);
    EXPECT_FALSE(theming()->isThemeAvailableLocally(name));
    EXPECT_TRUE(theming()->getSkinDescription("popup").is_null());
  }
  VTTheming::releaseSharedInstance();
  theming()->setCurrentTheme("nowhere");
  EXPECT_TRUE(logged("[VTTheming] unable to find theme file in the bundle at " + bundle() + "/nowhere.veltratheme"));
  // Names that are not one folder name never reach the file system.
  VTTheming::releaseSharedInstance();
  theming()->setCurrentTheme("../zarnok_002");
  EXPECT_EQ(theming()->currentThemePath(), "");
}

TEST_F(VTThemingTest, AnUnpackedThemeIsUsedAsItIsAndOthersStay) {
  writeTheme("one", zutest::themeEntries("one", zutest::standardMaster(), {{"popup", button()}}));
  writeTheme("two", zutest::themeEntries("two", zutest::standardMaster(), {}));
  theming()->setCurrentTheme("one");
  VTTheming::releaseSharedInstance();
  theming()->setCurrentTheme("two");  // "one" goes: a new theme clears the store first
  EXPECT_FALSE(exists(themeRoot() + "/one"));
  theming()->setCurrentTheme("two");
  VTTheming::releaseSharedInstance();
  std::remove((bundle() + "/two.veltratheme").c_str());
  theming()->setCurrentTheme("two");  // unpacked already: the archive is not needed
  EXPECT_TRUE(theming()->isThemeAvailableLocally("two"));
  EXPECT_EQ(theming()->getMasterConfigTableHeaderHeight(), 22);
  // Selecting another theme within one singleton looks for that theme's folder again.
  theming()->setCurrentTheme("one");
  EXPECT_EQ(theming()->currentThemePath(), themeRoot() + "/one/one");
  EXPECT_EQ(theming()->getSkinDescription("popup"), button());
}

// ---- Unpacking cut short -----------------------------------------------------------

// What the theme's file writers reported: each stage, the file's path below the private
// folder the theme is unpacked into, and whether the theme's own folder was there yet.
struct StageSeen {
  platform::FileStage stage;
  std::string file;
  bool themeInPlace;
};
std::vector<StageSeen>* s_seen = nullptr;
std::string s_themeFolder;

void recordStage(platform::FileStage stage, const std::string& path) {
  const std::string marker = "/.unpacking-";  // and six letters or digits, then "/"
  const size_t at = path.find(marker);
  const std::string file = at == std::string::npos ? path : path.substr(at + marker.size() + 7);
  struct stat st;
  s_seen->push_back({stage, file, lstat(s_themeFolder.c_str(), &st) == 0});
}

// Every file of a theme is written as every replaced file is (platform/files.h): whole,
// synced to the disk and only then named; and all of them before the theme's folder is
// renamed into place, so that a power loss cannot leave a theme of empty files.
TEST_F(VTThemingTest, EveryFileIsOnTheDiskBeforeTheThemeIsInPlace) {
  writeTheme("zarnok_002", zutest::themeEntries("zarnok", zutest::standardMaster(), {{"popup", button()}},
                                                {{"images/red.png", zutest::solidPng(4, 2, 0xFFFF0000)}}));
  std::vector<StageSeen> seen;
  s_seen = &seen;
  s_themeFolder = themeRoot() + "/zarnok_002";
  platform::setFileStageHook(recordStage);
  theming()->setCurrentTheme("zarnok_002");
  platform::setFileStageHook(nullptr);
  s_seen = nullptr;
  ASSERT_EQ(theming()->currentThemePath(), themeRoot() + "/zarnok_002/zarnok");

  std::map<std::string, std::vector<platform::FileStage>> stages;
  for (const StageSeen& s : seen) {
    EXPECT_FALSE(s.themeInPlace) << s.file << " " << zutest::stageName(s.stage);
    stages[s.file].push_back(s.stage);
  }
  const std::vector<std::string> files = {"zarnok/images/red.png", "zarnok/master.vtd", "zarnok/popup.vtd"};
  ASSERT_EQ(stages.size(), files.size());
  for (const std::string& file : files) {
    ASSERT_TRUE(stages.count(file)) << file;
    const std::vector<platform::FileStage>& passed = stages[file];
    EXPECT_NE(std::find(passed.begin(), passed.end(), platform::FileStage::Synced), passed.end()) << file;
    EXPECT_EQ(passed.back(), platform::FileStage::Done) << file;
  }
}

// A process killed while it unpacks a theme leaves no theme: what of it is on the disk
// does not count as unpacked, and the next selection unpacks it whole. A theme of one
// file is killed at each stage of that file's writer (after the last, every file is on
// the disk and only the folder's rename into place is missing); one of three files
// once its first file is whole.
TEST_F(VTThemingTest, AThemeKilledWhileItUnpacksDoesNotCountAsUnpacked) {
  writeTheme("one", {{"zarnok/master.vtd", zutest::standardMaster().dump()}});
  writeTheme("three", zutest::themeEntries("zarnok", zutest::standardMaster(), {{"popup", button()}},
                                           {{"images/red.png", zutest::solidPng(1, 1, 0xFFFF0000)}}));
  std::vector<std::pair<std::string, platform::FileStage>> cases;
  for (platform::FileStage stage : zutest::ALL_FILE_STAGES) cases.push_back({"one", stage});
  cases.push_back({"three", platform::FileStage::Done});
  for (const auto& c : cases) {
    const std::string& theme = c.first;
    SCOPED_TRACE(theme + " killed at " + zutest::stageName(c.second));
    VTTheming::deleteFilesInFolder(themeRoot());
    ASSERT_TRUE(zutest::killAtStage(c.second, 1, [&theme](int) {
      VTTheming::releaseSharedInstance();
      VTTheming::sharedInstance()->setCurrentTheme(theme);
    }));

    // As the next start finds the store.
    VTTheming::releaseSharedInstance();
    theming()->set_currentTheme(theme);
    EXPECT_FALSE(theming()->isThemeAvailableLocally(theme));
    EXPECT_EQ(theming()->currentThemePath(), "");

    VTTheming::releaseSharedInstance();
    theming()->setCurrentTheme(theme);
    EXPECT_EQ(theming()->currentThemePath(), themeRoot() + "/" + theme + "/zarnok");
    EXPECT_EQ(theming()->getMasterDictionary(), zutest::standardMaster());
    // Nothing of the one cut short is left beside it.
    for (const std::string& p : documentTree()) {
      if (p.rfind("veltra_themes", 0) == 0) {
        EXPECT_TRUE(p == "veltra_themes" || p.rfind("veltra_themes/" + theme, 0) == 0) << p;
      }
    }
  }
}

// A store whose folder cannot be made says so in the log, and the theme gives nothing.
TEST_F(VTThemingTest, AThemeFolderThatCannotBeMadeIsLogged) {
  writeTheme("zarnok_002", zutest::themeEntries("zarnok", zutest::standardMaster(), {}));
  zutest::writeFile(m_folder / "plain", "");
  platform::setDocumentsPath(m_folder / "plain");  // a regular file is no folder
  theming()->setCurrentTheme("zarnok_002");
  EXPECT_FALSE(theming()->isThemeAvailableLocally("zarnok_002"));
  EXPECT_TRUE(theming()->getMasterDictionary().is_null());
  const std::string root = m_folder / "plain/veltra_themes";
  EXPECT_TRUE(logged("Veltra: [VTTheming] no theme folder: cannot make the folder " + root + ": " +
                     std::strerror(ENOTDIR)));
}

TEST_F(VTThemingTest, ColourStrings) {
  struct Case {
    const char* text;
    bool valid;
    float r, g, b, a;
  };
  const Case cases[] = {
      {"1A2B3C", true, 26 / 256.f, 43 / 256.f, 60 / 256.f, 1.f},
      {"FFFFFF80", true, 0.99609375f, 0.99609375f, 0.99609375f, 0.5f},  // pairs count in 256ths
      {"ff0000FF", true, 0.99609375f, 0.f, 0.f, 0.99609375f},
      {"000000", true, 0.f, 0.f, 0.f, 1.f},
      {"1G2HZZ", true, 1 / 256.f, 2 / 256.f, 0.f, 1.f},  // a pair reads as far as its digits go
      {"12345", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
      {"1234567", false, 0, 0, 0, 0},
      {"123456789", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const long checks = VTFailedCheckCount();
    const std::optional<ui::Color> colour = VTTheming::uiColorFromString(c.text);
    ASSERT_EQ(colour.has_value(), c.valid);
    EXPECT_EQ(VTFailedCheckCount(), checks + (c.valid ? 0 : 1));
    if (!c.valid) continue;
    EXPECT_FLOAT_EQ(colour->r, c.r);
    EXPECT_FLOAT_EQ(colour->g, c.g);
    EXPECT_FLOAT_EQ(colour->b, c.b);
    EXPECT_FLOAT_EQ(colour->a, c.a);
  }
}

TEST_F(VTThemingTest, MasterSkinSettings) {
  json master = zutest::standardMaster();
  master["tablescrollindicatorcolor"] = "white";
  master["tablegroupheaderheight"] = 1e12;
  writeTheme("zarnok_002", zutest::themeEntries("zarnok", master, {}));
  theming()->setCurrentTheme("zarnok_002");
  EXPECT_EQ(theming()->getMasterConfigTableBackgroundColour()->argb(), 0xFF102030u);
  EXPECT_EQ(theming()->getMasterConfigTableItemSeparatorColor()->argb(), 0xFF808080u);
  EXPECT_EQ(theming()->getMasterConfigTableSeparatorStyle(), VTTableSeparatorStyleSingleLine);
  EXPECT_EQ(theming()->getMasterConfigTableHeaderHeight(), INT_MAX);  // held, not wrapped
  EXPECT_EQ(theming()->getMasterConfigScrollIndicatorStyle(), VTScrollIndicatorStyleWhite);
  EXPECT_EQ(theming()->getMasterConfigShortcutColorFromId("red")->argb(), 0xFFFE0000u);  // "FF" is 255/256
  EXPECT_FALSE(theming()->getMasterConfigShortcutColorFromId("blue"));

  for (const json& value : {json("black"), json(3)}) {
    master["tablescrollindicatorcolor"] = value;
    master["tableitemshaveseparator"] = 2;
    writeTheme("t" + value.dump(), zutest::themeEntries("x", master, {}));
    VTTheming::releaseSharedInstance();
    theming()->setCurrentTheme("t" + value.dump());
    EXPECT_EQ(theming()->getMasterConfigScrollIndicatorStyle(), VTScrollIndicatorStyleBlack);
    EXPECT_EQ(theming()->getMasterConfigTableSeparatorStyle(), VTTableSeparatorStyleNone);
  }
  master.erase("tablescrollindicatorcolor");
  master.erase("tablebackgroundcolor");
  master.erase("tablegroupheaderheight");
  writeTheme("bare", zutest::themeEntries("x", master, {}));
  VTTheming::releaseSharedInstance();
  theming()->setCurrentTheme("bare");
  EXPECT_EQ(theming()->getMasterConfigScrollIndicatorStyle(), VTScrollIndicatorStyleWhite);
  EXPECT_FALSE(theming()->getMasterConfigTableBackgroundColour());
  EXPECT_TRUE(logged("[VTTheming] no colour string for table background colour"));
  EXPECT_EQ(theming()->getMasterConfigTableHeaderHeight(), 0);
  EXPECT_TRUE(logged("[VTTheming] no tableheaderheight item or not a number"));
}

TEST_F(VTThemingTest, SkinFilesThatAreNoJSONObjectGiveNothing) {
  writeTheme("zarnok_002", zutest::themeEntries("zarnok", zutest::standardMaster(), {},
                                                {{"array.vtd", "[1, 2]"}, {"broken.vtd", "{\"items\": ["},
                                                 {"deep.vtd", std::string(100000, '[') + std::string(100000, ']')}}));
  theming()->setCurrentTheme("zarnok_002");
  for (const char* skin : {"array", "broken", "deep"}) EXPECT_TRUE(theming()->getSkinDescription(skin).is_null()) << skin;
}

TEST_F(VTThemingTest, ItemLookups) {
  const json skin = {{"items", json::array({json{{"id", "a"}, {"type", "image"}, {"w", 10}, {"h", 20}},
                                            json{{"id", "a"}, {"type", "stretchytext"}},
                                            json{{"id", "b"}, {"x", 1.5}, {"y", -2}, {"w", 3}, {"h", 4}}})}};
  const json* first = VTTheming::itemForIdInSkinDescription("a", skin);
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)["type"], "image");
  EXPECT_FALSE(VTTheming::itemForIdInSkinDescription("c", skin));
  EXPECT_TRUE(VTTheming::itemIsStretchy(skin));
  EXPECT_FALSE(VTTheming::itemIsStretchy(json{{"items", json::array()}}));
  const long checks = VTFailedCheckCount();
  EXPECT_FALSE(VTTheming::itemForIdInSkinDescription("a", json{{"noitems", 1}}));
  EXPECT_FALSE(VTTheming::itemIsStretchy(json()));
  EXPECT_EQ(VTFailedCheckCount(), checks + 2);

  const ui::Rect onlySize = VTTheming::dimensionsFromItem(*first);
  EXPECT_TRUE(std::isinf(onlySize.origin.x) && onlySize.origin.x > 0);
  EXPECT_TRUE(std::isinf(onlySize.origin.y) && onlySize.origin.y > 0);
  EXPECT_EQ(onlySize.size, ui::Size(10, 20));
  EXPECT_EQ(VTTheming::dimensionsFromItem(skin["items"][2]), ui::Rect(1.5f, -2, 3, 4));
  EXPECT_EQ(VTTheming::dimensionsFromItem(json{{"x", 1e300}, {"y", "7"}}).origin.x, 1e6f);
}

TEST_F(VTThemingTest, RemoteThemeOverHttpsOnly) {
  fakeservice::FakeResponse skin;
  skin.body = button().dump();
  m_fake.setResponse("GET", "/themes/popup.vtd", skin);
  fakeservice::FakeResponse picture;
  picture.body = zutest::solidPng(2, 2, 0xFFFF0000);
  picture.contentType = "image/png";
  m_fake.setResponse("GET", "/themes/images/red.png", picture);
  const std::string base = "https://" + m_fake.host() + "/themes";
  theming()->setCurrentTheme(base);
  EXPECT_TRUE(theming()->_currentThemeIsHttp());
  EXPECT_EQ(theming()->getSkinDescription("popup"), button());
  lang::Ptr<ui::Image> image = theming()->getImageFromPath("theme://images/red.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 2);
  EXPECT_TRUE(theming()->getSkinDescription("none").is_null());  // 404
  EXPECT_EQ(theming()->currentThemePath(), "");
  EXPECT_FALSE(exists(themeRoot()));  // nothing is unpacked for it

  VTTheming::releaseSharedInstance();
  const size_t requests = m_fake.requestCount();
  theming()->setCurrentTheme("http://" + m_fake.host() + "/themes");
  EXPECT_TRUE(logged("[VTTheming] refused the remote theme at an http address"));
  EXPECT_TRUE(theming()->getSkinDescription("popup").is_null());
  EXPECT_EQ(m_fake.requestCount(), requests);
  // "http://" anywhere but at the start is a local name, and not one folder name.
  VTTheming::releaseSharedInstance();
  theming()->setCurrentTheme("zarnok_http://x");
  EXPECT_FALSE(theming()->_currentThemeIsHttp());
  EXPECT_EQ(theming()->currentThemePath(), "");
}

TEST_F(VTThemingTest, StockAutorotationAnswerFollowsTheSession) {
  VTPrivateSession* session = VTPrivateSession::sharedInstance();
  EXPECT_TRUE(theming()->shouldAutorotateToInterfaceOrientationStockAnswer(1));
  EXPECT_FALSE(theming()->shouldAutorotateToInterfaceOrientationStockAnswer(3));
  session->lockToOrientation(3);
  EXPECT_TRUE(theming()->shouldAutorotateToInterfaceOrientationStockAnswer(3));
  EXPECT_FALSE(theming()->shouldAutorotateToInterfaceOrientationStockAnswer(4));
  session->lockToOrientation(2);  // portrait upside down is answered as portrait
  EXPECT_TRUE(theming()->shouldAutorotateToInterfaceOrientationStockAnswer(1));
  session->lockToOrientation(0);
}

TEST_F(VTThemingTest, BuiltInPageDescriptions) {
  struct Case {
    lang::Ptr<VTUIDescription> page;
    const char* type;
    json element;
  };
  const Case cases[] = {
      {theming()->uiDescriptionForOneButtonDialogWithTitleBodyButton1("T", "B", "1"), "dialog_onebutton",
       {{"title", "T"}, {"body", "B"}, {"buttontext1", "1"}}},
      {theming()->uiDescriptionForTwoButtonDialogWithTitleBodyButton1Button2("T", "B", "Yes", "No"), "dialog_twobutton",
       {{"title", "T"}, {"body", "B"}, {"buttontext1", "Yes"}, {"buttontext2", "No"}}},
      {theming()->uiDescriptionForPopupWithTitleBody("T", "B"), "popup", {{"title", "T"}, {"body", "B"}}},
      {theming()->uiDescriptionForSplashDialog(), "dialog_splash", json::object()},
      {theming()->uiDescriptionForFullScreenSplashAsLandscape(true), "splash_landscape", json::object()},
      {theming()->uiDescriptionForFullScreenSplashAsLandscape(false), "splash_portrait", json::object()},
      {theming()->uiDescriptionForNoConnection(), "dialog_onebutton",
       {{"title", "Internet Unavailable"},
        {"body", "\nYou are not currently connected to the Internet.\n\nPlease try again later."},
        {"buttontext1", "OK"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    json element = c.element;
    element["type"] = c.type;
    EXPECT_EQ(c.page->_mainDataDictionary(), (json{{"uitype", c.type}, {"uidata", element}}));
    EXPECT_EQ(c.page->_fetchPriority(), 10000);
    EXPECT_TRUE(c.page->_url().empty());
    ASSERT_TRUE(c.page->flatUIElement());
    EXPECT_EQ((*c.page->flatUIElement())["type"], c.type);
  }
}

}  // namespace
