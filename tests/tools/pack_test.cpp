// zu-pack: bundles read back through the core's file bundle and file streams, the
// split into several bundle files, exclusions, and the refusals.
#include "ToolsTestSupport.h"

#include <tools/Pack.h>

#include <io/FileBundle.h>
#include <io/PathName.h>

#include <sys/stat.h>

using namespace toolstest;
using zutest::pattern;
using zutest::readFile;
using zutest::writeFile;

namespace {

// Writes root/src/rel, making its folders.
void putFile(const std::string& root, const std::string& rel, const std::string& bytes) {
  // Every source file goes below root/src, so each test can put its output folder beside the
  // sources rather than inside them.
  writeFile(root + "/src/" + rel, bytes);
}

class PackTest : public ::testing::Test {
 protected:
  // sm_fileBundle is process-wide, and expectReadsBack points it at a local bundle; clearing it
  // here keeps a later test's file streams from reaching a bundle of this one.
  void TearDown() override { io::FileInputStream::sm_fileBundle = nullptr; }

  TempFolder dir;

  void put(const std::string& rel, const std::string& bytes) { putFile(dir.path(), rel, bytes); }

  // Installs the bundle of the data folder `out` (below dir) and checks that every
  // file of `files` reads back whole through a file stream, which can only be served
  // from the bundle: the data folder holds no loose copies.
  void expectReadsBack(const std::vector<std::pair<std::string, std::string>>& files, const std::string& out = "out") {
    io::FileBundle bundle;
    // The first argument is the index file; the second is the data folder that holds the bundles.
    bundle.parseIndex(str(dir / out + "/bundleIndex.idx"), str(dir / out));
    // File streams consult this bundle only while the pointer is set, so it must be installed
    // before any readStream call.
    io::FileInputStream::sm_fileBundle = &bundle;
    for (const auto& f : files) {
      SCOPED_TRACE(f.first);
      // PathName joins the data folder and the member name into the full path a stream opens;
      // containsFile is asked about that same full path.
      const std::string path = io::PathName(str(dir / out), str(f.first)).m_path;
      EXPECT_TRUE(bundle.containsFile(str(path)));
      EXPECT_EQ(readStream(path), f.second);
      struct stat st;
      // stat must fail: no loose file exists at that path, so the bytes compared above can only
      // have come from the bundle.
      EXPECT_NE(stat(path.c_str(), &st), 0);
    }
    // Cleared before the local bundle goes out of scope.
    io::FileInputStream::sm_fileBundle = nullptr;
  }
};

TEST_F(PackTest, MembersReadBackThroughTheFileBundle) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"scripts/gamelogic.lua", pattern(1000)},
      {"scripts/iphone/leaderboards.lua", pattern(77, 3)},
      {"images/empty.png", ""},
      {"audio/boom.wav", pattern(70000, 9)},
      {"top level name with spaces.txt", "spaces"},
  };
  for (const auto& f : files) put(f.first, f.second);

  // Default options give bundles named "data0.bundle", "data1.bundle" and so on, with no size
  // limit worth reaching here.
  const std::vector<tools::PackedMember> members = tools::pack(dir / "src", dir / "out", tools::PackOptions());
  // Byte order of the paths puts audio/ first and "top level..." last, because 't' sorts after 's'
  // of scripts/.
  ASSERT_EQ(members.size(), files.size());
  // Sorted by path, one bundle, back to back.
  EXPECT_EQ(members[0].name, "audio/boom.wav");
  EXPECT_EQ(members[4].name, "top level name with spaces.txt");
  // Members lie back to back in one bundle; for example, boom.wav covers 0..70000, so the empty
  // png and the next member both start at 70000.
  long long offset = 0;
  for (const tools::PackedMember& m : members) {
    EXPECT_EQ(m.bundle, "data0.bundle");
    EXPECT_EQ(m.offset, offset);
    offset += m.size;
  }
  // Index lines are bundle,name,offset,size. "data0.bundle," is 13 characters, "audio/boom.wav,"
  // 15 and "0," 2, so the 31st character is the first digit of the size 70000.
  EXPECT_EQ(readFile(dir / "out/bundleIndex.idx").substr(0, 31), "data0.bundle,audio/boom.wav,0,7");
  // The file on disk is exactly indexText of the returned members.
  EXPECT_EQ(readFile(dir / "out/bundleIndex.idx"), tools::indexText(members));
  expectReadsBack(files);
}

TEST_F(PackTest, LargeMembersStartNewBundlesAndStaleBundlesGo) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a", pattern(60, 1)}, {"b", pattern(50, 2)}, {"c", pattern(300, 3)}, {"d", pattern(10, 4)}, {"e", pattern(90, 5)}};
  for (const auto& f : files) put(f.first, f.second);
  // Bundles left by an earlier packing into more files.
  mkdir((dir / "out").c_str(), 0755);
  // These stale files stand for bundles numbered past what this packing writes.
  for (const char* stale : {"pak3.bundle", "pak4.bundle", "pak5.bundle"}) writeFile(dir / "out/" + stale, "old");

  tools::PackOptions options;
  options.name = "pak";
  // With a limit of 120: a (60) + b (50) = 110 fits in pak0. c (300) exceeds the limit alone, so
  // it gets pak1 to itself. d (10) then opens pak2, and e (90) brings pak2 to 100.
  options.maxBundleSize = 120;
  const std::vector<tools::PackedMember> members = tools::pack(dir / "src", dir / "out", options);
  // a+b fit 120; c is larger than the limit and gets a bundle of its own; d+e fit.
  const char* expected[] = {"pak0.bundle", "pak0.bundle", "pak1.bundle", "pak2.bundle", "pak2.bundle"};
  ASSERT_EQ(members.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(members[i].bundle, expected[i]) << members[i].name;
  // e follows d, whose 10 bytes start pak2.
  EXPECT_EQ(members[4].offset, 10);
  EXPECT_EQ(readFile(dir / "out/pak1.bundle"), pattern(300, 3));
  // Only pak0 to pak2 are written, so the earlier pak3 to pak5 must be removed.
  for (const char* stale : {"pak3.bundle", "pak4.bundle", "pak5.bundle"}) EXPECT_FALSE(zutest::exists(dir / "out/" + stale));
  expectReadsBack(files);
}

TEST_F(PackTest, ExcludedFilesAndFoldersStayOut) {
  put("zu.settings", "content_key=...");
  put("levels/a.lua", "a");
  put("levels/drafts/b.lua", "b");
  put("levelsx/c.lua", "c");
  tools::PackOptions options;
  // One entry names a file; the other names a folder written with a leading "./" and a trailing
  // slash.
  options.exclude = {"zu.settings", "./levels/drafts/"};
  const std::vector<tools::PackedMember> members = tools::pack(dir / "src", dir / "out", options);
  std::vector<std::string> names;
  for (const auto& m : members) names.push_back(m.name);
  // levelsx/ shares the prefix "levels" but is not the excluded folder, so c.lua stays; names come
  // back without "./".
  EXPECT_EQ(names, (std::vector<std::string>{"levels/a.lua", "levelsx/c.lua"}));
}

TEST_F(PackTest, Refusals) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string output;  // below the case's folder
    tools::PackOptions options;
    std::string expected;  // after the case's folder and "/"; "!" and the whole message
  } cases[] = {
      {"comma in a name", {{"a,b.lua", "x"}}, "out", {}, "src/a,b.lua: the bundle index cannot hold a path with a comma, a backslash or a control character"},
      {"line feed in a name", {{"a\nb", "x"}}, "out", {}, "src/a\nb: the bundle index cannot hold a path with a comma, a backslash or a control character"},
      {"backslash in a name", {{"a\\b", "x"}}, "out", {}, "src/a\\b: the bundle index cannot hold a path with a comma, a backslash or a control character"},
      {"already packed", {{"bundleIndex.idx", "x"}}, "out", {}, "src/bundleIndex.idx: the source folder is already packed (it holds a bundle index)"},
      {"nothing to pack", {{"zu.settings", "x"}}, "out", {"data", INT_MAX, {"zu.settings"}}, "src: no files to pack"},
      {"bundle name with a slash", {{"a", "x"}}, "out", {"x/y", INT_MAX, {}}, "!bundle name \"x/y\" must be a plain file name without commas"},
      {"no bundle size", {{"a", "x"}}, "out", {"data", 0, {}}, "!the largest bundle size must be from 1 to 2147483647 bytes"},
  };
  // Each case gets a fresh root, so files from one case never reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    for (const auto& f : c.files) putFile(root.path(), f.first, f.second);
    const std::string message = toolError([&] { tools::pack(root / "src", root / c.output, c.options); });
    // A leading '!' marks a message given as is; any other expected text is joined below root,
    // e.g. "src: no files to pack" becomes root + "/src: no files to pack".
    EXPECT_EQ(message, c.expected[0] == '!' ? c.expected.substr(1) : root / c.expected);
    // A refused packing writes no index.
    EXPECT_FALSE(zutest::exists(root / c.output + "/bundleIndex.idx"));
  }
  EXPECT_EQ(toolError([&] { tools::pack(dir / "none", dir / "out", {}); }), dir / "none" + ": not a folder");
  // The source now holds a packable file, so the refusal that follows concerns only where the
  // output folder lies.
  put("a", "x");
  EXPECT_EQ(toolError([&] { tools::pack(dir / "src", dir / "src/out", {}); }),
            dir / "src/out" + ": the output folder lies inside the source folder " + dir / "src");
}

TEST_F(PackTest, Program) {
  put("scripts/a.lua", "aaa");
  put("zu.settings", "s");
  // Both option forms appear: "--exclude=value" in one argument and "--name value" in two.
  ProgramRun run = runTool("zu-pack", {"--exclude=zu.settings", "--name", "pk", dir / "src", dir / "out"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The index ends each line with a line feed.
  EXPECT_EQ(readFile(dir / "out/bundleIndex.idx"), "pk0.bundle,scripts/a.lua,0,3\n");
  expectReadsBack({{"scripts/a.lua", "aaa"}});

  run = runTool("zu-pack", {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.compare(0, 14, "Usage: zu-pack"), 0) << run.out;
  // Out-of-range --max-size gives status 1, with the program name before the message on standard
  // error.
  run = runTool("zu-pack", {"--max-size=-5", dir / "src", dir / "out2"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zu-pack: --max-size must be a whole number from 1 to 2147483647\n");
  run = runTool("zu-pack", {dir / "missing", dir / "out2"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zu-pack: " + dir / "missing" + ": not a folder\n");
}

}  // namespace
