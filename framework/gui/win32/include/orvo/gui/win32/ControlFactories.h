#pragma once

// The factories of the buttons, texts, edits, check boxes, select fields,
// menus and common dialogs, registered by the window system.

#include "orvo/gui/win32/IWin32WindowSystem.h"

namespace orvo::gui::win32 {

// Window factories get the Win32 window system (not counted).
void registerControlFactories(IWin32WindowSystem* system);
void registerDialogFactories(IWin32WindowSystem* system);

} // namespace orvo::gui::win32
