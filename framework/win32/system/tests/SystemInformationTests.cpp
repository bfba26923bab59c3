/*
 * Checks what the system information object reports about the real machine: monitors, work area
 * and the process table. The monitor tests take their index range from getMonitorCount(), and the
 * process test walks the table by the count that getProcessList() hands back. Nothing is faked, so
 * most checks are bounds rather than exact values.
 */
#include "orvo/Exceptions.h"
#include "orvo/win32/CSystemInformation.h"

#include "winapi/kernel32.h"

#include <gtest/gtest.h>

namespace {

using namespace orvo;

TEST(SystemInformationTest, MonitorsAndWorkAreaAreReported)
{
    auto info = createObject<win32::CSystemInformation>();
    std::int32_t count = info->getMonitorCount();
    ASSERT_GE(count, 1);
    for (std::int32_t n = 0; n < count; ++n) {
        std::int32_t left, top, width, height;
        info->getMonitorRect(n, left, top, width, height);
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
        EXPECT_GT(info->getMonitorBitsPerPixel(n), 0);
    }
    std::int32_t left, top, width, height;
    info->getWorkArea(left, top, width, height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

TEST(SystemInformationTest, MonitorIndexOutsideTheMonitorsIsRefused)
{
    auto info = createObject<win32::CSystemInformation>();
    std::int32_t count = info->getMonitorCount();
    std::int32_t left, top, width, height;
    // One below the range, the first index past it and one well past it; with two monitors these
    // are -1, 2 and 12.
    for (std::int32_t index : {-1, count, count + 10}) {
        EXPECT_THROW(info->getMonitorRect(index, left, top, width, height), CInvalidArgError) << index;
        EXPECT_THROW(info->getMonitorBitsPerPixel(index), CInvalidArgError) << index;
    }
}

TEST(SystemInformationTest, ProcessListHoldsThisProcessAndEndsWithZeroRecord)
{
    auto info = createObject<win32::CSystemInformation>();
    std::int32_t count = 0;
    const ProcessRecord* table = info->getProcessList(count);
    ASSERT_GE(count, 1);
    bool found = false;
    for (std::int32_t n = 0; n < count; ++n) {
        found = found || table[n].processId == winapi::GetCurrentProcessId();
    }
    EXPECT_TRUE(found);
    // The count leaves out the closing record, so reading table[count] is part of the contract.
    EXPECT_EQ(table[count].processId, 0u);
    EXPECT_EQ(table[count].parentProcessId, 0u);
    EXPECT_EQ(table[count].exeName[0], u'\0');
}

} // namespace
