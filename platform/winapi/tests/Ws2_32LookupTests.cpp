// WS2_32's asynchronous host lookup: the reply posted to a window of the
// calling thread with the entry laid out in the caller's buffer, the error
// codes, cancelling, and the pool of four workers.
#include <netdb.h>

#include "winapi/user32.h"
#include "winapi/winsock2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace winapi {
namespace {

constexpr UINT kReply = WM_USER + 1000;

// A lookup that waits until the test lets it answer, counting how many wait
// at once; it then answers 10.0.0.1.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;
    int mostWaiting = 0;
    int returned = 0;
};
Gate gate;

int gatedLookup(const char*, u_long* addresses, int, int* count)
{
    std::unique_lock lock(gate.mutex);
    ++gate.waiting;
    gate.mostWaiting = std::max(gate.mostWaiting, gate.waiting);
    gate.changed.notify_all();
    gate.changed.wait(lock, [] { return gate.open; });
    --gate.waiting;
    ++gate.returned;
    gate.changed.notify_all();
    addresses[0] = htonl(0x0A000001);
    *count = 1;
    return 0;
}

int failingLookupCode = 0;
int failingLookup(const char*, u_long*, int, int* count)
{
    *count = 0;
    return failingLookupCode;
}

class Ws2_32LookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &DefWindowProcW;
        windowClass.lpszClassName = u"velmora.test.Lookup";
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(0, u"velmora.test.Lookup", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        std::lock_guard lock(gate.mutex);
        gate.open = false;
        gate.waiting = gate.mostWaiting = gate.returned = 0;
    }
    void TearDown() override
    {
        openGate();
        setHostLookupForTesting(nullptr);
        DestroyWindow(m_window);
    }

    static void openGate()
    {
        std::lock_guard lock(gate.mutex);
        gate.open = true;
        gate.changed.notify_all();
    }
    static void waitUntil(const std::function<bool()>& condition)
    {
        std::unique_lock lock(gate.mutex);
        ASSERT_TRUE(gate.changed.wait_for(lock, std::chrono::seconds(10), condition));
    }
    // The next reply message of the window (waiting).
    MSG nextReply()
    {
        MSG message{};
        EXPECT_EQ(GetMessageW(&message, m_window, kReply, kReply), 1);
        return message;
    }

    HWND m_window = nullptr;
};

TEST_F(Ws2_32LookupTest, ReplyCarriesTheHandleAndAnEntryInsideTheBuffer)
{
    std::vector<char> buffer(MAXGETHOSTSTRUCT, '\x55');
    HANDLE handle = WSAAsyncGetHostByName(m_window, kReply, "localhost", buffer.data(), MAXGETHOSTSTRUCT);
    ASSERT_NE(handle, nullptr);
    MSG reply = nextReply();
    EXPECT_EQ(reply.wParam, reinterpret_cast<WPARAM>(handle));
    ASSERT_EQ(WSAGETASYNCERROR(reply.lParam), 0);
    const char* begin = buffer.data();
    const char* end = begin + WSAGETASYNCBUFLEN(reply.lParam);
    auto inside = [&](const void* p) { return p >= begin && p < end; };
    const auto* entry = reinterpret_cast<const hostent*>(begin);
    EXPECT_EQ(entry->h_addrtype, AF_INET);
    EXPECT_EQ(entry->h_length, 4);
    ASSERT_TRUE(inside(entry->h_name));
    EXPECT_STREQ(entry->h_name, "localhost");
    ASSERT_TRUE(inside(entry->h_aliases));
    EXPECT_EQ(entry->h_aliases[0], nullptr);
    ASSERT_TRUE(inside(entry->h_addr_list));
    ASSERT_TRUE(inside(entry->h_addr_list[0]));
    u_long first;
    std::memcpy(&first, entry->h_addr_list[0], 4);
    EXPECT_EQ(ntohl(first), INADDR_LOOPBACK);
    // A second lookup gets a handle of its own.
    HANDLE second = WSAAsyncGetHostByName(m_window, kReply, "localhost", buffer.data(), MAXGETHOSTSTRUCT);
    EXPECT_NE(second, handle);
    nextReply();
}

TEST_F(Ws2_32LookupTest, LookupErrorsBecomeWinSockCodes)
{
    setHostLookupForTesting(&failingLookup);
    const int cases[][2] = {{EAI_NONAME, WSAHOST_NOT_FOUND},
                            {EAI_AGAIN, WSATRY_AGAIN},
                            {EAI_FAIL, WSANO_RECOVERY},
                            {EAI_NODATA, WSANO_DATA}};
    char buffer[MAXGETHOSTSTRUCT];
    for (const auto& c : cases) {
        failingLookupCode = c[0];
        ASSERT_NE(WSAAsyncGetHostByName(m_window, kReply, "nas01", buffer, sizeof(buffer)), nullptr);
        EXPECT_EQ(WSAGETASYNCERROR(nextReply().lParam), c[1]) << "EAI " << c[0];
    }
}

TEST_F(Ws2_32LookupTest, AnEntryTooLargeForTheBufferLeavesItUntouched)
{
    std::vector<char> buffer(40, '\x55');
    ASSERT_NE(WSAAsyncGetHostByName(m_window, kReply, "localhost", buffer.data(), 40), nullptr);
    MSG reply = nextReply();
    EXPECT_EQ(WSAGETASYNCERROR(reply.lParam), WSAENOBUFS);
    EXPECT_GT(WSAGETASYNCBUFLEN(reply.lParam), 40); // the size needed
    EXPECT_EQ(std::vector<char>(40, '\x55'), buffer);
}

TEST_F(Ws2_32LookupTest, RequestsThatCannotStartAnswerHandleZero)
{
    char buffer[MAXGETHOSTSTRUCT];
    const std::string longName(256, 'a');
    EXPECT_EQ(WSAAsyncGetHostByName(m_window, kReply, longName.c_str(), buffer, sizeof(buffer)), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(WSAAsyncGetHostByName(nullptr, kReply, "localhost", buffer, sizeof(buffer)), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(WSAAsyncGetHostByName(m_window, kReply, nullptr, buffer, sizeof(buffer)), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

TEST_F(Ws2_32LookupTest, ACancelledLookupNeitherWritesNorPosts)
{
    setHostLookupForTesting(&gatedLookup);
    std::vector<char> buffer(MAXGETHOSTSTRUCT, '\x55');
    HANDLE handle = WSAAsyncGetHostByName(m_window, kReply, "nas01", buffer.data(), MAXGETHOSTSTRUCT);
    ASSERT_NE(handle, nullptr);
    waitUntil([] { return gate.waiting == 1; });
    EXPECT_EQ(WSACancelAsyncRequest(handle), 0);
    EXPECT_EQ(WSACancelAsyncRequest(handle), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    openGate();
    waitUntil([] { return gate.returned == 1; });
    // The worker has its answer; give it time to (wrongly) hand it over.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    MSG message{};
    EXPECT_FALSE(PeekMessageW(&message, m_window, kReply, kReply, PM_REMOVE));
    EXPECT_EQ(std::vector<char>(MAXGETHOSTSTRUCT, '\x55'), buffer);
}

TEST_F(Ws2_32LookupTest, AnsweredAndUnknownHandlesCannotBeCancelled)
{
    char buffer[MAXGETHOSTSTRUCT];
    HANDLE handle = WSAAsyncGetHostByName(m_window, kReply, "localhost", buffer, sizeof(buffer));
    nextReply();
    EXPECT_EQ(WSACancelAsyncRequest(handle), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(WSACancelAsyncRequest(reinterpret_cast<HANDLE>(~std::uintptr_t{0})), SOCKET_ERROR);
}

TEST_F(Ws2_32LookupTest, AtMostFourLookupsRunAtOnceAndTheRestQueue)
{
    setHostLookupForTesting(&gatedLookup);
    std::vector<std::vector<char>> buffers(6, std::vector<char>(MAXGETHOSTSTRUCT));
    for (auto& buffer : buffers) {
        ASSERT_NE(WSAAsyncGetHostByName(m_window, kReply, "nas01", buffer.data(), MAXGETHOSTSTRUCT), nullptr);
    }
    waitUntil([] { return gate.waiting == 4; });
    openGate();
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        EXPECT_EQ(WSAGETASYNCERROR(nextReply().lParam), 0);
    }
    std::lock_guard lock(gate.mutex);
    EXPECT_EQ(gate.mostWaiting, 4);
}

} // namespace
} // namespace winapi
