#pragma once
// Shared by the registry tests: a fixture that points the store at a fresh file,
// and child processes of this test program on the same store.

#include "advapi32/RegistryStore.h"

#include "winapi/advapi32.h"

#include <gtest/gtest.h>
#include <testsupport/ChildProcess.h>
#include <testsupport/TempDir.h>

#include <string>
#include <utility>
#include <vector>

namespace registrytest {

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

// This test program in the child role `role`, with the store at `dbPath`.
inline testsupport::ChildProcess registryChild(const std::string& role,
                                               const std::vector<std::string>& arguments,
                                               const std::string& dbPath, bool gated)
{
    testsupport::ChildOptions options;
    options.environment = {"VELMORA_REGISTRY_DB=" + dbPath};
    options.gated = gated;
    return testsupport::ChildProcess::role(role, arguments, options);
}

} // namespace registrytest
