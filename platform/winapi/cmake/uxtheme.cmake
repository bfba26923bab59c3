# uxtheme: the seven theme functions and our "Button" theme, exported by the
# built-in "uxtheme.dll" through a registrar that every target linking the
# area keeps.
add_library(velmora_winapi_uxtheme STATIC src/uxtheme/Theme.cpp src/uxtheme/Registrar.cpp)
target_include_directories(velmora_winapi_uxtheme PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_uxtheme PUBLIC velmora_winapi_user32 velmora_winapi_gdi32)

target_link_options(velmora_winapi_uxtheme INTERFACE "LINKER:--undefined=velmora_winapi_uxtheme_registrar")
list(APPEND WINAPI_LIBS velmora_winapi_uxtheme)
