#pragma once

// Shared by the registry store tests: a fixture that points the registry at a
// fresh file, a set of values of every type, and a child process of this
// program on the same file.

#include "winapi/advapi32.h"

#include "orvo/win32/CRegistryValueStore.h"

#include <gtest/gtest.h>
#include <testsupport/ChildProcess.h>
#include <testsupport/StringText.h>
#include <testsupport/TempDir.h>

#include <cstdint>
#include <string>
#include <vector>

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

// This test program in the child role `role`, with the registry at `dbPath`.
inline testsupport::ChildProcess registryChild(const std::string& role, const std::string& dbPath, bool gated)
{
    testsupport::ChildOptions options;
    options.environment = {"VELMORA_REGISTRY_DB=" + dbPath};
    options.gated = gated;
    return testsupport::ChildProcess::role(role, {}, options);
}

} // namespace orvo::test
