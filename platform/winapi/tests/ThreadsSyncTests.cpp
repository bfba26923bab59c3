/*
 * Checks error texts, critical sections, mutexes, threads and thread-local storage of a
 * Win32-style API running on a Unix system. Ownership, last error and TLS values all belong to the
 * calling thread, so many checks run a lambda through onOtherThread and compare what that thread
 * sees with what the test thread sees. The mutex tests share a fixture that gives them their own
 * runtime folder, and MutexHolder adds a second process competing for the same name. Thread tests
 * hold their threads back with events, so the expected state is fixed when it is checked.
 */
#include "ThreadsTestSupport.h"
#include "base/Text.h"
#include "winapi/kernel32.h"

#include <gtest/gtest.h>
#include <testsupport/ChildProcess.h>
#include <testsupport/TempDir.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

using namespace winapi;

namespace {

// Returns the system text for a code, or an empty string if there is none. On failure the last
// error stays as FormatMessageW set it, which the unknown-code test reads after this call.
std::u16string errorText(DWORD code)
{
    LPWSTR text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer
    // to fill in, hence the cast. No insert arguments are passed, so inserts have to be ignored.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (length == 0)
        return std::u16string();
    // The copy must be made before LocalFree; the length leaves out the terminating null.
    std::u16string result(text, length);
    EXPECT_EQ(LocalFree(text), nullptr);
    return result;
}

// A mutex name no other test run uses.
std::u16string uniqueName(const char* topic)
{
    // The process id separates test processes running at the same time, the counter separates
    // calls within one: topic "shared" in process 4711 gives "velmora-test-shared-4711-0" on the
    // first call.
    static std::atomic<int> counter{0};
    const std::string name = "velmora-test-" + std::string(topic) + "-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter++);
    // Widens byte by byte, which is right only for ASCII topics.
    return std::u16string(name.begin(), name.end());
}

// Runs `body` on another thread and waits for it.
template <class F> auto onOtherThread(F body)
{
    // The result type must be default-constructible and assignable. The join ends the thread
    // before the result is read, so no lock is needed. The last error is per thread, so a body
    // that wants it has to read it itself.
    decltype(body()) result{};
    std::thread([&] { result = body(); }).join();
    return result;
}

} // namespace

TEST(ErrorTexts, SystemCodesHaveEnglishTextsEndingInLineBreak)
{
    const DWORD codes[] = {2,   3,   5,   6,   8,   32,  80,  87,  109, 122,
                           126, 127, 145, 183, 231, 234, 259, 288, 535, 997};
    for (DWORD code : codes) {
        const std::u16string text = errorText(code);
        // Stops the test here because substr below would throw on a text shorter than two
        // characters.
        ASSERT_GT(text.size(), 2u) << code;
        EXPECT_EQ(text.substr(text.size() - 2), u"\r\n") << code;
        // errorText leaves inserts unexpanded, so a percent sign would show up as a raw
        // placeholder.
        EXPECT_EQ(text.find(u'%'), std::u16string::npos) << code;
    }
    EXPECT_EQ(errorText(ERROR_ACCESS_DENIED), u"Access is denied.\r\n");
    EXPECT_EQ(errorText(ERROR_FILE_NOT_FOUND), u"The system cannot find the file specified.\r\n");
}

TEST(ErrorTexts, UnknownCodeFailsAndSmallBufferIsRefused)
{
    SetLastError(0);
    EXPECT_EQ(errorText(123456), u"");
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);

    WCHAR small[8];
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, small, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    WCHAR large[64];
    // The 19 is the 17 characters of "Access is denied." plus CR and LF, without the terminator.
    // With it 20 units are needed, so the buffer of 8 above is refused and this one of 64 is
    // enough.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, large, 64, nullptr), 19u);
    EXPECT_EQ(std::u16string(large), u"Access is denied.\r\n");
    // The source string is valid and the buffer large enough, so the refusal can only concern this
    // way of formatting.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"x", 0, 0, large, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CriticalSections, AreRecursiveForTheOwnerAndTryEnterNeverWaits)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    EXPECT_FALSE(onOtherThread([&] { return TryEnterCriticalSection(&section); }));
    // The section was entered twice, so one leave still keeps other threads out; only the second
    // frees it.
    LeaveCriticalSection(&section);
    EXPECT_FALSE(onOtherThread([&] { return TryEnterCriticalSection(&section); }));
    LeaveCriticalSection(&section);
    // Entering and leaving happen on the same thread, since only the owner may leave and the
    // section must be free before it is deleted.
    EXPECT_TRUE(onOtherThread([&] {
        const BOOL entered = TryEnterCriticalSection(&section);
        if (entered)
            LeaveCriticalSection(&section);
        return entered;
    }));
    DeleteCriticalSection(&section);
}

// Lock files go to a runtime folder of the test's own.
class Mutexes : public ::testing::Test {
protected:
    testsupport::TempDir m_runtime;
    // Must stay declared after m_runtime: its initialiser uses that folder's path, and it is
    // destroyed first, while the folder still exists.
    ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.path().string()};
};

TEST_F(Mutexes, OwnershipIsRecursiveAndOnlyTheOwnerReleases)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_TIMEOUT);
    EXPECT_EQ(onOtherThread([&] {
                  // Stored before GetLastError is called, because the order in which make_pair's
                  // arguments are evaluated is not fixed.
                  const BOOL released = ReleaseMutex(mutex);
                  return std::make_pair(released, GetLastError());
              }),
              std::make_pair(FALSE, ERROR_NOT_OWNER));
    EXPECT_TRUE(ReleaseMutex(mutex));
    // Two waits against one release leave a count of one, so the mutex is still held.
    EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_EQ(onOtherThread([&] {
                  const DWORD r = WaitForSingleObject(mutex, 0);
                  // Released on the thread that took it; ending as owner would leave the mutex
                  // abandoned.
                  ReleaseMutex(mutex);
                  return r;
              }),
              WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(mutex));
}

TEST_F(Mutexes, InitialOwnerOwnsAtOnce)
{
    HANDLE mutex = CreateMutexW(nullptr, TRUE, uniqueName("initial").c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(mutex, 0); }), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    // Initial ownership counts once, so a second release has nothing left to give up.
    EXPECT_FALSE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST_F(Mutexes, SameNameGivesOneSharedMutex)
{
    const std::u16string name = uniqueName("shared");
    HANDLE first = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(second, nullptr);
    // Opening an existing name succeeds with a valid handle; only the last error tells it from
    // creating a new mutex, which is why a fresh creation must report ERROR_SUCCESS above.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(first, second);

    // Ownership belongs to the thread and the mutex, not to the handle: taking it through both
    // handles makes a count of two, and each release may go through either one.
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(onOtherThread([&] { return WaitForSingleObject(second, 0); }), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(second));
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_EQ(onOtherThread([&] {
                  const DWORD r = WaitForSingleObject(second, 0);
                  ReleaseMutex(second);
                  return r;
              }),
              WAIT_OBJECT_0);
    CloseHandle(first);
    CloseHandle(second);
}

TEST_F(Mutexes, WaiterWakesWhenTheOwnerReleases)
{
    HANDLE mutex = CreateMutexW(nullptr, TRUE, uniqueName("wake").c_str());
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread waiter([&] {
        // Signals just before the wait, so the release may come slightly before or after the
        // waiter blocks. Both orders must end in WAIT_OBJECT_0.
        SetEvent(taken);
        EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_OBJECT_0);
        ReleaseMutex(mutex);
    });
    EXPECT_EQ(WaitForSingleObject(taken, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    waiter.join();
    CloseHandle(taken);
    CloseHandle(mutex);
}

TEST_F(Mutexes, EndedOwnerLeavesTheMutexAbandonedOnce)
{
    // Runs once for an unnamed and once for a named mutex. The literal only selects the named
    // case; the real name comes from uniqueName.
    for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"abandoned"}) {
        const std::u16string unique = name ? uniqueName("abandoned") : std::u16string();
        HANDLE mutex = CreateMutexW(nullptr, FALSE, name ? unique.c_str() : nullptr);
        std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).join();
        // WAIT_ABANDONED still grants ownership, once: the next release succeeds and the one after
        // it fails. The later wait gives plain WAIT_OBJECT_0 because the abandoned state is
        // reported a single time.
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
        EXPECT_TRUE(ReleaseMutex(mutex));
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(mutex));
        CloseHandle(mutex);
    }
}

TEST_F(Mutexes, LockFileNameStaysInsideTheRuntimeFolder)
{
    namespace fs = std::filesystem;
    const std::string folder = detail::runtimeFolder();
    ASSERT_FALSE(folder.empty());
    const std::u16string tag = uniqueName("path");
    // Every dot, slash and backslash here must be escaped in the file name: "../" becomes
    // "%2E%2E%2F" and "x\y" becomes "x%5Cy", while the tag's letters, digits and hyphens stay as
    // they are.
    const std::u16string name = u"../" + tag + u"/x\\y";
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    const std::string tag8 = detail::toUtf8(tag);
    EXPECT_TRUE(fs::exists(folder + "mutex-%2E%2E%2F" + tag8 + "%2Fx%5Cy.lock"));
    // The folder ends in a slash, so the first parent_path only strips that and the second goes up
    // one level: "/a/b/" gives "/a/b", then "/a". That is where ".." would lead from the folder.
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path().parent_path() / tag8));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    fs::remove(folder + "mutex-%2E%2E%2F" + tag8 + "%2Fx%5Cy.lock");

    // Longer than the 255 bytes that common file systems allow for one file name, yet creating and
    // taking the mutex must still work.
    const std::u16string longName(2000, u'n');
    HANDLE hashed = CreateMutexW(nullptr, FALSE, longName.c_str());
    ASSERT_NE(hashed, nullptr);
    EXPECT_EQ(WaitForSingleObject(hashed, 0), WAIT_OBJECT_0);
    ReleaseMutex(hashed);
    CloseHandle(hashed);
}

// A child process that takes the named mutex and holds it until its standard
// input closes.
class MutexHolder {
public:
    // The helper program widens its argument byte by byte, so the name must be ASCII for both
    // processes to mean the same mutex. ASSERT macros return from the function and cannot be used
    // in a constructor, hence EXPECT.
    explicit MutexHolder(const std::u16string& name)
        : m_child(THREADS_MUTEX_HOLDER, {detail::toUtf8(name)}, piped())
    {
        EXPECT_TRUE(m_child.isStarted());
    }

    // "owned" or "busy".
    std::string report() { return m_child.readLine(); }

    // Lets the child end without releasing the mutex, and waits for it.
    void finish()
    {
        // Must come before the wait: the helper loops reading its input and ends only when that
        // closes.
        m_child.closeInput();
        m_child.wait();
    }

private:
    static testsupport::ChildOptions piped()
    {
        testsupport::ChildOptions options;
        // Input keeps the helper alive until finish(), output carries the line that report()
        // reads.
        options.pipeInput = options.pipeOutput = true;
        return options;
    }

    testsupport::ChildProcess m_child;
};

TEST_F(Mutexes, NamedMutexIsSharedWithOtherProcesses)
{
    const std::u16string name = uniqueName("process");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    {
        MutexHolder holder(name);
        // Reading the line also waits until the helper has tried the mutex, so the checks below do
        // not race with its start.
        ASSERT_EQ(holder.report(), "owned");
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
        EXPECT_EQ(WaitForSingleObject(mutex, 20), WAIT_TIMEOUT);
        holder.finish(); // ends without releasing: the lock goes with the process
    }
    // Unlike a thread of this process that ended as owner, another process that ended while
    // holding the mutex is expected to give WAIT_OBJECT_0, not WAIT_ABANDONED.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    {
        MutexHolder holder(name);
        EXPECT_EQ(holder.report(), "busy");
    }
    EXPECT_TRUE(ReleaseMutex(mutex));
    {
        MutexHolder holder(name);
        ASSERT_EQ(holder.report(), "owned");
        // A waiter here sees the lock go when the other process ends.
        std::thread ender([&] { holder.finish(); });
        EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_OBJECT_0);
        ender.join();
        EXPECT_TRUE(ReleaseMutex(mutex));
    }
    CloseHandle(mutex);
}

namespace {

DWORD returnParameter(LPVOID parameter)
{
    // The pointer carries a plain number and is never dereferenced; it comes back as the exit
    // code.
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(parameter));
}

// The exit code tells the test what happened: 7 if the event came, 8 if the wait timed out or
// failed.
unsigned waitForEvent(void* event)
{
    return WaitForSingleObject(static_cast<HANDLE>(event), 10000) == WAIT_OBJECT_0 ? 7u : 8u;
}

unsigned reportThreadId(void* target)
{
    *static_cast<DWORD*>(target) = GetCurrentThreadId();
    return 0;
}

} // namespace

TEST(Threads, HandleIsSignalledAtExitWithTheExitCode)
{
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, returnParameter, reinterpret_cast<LPVOID>(1234), 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    // Waiting does not use up a thread's signalled state, so a second wait succeeds at once.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 1234u);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_FALSE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Threads, RunningThreadIsStillActiveAndOutlivesItsHandle)
{
    // Manual reset matters: the thread's own wait would consume an auto-reset event, and the later
    // wait for both handles could then not be met.
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    unsigned id = 0;
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, waitForEvent, go, 0, &id));
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    // Certain at this point, because the thread is blocked until go is set.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

    HANDLE both[] = {go, thread};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(go);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(thread);

    // Closing the only handle does not stop the thread.
    ResetEvent(go);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Lives on this stack frame while the thread uses it. The thread reads both handles before it
    // signals done, so the test must wait for done before it returns.
    struct Job {
        HANDLE go, done;
    } job{go, done};
    HANDLE detached = CreateThread(
        nullptr, 64 * 1024,
        [](LPVOID p) -> DWORD {
            auto* j = static_cast<Job*>(p);
            WaitForSingleObject(j->go, 10000);
            SetEvent(j->done);
            return 0;
        },
        &job, 0, nullptr);
    ASSERT_NE(detached, nullptr);
    // Closed while the thread is still waiting for go, so signalling done proves that it ran on
    // without a handle.
    EXPECT_TRUE(CloseHandle(detached));
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
    CloseHandle(done);
    CloseHandle(go);
}

TEST(Threads, ReportedIdIsTheThreadsOwnId)
{
    DWORD seen = 0;
    unsigned id = 0;
    auto thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, reportThreadId, &seen, 0, &id));
    ASSERT_NE(thread, nullptr);
    // The thread writes to seen, so it may be read only once the thread has ended.
    WaitForSingleObject(thread, 10000);
    EXPECT_EQ(seen, id);
    CloseHandle(thread);
}

TEST(Threads, BadStartFailsWithErrnoAndLastError)
{
    errno = 0;
    SetLastError(0);
    // Failure is a zero return here, not null as for CreateThread, and both errno and the last
    // error must be set.
    EXPECT_EQ(_beginthreadex(nullptr, 0, nullptr, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The start routine is valid, so the suspended flag alone causes the refusal.
    EXPECT_EQ(CreateThread(nullptr, 0, returnParameter, nullptr, CREATE_SUSPENDED, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Threads, PriorityAcceptsTheWindowsLevelsOnly)
{
    HANDLE thread = CreateThread(nullptr, 0, returnParameter, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The thread returns at once and may already have ended; its open handle must still accept
    // these levels.
    for (int priority : {-15, -2, -1, 0, 1, 2, 15})
        EXPECT_TRUE(SetThreadPriority(thread, priority)) << priority;
    // 7, -3 and 3 lie between -15 and 15, so a plain range check would wrongly accept them.
    for (int priority : {7, -3, 3, 16}) {
        EXPECT_FALSE(SetThreadPriority(thread, priority)) << priority;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    EXPECT_FALSE(SetThreadPriority(thread, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Threads, SleepsReturn)
{
    Sleep(0);
    Sleep(1);
    // Zero means that the full time passed.
    EXPECT_EQ(SleepEx(1, FALSE), 0u);
}

TEST(ThreadLocalStorage, ValuesArePerThreadAndFreedIndexesAreRefused)
{
    const DWORD index = TlsAlloc();
    ASSERT_NE(index, TLS_OUT_OF_INDEXES);
    int mine = 0, theirs = 0;
    // A value other than success, to show that a successful TlsGetValue clears it. That is how a
    // stored null is told from a failure.
    SetLastError(99);
    EXPECT_EQ(TlsGetValue(index), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(TlsSetValue(index, &mine));
    EXPECT_EQ(onOtherThread([&] {
                  // Must be null although the test thread has already stored a value under the
                  // same index.
                  LPVOID before = TlsGetValue(index);
                  TlsSetValue(index, &theirs);
                  return before == nullptr && TlsGetValue(index) == &theirs;
              }),
              true);
    EXPECT_EQ(TlsGetValue(index), &mine);

    EXPECT_TRUE(TlsFree(index));
    EXPECT_EQ(TlsGetValue(index), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(TlsSetValue(index, &mine));
    EXPECT_FALSE(TlsFree(index));
    EXPECT_EQ(TlsGetValue(TLS_OUT_OF_INDEXES), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // An index handed out again starts empty.
    const DWORD again = TlsAlloc();
    ASSERT_NE(again, TLS_OUT_OF_INDEXES);
    // If the same index comes back, the pointer this thread stored before TlsFree must not show
    // through.
    EXPECT_EQ(TlsGetValue(again), nullptr);
    EXPECT_TRUE(TlsFree(again));
}
