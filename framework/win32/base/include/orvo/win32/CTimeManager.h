#pragma once

// The Windows time manager, and framework time to and from FILETIME.

#include "orvo/TimeManager.h"

#include "winapi/kernel32.h"

#include <cstdint>

namespace orvo::win32 {

// FILETIME (100 ns since 1601-01-01) to framework time, truncating toward
// zero.
std::int64_t fileTimeToTime(std::uint64_t fileTime);
std::uint64_t timeToFileTime(std::int64_t time);

class CTimeManager : public CObject, public virtual ITimeManager {
public:
    using SystemToLocalFunction = winapi::BOOL (*)(const winapi::TIME_ZONE_INFORMATION* zone,
                                                   const winapi::SYSTEMTIME* universalTime,
                                                   winapi::SYSTEMTIME* localTime);
    using LocalToSystemFunction = winapi::BOOL (*)(const winapi::TIME_ZONE_INFORMATION* zone,
                                                   const winapi::SYSTEMTIME* localTime,
                                                   winapi::SYSTEMTIME* universalTime);

    // Looks the zone conversions up in "kernel32.dll" where the system
    // version has them.
    CTimeManager();
    // With the given conversions; a null one is replaced by the manual
    // computation from the zone's transition rules.
    CTimeManager(LocalToSystemFunction localToSystem, SystemToLocalFunction systemToLocal);

    std::int64_t nowMillis() override;
    std::int64_t now() override;
    void toLocalDatePartsMillis(DateParts& parts, std::int64_t millis) override;
    void toLocalDateParts(DateParts& parts, std::int64_t time) override;
    void toUTCDatePartsMillis(DateParts& parts, std::int64_t millis) override;
    void toUTCDateParts(DateParts& parts, std::int64_t time) override;
    std::int64_t getTimeZoneBias() override;
    std::int64_t getLocalTimeOffset(std::int64_t time) override;
    std::int64_t utcToLocal(std::int64_t time) override;
    std::int64_t localToUtc(std::int64_t time) override;
    String formatDate(std::int64_t time) override;
    String formatTime(std::int64_t time) override;
    String formatDateTime(std::int64_t time) override;

    // A time against a zone transition rule in day-in-month form (month, day
    // of week, occurrence 1-5 with 5 the last, hour, minute): -1 before, 0 at,
    // 1 after the transition of the time's month and year.
    static int compareWithRule(const winapi::SYSTEMTIME& time, const winapi::SYSTEMTIME& rule);

private:
    void split(DateParts& parts, std::int64_t time, bool local);

    LocalToSystemFunction m_localToSystem;
    SystemToLocalFunction m_systemToLocal;
};

} // namespace orvo::win32
