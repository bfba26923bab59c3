# USER32 and GDI32: windows, the message queue joined to GLib, timers, key state, displays.
add_library(velmora_winapi_user32 STATIC
  src/user32/Window.cpp
)
target_include_directories(velmora_winapi_user32 PUBLIC include PRIVATE src)
target_link_libraries(velmora_winapi_user32 PUBLIC velmora_winapi_base)
list(APPEND WINAPI_LIBS velmora_winapi_user32)
