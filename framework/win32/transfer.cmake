# Clipboard and drag data objects: IMultiFormatData offered as an OLE data
# object, and OLE data objects read back into IMultiFormatData.
add_library(velmora_win32_transfer STATIC
  src/transfer/CDataObjectToMultiFormatData.cpp
  src/transfer/CMultiFormatDataToDataObject.cpp
  src/transfer/TransferFormats.cpp
  src/transfer/TransferObjectTable.cpp
)
target_include_directories(velmora_win32_transfer PUBLIC include PRIVATE src)
target_link_libraries(velmora_win32_transfer PUBLIC velmora_core_collections velmora_win32_streams velmora_winapi)

velmora_add_test(win32_transfer_tests
  SOURCES
    tests/DataObjectTests.cpp
    tests/TransferRoundTripTests.cpp
  LIBS velmora_win32_transfer
)
