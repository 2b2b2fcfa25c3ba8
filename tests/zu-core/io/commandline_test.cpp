// The one command-line parser: the forms of options and flags, the end of the options,
// the refusals with their kind and the option as typed, and whole numbers.
#include <io/CommandLine.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using io::CommandLine;
using io::CommandLineError;

CommandLine parse(std::vector<const char*> args, CommandLine::ValueForm form = CommandLine::JOINED_OR_NEXT) {
  args.insert(args.begin(), "prog");
  return CommandLine(int(args.size()), args.data(), {"key", "data-dir"}, {"help"}, form);
}

TEST(CommandLineTest, OptionsFlagsAndPositionalsInOrder) {
  const CommandLine line = parse({"in", "--key=a", "--help", "--data-dir", "/x y", "--key=", "--", "--key=b", "-"});
  EXPECT_EQ(line.positional(), (std::vector<std::string>{"in", "--key=b", "-"}));
  EXPECT_EQ(line.options(), (std::vector<std::pair<std::string, std::string>>{
                                {"key", "a"}, {"help", ""}, {"data-dir", "/x y"}, {"key", ""}}));
  EXPECT_TRUE(line.has("help"));
  EXPECT_EQ(line.value("key"), "");  // the last one
  EXPECT_EQ(line.values("key"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(line.value("data-dir"), "/x y");
  EXPECT_FALSE(parse({}).has("key"));
  EXPECT_EQ(parse({}).value("key", "default"), "default");
}

TEST(CommandLineTest, RefusalsNameTheOptionAsTyped) {
  const struct {
    std::vector<const char*> args;
    CommandLine::ValueForm form;
    CommandLineError::Kind kind;
    const char* option;
    const char* message;
  } cases[] = {
      {{"--nosuch=1"}, CommandLine::JOINED_OR_NEXT, CommandLineError::UNKNOWN_OPTION, "--nosuch", "unknown option --nosuch"},
      {{"--=1"}, CommandLine::JOINED_OR_NEXT, CommandLineError::UNKNOWN_OPTION, "--", "unknown option --"},
      {{"--Key=1"}, CommandLine::JOINED_OR_NEXT, CommandLineError::UNKNOWN_OPTION, "--Key", "unknown option --Key"},
      {{"--key"}, CommandLine::JOINED_OR_NEXT, CommandLineError::NEEDS_VALUE, "--key", "--key needs a value"},
      // Where values must be joined, the next argument is never taken as one.
      {{"--key", "a"}, CommandLine::JOINED_ONLY, CommandLineError::NEEDS_VALUE, "--key", "--key needs a value"},
      {{"--help=yes"}, CommandLine::JOINED_OR_NEXT, CommandLineError::TAKES_NO_VALUE, "--help", "--help takes no value"},
      // The first wrong option in order is the one named.
      {{"--key", "--nosuch", "--other"}, CommandLine::JOINED_ONLY, CommandLineError::NEEDS_VALUE, "--key", "--key needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      parse(c.args, c.form);
      ADD_FAILURE() << "accepted";
    } catch (const CommandLineError& e) {
      EXPECT_EQ(e.kind, c.kind);
      EXPECT_EQ(e.option, c.option);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Joined values still work where they must be joined.
  EXPECT_EQ(parse({"--key=a"}, CommandLine::JOINED_ONLY).value("key"), "a");
}

TEST(CommandLineTest, WholeNumbers) {
  EXPECT_EQ(parse({}).number("key", 7, 1, 9), 7);
  EXPECT_EQ(parse({"--key=9"}).number("key", 7, 1, 9), 9);
  for (const char* bad : {"--key=10", "--key=0", "--key=", "--key=3x", "--key=99999999999999999999"}) {
    SCOPED_TRACE(bad);
    try {
      parse({bad}).number("key", 7, 1, 9);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "--key must be a whole number from 1 to 9");
    }
  }
}

}  // namespace
