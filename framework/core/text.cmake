# Text algorithms of the core: the string formatter, number conversions,
# string comparers and the random number generator.
add_library(velmora_core_text STATIC
  src/text/NumberConversion.cpp
  src/text/Random.cpp
  src/text/StringComparers.cpp
  src/text/StringFormatter.cpp
)
target_link_libraries(velmora_core_text PUBLIC velmora_core)

velmora_add_test(core_text_tests
  SOURCES
    tests/AllocationProbe.cpp
    tests/TextComparerTests.cpp
    tests/TextFormatterTests.cpp
    tests/TextNumberConversionTests.cpp
    tests/TextRandomTests.cpp
  LIBS velmora_core_text
)

velmora_add_test(core_search_tests
  SOURCES
    tests/TextEditingTests.cpp
    tests/TextSearchTests.cpp
  LIBS velmora_core
)
