#include <io/DataCorruptedException.h>
#include <io/FileNotFoundException.h>
#include <io/IOException.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/FormatException.h>
#include <lang/OutOfMemoryException.h>
#include <lang/ThreadInterruptedException.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <unistd.h>

namespace {

std::string expand(const lang::Format& f) {
  const lang::String s = f.format();
  return std::string(s.data(), s.length());
}

// The tree, and that no class adds anything to the message it carries.
static_assert(std::is_base_of<lang::Throwable, lang::Exception>::value, "");
static_assert(std::is_base_of<lang::Exception, lang::FormatException>::value, "");
static_assert(std::is_base_of<lang::Exception, lang::OutOfMemoryException>::value, "");
static_assert(std::is_base_of<lang::Exception, lang::ThreadInterruptedException>::value, "");
static_assert(std::is_base_of<lang::Exception, io::IOException>::value, "");
static_assert(std::is_base_of<io::IOException, io::FileNotFoundException>::value, "");
static_assert(std::is_base_of<io::IOException, io::DataCorruptedException>::value, "");
static_assert(sizeof(io::DataCorruptedException) == sizeof(lang::Throwable), "");
static_assert(!std::is_polymorphic<lang::Throwable>::value, "");

TEST(Exceptions, AnEngineExceptionIsCaughtAsLangException) {
  try {
    lang::throwError(
        io::FileNotFoundException(lang::Format("Failed to open {0} ({1} bytes)", "level.lua", 12)));
  } catch (const lang::Exception& e) {
    EXPECT_EQ(expand(e.getMessage()), "Failed to open level.lua (12 bytes)");
    return;
  }
  FAIL() << "not caught as lang::Exception";
}

TEST(Exceptions, TheThrownClassIsTheStaticOne) {
  // Caught as the base, it is not the derived class any more: there is no virtual
  // dispatch and the copy the handler sees is of the class thrown.
  EXPECT_THROW(lang::throwError(io::DataCorruptedException(lang::Format("bad"))), io::DataCorruptedException);
  EXPECT_THROW(lang::throwError<io::IOException>(io::DataCorruptedException(lang::Format("bad"))), io::IOException);
  try {
    lang::throwError<io::IOException>(io::DataCorruptedException(lang::Format("bad")));
  } catch (const io::DataCorruptedException&) {
    FAIL() << "sliced to io::IOException at the throw";
  } catch (const io::IOException&) {
  }
}

TEST(Exceptions, MessageOutlivesTheThrowersStrings) {
  try {
    lang::String name(std::string(3000, 'n').c_str());  // long enough to need its own block
    lang::throwError(io::IOException(lang::Format("Failed to open {0}", name)));
  } catch (const io::IOException& e) {
    lang::String("something that may reuse the freed space");
    EXPECT_EQ(expand(e.getMessage()), "Failed to open " + std::string(3000, 'n'));
  }
}

TEST(Exceptions, OutOfMemoryHasAnEmptyMessage) {
  try {
    lang::throw_OutOfMemoryException();
  } catch (const lang::OutOfMemoryException& e) {
    EXPECT_EQ(expand(e.getMessage()), "");
    return;
  }
  FAIL();
}

TEST(Exceptions, MalformedMessageThrowsFormatExceptionAtConstruction) {
  try {
    lang::throwError(lang::Exception(lang::Format("Failed {2} of {0}", "a", "b")));
  } catch (const lang::FormatException& e) {
    EXPECT_EQ(expand(e.getMessage()), "Failed to format \"Failed {2} of {0}\", invalid argument index at 8");
    return;
  } catch (const lang::Exception&) {
    FAIL() << "the malformed exception itself was thrown";
  }
  FAIL();
}

TEST(Exceptions, ThreadInterruptedCarriesItsMessage) {
  EXPECT_THROW(lang::throwError(lang::ThreadInterruptedException(lang::Format("stop"))),
               lang::ThreadInterruptedException);
}

TEST(Debug, PrintfIsSilentUntilSwitchedOnThenWritesToStandardError) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  lang::Debug::printf("Loading blocks...\n");
  lang::Debug::printf("Exception from game: %s %d\n", "boom", 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  lang::Debug::setEnabled(true);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  lang::Debug::printf("Exception from game: %s %d\n", "boom", 3);
  lang::Debug::printf("%s", "100%s sure, no newline");
  lang::Debug::printf("Unable to load lua file %s\n", "bad\x1b[2J.lua");
  lang::Debug::setEnabled(false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Exception from game: boom 3\n100%s sure, no newline"
            "Unable to load lua file bad\\x1b[2J.lua\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// What may reach a terminal as it is, and what is written as \xNN.
TEST(Debug, PrintableEscapesWhatATerminalWouldNotShowAsText) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"plain text, tabs\tand\nline ends", "plain text, tabs\tand\nline ends"},
      {"back\\slash %s", "back\\slash %s"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"\x1b[31mred\x1b[0m\r\x07\x7f", "\\x1b[31mred\\x1b[0m\\x0d\\x07\\x7f"},
      // Whole UTF-8 characters stay: two, three and four bytes.
      {"P\xc3\xa4\xc3\xa4valikko \xe2\x82\xac \xf0\x9f\x8e\xb2", "P\xc3\xa4\xc3\xa4valikko \xe2\x82\xac \xf0\x9f\x8e\xb2"},
      // C1 controls, stray and cut sequences, overlong forms, surrogates, past U+10FFFF.
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},
      {"\x80\xff", "\\x80\\xff"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
      {"\xc0\xaf \xe0\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(lang::Debug::printable(c.text.data(), c.text.size()), c.shown) << c.shown;
}

// Standard output is sent to standard error inside the child, where the death test
// can match it; what the test runner had buffered goes out first, to the old place.
void reportFatal(const lang::Format& msg) {
  std::fflush(stdout);
  dup2(2, 1);
  lang::Exception(msg).showExceptionDialog();
}

TEST(ExceptionsDeathTest, FatalReportPrintsOneLineAndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(reportFatal(lang::Format("Failed to load {0}", "blocks.lua")), testing::ExitedWithCode(1),
              "^ERROR: Failed to load blocks.lua\n$");
  // Bytes of a file that the message quotes are escaped.
  EXPECT_EXIT(reportFatal(lang::Format("near '{0}'", "\x1b[2J\xff")), testing::ExitedWithCode(1),
              "^ERROR: near '\\\\x1b\\[2J\\\\xff'\n$");
  // Longer than the c_str ring: printed whole.
  const std::string longText(2500, 'w');
  EXPECT_EXIT(reportFatal(lang::Format("{0}!", longText.c_str())), testing::ExitedWithCode(1),
              "^ERROR: w{2500}!\n$");
}

}  // namespace
