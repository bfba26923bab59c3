# wxWidgets 3.2 (GTK 3) as one interface target, velmora_wx (base, core, xml,
# richtext, html, adv), so modules link wx like any other library instead of
# changing directory-wide flags.
#
# velmora_wx_pch(<target>) gives a target the shared precompiled wx header.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS richtext html xml adv core base)

function(velmora_wx_target name)
  set(flags ${ARGN})
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${name} INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(${name} INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(${name} INTERFACE ${flags})
endfunction()

velmora_wx_target(velmora_wx ${wxWidgets_LIBRARIES})

# Precompiled header shared by every wx module: one compile of <wx/wx.h>.
add_library(velmora_wx_pch_host STATIC ${CMAKE_CURRENT_LIST_DIR}/wx_pch.cpp)
target_link_libraries(velmora_wx_pch_host PUBLIC velmora_wx)
target_precompile_headers(velmora_wx_pch_host PRIVATE <wx/wx.h>)

function(velmora_wx_pch target)
  target_precompile_headers(${target} REUSE_FROM velmora_wx_pch_host)
endfunction()
