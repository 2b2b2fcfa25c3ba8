# Settings shared by the project's own targets (never by the third-party libraries).

set(ZU_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(ZU_WARNINGS_AS_ERRORS)
  list(APPEND ZU_WARNINGS -Werror)
endif()
set(ZU_SANITIZER_FLAGS "")
if(ZU_SANITIZE)
  set(ZU_SANITIZER_FLAGS -fsanitize=${ZU_SANITIZE} -fno-omit-frame-pointer)
  if(ZU_SANITIZE MATCHES "undefined")
    list(APPEND ZU_SANITIZER_FLAGS -fno-sanitize-recover=all)
  endif()
endif()

# Warnings and sanitizers for one of our targets.
function(zu_target_defaults target)
  target_compile_options(${target} PRIVATE ${ZU_WARNINGS} ${ZU_SANITIZER_FLAGS})
  target_link_options(${target} PRIVATE ${ZU_SANITIZER_FLAGS})
endfunction()

# A static library from every source below the given folders but those listed in
# EXCLUDE (which another library builds). New files are picked up at the next build
# (CONFIGURE_DEPENDS).
function(zu_library target)
  cmake_parse_arguments(ARG "" "" "SOURCE_DIRS;INCLUDE_DIRS;LINK;EXCLUDE" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_SOURCE_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${ARG_INCLUDE_DIRS})
  target_link_libraries(${target} PUBLIC ${ARG_LINK})
  zu_target_defaults(${target})
endfunction()
