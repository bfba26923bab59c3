#pragma once

// Shared by the registry store tests: a fixture that points the registry at a
// fresh file, a set of values of every type, and a child process that runs
// one test of this binary on the same file.

#include "winapi/advapi32.h"

#include "orvo/win32/CRegistryValueStore.h"

#include <gtest/gtest.h>
#include <testsupport/StringText.h>
#include <testsupport/TempDir.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvo::test {

constexpr const char16_t* kTestKey = u"Software\\Velmora\\RegistryStoreTests";

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override { winapi::SetRegistryStorePath(m_dir.file("registry.db").c_str()); }
    void TearDown() override
    {
        // Later tests must not fall back to the user's real store.
        winapi::SetRegistryStorePath(m_dir.file("after-test.db").c_str());
    }

    static P<win32::CRegistryValueStore> openStore(std::uint8_t flags, const String& path = kTestKey)
    {
        return createObject<win32::CRegistryValueStore>(winapi::HKEY_CURRENT_USER, path, flags);
    }

    std::string dbPath() const { return m_dir.file("registry.db"); }

private:
    testsupport::TempDir m_dir;
};

// Values of every type: written by writeEveryType, checked by expectEveryType.
constexpr std::int32_t kIntValue = -123456789;
constexpr std::int64_t kInt64Value = INT64_C(-9876543210123);
constexpr double kDoubleValue = -0.1;
constexpr std::uint8_t kBytes[] = {0, 1, 2, 0xFF, 0x80, 0};

inline String textValue()
{
    // BMP and non-BMP characters and an embedded backslash.
    return String::fromUTF8("grüße \\ 日本 \xF0\x9F\x98\x80", -1);
}

inline void writeEveryType(IValueStore* store)
{
    store->setString("text", textValue());
    store->setString("empty", "");
    store->setInt("int", kIntValue);
    store->setInt64("int64", kInt64Value);
    store->setBool("yes", true);
    store->setBool("no", false);
    store->setDouble("double", kDoubleValue);
    store->setBinary("bytes", kBytes, sizeof kBytes);
    P<IMemoryBlock> block = createMemoryBlock();
    block->assign("block", 5);
    store->setMemoryBlock("block", block);
}

inline std::string bytesOf(const P<IMemoryBlock>& block)
{
    if (!block)
        return "<null>";
    const IMemoryBlock* constBlock = block.get();
    return std::string(reinterpret_cast<const char*>(constBlock->getData()),
                       static_cast<std::size_t>(constBlock->getSize()));
}

using testsupport::utf8;

inline void expectEveryType(IValueStore* store)
{
    bool found = false;
    EXPECT_EQ(utf8(store->getString("text", String(null), &found)), utf8(textValue()));
    EXPECT_TRUE(found);
    EXPECT_EQ(utf8(store->getString("empty", String(null), &found)), "");
    EXPECT_TRUE(found);
    EXPECT_EQ(store->getInt("int", 0, &found), kIntValue);
    EXPECT_TRUE(found);
    EXPECT_EQ(store->getInt64("int64", 0, &found), kInt64Value);
    EXPECT_TRUE(found);
    EXPECT_TRUE(store->getBool("yes", false, &found));
    EXPECT_TRUE(found);
    EXPECT_FALSE(store->getBool("no", true, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(store->getDouble("double", 0, &found), kDoubleValue);
    EXPECT_TRUE(found);
    EXPECT_EQ(bytesOf(store->getBinary("bytes", nullptr, &found)),
              std::string(reinterpret_cast<const char*>(kBytes), sizeof kBytes));
    EXPECT_TRUE(found);
    EXPECT_EQ(bytesOf(store->getBinary("block", nullptr, &found)), "block");
    EXPECT_TRUE(found);
}

constexpr const char* kRoleVariable = "VELMORA_REGISTRY_STORE_TEST_ROLE";
constexpr const char* kReadyVariable = "VELMORA_REGISTRY_STORE_TEST_READY";
constexpr const char* kGateVariable = "VELMORA_REGISTRY_STORE_TEST_GATE";

// The role a child process was started for; empty in the parent.
inline std::string childRole()
{
    const char* role = std::getenv(kRoleVariable);
    return role ? role : "";
}

// Runs one test of this binary (a gtest filter) in a child process with the
// registry at `dbPath` and the role set. A synchronised child reports ready
// and then waits for release() (childReadyAndWait).
class RegistryChild {
public:
    RegistryChild(const std::string& test, const std::string& dbPath, const std::string& role,
                  bool synchronised)
    {
        int ready[2] = {-1, -1};
        int gate[2] = {-1, -1};
        // The parent's ends are close-on-exec; the child's are inherited.
        if (synchronised &&
            (::pipe2(ready, 0) != 0 || ::pipe2(gate, 0) != 0 || ::fcntl(ready[0], F_SETFD, FD_CLOEXEC) != 0 ||
             ::fcntl(gate[1], F_SETFD, FD_CLOEXEC) != 0))
            return;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            // Sharding and output settings of this run must not reach the child.
            if (entry.rfind("VELMORA_REGISTRY", 0) != 0 && entry.rfind("GTEST_", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("VELMORA_REGISTRY_DB=" + dbPath);
        env.push_back(std::string(kRoleVariable) + "=" + role);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (synchronised) {
            env.push_back(std::string(kReadyVariable) + "=" + std::to_string(ready[1]));
            env.push_back(std::string(kGateVariable) + "=" + std::to_string(gate[0]));
        }
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=" + test;
        std::string brief = "--gtest_brief=1";
        char* argv[] = {self.data(), filter.data(), brief.data(), nullptr};
        pid_t pid = -1;
        if (::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()) == 0)
            m_pid = pid;
        posix_spawn_file_actions_destroy(&actions);
        if (synchronised) {
            ::close(ready[1]);
            ::close(gate[0]);
            m_readyRead = ready[0];
            m_gateWrite = gate[1];
        }
    }
    ~RegistryChild()
    {
        release();
        wait();
        if (m_readyRead >= 0)
            ::close(m_readyRead);
    }
    RegistryChild(const RegistryChild&) = delete;
    RegistryChild& operator=(const RegistryChild&) = delete;

    bool isStarted() const { return m_pid > 0; }

    // Blocks until the child has reported ready; false when it ended first.
    bool waitReady()
    {
        char byte = 0;
        ssize_t count;
        do {
            count = ::read(m_readyRead, &byte, 1);
        } while (count < 0 && errno == EINTR);
        return count == 1;
    }

    // Lets the child go on.
    void release()
    {
        if (m_gateWrite >= 0) {
            ::close(m_gateWrite);
            m_gateWrite = -1;
        }
    }

    // The child's exit code, or -1 when it did not exit normally.
    int wait()
    {
        if (m_pid <= 0)
            return -1;
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0) {
            if (errno != EINTR) {
                m_pid = -1;
                return -1;
            }
        }
        m_pid = -1;
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_exitCode;
    }

    int exitCode() const { return m_exitCode; }

private:
    pid_t m_pid = -1;
    int m_readyRead = -1;
    int m_gateWrite = -1;
    int m_exitCode = -1;
};

// In a synchronised child: reports ready, then waits for the parent's go.
inline void childReadyAndWait()
{
    const char* ready = std::getenv(kReadyVariable);
    const char* gate = std::getenv(kGateVariable);
    if (ready) {
        int fd = std::atoi(ready);
        char byte = 1;
        while (::write(fd, &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(fd);
    }
    if (gate) {
        int fd = std::atoi(gate);
        char byte;
        for (;;) {
            ssize_t count = ::read(fd, &byte, 1);
            if (count == 0 || (count < 0 && errno != EINTR))
                break;
        }
        ::close(fd);
    }
}

} // namespace orvo::test
