/*
 * Checks the server side of the pipes: the access text, the manager, broadcasting, listeners,
 * restarts and accepting a single client. Tests with many clients start the accept thread and use
 * connectClient, which waits until the server has taken each client. The acceptClient tests leave
 * the server unstarted and drive the accept from the test thread, with a listener that acts at the
 * moment the pipe exists. Listener calls are recorded in a shared log, so their order can be
 * compared.
 */
#include "PipeTestSupport.h"

#include "orvo/Exceptions.h"
#include "orvo/win32/CPipeManager.h"
#include "orvo/win32/PipeSecurity.h"
#include "winapi/kernel32/memory.h"

#include <gtest/gtest.h>

#include "testsupport/RuntimeFolder.h"
#include <functional>
#include <string>
#include <vector>

// Registered during static initialisation, so the folder is set up before the first test runs.
// GoogleTest takes ownership of the environment, which therefore must not be deleted here.
static ::testing::Environment* const runtimeFolder =
    ::testing::AddGlobalTestEnvironment(new testsupport::RuntimeFolderEnvironment);

namespace orvo::test {
namespace {

using win32::CPipeClient;
using win32::CPipeServer;

// Yields the error text, or a placeholder that fails the comparison when nothing was thrown.
std::string errorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const CException& error) {
        return textOf(error.getText());
    }
    return "(nothing thrown)";
}

class RecordingListener : public CObject, public virtual IPipeServerListener {
public:
    // Keeps a reference to the caller's log, which must outlive every call to the listener.
    // Several listeners can share one log, which then shows the order among them.
    RecordingListener(std::vector<std::string>& log, std::string label)
        : m_log(log), m_label(std::move(label))
    {
    }
    void onClientConnected(IPipeClient*) override { m_log.push_back(m_label + " connected"); }
    void onClientDisconnected(IPipeClient*) override { m_log.push_back(m_label + " disconnected"); }

private:
    std::vector<std::string>& m_log;
    std::string m_label;
};

// Runs a step of its own when the pipe instance exists.
class CreatedListener : public CObject, public virtual IPipeServer::IPipeCreatedListener {
public:
    CreatedListener(std::function<bool()> onCreated, std::int32_t clientProcess)
        : m_onCreated(std::move(onCreated)), m_clientProcess(clientProcess)
    {
    }
    bool onPipeCreated() override { return m_onCreated(); }
    // With 0 a client from the test's own process is accepted; another process's id makes the
    // server refuse it.
    std::int32_t getClientProcessId() override { return m_clientProcess; }

private:
    std::function<bool()> m_onCreated;
    std::int32_t m_clientProcess;
};

TEST(PipeSecurity, DescriptorTextOfEntries)
{
    struct Case {
        std::vector<win32::PipeAccessEntry> entries;
        const char* text;
    };
    // The rights cover the special cases: 3 is 1 + 2 and gives "GRGW", 15 contains 8 and so gives
    // "GA" alone, and 0 leaves the field empty. Trustee 9 is unknown and leaves its field empty
    // too.
    const std::vector<Case> cases = {
        {{win32::kPipeAccessList[0], win32::kPipeAccessList[1]}, "D:(A;OICI;GA;;;AU)(A;OICI;GA;;;BA)"},
        {{{2, false, 3}}, "D:(D;OICI;GRGW;;;AN)"},
        {{{3, true, 15}}, "D:(A;OICI;GA;;;BG)"},
        {{{9, true, 4}}, "D:(A;OICI;GX;;;)"},
        {{{1, true, 0}}, "D:(A;OICI;;;;AU)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(win32::buildPipeSecurityText(c.entries.data(),
                                                      static_cast<std::int32_t>(c.entries.size()))),
                  c.text);
    }
    winapi::PSECURITY_DESCRIPTOR descriptor = win32::buildPipeSecurityDescriptor(win32::kPipeAccessList, 2);
    ASSERT_NE(descriptor, nullptr);
    // The Windows converter allocates the descriptor, and LocalFree is the matching release.
    winapi::LocalFree(descriptor);
}

TEST(PipeManager, MakesServersAndClientsForTheName)
{
    P<IPipeManager> manager = getPipeManager();
    ASSERT_TRUE(manager);
    P<IPipeServer> server = manager->createServer(String("abc"));
    // The manager takes the bare name and the server adds the local pipe prefix to it. Creating
    // either end neither starts nor connects anything.
    EXPECT_EQ(textOf(server->getPipeName()), "\\\\.\\pipe\\abc");
    EXPECT_FALSE(server->isRunning());
    P<IPipeClient> client = manager->createClient(String("abc"));
    EXPECT_FALSE(client->isConnected());
}

TEST_F(PipeServerFixture, BroadcastWithoutConnectionsThrows)
{
    // The server was not started, so there is no connection: the stream is null, whereas broadcast
    // throws.
    EXPECT_FALSE(server->getOutStream());
    EXPECT_EQ(errorOf([&] { server->broadcast("x", 1); }),
              "Error write to server clients. No clients connected.");
}

TEST_F(PipeServerFixture, BroadcastReachesEveryClient)
{
    startServer();
    EXPECT_TRUE(server->isRunning());
    EXPECT_TRUE(server->getListeningSignal()->wait(5000));
    std::int32_t first = 0;
    std::int32_t second = 0;
    P<CPipeClient> a = connectClient(first);
    P<CPipeClient> b = connectClient(second);
    ASSERT_EQ(server->getConnectionCount(), 2);
    // Numbers are handed out in the order of connection, without gaps between these two.
    EXPECT_EQ(server->getConnectionRecord(1)->getNumber(), server->getConnectionRecord(0)->getNumber() + 1);

    // The result counts connections, not bytes: 2 for the two clients, though 5 bytes went to
    // each.
    EXPECT_EQ(server->broadcast("hello", 5), 2);
    P<IOutStream> out = server->getOutStream();
    ASSERT_TRUE(out);
    // The stream counts bytes instead, so a single byte sent to two clients gives 1.
    EXPECT_EQ(out->writeAvailable("!", 1), 1);
    for (CPipeClient* client : {a.get(), b.get()}) {
        char buffer[6] = {};
        // Gathers the broadcast and the stream write, 5 + 1 bytes, from two separate messages.
        client->read(buffer, 6);
        EXPECT_EQ(std::string(buffer, 6), "hello!");
    }
}

TEST_F(PipeServerFixture, DeadClientIsRemovedAndReported)
{
    std::vector<std::string> log;
    auto listener = createObject<RecordingListener>(log, "L");
    server->addListener(listener.get());
    startServer();
    std::int32_t stayIndex = 0;
    std::int32_t goneIndex = 0;
    P<CPipeClient> stay = connectClient(stayIndex);
    P<CPipeClient> gone = connectClient(goneIndex);
    ASSERT_EQ(server->getConnectionCount(), 2);
    // Fetched before the other client closes, so that the connection left at index 0 can be
    // compared with it afterwards.
    P<IPipeClient> survivor = server->getConnection(stayIndex);

    gone->close();
    // The accept thread finds the closed client by probing, so the removal has to be awaited
    // before the count is checked.
    EXPECT_TRUE(server->getClientDisconnectedSignal()->wait(10000));
    EXPECT_EQ(server->getConnectionCount(), 1);
    EXPECT_EQ(server->getConnection(0), survivor);
    EXPECT_EQ(log, (std::vector<std::string>{"L connected", "L connected", "L disconnected"}));

    // Broadcast skips a gone client but counts it as walked.
    std::int32_t lateIndex = 0;
    P<CPipeClient> late = connectClient(lateIndex);
    late = nullptr;
    server->lock(); // keeps the accept thread from removing it meanwhile
    std::int32_t walked = server->broadcast("z", 1);
    // Holds whether or not the late client was removed before the lock was taken: the walk and the
    // count are both 2 or both 1.
    EXPECT_EQ(walked, server->getConnectionCount());
    server->unlock();
    // The server keeps running until TearDown, while the log ends with this function, so the
    // listener must be taken out here.
    server->removeListener(listener.get());
}

TEST_F(PipeServerFixture, ListenersLastAddedFirstAndStopTellsNobody)
{
    std::vector<std::string> log;
    auto first = createObject<RecordingListener>(log, "first");
    auto second = createObject<RecordingListener>(log, "second");
    server->addListener(first.get());
    server->addOwnedListener(second.get());
    startServer();
    std::int32_t index = 0;
    P<CPipeClient> client = connectClient(index);
    // The listener added last is told first, whether it was added as owned or not.
    EXPECT_EQ(log, (std::vector<std::string>{"second connected", "first connected"}));

    server->stop();
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(server->getConnectionCount(), 0);
    EXPECT_FALSE(server->getOutStream());
    // Still the two entries from connecting: stop drops the client without reporting a disconnect.
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(client->isConnected());
    server->removeListener(first.get());
    server->removeListener(second.get());
}

TEST_F(PipeServerFixture, RestartContinuesConnectionNumbers)
{
    startServer();
    std::int32_t index = 0;
    P<CPipeClient> a = connectClient(index);
    // Remembered by value, since stop empties the list of connections.
    std::int32_t number = server->getConnectionRecord(0)->getNumber();
    server->stop();
    a = nullptr;
    startServer();
    P<CPipeClient> b = connectClient(index);
    // The new client is at index 0 again, but its number goes on from the earlier run, so a number
    // is not reused after a restart.
    EXPECT_GT(server->getConnectionRecord(0)->getNumber(), number);
}

TEST_F(PipeServerFixture, AcceptClientWithDecliningListenerFreesTheName)
{
    auto listener = createObject<CreatedListener>([] { return false; }, 0);
    EXPECT_FALSE(server->acceptClient(listener.get()));
    auto client = createObject<CPipeClient>(name);
    // The refused accept must leave no pipe instance behind; otherwise this open would find one
    // and succeed.
    EXPECT_FALSE(client->open());
    EXPECT_EQ(server->getConnectionCount(), 0);
}

TEST_F(PipeServerFixture, AcceptClientGivesUpAfterTimeout)
{
    // No client ever comes, so this limit of 100 ms is what ends the wait. The accept also works
    // without a listener.
    server->setAcceptTimeout(100);
    EXPECT_FALSE(server->acceptClient(nullptr));
    EXPECT_EQ(server->getConnectionCount(), 0);
}

TEST_F(PipeServerFixture, AcceptClientTakesClientThatConnectedEarly)
{
    P<CPipeClient> early;
    auto listener = createObject<CreatedListener>(
        [&] {
            early = createObject<CPipeClient>(name);
            // Connects from inside the created call, before acceptClient can begin to wait for a
            // client. The server must treat this connection as the awaited one and not wait for
            // another.
            return early->open();
        },
        0);
    P<IPipeClient> accepted = server->acceptClient(listener.get());
    ASSERT_TRUE(accepted);
    EXPECT_EQ(server->getConnectionCount(), 1);
    early->write("hi", 2);
    char buffer[2] = {};
    accepted->read(buffer, 2);
    EXPECT_EQ(std::string(buffer, 2), "hi");
}

TEST_F(PipeServerFixture, AcceptClientRefusesPeerOfAnotherProcess)
{
    server->setAcceptTimeout(300);
    P<CPipeClient> intruder;
    // The client expected is some other process; this process connects.
    auto listener = createObject<CreatedListener>(
        [&] {
            intruder = createObject<CPipeClient>(name);
            // The open itself succeeds, so the refusal happens after the connection is made, when
            // the server compares process ids.
            return intruder->open();
        },
        static_cast<std::int32_t>(::getppid()));
    EXPECT_FALSE(server->acceptClient(listener.get()));
    EXPECT_EQ(server->getConnectionCount(), 0);
    // Returning null is not enough: the refused client must also find itself disconnected.
    EXPECT_FALSE(intruder->isConnected());
}

} // namespace
} // namespace orvo::test
