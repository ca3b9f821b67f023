# The resource script of QUARRIX.EXE as an OBJECT library, linked into the program and into
# win32_tests so that both carry the same menu, dialogs, pictures and version block.
include("${CMAKE_CURRENT_LIST_DIR}/art/art.cmake")

add_library(quarrix_resources OBJECT "${CMAKE_CURRENT_LIST_DIR}/quarrix.rc")
# windres looks up "winbase/resource.h" from the source root, quarrix_version.h in the generated
# folder, and the BITMAP and ICON files in the generated art folder.
target_include_directories(quarrix_resources PRIVATE "${CMAKE_SOURCE_DIR}" "${QUARRIX_GENERATED_DIR}" "${QUARRIX_ART_DIR}")
add_dependencies(quarrix_resources quarrix_art)
# The pictures are not #included, so the resource compiler's dependency scan cannot see them.
set(QUARRIX_RESOURCE_PICTURES ${QUARRIX_ART_FILES})
list(FILTER QUARRIX_RESOURCE_PICTURES INCLUDE REGEX "\\.(bmp|ico)$")
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/quarrix.rc" PROPERTIES
  OBJECT_DEPENDS "${QUARRIX_RESOURCE_PICTURES};${CMAKE_SOURCE_DIR}/winbase/resource.h;${CMAKE_SOURCE_DIR}/platform/bwcc/bwcc_ids.h;${QUARRIX_GENERATED_DIR}/quarrix_version.h")
