/*
 * Runs a pipe server against a real second process. The server calls back into a ChildStarter,
 * which launches the child once the pipe exists and supplies the process id to accept. The test
 * then sends length-prefixed blocks and expects each one back with its bytes inverted, until an
 * end marker lets the child finish.
 */
#include "PipeTestSupport.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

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
        std::string program = PIPE_TEST_CHILD;
        char* argv[] = {program.data(), m_pipeName.data(), nullptr};
        if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            m_pid = -1;
            return false;
        }
        return true;
    }
    std::int32_t getClientProcessId() override { return m_pid; }

    // The child's exit code, -1 when it did not end normally.
    int reap()
    {
        if (m_pid <= 0) {
            return -1;
        }
        int status = 0;
        pid_t pid = m_pid;
        // Cleared before waiting so that the destructor's call finds nothing to collect; a second
        // call therefore gives -1, not the earlier exit code.
        m_pid = -1;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
            return -1;
        }
        return WEXITSTATUS(status);
    }

private:
    std::string m_pipeName;
    pid_t m_pid = -1;
};

TEST(PipeChildProcess, ExchangesMessagesOfSeveralSizes)
{
    String name = uniquePipeName("child");
    auto server = createObject<win32::CPipeServer>(name);
    // Declared before the connection, so on an early exit the connection reference is dropped
    // before this object waits for the child.
    auto child = createObject<ChildStarter>(textOf(name));
    P<IPipeClient> connection = server->acceptClient(child.get());
    ASSERT_TRUE(connection) << "the child did not connect";

    for (std::uint32_t size : {0u, 1u, 255u, 16384u, 70001u}) {
        std::vector<unsigned char> sent(size);
        for (std::uint32_t n = 0; n < size; ++n) {
            // The pattern wraps at a byte: index 0 gives 3, index 36 gives 255 and index 37 gives
            // 6. The answer to 3 must be 252.
            sent[n] = static_cast<unsigned char>(n * 7 + 3);
        }
        connection->write(&size, sizeof size);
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
    // A length no block in the loop uses, sent without a payload.
    const std::uint32_t end = 0xFFFFFFFFu;
    connection->write(&end, sizeof end);
    // Waiting here first means the connection is checked after the process has ended.
    EXPECT_EQ(child->reap(), 0);
    EXPECT_FALSE(connection->isConnected());
}

} // namespace
} // namespace orvo::test
