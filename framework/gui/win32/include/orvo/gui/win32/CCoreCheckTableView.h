#pragma once

// The table view with a check mark before every row: the checked bit of the
// portable row, shown through state images asked for on demand and toggled
// by a click on the row.

#include "orvo/gui/win32/CCoreTableView.h"

namespace orvo::gui::win32 {

class CCoreCheckTableView : public CCoreTableView, public virtual ICoreCheckTableView {
public:
    static P<CCoreCheckTableView> create(IWindow* window, IWin32WindowSystem* windowSystem);

    CCoreCheckTableView(ICheckTableView* table, IWin32WindowSystem* windowSystem, winapi::HWND window);
    ~CCoreCheckTableView() override;

    // CCastError for an icon without a handle, the control unchanged.
    void setCheckIcons(IIcon* unchecked, IIcon* checked) override;

protected:
    bool onMouseButton(winapi::LRESULT* result, winapi::UINT message, winapi::WPARAM wParam, std::int32_t x,
                       std::int32_t y) override;
    bool onGetDispInfoWide(winapi::LRESULT* result, winapi::NMLVDISPINFOW* info) override;
    bool onGetDispInfoNarrow(winapi::LRESULT* result, winapi::NMLVDISPINFOA* info) override;
    std::int32_t measureColumnWidth(std::int32_t index) override;
    void showRowState(std::int32_t index, ITableViewRow* row) override;
    void convertNativeState(std::uint32_t* state, std::uint32_t* mask, std::uint32_t nativeState,
                            std::uint32_t nativeMask) override;

private:
    // The state-image field for the row at an index.
    winapi::UINT checkStateOf(std::int32_t index);
    std::int32_t hitItem(std::int32_t x, std::int32_t y);

    winapi::HIMAGELIST m_stateImages = nullptr;
    // The row under the last press that may toggle, -1 for none.
    std::int32_t m_pressedItem = -1;
};

} // namespace orvo::gui::win32
