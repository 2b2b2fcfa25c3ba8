# Bundle folders built from a game's plain data sources with the data tools (tools/).
#
# zu_data_folder(<target> SOURCE <folder> LOOSE <folder> BUNDLED <folder>
#                [SETTINGS <file>] [BUNDLE_NAME <name>])
#
# Makes <target> (built by default) turn the plain data sources in SOURCE into two
# bundle folders, each of which is a data_dir for zu-game:
#  - LOOSE/data_iphone: the game's data folder, every file under its own path;
#  - BUNDLED/data_iphone: the same files packed by zu-pack into bundle files
#    (BUNDLE_NAME0.bundle, ...; default name "data") with their index "bundleIndex.idx";
#  - LOOSE/zu.settings and BUNDLED/zu.settings: a copy of SETTINGS, the game's default
#    settings, which the game reads at launch (before any bundle is open).
# Every file whose name ends in ".lua" (the scripts, data tables and levels, which the
# game reads as Lua text) is encrypted with the content key; everything else (images,
# sprite sheets, fonts, localisation files, sounds) is copied as it is. A file
# "zu.settings" at the top of SOURCE is never part of the data folder.
#
# SETTINGS defaults to SOURCE/zu.settings. The content key is its setting content_key,
# read by zu-crypt; ZU_CONTENT_KEY in the build's environment overrides it, as it does
# for the game. Without either the build fails. The key never appears on a command line.
#
# The engine's tools zu-crypt and zu-pack must exist as targets when this is called: in
# a game's own project, add the engine with add_subdirectory first (ZU_DATA_TOOLS_ONLY
# builds nothing else of it).
#
# Both output folders must lie in the build tree: they are emptied and built again
# whenever a source file is added, removed or changed.

# The build script, for this tree's own build scripts that run it themselves.
set(ZU_DATA_FOLDER_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/DataFolder.cmake")

function(zu_data_folder target)
  # Resolved here, not where this file was included: the caller may be any project.
  set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/DataFolder.cmake")
  cmake_parse_arguments(ARG "" "SOURCE;LOOSE;BUNDLED;SETTINGS;BUNDLE_NAME" "" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zu_data_folder(${target}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  foreach(arg SOURCE LOOSE BUNDLED)
    if(NOT ARG_${arg})
      message(FATAL_ERROR "zu_data_folder(${target}): ${arg} is missing")
    endif()
    get_filename_component(ARG_${arg} "${ARG_${arg}}" ABSOLUTE)
  endforeach()
  if(NOT IS_DIRECTORY "${ARG_SOURCE}")
    message(FATAL_ERROR "zu_data_folder(${target}): SOURCE ${ARG_SOURCE} is not a folder")
  endif()
  if(ARG_SETTINGS)
    get_filename_component(ARG_SETTINGS "${ARG_SETTINGS}" ABSOLUTE)
    if(NOT EXISTS "${ARG_SETTINGS}" OR IS_DIRECTORY "${ARG_SETTINGS}")
      message(FATAL_ERROR "zu_data_folder(${target}): SETTINGS ${ARG_SETTINGS} is not a file")
    endif()
  else()
    set(ARG_SETTINGS "${ARG_SOURCE}/zu.settings")
    if(NOT EXISTS "${ARG_SETTINGS}" AND NOT DEFINED ENV{ZU_CONTENT_KEY})
      message(FATAL_ERROR "zu_data_folder(${target}): no content key: ${ARG_SETTINGS} does not exist "
                          "and ZU_CONTENT_KEY is not set (give SETTINGS, or see docs/writing-a-game.md)")
    endif()
  endif()
  if(NOT ARG_BUNDLE_NAME)
    set(ARG_BUNDLE_NAME data)
  endif()
  foreach(tool zu-crypt zu-pack)
    if(NOT TARGET ${tool})
      message(FATAL_ERROR "zu_data_folder(${target}): the data tool ${tool} is not a target here: "
                          "add the engine with add_subdirectory before calling zu_data_folder")
    endif()
  endforeach()
  if(NOT EXISTS "${script}")
    message(FATAL_ERROR "zu_data_folder(${target}): ${script} is missing")
  endif()
  # The outputs are deleted before every build: never let that reach the sources.
  foreach(out LOOSE BUNDLED)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${ARG_${out}}" NORMALIZE inside)
    cmake_path(IS_PREFIX ARG_${out} "${ARG_SOURCE}" NORMALIZE holdsSource)
    cmake_path(IS_PREFIX ARG_SOURCE "${ARG_${out}}" NORMALIZE inSource)
    if(NOT inside OR "${ARG_${out}}" STREQUAL "${CMAKE_BINARY_DIR}" OR holdsSource OR inSource)
      message(FATAL_ERROR "zu_data_folder(${target}): ${out} (${ARG_${out}}) must lie in the build tree, apart from SOURCE")
    endif()
  endforeach()
  cmake_path(IS_PREFIX ARG_LOOSE "${ARG_BUNDLED}" NORMALIZE bundledInLoose)
  cmake_path(IS_PREFIX ARG_BUNDLED "${ARG_LOOSE}" NORMALIZE looseInBundled)
  if(bundledInLoose OR looseInBundled)
    message(FATAL_ERROR "zu_data_folder(${target}): LOOSE and BUNDLED must be different folders, neither inside the other")
  endif()

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS LIST_DIRECTORIES false "${ARG_SOURCE}/*")
  set(settingsFile "")
  if(EXISTS "${ARG_SETTINGS}")
    set(settingsFile "${ARG_SETTINGS}")
  endif()
  # The listing is part of the command, so removing a source rebuilds the folders too.
  string(MD5 listing "${sources};${settingsFile}")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp")
  # The index is an output too: a bundle folder deleted by hand is built again.
  add_custom_command(OUTPUT "${stamp}" "${ARG_BUNDLED}/data_iphone/bundleIndex.idx"
    COMMAND "${CMAKE_COMMAND}"
      "-DSOURCE=${ARG_SOURCE}" "-DLOOSE=${ARG_LOOSE}" "-DBUNDLED=${ARG_BUNDLED}"
      "-DSETTINGS=${settingsFile}" "-DBUNDLE_NAME=${ARG_BUNDLE_NAME}" "-DLISTING=${listing}"
      "-DZU_CRYPT=$<TARGET_FILE:zu-crypt>" "-DZU_PACK=$<TARGET_FILE:zu-pack>"
      -P "${script}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${sources} ${settingsFile} "${script}" zu-crypt zu-pack
    COMMENT "Building the bundle folders of ${ARG_SOURCE}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${stamp}")
endfunction()
