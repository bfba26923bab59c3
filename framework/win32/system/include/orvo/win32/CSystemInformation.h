/*
 * Answers display and process queries from vectors held in the object, which a later query
 * overwrites; that shared storage is why calls must not overlap.
 */
#pragma once

#include "orvo/SystemInformation.h"

#include <vector>

namespace orvo::win32 {

class CSystemInformation : public CObject, public virtual ISystemInformation {
public:
    std::int32_t getMonitorCount() override;
    void getMonitorRect(std::int32_t index, std::int32_t& left, std::int32_t& top, std::int32_t& width,
                        std::int32_t& height) override;
    void getWorkArea(std::int32_t& left, std::int32_t& top, std::int32_t& width,
                     std::int32_t& height) override;
    std::int32_t getMonitorBitsPerPixel(std::int32_t index) override;
    const ProcessRecord* getProcessList(std::int32_t& count) override;

private:
    struct MonitorRecord {
        std::int32_t left, top, width, height, bitsPerPixel;
    };

    // Throws CError when the monitors cannot be enumerated.
    void enumerateMonitors();
    const MonitorRecord& monitorAt(std::int32_t index, const char* method);

    // Refilled by every monitor query, so a reference from monitorAt must not be kept across
    // another one.
    std::vector<MonitorRecord> m_monitors;
    std::int32_t m_processCount = 0;
    // Backs the pointer getProcessList returns; with the closing all-zero record, 3 processes take
    // 4 elements.
    std::vector<ProcessRecord> m_processes;
};

} // namespace orvo::win32
