# Containers, enumerators, listener lists, hash tables, value lists, the
# string localizer, language codes and the worker manager of the orvo core.
add_library(velmora_core_collections STATIC
  src/collections/Array.cpp
  src/collections/FrailArray.cpp
  src/collections/HashTable.cpp
  src/collections/LanguageCode.cpp
  src/collections/MultiEnum.cpp
  src/collections/ObservableValueList.cpp
  src/collections/PartitionedBucket.cpp
  src/collections/StringLocalizer.cpp
  src/collections/ValueList.cpp
  src/collections/WorkerManager.cpp
)
target_link_libraries(velmora_core_collections PUBLIC velmora_core)

velmora_add_test(core_collections_tests
  SOURCES
    tests/CollectionArrayTests.cpp
    tests/ErrorClassTests.cpp
    tests/HashTableTests.cpp
    tests/ListenerListTests.cpp
    tests/MultiEnumTests.cpp
    tests/StringLocalizerTests.cpp
    tests/ValueListTests.cpp
    tests/WorkerManagerTests.cpp
  LIBS velmora_core_collections
)
