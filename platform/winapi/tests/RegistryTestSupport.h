#pragma once
// Shared by the registry tests: a fixture that points the store at a fresh file,
// and helpers that run this test binary again as a child process.

#include "advapi32/RegistryStore.h"

#include "winapi/advapi32.h"

#include <gtest/gtest.h>
#include <testsupport/TempDir.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace registrytest {

constexpr const char* RoleVariable = "VELMORA_REGISTRY_TEST_ROLE";
// A file descriptor the child reads to its end before it starts its work.
constexpr const char* GateVariable = "VELMORA_REGISTRY_TEST_GATE";

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.file("registry.db");
        winapi::SetRegistryStorePath(m_path.c_str());
    }
    void TearDown() override
    {
        for (winapi::HKEY key : m_keys)
            winapi::RegCloseKey(key);
        // Later tests must not fall back to the user's real store.
        winapi::SetRegistryStorePath(m_dir.file("after-test.db").c_str());
    }

    // Creates (or opens) HKEY_CURRENT_USER\<path> with full access; closed in TearDown.
    winapi::HKEY createKey(const std::u16string& path, winapi::HKEY root = winapi::HKEY_CURRENT_USER)
    {
        winapi::HKEY key = nullptr;
        EXPECT_EQ(winapi::RegCreateKeyExW(root, path.c_str(), 0, nullptr, winapi::REG_OPTION_NON_VOLATILE,
                                          winapi::KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  static_cast<winapi::LONG>(winapi::ERROR_SUCCESS));
        m_keys.push_back(key);
        return key;
    }
    winapi::HKEY openKey(const std::u16string& path, winapi::REGSAM access, winapi::LONG expected = 0)
    {
        winapi::HKEY key = nullptr;
        EXPECT_EQ(winapi::RegOpenKeyExW(winapi::HKEY_CURRENT_USER, path.c_str(), 0, access, &key), expected);
        if (key)
            m_keys.push_back(key);
        return key;
    }

    const std::string& dbPath() const { return m_path; }

private:
    testsupport::TempDir m_dir;
    std::string m_path;
    std::vector<winapi::HKEY> m_keys;
};

// Starts this test binary running only `filter`, with the store at `dbPath` and
// the role variable set to `role`; with `gate` >= 0 the child first waits for
// that descriptor to reach its end. Returns the child's pid (or -1).
inline pid_t spawnChild(const std::string& filter, const std::string& dbPath, const std::string& role,
                        int gate = -1)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // Sharding or output settings of this run must not reach the child.
        if (entry.rfind("VELMORA_REGISTRY_", 0) != 0 && entry.rfind("GTEST_", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("VELMORA_REGISTRY_DB=" + dbPath);
    env.push_back(std::string(RoleVariable) + "=" + role);
    if (gate >= 0)
        env.push_back(std::string(GateVariable) + "=" + std::to_string(gate));
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filterArg = "--gtest_filter=" + filter;
    std::string quiet = "--gtest_brief=1";
    char* argv[] = {self.data(), filterArg.data(), quiet.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    return pid;
}

// In a child: blocks until the parent opens the gate (closes its end).
inline void passGate()
{
    const char* gate = std::getenv(GateVariable);
    if (!gate)
        return;
    int fd = std::atoi(gate);
    char byte;
    while (::read(fd, &byte, 1) > 0 || errno == EINTR) {
    }
    ::close(fd);
}

// The child's exit code, or -1 when it did not exit normally.
inline int waitChild(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace registrytest
