// A client that floods a server which only probes its connections. The
// runtime folder of these tests is the one PipeServerTests.cpp sets up for the
// whole program.
#include "orvo/Exceptions.h"
#include "orvo/win32/CPipeClient.h"
#include "orvo/win32/CPipeServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvo::test {
namespace {

TEST(PipeBounds, ProbesDoNotBufferAFloodingClient)
{
    constexpr std::int32_t messageSize = 64 * 1024;
    constexpr std::uint32_t messages = 256; // 16 MiB in all
    // What may have left the writer: the server end's 1 MiB and, generously,
    // the kernel's socket buffers.
    constexpr std::size_t mayHaveLeft = 9u << 20;

    std::string text = "velmora-test-flood-" + std::to_string(::getpid());
    String name = String::fromLatin1(text.data(), static_cast<int>(text.size()));
    auto server = createObject<win32::CPipeServer>(name);
    server->setWaitTimeout(5); // the accept thread probes its connections every 5 ms
    ASSERT_NO_THROW(server->start());
    auto client = createObject<win32::CPipeClient>(name);
    ASSERT_TRUE(client->open());
    for (int round = 0; round < 5000 && server->getConnectionCount() == 0; ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(server->getConnectionCount(), 1);
    P<IPipeClient> serverEnd = server->getConnection(0);

    auto message = [](std::uint32_t index) {
        std::vector<char> m(messageSize, static_cast<char>(index));
        std::memcpy(m.data(), &index, sizeof index);
        return m;
    };
    std::atomic<std::uint32_t> sent{0};
    auto flooding = std::async(std::launch::async, [&] {
        try {
            for (std::uint32_t i = 0; i < messages; ++i) {
                client->write(message(i).data(), messageSize);
                ++sent;
            }
        } catch (const CException&) {
            return false;
        }
        return true;
    });
    // A failed check must not leave the writer blocked: the future waits for it.
    struct Unblock {
        P<IPipeClient>& end;
        ~Unblock()
        {
            if (::testing::Test::HasFailure())
                end->close();
        }
    } unblock{serverEnd};

    for (int probe = 0; probe < 100; ++probe) {
        EXPECT_TRUE(serverEnd->isConnected());
        EXPECT_TRUE(serverEnd->getInStream());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LE(sent * std::size_t{messageSize}, mayHaveLeft);
    EXPECT_EQ(flooding.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the writer was never held back";

    std::vector<char> got(messageSize);
    for (std::uint32_t i = 0; i < messages; ++i) {
        serverEnd->read(got.data(), messageSize);
        ASSERT_TRUE(got == message(i)) << "message " << i;
    }
    ASSERT_EQ(flooding.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(flooding.get());
    server->stop();
}

} // namespace
} // namespace orvo::test
