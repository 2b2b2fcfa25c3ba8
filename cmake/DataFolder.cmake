# Builds the loose and the bundled data folder from plain sources; run at build time
# by zu_data_folder (cmake/Data.cmake), which checks the folders and documents the
# rules. Variables: SOURCE, LOOSE, BUNDLED, SETTINGS, BUNDLE_NAME, ZU_CRYPT, ZU_PACK.
cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE LOOSE BUNDLED SETTINGS BUNDLE_NAME ZU_CRYPT ZU_PACK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "DataFolder.cmake: ${var} is not set")
  endif()
endforeach()
if(LOOSE STREQUAL SOURCE OR BUNDLED STREQUAL SOURCE)
  message(FATAL_ERROR "DataFolder.cmake: an output folder is the source folder")
endif()

file(REMOVE_RECURSE "${LOOSE}" "${BUNDLED}")
file(MAKE_DIRECTORY "${LOOSE}" "${BUNDLED}")

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT files)
foreach(rel IN LISTS files)
  get_filename_component(folder "${LOOSE}/${rel}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  if(rel MATCHES "\\.lua$")
    execute_process(
      COMMAND "${ZU_CRYPT}" encrypt "--settings=${SETTINGS}" "${SOURCE}/${rel}" "${LOOSE}/${rel}"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "Could not encrypt ${SOURCE}/${rel}")
    endif()
  else()
    file(COPY_FILE "${SOURCE}/${rel}" "${LOOSE}/${rel}")
  endif()
endforeach()

# The game reads its settings file directly, before any bundle is installed.
set(exclude "")
if(EXISTS "${LOOSE}/zu.settings")
  set(exclude "--exclude=zu.settings")
  file(COPY_FILE "${LOOSE}/zu.settings" "${BUNDLED}/zu.settings")
endif()
execute_process(
  COMMAND "${ZU_PACK}" "--name=${BUNDLE_NAME}" ${exclude} "${LOOSE}" "${BUNDLED}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Could not pack ${LOOSE} into ${BUNDLED}")
endif()
