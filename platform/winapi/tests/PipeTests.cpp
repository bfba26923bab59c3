/*
 * Drives named pipes from both ends inside one process, and once against a child process, using
 * the Win32-style calls and the raw handle I/O helpers. A test usually creates the server instance
 * first and the client after it, since opening a name without an instance fails, then writes at
 * one end and compares what arrives at the other. The fixture collects the handles and closes them
 * after each test, and a global environment redirects the runtime folder before the first test.
 * Large transfers run the writer on a second thread. Error codes are read directly after the
 * failing call, before another call can replace them.
 */
#include "base/KernelObject.h"
#include "base/Text.h"
#include "pipes/PipeClient.h"

#include "PipeTestIo.h"
#include "winapi/kernel32.h"

#include <testsupport/ChildProcess.h>
#include <testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace winapi;
using namespace winapi::pipetest;

namespace {

// Pipes of these tests live in a runtime folder of their own.
class RuntimeFolderEnvironment : public ::testing::Environment {
public:
    // Runs once, before the first test. A test's fixture is constructed later, so m_folder below
    // is already computed with the new variable in place.
    void SetUp() override
    {
        m_dir = std::make_unique<testsupport::TempDir>();
        ::setenv("XDG_RUNTIME_DIR", m_dir->path().c_str(), 1);
    }
    void TearDown() override { m_dir.reset(); }

private:
    // A pointer, because the environment object is built during static initialisation while the
    // folder should exist only from SetUp to TearDown.
    std::unique_ptr<testsupport::TempDir> m_dir;
};

// The initialiser does the work: it registers the environment before the tests are run. GoogleTest
// owns the object and deletes it, so it must not be deleted through this pointer.
const auto* const runtimeEnvironment = ::testing::AddGlobalTestEnvironment(new RuntimeFolderEnvironment);

constexpr DWORD guardMs = 10000; // failure guard only

// Reads exactly `size` bytes with as many reads as it takes (the client's way).
std::string readExactly(HANDLE h, std::size_t size)
{
    // The result has its full size from the start and is filled in place. If 4096 bytes arrive as
    // 1000 and 3096, the second read goes to offset 1000 and asks for the remaining 3096. A size
    // of 0 makes no read at all.
    std::string out(size, '\0');
    std::size_t total = 0;
    while (total < size) {
        DWORD done = 0;
        // The error text takes the place of the data, so the comparison in the test fails and
        // prints the code.
        if (!pipeRead(h, out.data() + total, static_cast<DWORD>(size - total), &done))
            return "read failed: " + std::to_string(GetLastError());
        total += done;
    }
    return out;
}

std::string pattern(std::size_t size)
{
    std::string s(size, '\0');
    // The product with 7 alone would repeat every 256 bytes; the second term moves it on by one
    // every 251 bytes. Byte 0 is 0, while byte 256 is 1792 + 1 cut to eight bits, which is 1.
    // Shifted or repeated blocks therefore show up in a comparison.
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
}

// Holds one unique pipe name and the open handles of a test. server() and client() read m_path
// when they are called, so a test that assigns a new path moves both of them to another pipe.
class PipeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Closes what the test left open, in the order of creation. The results are ignored here,
        // whereas close() checks them.
        for (HANDLE h : m_handles)
            CloseHandle(h);
    }

    HANDLE track(HANDLE h)
    {
        // Filters both failure values: pipe calls fail with INVALID_HANDLE_VALUE, CreateEventW
        // with null. The handle is passed through unchanged so that the test can still check it.
        if (h != INVALID_HANDLE_VALUE && h)
            m_handles.push_back(h);
        return h;
    }
    void close(HANDLE h)
    {
        // Must leave the list, or TearDown would close the same value a second time. Inside the
        // fixture this member hides the POSIX function, which is why descriptors are closed with
        // ::close.
        std::erase(m_handles, h);
        EXPECT_TRUE(CloseHandle(h));
    }

    HANDLE server(DWORD maxInstances = PIPE_UNLIMITED_INSTANCES, DWORD openMode = PIPE_ACCESS_DUPLEX,
                  DWORD pipeMode = messagePipe)
    {
        // Both buffers are 16384 bytes, so the 1 MiB messages used below are 64 times as large as
        // either.
        return track(CreateNamedPipeW(m_path.c_str(), openMode, pipeMode, maxInstances, 16384, 16384,
                                      0xFFFFFFFF, nullptr));
    }
    // The client end starts in byte read mode even though the server uses message mode. A test
    // that wants to see message boundaries has to switch it with SetNamedPipeHandleState.
    HANDLE client() { return track(detail::openPipeClient(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0)); }
    // Manual reset and initially unsignalled, so a successful wait leaves the event set.
    HANDLE event() { return track(CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

    static std::u16string uniquePath(const std::string& stem)
    {
        // The process id keeps apart test programs running at the same time, the counter keeps
        // apart the names within one. In process 412 the first stem might become
        // velmora-test-412-0 and the next velmora-test-412-1.
        static std::atomic<int> counter{0};
        return detail::toUtf16("\\\\.\\pipe\\" + stem + "-" + std::to_string(::getpid()) + "-" +
                               std::to_string(counter++));
    }

    std::u16string m_path = uniquePath("velmora-test");
    std::vector<HANDLE> m_handles;
};

TEST_F(PipeTest, MessagesOfEverySizeTravelBothWays)
{
    HANDLE s = server();
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    HANDLE c = client();
    ASSERT_NE(c, INVALID_HANDLE_VALUE) << GetLastError();

    // Covers the empty message, one byte, a size below the pipe buffers, and one above both them
    // and the 65536-byte buffer of readMessage. With full buffers the last takes 16 reads, of
    // which the first 15 report ERROR_MORE_DATA.
    for (std::size_t size : {0u, 1u, 4096u, 1u << 20}) {
        SCOPED_TRACE(size);
        const std::string data = pattern(size);
        // Large messages block the writer until the reader takes them.
        auto toServer = std::async(std::launch::async, [&] { return pipeWrite(c, data); });
        EXPECT_EQ(readMessage(s), data);
        // Collected only after the read: a writer blocked on a large message would otherwise wait
        // for this thread while this thread waits for it.
        EXPECT_TRUE(toServer.get());

        auto toClient = std::async(std::launch::async, [&] { return pipeWrite(s, data); });
        // For size 0 this reads nothing, so the empty message stays queued; the byte-mode read of
        // the next round passes over it.
        EXPECT_EQ(readExactly(c, size), data); // byte mode: boundaries are not seen
        EXPECT_TRUE(toClient.get());
    }

    DWORD mode = PIPE_READMODE_MESSAGE;
    // The previous round consumed its whole 1 MiB, so no old bytes stand in front of the first
    // message read in the new mode.
    ASSERT_TRUE(SetNamedPipeHandleState(c, &mode, nullptr, nullptr));
    for (std::size_t size : {0u, 1u, 4096u, 1u << 20}) {
        SCOPED_TRACE(size);
        const std::string data = pattern(size);
        auto toClient = std::async(std::launch::async, [&] { return pipeWrite(s, data); });
        EXPECT_EQ(readMessage(c), data);
        EXPECT_TRUE(toClient.get());
    }
}

TEST_F(PipeTest, ShortMessageReadGivesMoreDataAndKeepsTheRest)
{
    HANDLE s = server();
    HANDLE c = client();
    ASSERT_NE(c, INVALID_HANDLE_VALUE);
    // Queues messages of 10, 0 and 4 bytes before the first read. They are small enough to be
    // written without a reader on another thread.
    ASSERT_TRUE(pipeWrite(c, "0123456789"));
    ASSERT_TRUE(pipeWrite(c, ""));
    ASSERT_TRUE(pipeWrite(c, "next"));

    char buffer[100] = {};
    DWORD done = 0;
    // A message cut short counts as a failed read, yet the 3 bytes have been delivered and `done`
    // is valid. A caller must check for ERROR_MORE_DATA before it discards the buffer.
    EXPECT_FALSE(pipeRead(s, buffer, 3, &done));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(std::string(buffer, done), "012");

    DWORD total = 0, left = 0;
    ASSERT_TRUE(PeekNamedPipe(s, nullptr, 0, nullptr, &total, &left));
    // The total covers all queued messages, 7 + 0 + 4 = 11, while `left` covers only the rest of
    // the message that was cut.
    EXPECT_EQ(total, 11u);
    EXPECT_EQ(left, 7u);

    ASSERT_TRUE(pipeRead(s, buffer, sizeof buffer, &done));
    EXPECT_EQ(std::string(buffer, done), "3456789");
    ASSERT_TRUE(pipeRead(s, buffer, sizeof buffer, &done)); // the zero-length message
    EXPECT_EQ(done, 0u);
    ASSERT_TRUE(pipeRead(s, buffer, sizeof buffer, &done));
    EXPECT_EQ(std::string(buffer, done), "next");
}

TEST_F(PipeTest, ClientByteModeReadsAcrossMessages)
{
    HANDLE s = server();
    HANDLE c = client();
    ASSERT_NE(c, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(pipeWrite(s, "abc"));
    ASSERT_TRUE(pipeWrite(s, ""));
    ASSERT_TRUE(pipeWrite(s, "defg"));

    char peeked[8] = {};
    DWORD copied = 0, total = 0, left = 0;
    // Peeking stops at the first message boundary even in byte mode: 3 bytes are copied although
    // there is room for 8. The total is 3 + 0 + 4 = 7, and `left` is still 3 because a peek
    // consumes nothing.
    ASSERT_TRUE(PeekNamedPipe(c, peeked, sizeof peeked, &copied, &total, &left));
    EXPECT_EQ(std::string(peeked, copied), "abc");
    EXPECT_EQ(total, 7u);
    EXPECT_EQ(left, 3u);

    char buffer[5] = {};
    DWORD done = 0;
    // Takes all of "abc", passes the empty message and goes on into "defg". The second read
    // returns the 2 remaining bytes instead of waiting until 5 are there.
    ASSERT_TRUE(pipeRead(c, buffer, sizeof buffer, &done));
    EXPECT_EQ(std::string(buffer, done), "abcde");
    ASSERT_TRUE(pipeRead(c, buffer, sizeof buffer, &done));
    EXPECT_EQ(std::string(buffer, done), "fg");
}

TEST_F(PipeTest, PeerThatLeftIsReportedAfterItsDataWasRead)
{
    HANDLE s = server();
    HANDLE c = client();
    ASSERT_NE(c, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(pipeWrite(c, "last"));
    // Data written before the close must stay readable; the break is reported only when the queue
    // is empty.
    close(c);

    DWORD total = 0;
    ASSERT_TRUE(PeekNamedPipe(s, nullptr, 0, nullptr, &total, nullptr));
    EXPECT_EQ(total, 4u);
    EXPECT_EQ(readMessage(s), "last");

    EXPECT_FALSE(PeekNamedPipe(s, nullptr, 0, nullptr, &total, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    char buffer[4];
    // Starts at 1 so that the 0 expected below proves that a failing read sets the count.
    DWORD done = 1;
    EXPECT_FALSE(pipeRead(s, buffer, sizeof buffer, &done));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_EQ(done, 0u);
    // Writing and connecting report ERROR_NO_DATA once the client has left, where reading and
    // peeking report ERROR_BROKEN_PIPE.
    EXPECT_FALSE(pipeWrite(s, "x"));
    EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
    EXPECT_FALSE(ConnectNamedPipe(s, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
}

TEST_F(PipeTest, ClientSeesBrokenPipeWhenServerGoes)
{
    HANDLE s = server();
    HANDLE c = client();
    ASSERT_NE(c, INVALID_HANDLE_VALUE);
    close(s);
    DWORD total = 0;
    // Nothing was queued for the client, so the break shows at the first call.
    EXPECT_FALSE(PeekNamedPipe(c, nullptr, 0, nullptr, &total, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    char buffer[4];
    DWORD done = 0;
    EXPECT_FALSE(pipeRead(c, buffer, sizeof buffer, &done));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
}

TEST_F(PipeTest, ReadBlockedInAnotherThreadEndsWhenPeerCloses)
{
    HANDLE s = server();
    HANDLE c = client();
    ASSERT_NE(c, INVALID_HANDLE_VALUE);
    // The close may come before or during the read; both orders have to end with the same error.
    // The code is fetched inside the lambda because the last error belongs to the thread that made
    // the call.
    auto reading = std::async(std::launch::async, [&] {
        char buffer[4];
        DWORD done = 0;
        BOOL ok = pipeRead(s, buffer, sizeof buffer, &done);
        return ok ? 0 : GetLastError();
    });
    close(c);
    ASSERT_EQ(reading.wait_for(std::chrono::milliseconds(guardMs)), std::future_status::ready);
    EXPECT_EQ(reading.get(), ERROR_BROKEN_PIPE);
}

TEST_F(PipeTest, OpeningWithoutServerFails)
{
    EXPECT_EQ(client(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Without any instance the answer is ERROR_FILE_NOT_FOUND rather than a timeout, which is kept
    // for names that exist but are busy.
    EXPECT_FALSE(WaitNamedPipeW(m_path.c_str(), 1000));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // The name goes away with its last instance.
    close(server());
    EXPECT_EQ(client(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(PipeTest, BusyUntilAnInstanceIsFreeAgain)
{
    // With a limit of 1, the one connected client makes both a further client and a further server
    // instance fail as busy.
    HANDLE s = server(1);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    ASSERT_NE(client(), INVALID_HANDLE_VALUE);

    EXPECT_EQ(client(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
    EXPECT_EQ(server(1), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
    EXPECT_FALSE(WaitNamedPipeW(m_path.c_str(), 20));
    EXPECT_EQ(GetLastError(), ERROR_SEM_TIMEOUT);

    // The waiter needs an instance that listens again. Disconnecting is not enough for that, as a
    // disconnected instance takes no client until ConnectNamedPipe is called. The connect is
    // overlapped because a blocking one would hold this thread before it could open the client.
    auto waiting = std::async(std::launch::async, [&] { return WaitNamedPipeW(m_path.c_str(), guardMs); });
    ASSERT_TRUE(DisconnectNamedPipe(s));
    // Must stay alive until the connect has completed. The connect becomes pending even though the
    // instance was created without FILE_FLAG_OVERLAPPED.
    OVERLAPPED ov{};
    EXPECT_FALSE(ConnectNamedPipe(s, &ov));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_TRUE(waiting.get());
    // The successful wait did not take the instance; this open does, and it completes the pending
    // connect. The result can then be fetched without waiting.
    EXPECT_NE(client(), INVALID_HANDLE_VALUE);
    DWORD done = 1;
    EXPECT_TRUE(GetOverlappedResult(s, &ov, &done, FALSE));
    EXPECT_EQ(done, 0u);
}

TEST_F(PipeTest, OverlappedConnectSignalsItsEvent)
{
    HANDLE s = server(PIPE_UNLIMITED_INSTANCES, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED);
    HANDLE handles[2] = {event(), event()}; // connect event, stop event
    SetEvent(handles[0]);                   // reset by the connect
    OVERLAPPED ov{};
    ov.hEvent = handles[0];

    EXPECT_FALSE(ConnectNamedPipe(s, &ov));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    // A timeout of 0 only polls. The event was set by hand before, so WAIT_TIMEOUT shows that
    // starting the connect has reset it.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_TIMEOUT);
    DWORD done = 0;
    EXPECT_FALSE(GetOverlappedResult(s, &ov, &done, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);

    HANDLE c = client();
    ASSERT_NE(c, INVALID_HANDLE_VALUE);
    // WAIT_OBJECT_0 stands for index 0, the connect event; the stop event at index 1 is not set in
    // this test.
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, guardMs), WAIT_OBJECT_0);
    EXPECT_TRUE(GetOverlappedResult(s, &ov, &done, TRUE));
    ULONG pid = 0;
    EXPECT_TRUE(GetNamedPipeClientProcessId(s, &pid));
    // Both ends belong to this process, so the client id and the server id are both its own.
    EXPECT_EQ(pid, static_cast<ULONG>(::getpid()));
    ULONG serverPid = 0;
    EXPECT_TRUE(GetNamedPipeServerProcessId(c, &serverPid));
    EXPECT_EQ(serverPid, static_cast<ULONG>(::getpid()));
    EXPECT_FALSE(GetNamedPipeServerProcessId(s, &serverPid)); // not a client end
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    ASSERT_TRUE(pipeWrite(c, "hi"));
    EXPECT_EQ(readMessage(s), "hi");
}

TEST_F(PipeTest, ClientBeforeConnectGivesPipeConnected)
{
    HANDLE s = server();
    ASSERT_NE(client(), INVALID_HANDLE_VALUE);
    // A client can get in as soon as the instance exists. The connect then returns FALSE with
    // ERROR_PIPE_CONNECTED, which a server has to treat as a working connection; the overlapped
    // form answers the same instead of becoming pending.
    EXPECT_FALSE(ConnectNamedPipe(s, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PIPE_CONNECTED);
    OVERLAPPED ov{};
    EXPECT_FALSE(ConnectNamedPipe(s, &ov));
    EXPECT_EQ(GetLastError(), ERROR_PIPE_CONNECTED);
}

TEST_F(PipeTest, BlockingConnectReturnsForAClient)
{
    HANDLE s = server();
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    auto connecting = std::async(
        std::launch::async, [&] { return ConnectNamedPipe(s, nullptr) ? ERROR_SUCCESS : GetLastError(); });
    ASSERT_NE(client(), INVALID_HANDLE_VALUE);
    ASSERT_EQ(connecting.wait_for(std::chrono::milliseconds(guardMs)), std::future_status::ready);
    DWORD result = connecting.get();
    // Both results are right, depending on whether the client arrived after or before the other
    // thread entered ConnectNamedPipe.
    EXPECT_TRUE(result == ERROR_SUCCESS || result == ERROR_PIPE_CONNECTED) << result;
}

TEST_F(PipeTest, CancelIoAbortsAPendingConnect)
{
    HANDLE s = server();
    OVERLAPPED ov{};
    ov.hEvent = event();
    EXPECT_FALSE(ConnectNamedPipe(s, &ov));
    EXPECT_TRUE(CancelIo(s));
    // Cancelling signals the event as well, so a waiter wakes up. Only GetOverlappedResult tells
    // an aborted connect from a completed one.
    EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), WAIT_OBJECT_0);
    DWORD done = 0;
    EXPECT_FALSE(GetOverlappedResult(s, &ov, &done, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
}

TEST_F(PipeTest, DisconnectDropsTheClientAndTakesANewOne)
{
    HANDLE s = server(1);
    HANDLE first = client();
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(DisconnectNamedPipe(s));
    char buffer[4];
    DWORD done = 0;
    // The ends report different errors after a disconnect: the client finds a broken pipe, the
    // server an instance that is not connected.
    EXPECT_FALSE(pipeRead(first, buffer, sizeof buffer, &done));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_FALSE(pipeRead(s, buffer, sizeof buffer, &done));
    EXPECT_EQ(GetLastError(), ERROR_PIPE_NOT_CONNECTED);

    EXPECT_EQ(client(), INVALID_HANDLE_VALUE); // disconnected instances take nobody
    EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
    OVERLAPPED ov{};
    // Makes the only instance listen again. The handle `first` is still open, which shows that a
    // dropped client does not keep the instance occupied.
    EXPECT_FALSE(ConnectNamedPipe(s, &ov));
    HANDLE second = client();
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(pipeWrite(second, "again"));
    EXPECT_EQ(readMessage(s), "again");
}

TEST_F(PipeTest, ListeningInstanceRefusesReadsAndWrites)
{
    HANDLE s = server();
    char buffer[4];
    DWORD done = 0;
    // Without a client, reads and writes fail at once instead of waiting for one. The process id
    // query has its own error for the same state.
    EXPECT_FALSE(pipeRead(s, buffer, sizeof buffer, &done));
    EXPECT_EQ(GetLastError(), ERROR_PIPE_LISTENING);
    EXPECT_FALSE(pipeWrite(s, "x"));
    EXPECT_EQ(GetLastError(), ERROR_PIPE_LISTENING);
    ULONG pid = 0;
    EXPECT_FALSE(GetNamedPipeClientProcessId(s, &pid));
    EXPECT_EQ(GetLastError(), ERROR_PIPE_NOT_CONNECTED);
}

TEST_F(PipeTest, ClientsAreSpreadOverInstancesInOrder)
{
    HANDLE first = server(2);
    HANDLE second = server(2);
    // The first open must reach the instance created first, so each message is expected at one
    // particular server handle.
    HANDLE a = client();
    HANDLE b = client();
    ASSERT_NE(b, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(pipeWrite(a, "a"));
    ASSERT_TRUE(pipeWrite(b, "b"));
    EXPECT_EQ(readMessage(first), "a");
    EXPECT_EQ(readMessage(second), "b");
}

TEST_F(PipeTest, NamesIgnoreAsciiCase)
{
    // The default stem is all lower case and would make the folding below change nothing.
    m_path = uniquePath("MixedCase");
    HANDLE s = server();
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    std::u16string other = m_path;
    for (auto& ch : other)
        if (ch >= u'A' && ch <= u'Z')
            ch = static_cast<char16_t>(ch - u'A' + u'a');
    other.replace(4, 4, u"PIPE");
    EXPECT_NE(track(detail::openPipeClient(other.c_str(), GENERIC_READ | GENERIC_WRITE, 0)),
              INVALID_HANDLE_VALUE);
}

TEST_F(PipeTest, BadArgumentsAreRefused)
{
    struct Case {
        const char16_t* name;
        DWORD openMode;
        DWORD pipeMode;
        DWORD maxInstances;
        DWORD error;
    };
    // Each row breaks one rule: a name after the prefix, the pipe prefix itself, an access
    // direction, message reads only on message pipes, blocking mode, and an instance count from 1
    // to 255 (tested at 0 and 256).
    const Case cases[] = {
        {u"\\\\.\\pipe\\", PIPE_ACCESS_DUPLEX, messagePipe, 1, ERROR_INVALID_NAME},
        {u"/tmp/not-a-pipe", PIPE_ACCESS_DUPLEX, messagePipe, 1, ERROR_INVALID_NAME},
        {m_path.c_str(), 0, messagePipe, 1, ERROR_INVALID_PARAMETER},
        {m_path.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_MESSAGE, 1,
         ERROR_INVALID_PARAMETER},
        {m_path.c_str(), PIPE_ACCESS_DUPLEX, messagePipe | PIPE_NOWAIT, 1, ERROR_INVALID_PARAMETER},
        {m_path.c_str(), PIPE_ACCESS_DUPLEX, messagePipe, 0, ERROR_INVALID_PARAMETER},
        {m_path.c_str(), PIPE_ACCESS_DUPLEX, messagePipe, 256, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateNamedPipeW(c.name, c.openMode, c.pipeMode, c.maxInstances, 0, 0, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // FILE_FLAG_FIRST_PIPE_INSTANCE is refused only when the name already has an instance, so one
    // is created first.
    ASSERT_NE(server(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(server(PIPE_UNLIMITED_INSTANCES, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    DWORD total;
    EXPECT_FALSE(PeekNamedPipe(reinterpret_cast<HANDLE>(0x7), nullptr, 0, nullptr, &total, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(PipeTest, CodePageNameOpensTheSamePipe)
{
    std::string narrow = detail::toUtf8(m_path);
    HANDLE s =
        track(CreateNamedPipeA(narrow.c_str(), PIPE_ACCESS_DUPLEX, messagePipe, 255, 0, 0, 0, nullptr));
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    EXPECT_NE(client(), INVALID_HANDLE_VALUE);
}

// Adds a direct look at the socket files behind the pipes, which lie in the runtime folder under
// names starting with "pipe-".
class PipeSocketFileTest : public PipeTest {
protected:
    static std::set<std::string> entries(const std::filesystem::path& folder)
    {
        // A set, since directory iteration has no fixed order and the listings are compared as a
        // whole.
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Leaves a socket file at `path`, listening when `live`.
    static int bindSocketFile(const std::string& path, bool live)
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the array holds; the zeroed structure then supplies
        // the terminator.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Closing a bound socket leaves its file behind with nobody answering, which is the stale
        // case; the returned descriptor is then already closed. In the live case the caller owns
        // the descriptor and removes the file itself.
        if (live)
            EXPECT_EQ(::listen(fd, 1), 0);
        else
            ::close(fd);
        return fd;
    }

    // Ends with a separator: file names are simply appended, and going up one level takes two
    // parent_path calls, the first of which only strips that separator.
    const std::filesystem::path m_folder = detail::runtimeFolder();
};

TEST_F(PipeSocketFileTest, NamesNeverLeaveTheRuntimeFolder)
{
    const std::filesystem::path parent = m_folder.parent_path().parent_path();
    const auto parentBefore = entries(parent);
    const auto before = entries(m_folder);
    // Taken as file paths, these names would lead elsewhere. They must still work as pipe names,
    // with server and client mapping them to the same file.
    for (const char16_t* name : {u"\\\\.\\pipe\\../escape", u"\\\\.\\pipe\\a/../../b", u"\\\\.\\pipe\\..",
                                 u"\\\\.\\pipe\\/abs/path"}) {
        HANDLE s = track(CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, messagePipe, 1, 0, 0, 0, nullptr));
        ASSERT_NE(s, INVALID_HANDLE_VALUE) << detail::toUtf8(name);
        HANDLE c = track(detail::openPipeClient(name, GENERIC_READ | GENERIC_WRITE, 0));
        ASSERT_NE(c, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(pipeWrite(c, "inside"));
        EXPECT_EQ(readMessage(s), "inside");
    }
    const auto after = entries(m_folder);
    // The server handles stay open until TearDown, so their four socket files are still present.
    EXPECT_EQ(after.size(), before.size() + 4);
    for (const auto& name : after)
        EXPECT_EQ(name.rfind("pipe-", 0), 0u) << name;
    EXPECT_EQ(entries(parent), parentBefore);
    EXPECT_EQ((std::filesystem::status(m_folder).permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_all);
}

TEST_F(PipeSocketFileTest, StaleSocketFileIsReplacedButALiveOneIsNot)
{
    std::u16string name = m_path.substr(9);
    std::string file = m_folder.string() + "pipe-" + detail::toUtf8(name);
    bindSocketFile(file, false);
    HANDLE s = server();
    ASSERT_NE(s, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_NE(client(), INVALID_HANDLE_VALUE);
    close(s);
    // Closing the last instance removes the file, even with the client handle still open.
    EXPECT_FALSE(std::filesystem::exists(file));

    m_path = uniquePath("velmora-live");
    file = m_folder.string() + "pipe-" + detail::toUtf8(m_path.substr(9));
    int live = bindSocketFile(file, true);
    // Somebody listens on this socket, so the name is refused instead of the file being replaced.
    EXPECT_EQ(server(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ::close(live);
    ::unlink(file.c_str());
}

TEST_F(PipeTest, ChildProcessConnectsAndExchangesMessages)
{
    HANDLE s = server(1, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    OVERLAPPED ov{};
    ov.hEvent = event();
    // Started before the child is launched, and overlapped so that this thread is free to launch
    // it.
    EXPECT_FALSE(ConnectNamedPipe(s, &ov));

    testsupport::ChildProcess process(PIPE_CHILD_PATH, {detail::toUtf8(m_path)});
    ASSERT_TRUE(process.isStarted());
    const pid_t child = process.pid();

    ASSERT_EQ(WaitForSingleObject(ov.hEvent, guardMs), WAIT_OBJECT_0);
    ULONG pid = 0;
    ASSERT_TRUE(GetNamedPipeClientProcessId(s, &pid));
    EXPECT_EQ(pid, static_cast<ULONG>(child));
    EXPECT_EQ(readMessage(s), "hello " + std::to_string(child));
    EXPECT_EQ(readMessage(s), "1"); // the child holds no socket but its pipe

    for (std::size_t size : {0u, 1u, 4096u, 1u << 20}) {
        SCOPED_TRACE(size);
        const std::string data = pattern(size);
        auto sending = std::async(std::launch::async, [&] { return pipeWrite(s, data); });
        // The child sends the message back; it is read here while the write may still be running
        // on the other thread.
        EXPECT_EQ(readMessage(s), data);
        EXPECT_TRUE(sending.get());
    }
    // Comes before the wait, so that a child still reading finds the pipe broken and can end.
    close(s);
    EXPECT_EQ(process.wait(), 0);
}

} // namespace
