// The GL dispatch table and the call recorder, with the calls running on Mesa.

#include <support/HeadlessGL.h>

#include <gr/ogles/EGL_Context.h>
#include <platform/gl.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using platform::gl;
using platform::GLArg;
using platform::GLEntry;
using platform::GLRecorder;
using zutest::HeadlessGL;

namespace {

// The names of the entries of a table for which keep(entry of table, entry of other) holds.
template <typename Keep>
std::vector<std::string> entriesWhere(const platform::GL& table, const platform::GL& other, Keep keep) {
  std::vector<std::string> names;
// Each expansion compares the same member of both tables as untyped pointers, so entries of any
// signature go through one predicate, and #name gives the entry's spelling for the failure
// message.
#define PLATFORM_GL_TEST_ENTRY(ret, name, params, args) \
  if (keep(reinterpret_cast<const void*>(table.name), reinterpret_cast<const void*>(other.name))) names.push_back(#name);
  // Core entries are walked before extension entries, so the returned names follow that order.
  PLATFORM_GL_CORE_ENTRIES(PLATFORM_GL_TEST_ENTRY)
  PLATFORM_GL_EXTENSION_ENTRIES(PLATFORM_GL_TEST_ENTRY)
#undef PLATFORM_GL_TEST_ENTRY
  return names;
}

// The predicate ignores its second argument, so the table is passed twice. An empty result means
// every entry is loaded.
std::vector<std::string> nullEntries(const platform::GL& table) {
  return entriesWhere(table, table, [](const void* entry, const void*) { return entry == nullptr; });
}

// The opposite of nullEntries: an empty result means every entry was cleared.
std::vector<std::string> loadedEntries(const platform::GL& table) {
  return entriesWhere(table, table, [](const void* entry, const void*) { return entry != nullptr; });
}

// Names entries whose pointers differ between a and b, such as one still pointing at a wrapper.
std::vector<std::string> differingEntries(const platform::GL& a, const platform::GL& b) {
  return entriesWhere(a, b, [](const void* x, const void* y) { return x != y; });
}

}  // namespace

// Each case gives a space-separated extension list, a name, and whether the name must match a
// whole word of the list. A null list, an empty list and an empty name all answer false.
TEST(GLExtensions, ListsNameExtensionsAsWholeWords) {
  struct Case {
    const char* list;
    const char* name;
    bool named;
  } cases[] = {
      {"GL_OES_a GL_OES_b", "GL_OES_a", true},
      {"GL_OES_a GL_OES_b", "GL_OES_b", true},
      {"GL_OES_a GL_OES_b ", "GL_OES_b", true},
      {"GL_OES_ab GL_OES_b", "GL_OES_a", false},  // a longer name that starts the same
      {"GL_XGL_OES_a", "GL_OES_a", false},        // a longer name that ends the same
      {"GL_OES_ab GL_OES_a", "GL_OES_a", true},   // found after a near miss
      {"", "GL_OES_a", false},
      {nullptr, "GL_OES_a", false},
      {"GL_OES_a", "", false},
  };
  // A null list is printed as "(null)", because streaming a null char pointer is undefined.
  for (const Case& c : cases)
    EXPECT_EQ(platform::hasGLExtension(c.list, c.name), c.named) << (c.list ? c.list : "(null)") << " / " << c.name;
}

// The one-argument overload asks the current GL. Before the screen exists it answers false even
// for an extension the back end needs, and afterwards a prefix of a real name is still refused.
TEST(GLExtensions, TheCurrentGLIsAskedOnlyWhileAGLContextExists) {
  EXPECT_FALSE(platform::hasGLExtension("GL_OES_framebuffer_object"));
  HeadlessGL screen({16, 16, 16, false});
  // The headless back end cannot run without it.
  EXPECT_TRUE(platform::hasGLExtension("GL_OES_framebuffer_object"));
  EXPECT_FALSE(platform::hasGLExtension("GL_OES_framebuffer"));
}

TEST(GLTable, FilledByTheGLContextAndEmptiedWithIt) {
  {
    // Inside the block every entry of the shared table is loaded. Once the screen is destroyed,
    // every entry is null again.
    HeadlessGL screen({8, 8, 16, false});
    EXPECT_EQ(std::vector<std::string>{}, nullEntries(gl));
  }
  EXPECT_EQ(std::vector<std::string>{}, loadedEntries(gl));
}

TEST(GLRecorder, CountsCallsThatStillTakeEffect) {
  HeadlessGL screen({16, 16, 32, false});
  GLRecorder recorder;
  gl.glClearColor(0, 0, 1, 1);
  gl.glClear(GL_COLOR_BUFFER_BIT);
  gl.glClear(GL_COLOR_BUFFER_BIT);
  // One glClearColor and two glClear make three calls in all. glViewport shows that an entry never
  // called counts zero.
  EXPECT_EQ(2u, recorder.count(GLEntry::glClear));
  EXPECT_EQ(1u, recorder.count(GLEntry::glClearColor));
  EXPECT_EQ(0u, recorder.count(GLEntry::glViewport));
  EXPECT_EQ(3u, recorder.total());
  // Counting does not stop the calls reaching GL: at 32 bits the blue clear reads back exactly.
  EXPECT_TRUE(screen.regionIs(0, 0, 16, 16, 0xFF0000FF));

  // Results come back through the wrappers, core and extension entries alike.
  EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE_OES), gl.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES));
  EXPECT_EQ(GL_TRUE, gl.glIsEnabled(GL_DITHER));
  EXPECT_EQ(GLenum(GL_NO_ERROR), gl.glGetError());
  GLint bound = 0;
  gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  EXPECT_EQ(GLint(EAGLBackbufferFrameBuffer), bound);
  EXPECT_EQ(1u, recorder.count(GLEntry::glCheckFramebufferStatusOES));
  // The three calls above, plus glCheckFramebufferStatusOES, glIsEnabled, glGetError and
  // glGetIntegerv, each counted once, make seven.
  EXPECT_EQ(7u, recorder.total());
}

TEST(GLRecorder, LogsCallsWithTheirArgumentsInOrder) {
  HeadlessGL screen({8, 8, 16, false});
  GLRecorder recorder;
  // vertices only supplies an address. The log records the pointer, not the data behind it.
  const GLfloat vertices[6] = {};
  gl.glEnable(GL_BLEND);
  gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.glLineWidth(2.5f);
  gl.glVertexPointer(2, GL_FLOAT, 0, vertices);
  gl.glVertexPointer(2, GL_FLOAT, 8, nullptr);
  gl.glEnable(GL_CULL_FACE);

  const auto& calls = recorder.calls();
  ASSERT_EQ(6u, calls.size());
  // toString prints enum arguments as decimal integers and floats as their value (2.5). A null
  // pointer prints as NULL, and arguments are separated by a comma and a space.
  EXPECT_EQ("glEnable(3042)", calls[0].toString());
  EXPECT_EQ("glBlendFunc(770, 771)", calls[1].toString());
  EXPECT_EQ("glLineWidth(2.5)", calls[2].toString());
  EXPECT_EQ("glVertexPointer(2, 5126, 8, NULL)", calls[4].toString());

  // Each logged call keeps its entry and typed arguments: Real for glLineWidth's width, Integer
  // for the type, and Pointer holding vertices' exact address.
  EXPECT_EQ(GLEntry::glLineWidth, calls[2].entry);
  ASSERT_EQ(1u, calls[2].args.size());
  EXPECT_EQ(GLArg::Real, calls[2].args[0].kind);
  EXPECT_EQ(2.5, calls[2].args[0].real);
  ASSERT_EQ(4u, calls[3].args.size());
  EXPECT_EQ(GLArg::Integer, calls[3].args[1].kind);
  EXPECT_EQ(GL_FLOAT, calls[3].args[1].integer);
  EXPECT_EQ(GLArg::Pointer, calls[3].args[3].kind);
  EXPECT_EQ(static_cast<const void*>(vertices), calls[3].args[3].pointer);

  // callsTo keeps log order, so enables[1] is the later glEnable(GL_CULL_FACE).
  auto enables = recorder.callsTo(GLEntry::glEnable);
  ASSERT_EQ(2u, enables.size());
  EXPECT_EQ(GL_CULL_FACE, enables[1].args[0].integer);
  EXPECT_TRUE(gl.glIsEnabled(GL_BLEND)) << "logged calls still reach GL";

  // clear empties both the counts and the log, and recording carries on afterwards.
  recorder.clear();
  EXPECT_EQ(0u, recorder.total());
  EXPECT_TRUE(recorder.calls().empty());
  gl.glDisable(GL_BLEND);
  EXPECT_EQ(1u, recorder.count(GLEntry::glDisable));
  ASSERT_EQ(1u, recorder.calls().size());
}

TEST(GLRecorder, CountsOnlyKeepsNoLog) {
  HeadlessGL screen({8, 8, 16, false});
  // In Counts mode the per-entry counts still grow, but calls() stays empty.
  GLRecorder recorder(GLRecorder::Counts);
  for (int i = 0; i < 5; ++i) gl.glColor4f(1, 1, 1, 1);
  EXPECT_EQ(5u, recorder.count(GLEntry::glColor4f));
  EXPECT_TRUE(recorder.calls().empty());
}

// The recorder sees the renderer's calls only: the platform's own work (reading pixels,
// presenting) bypasses the table. Afterwards the table is exactly what it was.
TEST(GLRecorder, RestoresTheTableAndIgnoresThePlatformsOwnCalls) {
  HeadlessGL screen({8, 8, 16, false});
  platform::GLView& view = screen.view().view();
  gl.glBindRenderbufferOES(GL_RENDERBUFFER_OES, view.storageRenderbuffer());
  // A copy of the loaded table, taken before a recorder replaces its entries.
  const platform::GL before = gl;
  {
    GLRecorder recorder;
    // Comparing with x == y names the entries the recorder left unchanged, and none may remain.
    EXPECT_EQ(std::vector<std::string>{}, entriesWhere(before, gl, [](const void* x, const void* y) {
                return x == y;
              })) << "every entry is wrapped";
    (void)screen.pixel(0, 0);
    ASSERT_TRUE(screen.view().glContext()->presentRenderbuffer(view));
    EXPECT_EQ(0u, recorder.total());
  }
  // After the recorder is destroyed, every entry points where it did before.
  EXPECT_EQ(std::vector<std::string>{}, differingEntries(before, gl));
}

TEST(GLRecorder, OneAtATimeAndOnlyWithAGLContext) {
  // Without a GL context the constructor throws std::logic_error.
  EXPECT_THROW(GLRecorder{}, std::logic_error);
  HeadlessGL screen({8, 8, 16, false});
  {
    GLRecorder first;
    // A second recorder while one exists also throws, and the first keeps recording.
    EXPECT_THROW(GLRecorder{}, std::logic_error);
    gl.glFlush();
    EXPECT_EQ(1u, first.count(GLEntry::glFlush)) << "a refused second recorder leaves the first in place";
  }
  // Once the first recorder is gone, a new one may be made.
  GLRecorder again;
  gl.glFlush();
  EXPECT_EQ(1u, again.count(GLEntry::glFlush));
}
