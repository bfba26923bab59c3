# Unicode case tables (orvo::CUnicodeTables): library velmora_unicode.
add_library(velmora_unicode INTERFACE)
