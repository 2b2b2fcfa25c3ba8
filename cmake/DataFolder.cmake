# Builds the loose and the bundled bundle folder from plain data sources; run at build
# time by zu_data_folder (cmake/Data.cmake), which checks the folders and documents the
# rules. Variables: SOURCE, LOOSE, BUNDLED (bundle folders: each gets data_iphone/ and
# zu.settings), SETTINGS (the settings file, or empty when the content key comes from
# ZU_CONTENT_KEY alone), BUNDLE_NAME, ZU_CRYPT, ZU_PACK.
#
# Every failure stops the build with a message; the last step checks that both
# folders were made, so this never succeeds without its output.
cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE LOOSE BUNDLED SETTINGS BUNDLE_NAME ZU_CRYPT ZU_PACK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "DataFolder.cmake: ${var} is not set")
  endif()
endforeach()
foreach(var SOURCE LOOSE BUNDLED BUNDLE_NAME ZU_CRYPT ZU_PACK)
  if("${${var}}" STREQUAL "")
    message(FATAL_ERROR "DataFolder.cmake: ${var} is empty")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "DataFolder.cmake: the source ${SOURCE} is not a folder")
endif()
foreach(tool ZU_CRYPT ZU_PACK)
  if(NOT EXISTS "${${tool}}" OR IS_DIRECTORY "${${tool}}")
    message(FATAL_ERROR "DataFolder.cmake: the data tool ${${tool}} does not exist")
  endif()
endforeach()
if(NOT SETTINGS STREQUAL "" AND NOT EXISTS "${SETTINGS}")
  message(FATAL_ERROR "DataFolder.cmake: the settings file ${SETTINGS} does not exist")
endif()
if(SETTINGS STREQUAL "" AND NOT DEFINED ENV{ZU_CONTENT_KEY})
  message(FATAL_ERROR "DataFolder.cmake: no content key: no settings file and ZU_CONTENT_KEY is not set")
endif()
foreach(out LOOSE BUNDLED)
  cmake_path(IS_PREFIX ${out} "${SOURCE}" NORMALIZE holdsSource)
  cmake_path(IS_PREFIX SOURCE "${${out}}" NORMALIZE inSource)
  if(holdsSource OR inSource)
    message(FATAL_ERROR "DataFolder.cmake: the output folder ${${out}} overlaps the source ${SOURCE}")
  endif()
endforeach()

# From here on a failure takes the half-made folders away: nothing that looks like a
# bundle folder is left behind.
function(fail message)
  file(REMOVE_RECURSE "${LOOSE}" "${BUNDLED}")
  message(FATAL_ERROR "${message}")
endfunction()

set(looseData "${LOOSE}/data_iphone")
set(bundledData "${BUNDLED}/data_iphone")
file(REMOVE_RECURSE "${LOOSE}" "${BUNDLED}")
file(MAKE_DIRECTORY "${looseData}" "${bundledData}")

set(keySource "")
if(NOT SETTINGS STREQUAL "")
  set(keySource "--settings=${SETTINGS}")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT files)
# The game reads its settings from the bundle folder, never from the data folder.
list(REMOVE_ITEM files "zu.settings")
foreach(rel IN LISTS files)
  get_filename_component(folder "${looseData}/${rel}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  if(rel MATCHES "\\.lua$")
    execute_process(
      COMMAND "${ZU_CRYPT}" encrypt ${keySource} "${SOURCE}/${rel}" "${looseData}/${rel}"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      fail("Could not encrypt ${SOURCE}/${rel}")
    endif()
  else()
    file(COPY_FILE "${SOURCE}/${rel}" "${looseData}/${rel}")
  endif()
endforeach()

execute_process(
  COMMAND "${ZU_PACK}" "--name=${BUNDLE_NAME}" "${looseData}" "${bundledData}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("Could not pack ${looseData} into ${bundledData}")
endif()

if(NOT SETTINGS STREQUAL "")
  file(COPY_FILE "${SETTINGS}" "${LOOSE}/zu.settings")
  file(COPY_FILE "${SETTINGS}" "${BUNDLED}/zu.settings")
endif()

if(NOT IS_DIRECTORY "${looseData}" OR NOT EXISTS "${bundledData}/bundleIndex.idx")
  fail("DataFolder.cmake: the bundle folders were not made (no ${bundledData}/bundleIndex.idx)")
endif()
