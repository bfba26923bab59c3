// Pipes against peers that send too much, too large or nothing at all. The
// runtime folder of these tests is the one PipeTests.cpp sets up for the
// whole program.
#include "base/KernelObject.h"
#include "base/Text.h"
#include "pipes/PipeClient.h"
#include "pipes/PipeEnd.h"
#include "pipes/PipeName.h"

#include "PipeTestIo.h"
#include "winapi/kernel32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace winapi;
using namespace winapi::pipetest;

namespace {

constexpr auto guard = std::chrono::seconds(20); // failure guard only

std::size_t bufferOf(HANDLE h)
{
    auto end = detail::lookupHandleAs<detail::PipeEnd>(h);
    return end ? end->receiveBufferCapacity() : 0;
}

// Message `index` of a run: its number, then bytes that depend on both.
std::string numbered(std::uint32_t index, std::size_t size)
{
    std::string s(size, '\0');
    std::memcpy(s.data(), &index, sizeof index);
    for (std::size_t i = sizeof index; i < size; ++i)
        s[i] = static_cast<char>(i * 31 + index);
    return s;
}

// Runs its action when it goes out of scope; here it ends the connection under
// a writer that a failed check left blocked, so the test fails instead of hanging.
class OnExit {
public:
    explicit OnExit(std::function<void()> action) : m_action(std::move(action)) {}
    ~OnExit() { m_action(); }

private:
    std::function<void()> m_action;
};

class PipeBoundsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (HANDLE h : m_handles)
            CloseHandle(h);
        for (int fd : m_sockets)
            ::close(fd);
    }

    HANDLE track(HANDLE h)
    {
        if (h != INVALID_HANDLE_VALUE && h)
            m_handles.push_back(h);
        return h;
    }
    HANDLE server(DWORD maxInstances = PIPE_UNLIMITED_INSTANCES)
    {
        return track(CreateNamedPipeW(m_path.c_str(), PIPE_ACCESS_DUPLEX, messagePipe, maxInstances, 16384,
                                      16384, 0xFFFFFFFF, nullptr));
    }
    HANDLE client() { return track(detail::openPipeClient(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0)); }

    // A peer that speaks to the pipe's socket directly: connected, nothing sent.
    int rawPeer()
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        detail::socketPathForPipe(m_path.c_str()).copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        m_sockets.push_back(fd);
        return fd;
    }
    // A raw peer that took a free instance of a message-type pipe.
    int rawClient()
    {
        int fd = rawPeer();
        char request = 'O', reply = 0;
        EXPECT_EQ(::send(fd, &request, 1, MSG_NOSIGNAL), 1);
        EXPECT_EQ(::recv(fd, &reply, 1, 0), 1);
        EXPECT_EQ(reply, 'M');
        return fd;
    }

    std::u16string m_path = detail::toUtf16("\\\\.\\pipe\\velmora-bounds-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(counter++));
    std::vector<HANDLE> m_handles;
    std::vector<int> m_sockets;
    static inline std::atomic<int> counter{0};
};

// The length prefix of a message as it travels on the pipe: little-endian.
std::string frame(std::uint32_t length)
{
    return std::string{static_cast<char>(length), static_cast<char>(length >> 8),
                       static_cast<char>(length >> 16), static_cast<char>(length >> 24)};
}

// True when the peer closed `fd` (end of stream or reset) within the guard.
bool closedByPeer(int fd)
{
    pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(guard).count())) != 1)
        return false;
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

TEST_F(PipeBoundsTest, PeekingReaderHoldsBoundedMemoryAndBlocksTheWriter)
{
    constexpr std::size_t messageSize = 64 * 1024;
    constexpr std::uint32_t messages = 256; // 16 MiB in all
    // What may have left the writer: the reader's buffer and, generously, the
    // kernel's socket buffers.
    constexpr std::size_t mayHaveLeft = kPipeReceiveLimit + (8u << 20);

    HANDLE s = server();
    HANDLE c = client();
    ASSERT_NE(c, INVALID_HANDLE_VALUE);
    // Both ways: the server end reads in message mode, the client end in byte mode.
    for (auto [writer, reader] : {std::pair{c, s}, std::pair{s, c}}) {
        SCOPED_TRACE(reader == s ? "server reads" : "client reads");
        std::atomic<std::uint32_t> sent{0};
        auto sending = std::async(std::launch::async, [&, writer = writer] {
            for (std::uint32_t i = 0; i < messages; ++i) {
                if (!pipeWrite(writer, numbered(i, messageSize)))
                    return false;
                ++sent;
            }
            return true;
        });
        OnExit unblock([&] {
            if (HasFailure())
                DisconnectNamedPipe(s);
        });

        for (int peek = 0; peek < 100; ++peek) {
            DWORD total = 0;
            DWORD left = 0;
            ASSERT_TRUE(PeekNamedPipe(reader, nullptr, 0, nullptr, &total, &left));
            EXPECT_LE(total, kPipeReceiveLimit);
            EXPECT_LE(left, messageSize);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_LE(bufferOf(reader), kPipeReceiveLimit);
        EXPECT_LE(sent * messageSize, mayHaveLeft);
        EXPECT_EQ(sending.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
            << "the writer was never held back";

        // Everything arrives intact once the reader reads.
        for (std::uint32_t i = 0; i < messages; ++i) {
            std::string got;
            if (reader == s) {
                got = readMessage(s);
            } else {
                got.resize(messageSize);
                for (std::size_t filled = 0; filled < messageSize;) {
                    DWORD done = 0;
                    ASSERT_TRUE(
                        pipeRead(c, got.data() + filled, static_cast<DWORD>(messageSize - filled), &done));
                    filled += done;
                }
            }
            ASSERT_TRUE(got == numbered(i, messageSize)) << "message " << i;
        }
        ASSERT_EQ(sending.wait_for(guard), std::future_status::ready);
        EXPECT_TRUE(sending.get());
        EXPECT_LE(bufferOf(reader), kPipeReceiveLimit);
    }
}

TEST_F(PipeBoundsTest, LongMessagesArriveInPiecesWithinTheBound)
{
    HANDLE s = server();
    HANDLE c = client();
    ASSERT_NE(c, INVALID_HANDLE_VALUE);
    const std::string long8 = numbered(1, 8u << 20);
    auto sending = std::async(std::launch::async,
                              [&] { return pipeWrite(c, long8) && pipeWrite(c, long8) && pipeWrite(c, ""); });
    OnExit unblock([&] {
        if (HasFailure())
            DisconnectNamedPipe(s);
    });

    // In pieces with ERROR_MORE_DATA; a peek between them counts the rest of the message.
    std::string got;
    std::vector<char> piece(256 * 1024);
    for (;;) {
        DWORD done = 0;
        BOOL ok = pipeRead(s, piece.data(), static_cast<DWORD>(piece.size()), &done);
        got.append(piece.data(), done);
        if (ok)
            break;
        ASSERT_EQ(GetLastError(), ERROR_MORE_DATA);
        ASSERT_EQ(done, piece.size());
        DWORD total = 0, left = 0;
        ASSERT_TRUE(PeekNamedPipe(s, nullptr, 0, nullptr, &total, &left));
        EXPECT_EQ(left, long8.size() - got.size());
        EXPECT_LE(total, kPipeReceiveLimit);
    }
    EXPECT_TRUE(got == long8);

    // In one read into a buffer as large as the message.
    got.assign(long8.size(), '\0');
    DWORD done = 0;
    ASSERT_TRUE(pipeRead(s, got.data(), static_cast<DWORD>(got.size()), &done));
    EXPECT_EQ(done, long8.size());
    EXPECT_TRUE(got == long8);

    // Then the zero-length one.
    ASSERT_TRUE(pipeRead(s, piece.data(), static_cast<DWORD>(piece.size()), &done));
    EXPECT_EQ(done, 0u);
    ASSERT_EQ(sending.wait_for(guard), std::future_status::ready);
    EXPECT_TRUE(sending.get());
    EXPECT_LE(bufferOf(s), kPipeReceiveLimit);

    // A message above the maximum is refused by the writer at once, and nothing
    // is sent (the buffer is never read, so it need not be filled).
    const std::size_t tooLong = std::size_t{kPipeMaxMessageSize} + 1;
    const auto untouched = std::make_unique_for_overwrite<char[]>(tooLong);
    auto refusing = std::async(std::launch::async, [&] {
        return pipeWrite(c, untouched.get(), tooLong) ? ERROR_SUCCESS : GetLastError();
    });
    if (refusing.wait_for(guard) != std::future_status::ready) {
        ADD_FAILURE() << "the writer sent the message";
        DisconnectNamedPipe(s);
    }
    EXPECT_EQ(refusing.get(), ERROR_MESSAGE_EXCEEDS_MAX_SIZE);
    ASSERT_TRUE(pipeWrite(c, "still here"));
    EXPECT_EQ(readMessage(s), "still here");
}

TEST_F(PipeBoundsTest, OversizedMessageIsRefusedAndTheNextClientIsServed)
{
    HANDLE s = server(2);
    HANDLE other = server(2);
    int hostile = rawClient();
    HANDLE bystander = client(); // takes the second instance
    ASSERT_NE(bystander, INVALID_HANDLE_VALUE);

    // One good message, then a length far beyond the maximum and data without end.
    std::string start = frame(6) + "before" + frame(0xFFFFFFF0u);
    ASSERT_EQ(::send(hostile, start.data(), start.size(), MSG_NOSIGNAL), static_cast<ssize_t>(start.size()));
    constexpr std::size_t flood = 256u << 20;
    auto flooding = std::async(std::launch::async, [&] {
        std::vector<char> chunk(1 << 20, 'z');
        std::size_t sent = 0;
        while (sent < flood) {
            ssize_t n = ::send(hostile, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        return sent;
    });
    OnExit unblock([&] { ::shutdown(hostile, SHUT_RDWR); });

    EXPECT_EQ(readMessage(s), "before");
    char buffer[64];
    DWORD done = 1;
    EXPECT_FALSE(pipeRead(s, buffer, sizeof buffer, &done));
    EXPECT_EQ(GetLastError(), ERROR_MESSAGE_EXCEEDS_MAX_SIZE);
    EXPECT_EQ(done, 0u);
    DWORD total = 0;
    EXPECT_FALSE(PeekNamedPipe(s, nullptr, 0, nullptr, &total, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_MESSAGE_EXCEEDS_MAX_SIZE);
    EXPECT_LE(bufferOf(s), kPipeReceiveLimit);

    // The sender finds the connection closed long before its flood is out.
    ASSERT_EQ(flooding.wait_for(guard), std::future_status::ready);
    EXPECT_LT(flooding.get(), flood);

    // The other instance's client never noticed; the instance takes the next client.
    ASSERT_TRUE(pipeWrite(bystander, "unaffected"));
    EXPECT_EQ(readMessage(other), "unaffected");
    ASSERT_TRUE(DisconnectNamedPipe(s));
    OVERLAPPED ov{};
    EXPECT_FALSE(ConnectNamedPipe(s, &ov));
    HANDLE next = client();
    ASSERT_NE(next, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(pipeWrite(next, "after"));
    EXPECT_EQ(readMessage(s), "after");
}

TEST_F(PipeBoundsTest, ReaderRefusesOnlyLengthsAboveTheMaximum)
{
    HANDLE s = server(1);
    // The pending connect's record must outlive it: the next peer completes it.
    OVERLAPPED ov{};
    for (DWORD length : {kPipeMaxMessageSize, kPipeMaxMessageSize + 1}) {
        SCOPED_TRACE(length);
        // The peer announces the length, sends a little of the message and leaves.
        int peer = rawClient();
        const std::string start = frame(length) + "abc";
        ASSERT_EQ(::send(peer, start.data(), start.size(), MSG_NOSIGNAL), static_cast<ssize_t>(start.size()));
        ::close(peer);
        std::erase(m_sockets, peer);

        char buffer[3];
        DWORD done = 0;
        if (length == kPipeMaxMessageSize) {
            EXPECT_FALSE(pipeRead(s, buffer, sizeof buffer, &done));
            EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
            EXPECT_EQ(std::string(buffer, done), "abc");
            EXPECT_FALSE(pipeRead(s, buffer, sizeof buffer, &done));
            EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
        } else {
            EXPECT_FALSE(pipeRead(s, buffer, sizeof buffer, &done));
            EXPECT_EQ(GetLastError(), ERROR_MESSAGE_EXCEEDS_MAX_SIZE);
        }
        ASSERT_TRUE(DisconnectNamedPipe(s));
        ov = OVERLAPPED{};
        EXPECT_FALSE(ConnectNamedPipe(s, &ov));
    }
}

TEST_F(PipeBoundsTest, SilentPeersDelayNoOtherClient)
{
    HANDLE s = server(1);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    std::vector<int> silent = {rawPeer(), rawPeer(), rawPeer()};
    int garbling = rawPeer();
    char junk = '?';
    ASSERT_EQ(::send(garbling, &junk, 1, MSG_NOSIGNAL), 1);

    // Each silent peer used to hold the accept thread for 5 s in turn.
    auto start = std::chrono::steady_clock::now();
    auto opening = std::async(std::launch::async, [&] {
        return WaitNamedPipeW(m_path.c_str(), 10000) ? client() : INVALID_HANDLE_VALUE;
    });
    ASSERT_EQ(opening.wait_for(guard), std::future_status::ready);
    HANDLE c = opening.get();
    ASSERT_NE(c, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ASSERT_TRUE(pipeWrite(c, "served"));
    EXPECT_EQ(readMessage(s), "served");

    // A bad request is dropped at once, a silent peer at its deadline.
    EXPECT_TRUE(closedByPeer(garbling));
    for (int fd : silent)
        EXPECT_TRUE(closedByPeer(fd));
}

} // namespace
