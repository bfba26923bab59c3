/*
 * Answers questions about the monitors, the desktop work area and the running processes by asking
 * Windows afresh on each call. Results are kept in member vectors that the next query of the same
 * kind rebuilds, so references and pointers into them are short-lived. The monitor methods all go
 * through enumerateMonitors, and those that take an index have it checked by monitorAt.
 */
#include "orvo/win32/CSystemInformation.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"

#include "winapi/gdi32.h"
#include "winapi/kernel32.h"
#include "winapi/user32.h"

#include <algorithm>
#include <typeinfo>

namespace orvo::win32 {

using namespace winapi;

void CSystemInformation::enumerateMonitors()
{
    m_monitors.clear();
    // The callback captures nothing, as a plain function pointer is required, so the object
    // travels through the data argument.
    auto callback = [](HMONITOR, HDC, LPRECT rect, LPARAM data) -> BOOL {
        auto* self = reinterpret_cast<CSystemInformation*>(data);
        // The depth is read from the device context of the whole screen, not from the monitor
        // being listed.
        HDC screen = GetDC(nullptr);
        int bitsPerPixel = GetDeviceCaps(screen, BITSPIXEL);
        ReleaseDC(nullptr, screen);
        // Edges become a position and a size: left -1920 and right 0 are stored as left -1920 and
        // width 1920.
        self->m_monitors.push_back(
            {rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, bitsPerPixel});
        return TRUE;
    };
    if (!EnumDisplayMonitors(nullptr, nullptr, callback, reinterpret_cast<LPARAM>(this))) {
        throw CError(localizeText("orvo.CSystemInformation.ErrorFetchingMonitorInfo",
                                  "Error while fetching monitor information"));
    }
}

const CSystemInformation::MonitorRecord& CSystemInformation::monitorAt(std::int32_t index, const char* method)
{
    // Refreshing first means the index is checked against the present monitors. The returned
    // reference is valid only until the next enumeration.
    enumerateMonitors();
    if (index < 0 || index >= static_cast<std::int32_t>(m_monitors.size())) {
        throw CInvalidArgError(String("index"), String(method), this, nullptr);
    }
    return m_monitors[static_cast<std::size_t>(index)];
}

std::int32_t CSystemInformation::getMonitorCount()
{
    enumerateMonitors();
    return static_cast<std::int32_t>(m_monitors.size());
}

void CSystemInformation::getMonitorRect(std::int32_t index, std::int32_t& left, std::int32_t& top,
                                        std::int32_t& width, std::int32_t& height)
{
    const MonitorRecord& monitor = monitorAt(index, "getMonitorRect");
    left = monitor.left;
    top = monitor.top;
    width = monitor.width;
    height = monitor.height;
}

void CSystemInformation::getWorkArea(std::int32_t& left, std::int32_t& top, std::int32_t& width,
                                     std::int32_t& height)
{
    // Starts as zeros, which are what the caller gets if the query fails.
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    left = area.left;
    top = area.top;
    width = area.right - area.left;
    height = area.bottom - area.top;
}

std::int32_t CSystemInformation::getMonitorBitsPerPixel(std::int32_t index)
{
    return monitorAt(index, "getMonitorBitsPerPixel").bitsPerPixel;
}

const ProcessRecord* CSystemInformation::getProcessList(std::int32_t& count)
{
    // Invalidates the pointer from the previous call. Emptying the vector also makes the later
    // resize build fresh records, so no old name shows behind a shorter new one.
    m_processes.clear();
    std::vector<PROCESSENTRY32W> entries;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32W entry{};
        // Process32FirstW fails unless the structure size is set beforehand.
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
            entries.push_back(entry);
        }
        CloseHandle(snapshot);
    }
    // One record more than there are processes, so the returned pointer is valid even when the
    // snapshot failed and the count is 0.
    m_processes.resize(entries.size() + 1);
    for (std::size_t n = 0; n < entries.size(); ++n) {
        ProcessRecord& record = m_processes[n];
        record.processId = entries[n].th32ProcessID;
        record.parentProcessId = entries[n].th32ParentProcessID;
        const WCHAR* name = entries[n].szExeFile;
        // The search is limited to the 260 characters of the source field, and the copy to 511
        // characters.
        std::size_t length = std::find(name, name + 260, u'\0') - name;
        std::copy(name, name + std::min<std::size_t>(length, 511), record.exeName);
    }
    m_processCount = static_cast<std::int32_t>(entries.size());
    count = m_processCount;
    return m_processes.data();
}

} // namespace orvo::win32
