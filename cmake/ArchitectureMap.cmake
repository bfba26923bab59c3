# architecture_map: docs/ARCHITECTURE.md has one row per library target, in
# the target's folder (cmake/ArchitectureMapCheck.py). The code model of the
# file API leaves INTERFACE libraries out, so the configure lists them here:
# every directory's BUILDSYSTEM_TARGETS, one "name<TAB>folder" line each.
# Include this file at the end of the top-level CMakeLists.txt.

function(velmora_collect_interface_libraries directory out)
  set(lines "")
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${directory})
  if(folder STREQUAL "")
    set(folder ".")
  endif()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      string(APPEND lines "${target}\t${folder}\n")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    velmora_collect_interface_libraries(${subdirectory} nested)
    string(APPEND lines "${nested}")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

velmora_collect_interface_libraries(${PROJECT_SOURCE_DIR} VELMORA_INTERFACE_LIBRARIES)
# Written only when it changes, so nothing that reads it is out of date.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/architecture/interface-libraries.tsv
     CONTENT "${VELMORA_INTERFACE_LIBRARIES}" @ONLY)

add_test(NAME architecture_map
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/ArchitectureMapCheck.py ${PROJECT_SOURCE_DIR}
          ${PROJECT_BINARY_DIR} ${CMAKE_COMMAND})
set_tests_properties(architecture_map PROPERTIES TIMEOUT 60 LABELS build)

# The check's rules over small maps (no build needed).
add_test(NAME architecture_map_check_tests
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/tests/ArchitectureMapCheckTests.py)
set_tests_properties(architecture_map_check_tests PROPERTIES TIMEOUT 60 LABELS build)
