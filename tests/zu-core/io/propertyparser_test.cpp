// Property sets: the text form (keys, values, comments, separators) and the typed
// lookups with their failures.
#include <io/PropertyParser.h>

#include <io/IOException.h>
#include <lang/Ptr.h>

#include "support/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using zutest::message;

// The name is the one the set's error messages quote. The new parser is held in a lang::Ptr
// returned to the caller.
lang::Ptr<io::PropertyParser> parse(const std::string& text, const char* name = "test.prop") {
  return new io::PropertyParser(lang::String(text.c_str()), lang::String(name));
}

// The value of key, or "<none>".
std::string valueOf(const io::PropertyParser& p, const char* key) {
  const char* v = p.getString(key);
  return v ? std::string(v) : std::string("<none>");
}

// Keys are lower-cased when parsed, but lookups are not, so "Key" is not found. Whitespace around
// keys and values is trimmed. ';' ends a pair. "--" starts a comment anywhere, even inside a value
// such as a URL. An '=' at the end of a line gives an empty value, never the next line.
TEST(PropertyParser, ReadsPairs) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::pair<const char*, const char*>> expected;  // key, value or "<none>"
  };
  const Case cases[] = {
      {"spaces around '='", "Key = Value", {{"key", "Value"}, {"Key", "<none>"}}},
      {"';' between pairs and at a line end", "a=1;b = 2 ;\nc=3;", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"comment after a value, comment lines", "-- header\na=1 -- note\n  -- indented\nb=2",
       {{"a", "1"}, {"b", "2"}}},
      {"'--' inside a value cuts it", "url=http://x--y\nnext=1", {{"url", "http://x"}, {"next", "1"}}},
      {"'=' at the end of the text", "a=1\nempty=", {{"a", "1"}, {"empty", ""}}},
      {"'=' at a line end takes not the next line", "a=\nb=2\nc =  \r\nd=4",
       {{"a", ""}, {"b", "2"}, {"c", ""}, {"d", "4"}}},
      {"CR LF line ends, tabs", "\tx=\t y z \t\r\nw=1\r\n", {{"x", "y z"}, {"w", "1"}}},
      {"';' ends an empty value", "a= ;b=2", {{"a", ""}, {"b", "2"}}},
      {"bytes above 0x7f are ordinary", "\xC3\x84" "Ber=\xC3\xA9t\xC3\xA9\xC2\xA0",
       {{"\xC3\x84" "ber", "\xC3\xA9t\xC3\xA9\xC2\xA0"}}},
      {"upper-case letters of keys are lowered", "SystemMaxEmissions=40",
       {{"systemmaxemissions", "40"}, {"SystemMaxEmissions", "<none>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = parse(c.text);
    for (const auto& kv : c.expected) {
      EXPECT_EQ(valueOf(*p, kv.first), kv.second) << kv.first;
      // hasKey must agree with getString: it is true exactly when a value, even an empty one, was
      // stored.
      EXPECT_EQ(p->hasKey(kv.first), std::string(kv.second) != "<none>") << kv.first;
    }
  }
}

TEST(PropertyParser, EmptySetsHaveNoPairs) {
  // Empty text, whitespace only, or comments only all give a set with no pairs. Even the empty key
  // is absent.
  for (const char* text : {"", "   \n\t\r\n", "-- only a comment", "-- one\n--two\n\n"}) {
    SCOPED_TRACE(text);
    const auto p = parse(text, "empty.prop");
    EXPECT_FALSE(p->hasKey(""));
    EXPECT_EQ(p->getString("a"), nullptr);
    try {
      // getInt throws for a missing key. ADD_FAILURE only runs if it returned, and marks that case
      // as failed.
      p->getInt("a");
      ADD_FAILURE();
    } catch (const io::IOException& e) {
      EXPECT_EQ(message(e), "Failed to parse number, no key a in \"empty.prop\"");
    }
  }
}

// Every key is written three times, in descending key order, then "KEY4" once more. A lookup must
// return the last value written: key7 gives "r2", and KEY4, lower-cased to key4, replaces its "r2"
// with "last".
TEST(PropertyParser, DuplicateKeysFindTheLastWritten) {
  std::string text;
  for (int round = 0; round < 3; ++round)
    for (int k = 9; k >= 0; --k) text += "Key" + std::to_string(k) + " = r" + std::to_string(round) + "\n";
  text += "KEY4=last\n";
  const auto p = parse(text);
  for (int k = 0; k < 10; ++k) {
    const std::string key = "key" + std::to_string(k);
    EXPECT_EQ(valueOf(*p, key.c_str()), k == 4 ? "last" : "r2") << key;
  }
}

// A 5000-byte value must come back whole, and the pair after it must still parse.
TEST(PropertyParser, LongValuesComeBackWhole) {
  const std::string big(5000, 'v');
  const auto p = parse("a=1\nbig=" + big + "\nz=2");
  EXPECT_EQ(valueOf(*p, "big"), big);
  EXPECT_EQ(valueOf(*p, "z"), "2");
}

// A key with no '=' after it makes the whole set fail. The message gives the lower-cased key and
// its line number, then the text with comments blanked out but line breaks kept. In "Foo bar=2",
// the key is the first word, and "bar" is not an '='.
TEST(PropertyParser, KeyWithoutEqualsFailsTheSet) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"a 1", "Missing \"a=<value>\" on line 1 of property set \"bad.prop\":\na 1"},
      {"x=1 -- first\n-- second\n\n  Foo bar=2\n",
       "Missing \"foo=<value>\" on line 4 of property set \"bad.prop\":\nx=1 \n\n\n  Foo bar=2\n"},
      {"a=1;b", "Missing \"b=<value>\" on line 1 of property set \"bad.prop\":\na=1;b"},
      // The line is the key's, not the one where the search for '=' gave up.
      {"a=1\nlonely\n\nb=2", "Missing \"lonely=<value>\" on line 2 of property set \"bad.prop\":\na=1\nlonely\n\nb=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // The constructor parses, so a bad set throws while the parser is being built.
      parse(c.text, "bad.prop");
      ADD_FAILURE() << "accepted";
    } catch (const io::IOException& e) {
      EXPECT_EQ(message(e), c.expected);
    }
  }
}

// reset drops the old pairs and also changes the name used in messages.
TEST(PropertyParser, ResetReplacesTheSetAndItsName) {
  io::PropertyParser p(lang::String("a=1\nb=2"), lang::String("first"));
  p.reset(lang::String("c=3"), lang::String("second"));
  EXPECT_FALSE(p.hasKey("a"));
  EXPECT_EQ(valueOf(p, "c"), "3");
  try {
    p.getBoolean("a");
    ADD_FAILURE();
  } catch (const io::IOException& e) {
    EXPECT_EQ(message(e), "Failed to parse boolean, no key a in \"second\"");
  }
}

// On a missing key, get returns false and leaves the array as it was. On a found key, it replaces
// the contents with the value plus a terminating zero, so "Hello" gives a size of 6.
TEST(PropertyParser, GetFillsTheArrayOnlyWhenFound) {
  const auto p = parse("k=Hello");
  lang::Array<char> a;
  a.add('x');
  EXPECT_FALSE(p->get("missing", a));
  ASSERT_EQ(a.size(), 1);
  EXPECT_EQ(a[0], 'x');
  ASSERT_TRUE(p->get("k", a));
  EXPECT_EQ(std::string(a.data()), "Hello");
  EXPECT_EQ(a.size(), 6);
}

// -- Typed getters --------------------------------------------------------------------

const char* kTyped =
    "f1=1.5\nf2=-2e3\nf3=7\nf4=1e39\n"
    "i1=7\ni2=-3\ni3=2.0\ni4=1e3\ni5=2147483647\ni6=-2147483648\n"
    "b1=Yes\nb2=ENABLED\nb3=true\nb4=1\nb5=0\nb6=No\nb7=disabled\nb8=FALSE\n"
    "half=2.5\nbig=3e9\nbelow=-2147483649\nhuge=1e400\n"
    "word=abc\nempty=\nunit=7px\nexp=1e\ntwo=1 2\ny=y\non=on\n";

// getFloat accepts decimal and exponent forms. A value beyond float range, such as 1e39, becomes
// infinity rather than failing.
TEST(PropertyParser, GettersAcceptTheirValues) {
  const auto p = parse(kTyped);
  EXPECT_EQ(p->getFloat("f1"), 1.5f);
  EXPECT_EQ(p->getFloat("f2"), -2000.0f);
  EXPECT_EQ(p->getFloat("f3"), 7.0f);
  EXPECT_EQ(p->getFloat("half"), 2.5f);
  EXPECT_TRUE(std::isinf(p->getFloat("f4")));

  // getInt accepts values that are whole numbers written in float form ("2.0", "1e3"), and the
  // full int range from -2147483648 to 2147483647.
  const std::pair<const char*, int> ints[] = {{"i1", 7},          {"i2", -3},
                                              {"i3", 2},          {"i4", 1000},
                                              {"i5", 2147483647}, {"i6", -2147483647 - 1}};
  for (const auto& c : ints) EXPECT_EQ(p->getInt(c.first), c.second) << c.first;

  // Case is ignored: yes, enabled, true and 1 read as true; no, disabled, false and 0 read as
  // false.
  const std::pair<const char*, bool> bools[] = {{"b1", true},  {"b2", true},  {"b3", true},  {"b4", true},
                                                {"b5", false}, {"b6", false}, {"b7", false}, {"b8", false}};
  for (const auto& c : bools) EXPECT_EQ(p->getBoolean(c.first), c.second) << c.first;
}

// Messages name the key and the set, never the value. A missing key says "number" for both
// getFloat and getInt. Fractions and values outside the int range add "(number is not integer)".
// "y" and "on" are not booleans. "B1" is missing because lookups are not lower-cased.
TEST(PropertyParser, GettersRefuseWithTheirMessages) {
  enum Getter { FLOAT, INT, BOOLEAN };
  struct Case {
    Getter getter;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {FLOAT, "nokey", "Failed to parse number, no key nokey in \"typed.prop\""},
      {FLOAT, "word", "Failed to parse number word from \"typed.prop\""},
      {FLOAT, "empty", "Failed to parse number empty from \"typed.prop\""},
      {FLOAT, "unit", "Failed to parse number unit from \"typed.prop\""},
      {FLOAT, "exp", "Failed to parse number exp from \"typed.prop\""},
      {FLOAT, "two", "Failed to parse number two from \"typed.prop\""},
      {INT, "nokey", "Failed to parse number, no key nokey in \"typed.prop\""},
      {INT, "word", "Failed to parse integer word from \"typed.prop\""},
      {INT, "empty", "Failed to parse integer empty from \"typed.prop\""},
      {INT, "unit", "Failed to parse integer unit from \"typed.prop\""},
      {INT, "half", "Failed to parse integer half from \"typed.prop\" (number is not integer)"},
      {INT, "big", "Failed to parse integer big from \"typed.prop\" (number is not integer)"},
      {INT, "below", "Failed to parse integer below from \"typed.prop\" (number is not integer)"},
      {INT, "huge", "Failed to parse integer huge from \"typed.prop\" (number is not integer)"},
      {BOOLEAN, "nokey", "Failed to parse boolean, no key nokey in \"typed.prop\""},
      {BOOLEAN, "y", "Failed to parse boolean y from \"typed.prop\""},
      {BOOLEAN, "on", "Failed to parse boolean on from \"typed.prop\""},
      {BOOLEAN, "empty", "Failed to parse boolean empty from \"typed.prop\""},
      {BOOLEAN, "half", "Failed to parse boolean half from \"typed.prop\""},
      {BOOLEAN, "B1", "Failed to parse boolean, no key B1 in \"typed.prop\""},
  };
  const auto p = parse(kTyped, "typed.prop");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    try {
      // Only the getter chosen by the case runs. If it returns instead of throwing, ADD_FAILURE
      // marks the case.
      if (c.getter == FLOAT) p->getFloat(c.key);
      if (c.getter == INT) p->getInt(c.key);
      if (c.getter == BOOLEAN) p->getBoolean(c.key);
      ADD_FAILURE() << "accepted";
    } catch (const io::IOException& e) {
      EXPECT_EQ(message(e), c.expected);
    }
  }
  // A refused lookup changes nothing: the value is still there as written.
  EXPECT_EQ(valueOf(*p, "b2"), "ENABLED");
  // getBoolean reads "ENABLED" as true without rewriting the stored text, as the next line
  // confirms.
  EXPECT_EQ(p->getBoolean("b2"), true);
  EXPECT_EQ(valueOf(*p, "b2"), "ENABLED");
}

}  // namespace
