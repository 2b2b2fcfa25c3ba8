# Builds the sample game's bundle folders from its sources; run at build time by
# sample/CMakeLists.txt. Variables: SOURCE (this folder), WORK (a scratch folder),
# OUT (the output folder), DATA_FOLDER_SCRIPT (cmake/DataFolder.cmake) and the
# programs ZU_SAMPLE_GEN, ZU_SHEET, ZU_FONT, ZU_LOC, ZU_CRYPT, ZU_PACK, ZU_THEME, LAME.
#
# Steps:
#  1. zu-sample-gen paints the sprites and synthesises the sounds into WORK/generated;
#  2. the plain data folder is put together in WORK/stage: each sprite folder packed
#     into images/<SHEET>.sheet and its image by zu-sheet, two sizes of DejaVu Sans
#     baked into fonts/ by zu-font, the texts compiled into localization/texts.loc by
#     zu-loc, the effects copied and the music encoded to audio/music.mp3 by lame, the
#     scripts and levels of data/ copied;
#  3. DataFolder.cmake encrypts the scripts, tables and levels with the content key of
#     zu.settings (or ZU_CONTENT_KEY) into OUT/loose/data_iphone, packs that into
#     OUT/bundled/data_iphone, and puts zu.settings beside each data_iphone, into the
#     bundle folder where the game reads it at launch;
#  4. so does the social client's theme archive zarnok_002.veltratheme, which zu-theme
#     packs from the skins of theme/ and the pictures zu-sample-gen painted.
cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE WORK OUT DATA_FOLDER_SCRIPT ZU_SAMPLE_GEN ZU_SHEET ZU_FONT ZU_LOC ZU_CRYPT ZU_PACK ZU_THEME LAME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuildSample.cmake: ${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "Building the sample failed: ${command}")
  endif()
endfunction()

set(generated "${WORK}/generated")
set(stage "${WORK}/stage")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${generated}" "${stage}/images" "${stage}/fonts" "${stage}/localization" "${stage}/audio")

# 1. Pictures and sounds.
run("${ZU_SAMPLE_GEN}" "${generated}")

# 2. The plain data folder.
file(GLOB sheets LIST_DIRECTORIES true "${generated}/sheets/*")
foreach(folder IN LISTS sheets)
  if(NOT IS_DIRECTORY "${folder}")
    continue()
  endif()
  get_filename_component(sheet "${folder}" NAME)
  set(options "--pivots=${folder}.pivots")
  # A mask image tiles the world whole: no border around its one sprite.
  if(sheet STREQUAL "ROCK_TEXTURE")
    list(APPEND options --padding=0)
  endif()
  run("${ZU_SHEET}" ${options} "${stage}/images/${sheet}.sheet" "${folder}")
endforeach()

foreach(font "small;14" "big;26")
  list(GET font 0 name)
  list(GET font 1 size)
  run("${ZU_FONT}" --size=${size} "--chars-file=${SOURCE}/text/characters.txt" "${stage}/fonts/${name}.font")
endforeach()

run("${ZU_LOC}" "${SOURCE}/text/texts.tsv" "${stage}/localization/texts.loc")

file(GLOB effects "${generated}/audio/*.wav")
file(COPY ${effects} DESTINATION "${stage}/audio")
run("${LAME}" --quiet -m m -b 64 "${generated}/music.wav" "${stage}/audio/music.mp3")

file(COPY "${SOURCE}/data/" DESTINATION "${stage}")

# 3. Encrypted, loose and bundled.
execute_process(
  COMMAND "${CMAKE_COMMAND}"
    "-DSOURCE=${stage}" "-DLOOSE=${OUT}/loose" "-DBUNDLED=${OUT}/bundled"
    "-DSETTINGS=${SOURCE}/zu.settings" "-DBUNDLE_NAME=data"
    "-DZU_CRYPT=${ZU_CRYPT}" "-DZU_PACK=${ZU_PACK}"
    -P "${DATA_FOLDER_SCRIPT}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Building the sample failed: the data folders of ${stage}")
endif()

# 4. The theme, where the game reads it.
set(theme "${WORK}/theme/zarnok")
file(GLOB skins "${SOURCE}/theme/*.vtd")
file(COPY ${skins} DESTINATION "${theme}")
file(COPY "${generated}/theme/images" DESTINATION "${theme}")
foreach(layout loose bundled)
  run("${ZU_THEME}" "${theme}" "${OUT}/${layout}/zarnok_002.veltratheme")
endforeach()
