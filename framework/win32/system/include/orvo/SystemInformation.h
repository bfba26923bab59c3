#pragma once

// Facts about the machine's displays and running processes, for the
// application's system report. Calls must not overlap.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

namespace orvo {

struct ProcessRecord {
    std::uint32_t processId = 0;
    std::uint32_t parentProcessId = 0;
    char16_t exeName[512] = {};
};

class ISystemInformation : public virtual IBase {
public:
    // Every monitor query enumerates the monitors afresh.
    virtual std::int32_t getMonitorCount() = 0;
    // Virtual-screen pixels. An index outside the monitors throws
    // CInvalidArgError.
    virtual void getMonitorRect(std::int32_t index, std::int32_t& left, std::int32_t& top,
                                std::int32_t& width, std::int32_t& height) = 0;
    // The primary monitor's work area.
    virtual void getWorkArea(std::int32_t& left, std::int32_t& top, std::int32_t& width,
                             std::int32_t& height) = 0;
    virtual std::int32_t getMonitorBitsPerPixel(std::int32_t index) = 0;
    // count records and one all-zero record after them, valid until the next
    // call or the object's destruction.
    virtual const ProcessRecord* getProcessList(std::int32_t& count) = 0;
};

const P<ISystemInformation>& getSystemInformation();

} // namespace orvo
