#pragma once

// Progress in a window's taskbar button through the shell's taskbar list.
// Where the taskbar list is not available every operation does nothing.
// Belongs to the GUI thread of its window.

#include "orvo/Object.h"

#include "winapi/ole32.h"

#include <cstdint>

namespace orvo::win32 {

class CTaskbarList : public CObject {
public:
    explicit CTaskbarList(winapi::HWND window);
    ~CTaskbarList() override;

    void setProgress(std::uint64_t completed, std::uint64_t total);
    void clearProgress();

    bool isAvailable() const noexcept { return m_taskbar != nullptr; }

private:
    winapi::ITaskbarList3* m_taskbar = nullptr;
    winapi::HWND m_window;
};

} // namespace orvo::win32
