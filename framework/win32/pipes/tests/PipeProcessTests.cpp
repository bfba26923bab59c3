/*
 * Runs a server against a client in a separate process. acceptClient calls the listener once the
 * pipe exists, the listener starts the child with the pipe name, and its process id limits who is
 * accepted. The test then sends a size and a payload per round and expects the same size back with
 * every byte inverted.
 */
#include "PipeTestSupport.h"

#include <gtest/gtest.h>
#include <testsupport/ChildProcess.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvo::test {
namespace {

// Starts the child program from the pipe-created call and names its process
// as the one client to accept.
class ChildStarter : public CObject, public virtual IPipeServer::IPipeCreatedListener {
public:
    explicit ChildStarter(std::string pipeName) : m_pipeName(std::move(pipeName)) {}
    ~ChildStarter() override { reap(); }

    bool onPipeCreated() override
    {
        m_child.emplace(PIPE_TEST_CHILD, std::vector<std::string>{m_pipeName});
        return m_child->isStarted();
    }
    // Gives -1 until onPipeCreated has started the child, so it is useful only after that call.
    std::int32_t getClientProcessId() override { return m_child ? m_child->pid() : -1; }

    // The child's exit code, -1 when it did not end normally.
    int reap() { return m_child ? m_child->wait() : -1; }

private:
    std::string m_pipeName;
    std::optional<testsupport::ChildProcess> m_child;
};

TEST(PipeChildProcess, ExchangesMessagesOfSeveralSizes)
{
    String name = uniquePipeName("child");
    auto server = createObject<win32::CPipeServer>(name);
    auto child = createObject<ChildStarter>(textOf(name));
    P<IPipeClient> connection = server->acceptClient(child.get());
    ASSERT_TRUE(connection) << "the child did not connect";

    for (std::uint32_t size : {0u, 1u, 255u, 16384u, 70001u}) {
        std::vector<unsigned char> sent(size);
        for (std::uint32_t n = 0; n < size; ++n) {
            // The pattern wraps at 256, so n = 0, 1 and 37 give 3, 10 and 6; the child answers the
            // first with 252.
            sent[n] = static_cast<unsigned char>(n * 7 + 3);
        }
        connection->write(&size, sizeof size);
        // For size 0 this still sends an empty message, which must not upset the framing of the
        // next round.
        connection->write(sent.data(), static_cast<std::int32_t>(size));

        std::uint32_t answered = 0;
        connection->read(&answered, sizeof answered);
        ASSERT_EQ(answered, size);
        std::vector<unsigned char> received(size);
        connection->read(received.data(), size);
        for (std::uint32_t n = 0; n < size; ++n) {
            ASSERT_EQ(received[n], static_cast<unsigned char>(~sent[n])) << "size " << size << " at " << n;
        }
    }
    // The child takes this size as the order to leave and exits with 0.
    const std::uint32_t end = 0xFFFFFFFFu;
    connection->write(&end, sizeof end);
    // Waiting for the exit first ensures that the far end is gone when the connection is probed.
    EXPECT_EQ(child->reap(), 0);
    EXPECT_FALSE(connection->isConnected());
}

} // namespace
} // namespace orvo::test
