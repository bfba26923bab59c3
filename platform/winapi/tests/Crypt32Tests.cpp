/*
 * Drives CryptProtectData and CryptUnprotectData through round trips, damaged input, key file
 * handling, racing callers and refused arguments. The fixture points VELMORA_KEY_FILE into a
 * temporary folder, so a test starts without a key and the first successful protect creates one.
 * The helpers protect and unprotect copy the output into Bytes, free what was handed out, and
 * return nothing on failure, leaving the last error for the test to read. The environment variable
 * is shared by the whole process, so it is set before threads start.
 */
#include "testsupport/TempDir.h"
#include "winapi/crypt32.h"
#include "winapi/kernel32/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace winapi;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<BYTE>;

Bytes bytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The blob only borrows the vector's memory, so the vector must outlive the call and must not be
// resized meanwhile. An empty vector becomes size 0 with a null pointer.
DATA_BLOB blobOf(Bytes& b)
{
    return DATA_BLOB{static_cast<DWORD>(b.size()), b.empty() ? nullptr : b.data()};
}

// Takes a blob handed out by the functions and frees it with LocalFree.
Bytes take(DATA_BLOB& blob)
{
    // The bytes are copied before the memory goes back. LocalFree returns null on success, and
    // clearing the blob lets the caller use it for another call.
    Bytes result(blob.pbData, blob.pbData + blob.cbData);
    EXPECT_EQ(LocalFree(blob.pbData), nullptr);
    blob = {};
    return result;
}

// Takes its data by value because DATA_BLOB needs a mutable pointer. Missing entropy is passed as
// a null pointer, while an empty vector would be passed as a blob of size 0.
std::optional<Bytes> protect(Bytes data, const char16_t* description = nullptr,
                             std::optional<Bytes> entropy = {}, DWORD flags = CRYPTPROTECT_UI_FORBIDDEN)
{
    DATA_BLOB in = blobOf(data);
    DATA_BLOB extra = entropy ? blobOf(*entropy) : DATA_BLOB{};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, description, entropy ? &extra : nullptr, nullptr, nullptr, flags, &out))
        return std::nullopt;
    return take(out);
}

struct Opened {
    Bytes data;
    std::u16string description;
};

// The data and description of a blob, or nothing (then the last error says
// why and nothing was handed out).
std::optional<Opened> unprotect(Bytes blob, std::optional<Bytes> entropy = {})
{
    DATA_BLOB in = blobOf(blob);
    DATA_BLOB extra = entropy ? blobOf(*entropy) : DATA_BLOB{};
    DATA_BLOB out{};
    // Starts as a non-null dummy, so the null check in the failure branch proves that the call
    // itself cleared the pointer.
    LPWSTR description = reinterpret_cast<LPWSTR>(1);
    if (!CryptUnprotectData(&in, &description, entropy ? &extra : nullptr, nullptr, nullptr,
                            CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        EXPECT_EQ(out.pbData, nullptr);
        EXPECT_EQ(out.cbData, 0u);
        EXPECT_EQ(description, nullptr);
        return std::nullopt;
    }
    // The description is copied into a string here and may be freed only afterwards. A successful
    // call must therefore hand out a description even when none was given; it is then an empty
    // string.
    Opened opened{take(out), description};
    EXPECT_EQ(LocalFree(description), nullptr);
    return opened;
}

bool contains(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class DataProtectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The "keys" folder is deliberately not made here: the first protect has to create it
        // along with the key.
        keyFile = tmp.path() / "keys" / "protection.key";
        ::setenv("VELMORA_KEY_FILE", keyFile.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("VELMORA_KEY_FILE"); }

    testsupport::TempDir tmp;
    fs::path keyFile;
};

} // namespace

TEST_F(DataProtectionTest, RoundTripsDataAndDescriptionUnderAPrivateKeyFile)
{
    const Bytes secret = bytes("portal password");
    const auto blob = protect(secret, u"Zugangsdaten \u00fc\U0001F511", bytes("salt"));
    ASSERT_TRUE(blob);

    // The key: 32 bytes, 0600, in a 0700 folder made for it.
    EXPECT_EQ(fs::file_size(keyFile), 32u);
    EXPECT_EQ(fs::status(keyFile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(keyFile.parent_path()).permissions(), fs::perms::owner_all);
    // Comparing a list instead of a count makes a failure print the names of the leftover files.
    EXPECT_EQ(std::vector<std::string>(), [&] {
        std::vector<std::string> others; // no temporary file is left behind
        for (const auto& entry : fs::directory_iterator(keyFile.parent_path()))
            if (entry.path() != keyFile)
                others.push_back(entry.path().string());
        return others;
    }());

    EXPECT_FALSE(contains(*blob, secret));
    EXPECT_EQ(Bytes(blob->begin(), blob->begin() + 5), (Bytes{'V', 'L', 'D', 'P', 1}));
    const auto opened = unprotect(*blob, bytes("salt"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->data, secret);
    EXPECT_EQ(opened->description, u"Zugangsdaten \u00fc\U0001F511");

    // A fresh nonce each time; no description reads back as an empty one;
    // empty data and a null description pointer are fine.
    EXPECT_NE(protect(secret), protect(secret));
    const auto plain = unprotect(*protect(secret));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->description, u"");
    EXPECT_EQ(unprotect(*protect({}))->data, Bytes());
    Bytes again = *protect(secret);
    // Called directly because the helper always passes a description pointer; here it is null and
    // the data must still come back.
    DATA_BLOB in = blobOf(again);
    DATA_BLOB out{};
    ASSERT_TRUE(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_EQ(take(out), secret);
}

TEST_F(DataProtectionTest, DamagedShortenedOrForeignBlobsNeverOpen)
{
    const auto blob = protect(bytes("secret"), u"d", bytes("entropy"));
    ASSERT_TRUE(blob);
    // Flips the lowest bit of one byte at a time, so a byte that no check covers would show up as
    // a blob that still opens.
    for (std::size_t i = 0; i < blob->size(); ++i) {
        SCOPED_TRACE(i);
        Bytes damaged = *blob;
        damaged[i] ^= 0x01;
        EXPECT_FALSE(unprotect(damaged, bytes("entropy")));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }
    // Runs from 0 to one byte short of the full size. The empty blob has a null pointer and must
    // still fail as invalid data, not as a bad argument.
    for (std::size_t size = 0; size < blob->size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(unprotect(Bytes(blob->begin(), blob->begin() + size), bytes("entropy")));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }
    Bytes longer = *blob;
    longer.push_back(0);
    EXPECT_FALSE(unprotect(longer, bytes("entropy")));

    // Other entropy, none, and another user's key.
    EXPECT_FALSE(unprotect(*blob, bytes("entropx")));
    EXPECT_FALSE(unprotect(*blob));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    // The right entropy still opens the blob, so the refusals above were due to the entropy. This
    // has to run before the key path changes.
    ASSERT_TRUE(unprotect(*blob, bytes("entropy")));
    ::setenv("VELMORA_KEY_FILE", (tmp.path() / "other.key").c_str(), 1);
    EXPECT_FALSE(unprotect(*blob, bytes("entropy"))); // no key at all
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    // Opening must not create a key; only protecting does.
    EXPECT_FALSE(fs::exists(tmp.path() / "other.key"));
    // Creates other.key, so the next refusal comes from a wrong key and no longer from a missing
    // one.
    ASSERT_TRUE(protect(bytes("x")));
    EXPECT_FALSE(unprotect(*blob, bytes("entropy"))); // a different key
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST_F(DataProtectionTest, KeyFilesOfTheWrongShapeAreRefusedAndNeverReplaced)
{
    fs::create_directories(keyFile.parent_path());
    // The temporary stream closes at the end of the statement, so the nine characters are on disk
    // before protect looks.
    std::ofstream(keyFile) << "too short";
    EXPECT_FALSE(protect(bytes("x")));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    // Still nine bytes, so the file was not overwritten with a new 32-byte key.
    EXPECT_EQ(fs::file_size(keyFile), 9u);

    // A link is not followed; a key others could read is made private.
    const fs::path real = tmp.path() / "real.key";
    // The target has the right length, so the refusal below can only be due to the link, and it
    // has a different error from the short file.
    std::ofstream(real) << std::string(32, 'k');
    fs::remove(keyFile);
    fs::create_symlink(real, keyFile);
    EXPECT_FALSE(protect(bytes("x")));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // This removes the link, not its target, which the next line still copies.
    fs::remove(keyFile);
    fs::copy_file(real, keyFile);
    // Set explicitly to 0644, because the permissions of a new file depend on the umask.
    fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
    const auto blob = protect(bytes("x"));
    ASSERT_TRUE(blob);
    EXPECT_EQ(fs::status(keyFile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(unprotect(*blob)->data, bytes("x"));

    // Without VELMORA_KEY_FILE the key lies in $XDG_CONFIG_HOME/velmora.
    ::unsetenv("VELMORA_KEY_FILE");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because setenv may invalidate the pointer from getenv. The optional
    // keeps an unset variable apart from an empty one, so the state can be restored exactly.
    const std::optional<std::string> saved = oldConfig ? std::optional<std::string>(oldConfig) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", (tmp.path() / "config").c_str(), 1);
    // EXPECT rather than ASSERT, so that a failure still reaches the code that restores the
    // variable.
    EXPECT_TRUE(protect(bytes("y")));
    EXPECT_EQ(fs::file_size(tmp.path() / "config" / "velmora" / "protection.key"), 32u);
    if (saved)
        ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(DataProtectionTest, CallersRacingForTheFirstKeyAllEndWithTheSameOne)
{
    // Sized up front: each thread writes only its own slot and nothing reallocates, so no lock is
    // needed. The slots are read after the joins.
    std::vector<std::optional<Bytes>> blobs(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < blobs.size(); ++i)
        threads.emplace_back([&, i] { blobs[i] = protect(bytes("n" + std::to_string(i))); });
    for (auto& t : threads)
        t.join();
    // A caller that had sealed its data under a key that lost the race would be found here, since
    // its blob would not open with the surviving key.
    for (std::size_t i = 0; i < blobs.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(blobs[i]);
        const auto opened = unprotect(*blobs[i]);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->data, bytes("n" + std::to_string(i)));
    }
}

TEST_F(DataProtectionTest, BadArgumentsAndMachineScopeAreRefused)
{
    Bytes data = bytes("x");
    DATA_BLOB in = blobOf(data);
    DATA_BLOB out{};
    // Claims four bytes at a null pointer, unlike the empty blob {0, nullptr}, which is accepted
    // as data.
    DATA_BLOB broken{4, nullptr};
    EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(CryptProtectData(&broken, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_FALSE(CryptProtectData(&in, nullptr, &broken, nullptr, nullptr, 0, &out));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A size of 3 does not match the structure; the same prompt passes below once cbSize is right.
    CRYPTPROTECT_PROMPTSTRUCT prompt{3, 0, nullptr, nullptr};
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, &prompt, 0, &out));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(protect(data, nullptr, {}, CRYPTPROTECT_LOCAL_MACHINE));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(out.pbData, nullptr);
    EXPECT_FALSE(fs::exists(keyFile)); // nothing was made for refused calls

    prompt.cbSize = sizeof prompt; // a prompt is accepted, and nothing is shown
    ASSERT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, &prompt, 0, &out));
    Bytes blob = take(out);
    DATA_BLOB sealed = blobOf(blob);
    // The blob is valid and would open without the flag, so the refusal is due to the machine
    // scope alone.
    EXPECT_FALSE(
        CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE, &out));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
