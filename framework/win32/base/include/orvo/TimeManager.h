#pragma once

// The framework's clock and calendar. A time is a signed count of
// microseconds since 1900-01-01 00:00:00 UTC (for a local time: since that
// wall-clock moment in the local zone); the ...Millis forms use the same
// epoch in milliseconds.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <cstdint>

namespace orvo {

// Calendar parts of a time.
struct DateParts {
    std::int32_t year = 0;
    std::int32_t month = 0; // 1-12
    std::int32_t day = 0;   // 1-31
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;
    std::int32_t microsecond = 0; // 0-999, below the millisecond
    std::int32_t dayOfWeek = 0;   // 0 = Sunday
    // Local splits: the zone's offset from UTC without daylight time, in
    // microseconds (getTimeZoneBias); 0 for UTC splits.
    std::int64_t zoneOffset = 0;
    // Local splits: local minus UTC at that moment, in microseconds; 0 for
    // UTC splits.
    std::int64_t appliedOffset = 0;
};

// Operations that rest on others call them through the interface, so an
// override of one changes those built on it. Nothing throws.
class ITimeManager : public virtual IBase {
public:
    virtual std::int64_t nowMillis() = 0;
    virtual std::int64_t now() = 0;
    virtual void toLocalDatePartsMillis(DateParts& parts, std::int64_t millis) = 0;
    virtual void toLocalDateParts(DateParts& parts, std::int64_t time) = 0;
    virtual void toUTCDatePartsMillis(DateParts& parts, std::int64_t millis) = 0;
    virtual void toUTCDateParts(DateParts& parts, std::int64_t time) = 0;
    // The zone's offset from UTC in microseconds, without daylight time.
    virtual std::int64_t getTimeZoneBias() = 0;
    // Local minus UTC at the UTC time, in microseconds.
    virtual std::int64_t getLocalTimeOffset(std::int64_t time) = 0;
    virtual std::int64_t utcToLocal(std::int64_t time) = 0;
    virtual std::int64_t localToUtc(std::int64_t time) = 0;
    // The user's short date of the time's calendar day, without zone
    // conversion (pass a local time for local display); empty on failure.
    virtual String formatDate(std::int64_t time) = 0;
    // The user's time of day without seconds, same rules.
    virtual String formatTime(std::int64_t time) = 0;
    // Date, one space, time; the date alone without a time text; empty
    // without a date text.
    virtual String formatDateTime(std::int64_t time) = 0;
};

const P<ITimeManager>& getTimeManager();

} // namespace orvo
