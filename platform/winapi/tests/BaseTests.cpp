/*
 * Exercises the base of the winapi layer through its public calls: events and waits, handle
 * errors, the last error, global and local memory, text conversion and the private folders. The
 * tests share no fixture; the handle-based ones create their own objects and close them at the
 * end. Failures are judged by the return value and then by GetLastError, which has to be read
 * before another call can replace it.
 */
#include "winapi/kernel32.h"

#include <gtest/gtest.h>

#include <thread>

using namespace winapi;

TEST(Events, ManualResetStaysSignalledUntilReset)
{
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(e, nullptr);
    // A timeout of 0 polls: the wait returns at once with the present state instead of blocking.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 10), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(e));
}

TEST(Events, AutoResetReleasesOneWait)
{
    HANDLE e = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    // The event starts signalled, and the first successful wait used that signal up.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    CloseHandle(e);
}

TEST(Waits, MultipleObjectsReportsTheSignalledIndexAndWakesAcrossThreads)
{
    HANDLE events[3];
    for (auto& e : events)
        e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The delay gives the main thread time to block first, so the wait is woken from another
    // thread. The lambda uses events by reference, hence the join before the handles are closed.
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SetEvent(events[2]);
    });
    EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 5000), WAIT_OBJECT_0 + 2);
    setter.join();
    // Just the first two handles are passed, so events[2], which is still signalled, does not
    // count.
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_TIMEOUT);
    for (auto e : events)
        CloseHandle(e);
}

TEST(Handles, ClosedOrForeignHandlesFailWithInvalidHandle)
{
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_TRUE(CloseHandle(e));
    // Cleared first, so that the code read below must come from the failing CloseHandle.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(e));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(INVALID_HANDLE_VALUE));
}

TEST(LastError, IsPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD other = 1;
    // A new thread starts with its own last error of 0. The initial 1 in other proves that the
    // thread really wrote it.
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(GlobalMemory, MoveableBlocksLockToTheirDataAndKeepTheirSize)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 10u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), h);
    EXPECT_EQ(p[9], 0);
    p[0] = 42;
    // FALSE here means that the lock count fell to zero; NO_ERROR tells that apart from a failure.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), NO_ERROR);
    EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(h))[0], 42);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h); // already freed: refused, not freed twice
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(LocalMemory, FixedBlocksAreTheirOwnPointer)
{
    HLOCAL h = LocalAlloc(LPTR, 4);
    // A fixed block's handle is its address, so it can be read without a lock.
    EXPECT_EQ(static_cast<char*>(h)[3], 0);
    EXPECT_EQ(LocalFree(h), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

#include "base/Text.h"

#include <sys/stat.h>

TEST(Text, Utf16AndUtf8RoundTripAndRepairBadInput)
{
    // One character for each UTF-8 length from one to four bytes; the last is a surrogate pair in
    // UTF-16.
    const std::u16string text = u"a\u00e9\u20ac\U0001F600";
    EXPECT_EQ(detail::toUtf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(detail::toUtf16(detail::toUtf8(text)), text);
    // A lone surrogate has no UTF-8 form and becomes U+FFFD, which is EF BF BD.
    EXPECT_EQ(detail::toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(detail::toUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");   // overlong
    EXPECT_EQ(detail::toUtf16("x\xE2\x82"), u"x\uFFFD\uFFFD"); // cut short
}

TEST(PrivateFolders, AreOursAndClosedToOthers)
{
    std::string temp = detail::privateTempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '/');
    struct stat st;
    ASSERT_EQ(::stat(temp.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: 0700 is access for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::string run = detail::runtimeFolder();
    ASSERT_FALSE(run.empty());
    ASSERT_EQ(::stat(run.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}
