# Unicode case tables (orvo::CUnicodeTables): library velmora_unicode.
# The bottom of the core: depends on nothing but the standard library.
add_library(velmora_unicode STATIC
  ${CMAKE_CURRENT_LIST_DIR}/src/unicode/UnicodeTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/unicode/UnicodeCaseData.cpp
)
target_include_directories(velmora_unicode PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)

# Generator of src/unicode/UnicodeCaseData.cpp. Built with everything, run
# only on request: cmake --build <dir> --target velmora_unicode_regenerate
add_library(velmora_unicode_gen STATIC ${CMAKE_CURRENT_LIST_DIR}/tools/CaseTableGenerator.cpp)
target_include_directories(velmora_unicode_gen PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tools)
target_link_libraries(velmora_unicode_gen PUBLIC velmora_unicode)

add_executable(velmora_unicode_generator ${CMAKE_CURRENT_LIST_DIR}/tools/UnicodeCaseGenerator.cpp)
target_link_libraries(velmora_unicode_generator PRIVATE velmora_unicode_gen)

set(VELMORA_UCD_DIR /usr/share/unicode CACHE PATH "Folder with UnicodeData.txt and DerivedAge.txt")
add_custom_target(velmora_unicode_regenerate
  COMMAND velmora_unicode_generator ${VELMORA_UCD_DIR}/UnicodeData.txt ${VELMORA_UCD_DIR}/DerivedAge.txt
          ${CMAKE_CURRENT_LIST_DIR}/src/unicode/UnicodeCaseData.cpp
  COMMENT "Regenerating the packed Unicode case tables"
  VERBATIM)

velmora_add_test(core_unicode_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/UnicodeTablesTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UnicodeTablesUnpackTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/UnicodeTablesDataTests.cpp
  LIBS velmora_unicode velmora_unicode_gen)
target_include_directories(core_unicode_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/unicode)
target_compile_definitions(core_unicode_tests PRIVATE VELMORA_UCD_DIR="${VELMORA_UCD_DIR}")
