# Data folders built from plain sources with the data tools (tools/).
#
# zu_data_folder(<target> SOURCE <folder> LOOSE <folder> BUNDLED <folder>
#                [SETTINGS <file>] [BUNDLE_NAME <name>])
#
# Makes <target> (built by default) turn the plain data sources in SOURCE into the
# game's data folder in two layouts:
#  - LOOSE: every file under its own path;
#  - BUNDLED: the same files packed by zu-pack into bundle files (BUNDLE_NAME0.bundle,
#    ...; default name "data") with their index "bundleIndex.idx".
# Every file whose name ends in ".lua" (the scripts, data tables and levels, which the
# game reads as Lua text) is encrypted with the content key; everything else (images,
# sprite sheets, fonts, localisation files, sounds) is copied as it is. The settings
# file "zu.settings" at the top of SOURCE, which the game reads for its defaults, is
# copied loose into both layouts and never bundled or encrypted.
#
# The content key is the setting content_key of SETTINGS (default: SOURCE/zu.settings),
# read by zu-crypt; ZU_CONTENT_KEY in the build's environment overrides it, as it does
# for the game. The key never appears on a command line.
#
# Both output folders must lie in the build tree: they are emptied and built again
# whenever a source file is added, removed or changed.
set(ZU_DATA_FOLDER_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/DataFolder.cmake")

function(zu_data_folder target)
  cmake_parse_arguments(ARG "" "SOURCE;LOOSE;BUNDLED;SETTINGS;BUNDLE_NAME" "" ${ARGN})
  foreach(arg SOURCE LOOSE BUNDLED)
    if(NOT ARG_${arg})
      message(FATAL_ERROR "zu_data_folder(${target}): ${arg} is missing")
    endif()
    get_filename_component(ARG_${arg} "${ARG_${arg}}" ABSOLUTE)
  endforeach()
  if(NOT ARG_SETTINGS)
    set(ARG_SETTINGS "${ARG_SOURCE}/zu.settings")
  endif()
  if(NOT ARG_BUNDLE_NAME)
    set(ARG_BUNDLE_NAME data)
  endif()
  if(NOT IS_DIRECTORY "${ARG_SOURCE}")
    message(FATAL_ERROR "zu_data_folder(${target}): ${ARG_SOURCE} is not a folder")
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
  if(ARG_LOOSE STREQUAL ARG_BUNDLED)
    message(FATAL_ERROR "zu_data_folder(${target}): LOOSE and BUNDLED must be different folders")
  endif()

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS LIST_DIRECTORIES false "${ARG_SOURCE}/*")
  # The listing is part of the command, so removing a source rebuilds the folders too.
  string(MD5 listing "${sources}")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}"
      "-DSOURCE=${ARG_SOURCE}" "-DLOOSE=${ARG_LOOSE}" "-DBUNDLED=${ARG_BUNDLED}"
      "-DSETTINGS=${ARG_SETTINGS}" "-DBUNDLE_NAME=${ARG_BUNDLE_NAME}" "-DLISTING=${listing}"
      "-DZU_CRYPT=$<TARGET_FILE:zu-crypt>" "-DZU_PACK=$<TARGET_FILE:zu-pack>"
      -P "${ZU_DATA_FOLDER_SCRIPT}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${sources} "${ZU_DATA_FOLDER_SCRIPT}" zu-crypt zu-pack
    COMMENT "Building the data folders of ${ARG_SOURCE}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${stamp}")
endfunction()
