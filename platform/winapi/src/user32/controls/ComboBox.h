#pragma once
// Internal: what the combo box and its drop list share.

#include "user32/controls/Control.h"

#include <string>
#include <vector>

namespace winapi::detail {

struct ComboItem {
    std::u16string text;
    ULONG_PTR data = 0;
};

struct ComboState : ControlState {
    std::vector<ComboItem> items;
    int selection = -1;
    int itemHeight = 0;    // 0 until measured or set
    int droppedHeight = 0; // the height asked for: field and list
    HWND list = nullptr;   // the "ComboLBox" popup
    HWND edit = nullptr;   // CBS_DROPDOWN's field
    bool dropped = false;
    int hot = -1;        // the list's highlighted item
    int top = 0;         // the list's first visible item
    int listRows = 1;    // items the open list shows
    bool sizing = false; // our own SetWindowPos to the field height
};

// Paints the open list; scrolls it (WM_VSCROLL codes and the wheel).
void paintComboList(HWND combo, HWND list, HDC dc, ComboState& state);
void scrollComboList(HWND combo, ComboState& state, int top);

} // namespace winapi::detail
