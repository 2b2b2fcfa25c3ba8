# Lua 5.1 and Box2D, built from the source packages that scripts/setup fetched into
# .deps/src. The upstream tarballs are unpacked into the build tree and the few
# settings the engine depends on are patched in their configuration headers:
#
#   Lua:   numbers are single-precision floats printed with "%.6g"; every core and
#          library file is compiled as C++, so Lua errors are C++ throws and a
#          protected call also catches native exceptions; math.random computes its
#          ratio in double so that math.random(m) can never yield m + 1.
#   Box2D: linear slop 0.05, linear sleep tolerance 0.1, time to sleep 0.25 s; and its
#          settings header is ours (cmake/box2d/b2_user_settings.h, the library's
#          B2_USER_SETTINGS), which keeps the library's defaults but takes its heap
#          memory from an allocator that keeps the step's large scratch blocks for reuse
#          (source/Box2DMemory.cpp, the game's code).
#
# Neither library is instrumented by the sanitizers.

set(ZU_DEPS_DIR "${PROJECT_SOURCE_DIR}/.deps/src" CACHE PATH "Folder with the fetched source packages")
set(ZU_THIRD_PARTY_DIR "${CMAKE_BINARY_DIR}/third_party")

# Unpacks <tarball glob> into ZU_THIRD_PARTY_DIR once per tarball and returns the
# top folder it holds.
function(zu_unpack glob topdir outvar)
  file(GLOB tarballs "${ZU_DEPS_DIR}/${glob}")
  list(LENGTH tarballs n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "Expected one ${glob} in ${ZU_DEPS_DIR}, found ${n}: run scripts/setup first")
  endif()
  set(dest "${ZU_THIRD_PARTY_DIR}/${topdir}")
  set(stamp "${ZU_THIRD_PARTY_DIR}/${topdir}.stamp")
  file(SHA256 "${tarballs}" hash)
  set(old "")
  if(EXISTS "${stamp}")
    file(READ "${stamp}" old)
  endif()
  if(NOT old STREQUAL hash OR NOT EXISTS "${dest}")
    file(REMOVE_RECURSE "${dest}")
    file(ARCHIVE_EXTRACT INPUT "${tarballs}" DESTINATION "${ZU_THIRD_PARTY_DIR}")
    if(NOT EXISTS "${dest}")
      message(FATAL_ERROR "${tarballs} did not unpack into ${dest}")
    endif()
    set(${outvar}_FRESH TRUE PARENT_SCOPE)
    file(WRITE "${stamp}" "${hash}")
  else()
    set(${outvar}_FRESH FALSE PARENT_SCOPE)
  endif()
  set(${outvar} "${dest}" PARENT_SCOPE)
endfunction()

# Replaces one exact text in a file; fails the configuration when the text is not
# there, so a different upstream release cannot slip through unpatched.
function(zu_patch file from to)
  file(READ "${file}" text)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    string(FIND "${text}" "${to}" done)
    if(done EQUAL -1)
      message(FATAL_ERROR "Cannot patch ${file}: text not found: ${from}")
    endif()
    return()
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
  file(WRITE "${file}" "${text}")
endfunction()

# ---- Lua 5.1.5 ------------------------------------------------------------------

zu_unpack("lua5.1_*.orig.tar.gz" "lua-5.1.5" LUA_DIR)
set(LUA_SRC "${LUA_DIR}/src")
zu_patch("${LUA_SRC}/luaconf.h" "#define LUA_NUMBER_DOUBLE\n#define LUA_NUMBER\tdouble"
                                "#undef LUA_NUMBER_DOUBLE\n#define LUA_NUMBER\tfloat")
zu_patch("${LUA_SRC}/luaconf.h" "#define LUA_NUMBER_SCAN\t\t\"%lf\"" "#define LUA_NUMBER_SCAN\t\t\"%f\"")
zu_patch("${LUA_SRC}/luaconf.h" "#define LUA_NUMBER_FMT\t\t\"%.14g\"" "#define LUA_NUMBER_FMT\t\t\"%.6g\"")
zu_patch("${LUA_SRC}/lmathlib.c"
  "lua_Number r = (lua_Number)(rand()%RAND_MAX) / (lua_Number)RAND_MAX;"
  "double r = (double)(rand()%RAND_MAX) / (double)RAND_MAX;")

set(LUA_CORE lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser
             lstate lstring ltable ltm lundump lvm lzio
             lauxlib lbaselib ldblib liolib lmathlib loslib ltablib lstrlib loadlib linit)
list(TRANSFORM LUA_CORE PREPEND "${LUA_SRC}/")
list(TRANSFORM LUA_CORE APPEND ".c")
set_source_files_properties(${LUA_CORE} PROPERTIES LANGUAGE CXX)
add_library(zu_lua STATIC ${LUA_CORE})
target_include_directories(zu_lua SYSTEM PUBLIC "${LUA_SRC}")
target_compile_definitions(zu_lua PRIVATE LUA_USE_POSIX)
target_compile_options(zu_lua PRIVATE -w)
set_target_properties(zu_lua PROPERTIES POSITION_INDEPENDENT_CODE ON)

# ---- Box2D 2.4.1 ----------------------------------------------------------------

zu_unpack("box2d_*.orig.tar.gz" "box2d-2.4.1" BOX2D_DIR)
set(B2_COMMON "${BOX2D_DIR}/include/box2d/b2_common.h")
zu_patch("${B2_COMMON}" "#define b2_linearSlop\t\t\t(0.005f * b2_lengthUnitsPerMeter)"
                        "#define b2_linearSlop\t\t\t(0.05f * b2_lengthUnitsPerMeter)")
zu_patch("${B2_COMMON}" "#define b2_timeToSleep\t\t\t\t0.5f" "#define b2_timeToSleep\t\t\t\t0.25f")
zu_patch("${B2_COMMON}" "#define b2_linearSleepTolerance\t\t(0.01f * b2_lengthUnitsPerMeter)"
                        "#define b2_linearSleepTolerance\t\t(0.1f * b2_lengthUnitsPerMeter)")

file(GLOB_RECURSE BOX2D_SOURCES "${BOX2D_DIR}/src/*.cpp")
set(B2_USER_DIR "${PROJECT_SOURCE_DIR}/cmake/box2d")
add_library(zu_box2d STATIC ${BOX2D_SOURCES})
target_include_directories(zu_box2d SYSTEM PUBLIC "${BOX2D_DIR}/include" "${B2_USER_DIR}")
target_include_directories(zu_box2d PRIVATE "${BOX2D_DIR}/src")
target_compile_definitions(zu_box2d PUBLIC B2_USER_SETTINGS)
target_compile_options(zu_box2d PRIVATE -w)
# The allocator of the settings header is the game's code (source/Box2DMemory.cpp),
# built as ours (zu_target_defaults) and on its own: whatever links Box2D needs it.
add_library(zu_box2d_memory STATIC "${PROJECT_SOURCE_DIR}/source/Box2DMemory.cpp")
target_include_directories(zu_box2d_memory SYSTEM PRIVATE "${BOX2D_DIR}/include")
target_include_directories(zu_box2d_memory PRIVATE "${B2_USER_DIR}")
target_compile_definitions(zu_box2d_memory PRIVATE B2_USER_SETTINGS)
zu_target_defaults(zu_box2d_memory)
target_link_libraries(zu_box2d PUBLIC zu_box2d_memory)
