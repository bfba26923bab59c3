/*
 * Shows a window's progress on its taskbar button through a COM object that is acquired at
 * construction and held until destruction.
 */
#include "orvo/win32/CTaskbarList.h"

namespace orvo::win32 {

CTaskbarList::CTaskbarList(winapi::HWND window) : m_window(window)
{
    void* taskbar = nullptr;
    // A failure, such as COM not being initialised on this thread, is not reported: progress is
    // simply not shown.
    if (winapi::SUCCEEDED(winapi::CoCreateInstance(winapi::CLSID_TaskbarList, nullptr,
                                                   winapi::CLSCTX_INPROC_SERVER, winapi::IID_ITaskbarList3,
                                                   &taskbar))) {
        m_taskbar = static_cast<winapi::ITaskbarList3*>(taskbar);
    }
}

CTaskbarList::~CTaskbarList()
{
    // Must come before Release, while the interface is still held.
    clearProgress();
    if (m_taskbar) {
        m_taskbar->Release();
    }
}

void CTaskbarList::setProgress(std::uint64_t completed, std::uint64_t total)
{
    if (m_taskbar) {
        m_taskbar->SetProgressValue(m_window, completed, total);
    }
}

void CTaskbarList::clearProgress()
{
    if (m_taskbar) {
        m_taskbar->SetProgressState(m_window, winapi::TBPF_NOPROGRESS);
    }
}

} // namespace orvo::win32
