# The program's pictures and sound, generated from the text sources beside this file.
#
# The converter (tools/art/art_build.cpp) runs during the build, so it is compiled with the host
# C++ compiler even when the program itself is cross-compiled. Outputs:
#   ${CMAKE_BINARY_DIR}/art/bitmap<N>.bmp, icon2.ico, icon3.ico   (for the resource script)
#   ${CMAKE_BINARY_DIR}/bin/book.wav                               (beside QUARRIX.EXE)
# Sets in the including scope: QUARRIX_ART_DIR (the art folder), QUARRIX_ART_FILES (every
# generated file, for OBJECT_DEPENDS of the resource script) and QUARRIX_SOUND_FILE.
# Target: quarrix_art (ALL).

include_guard(GLOBAL)

get_filename_component(_quarrix_art_sources "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
get_filename_component(_quarrix_art_converter "${_quarrix_art_sources}/../../tools/art/art_build.cpp" ABSOLUTE)

find_program(QUARRIX_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)

set(QUARRIX_ART_DIR "${CMAKE_BINARY_DIR}/art")
set(QUARRIX_SOUND_FILE "${CMAKE_BINARY_DIR}/bin/book.wav")
set(_quarrix_art_tool "${CMAKE_BINARY_DIR}/art-tool/art_build${CMAKE_HOST_EXECUTABLE_SUFFIX}")

add_custom_command(
  OUTPUT "${_quarrix_art_tool}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/art-tool"
  COMMAND "${QUARRIX_HOST_CXX}" -std=c++17 -O2 -Wall -Wextra -o "${_quarrix_art_tool}" "${_quarrix_art_converter}"
  DEPENDS "${_quarrix_art_converter}"
  COMMENT "Building the art converter with the host compiler"
  VERBATIM)

set(QUARRIX_ART_FILES)

# Pictures drawn as text pixel maps: app/art/<name>.txt -> <name>.bmp or <name>.ico.
set(_quarrix_art_maps)
foreach(_n RANGE 1 19)
  list(APPEND _quarrix_art_maps "bitmap${_n}.bmp")
endforeach()
list(APPEND _quarrix_art_maps bitmap1100.bmp icon2.ico icon3.ico)
foreach(_file IN LISTS _quarrix_art_maps)
  get_filename_component(_stem "${_file}" NAME_WE)
  get_filename_component(_ext "${_file}" LAST_EXT)
  string(SUBSTRING "${_ext}" 1 -1 _kind)
  add_custom_command(
    OUTPUT "${QUARRIX_ART_DIR}/${_file}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUARRIX_ART_DIR}"
    COMMAND "${_quarrix_art_tool}" ${_kind} "${_quarrix_art_sources}/${_stem}.txt" "${QUARRIX_ART_DIR}/${_file}"
    DEPENDS "${_quarrix_art_tool}" "${_quarrix_art_sources}/${_stem}.txt"
    VERBATIM)
  list(APPEND QUARRIX_ART_FILES "${QUARRIX_ART_DIR}/${_file}")
endforeach()

# The title picture is drawn by the converter from its built-in letter shapes.
add_custom_command(
  OUTPUT "${QUARRIX_ART_DIR}/bitmap1101.bmp"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUARRIX_ART_DIR}"
  COMMAND "${_quarrix_art_tool}" title "${QUARRIX_ART_DIR}/bitmap1101.bmp"
  DEPENDS "${_quarrix_art_tool}"
  VERBATIM)
list(APPEND QUARRIX_ART_FILES "${QUARRIX_ART_DIR}/bitmap1101.bmp")

add_custom_command(
  OUTPUT "${QUARRIX_SOUND_FILE}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/bin"
  COMMAND "${_quarrix_art_tool}" wav "${QUARRIX_SOUND_FILE}"
  DEPENDS "${_quarrix_art_tool}"
  VERBATIM)
list(APPEND QUARRIX_ART_FILES "${QUARRIX_SOUND_FILE}")

add_custom_target(quarrix_art ALL DEPENDS ${QUARRIX_ART_FILES})
