#pragma once
// Shared helpers of the pipe tests: unique pipe names and a connected pair.
#include "orvo/win32/CPipeClient.h"
#include "orvo/win32/CPipeServer.h"

#include <gtest/gtest.h>
#include <testsupport/StringText.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace orvo::test {

// A name no other test (or test process) uses.
inline String uniquePipeName(const char* topic)
{
    static std::atomic<int> counter{0};
    std::string name = std::string("velmora-test-") + topic + "-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1));
    return String::fromLatin1(name.data(), static_cast<int>(name.size()));
}

// The text of a String (forwards to the shared helper).
inline std::string textOf(const String& text)
{
    return testsupport::utf8(text);
}

// A started server and the means to connect clients to it.
class PipeServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        name = uniquePipeName("server");
        server = createObject<win32::CPipeServer>(name);
        server->setWaitTimeout(20);
    }
    void TearDown() override { server->stop(); }

    void startServer() { ASSERT_NO_THROW(server->start()); }

    // Opens a client and waits until the server has taken it; the server
    // side of it is the connection at the returned index.
    P<win32::CPipeClient> connectClient(std::int32_t& serverIndex)
    {
        std::int32_t before = server->getConnectionCount();
        P<win32::CPipeClient> client = createObject<win32::CPipeClient>(name);
        EXPECT_TRUE(client->open());
        // The accept thread takes the client soon after open returned.
        for (int round = 0; round < 5000 && server->getConnectionCount() == before; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(server->getConnectionCount(), before + 1);
        serverIndex = before;
        return client;
    }

    String name;
    P<win32::CPipeServer> server;
};

} // namespace orvo::test
