# uxtheme: the seven theme functions and our "Button" theme, exported by the
# built-in "uxtheme.dll" through a registrar compiled into every target that
# links the area.
add_library(velmora_winapi_uxtheme STATIC src/uxtheme/Theme.cpp)
target_include_directories(velmora_winapi_uxtheme PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_uxtheme PUBLIC velmora_winapi_user32 velmora_winapi_gdi32)

target_sources(velmora_winapi_uxtheme INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/src/uxtheme/Registrar.cpp)
list(APPEND WINAPI_LIBS velmora_winapi_uxtheme)
