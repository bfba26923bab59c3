#include "base/Text.h"
#include "testsupport/TempDir.h"
#include "winapi/version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

using namespace winapi;

namespace {

std::u16string w(const std::string& text)
{
    return detail::toUtf16(text);
}

std::string ownProgram()
{
    char path[4096];
    // readlink does not add a terminator, so the string is built from the returned length. A
    // failure returns -1 and gives an empty string.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The version a player probe reads: size, block, root entry; zeros on any
// failure.
std::string probeVersion(const std::u16string& path)
{
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0)
        return "0.0.0.0";
    std::vector<BYTE> block(size);
    LPVOID root = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(path.c_str(), handle, size, block.data()) ||
        !VerQueryValueW(block.data(), u"\\", &root, &length))
        return "0.0.0.0";
    // The pointer refers to memory inside block, so the text has to be built while block is still
    // alive.
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(root);
    // The high word comes first in both halves: MS 0x000C0000 with LS made of high 7601 and low
    // 1234 gives "12.0.7601.1234".
    return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
           std::to_string(LOWORD(fixed->dwFileVersionLS));
}

// A VS_VERSIONINFO block as Windows lays it out, with only the fixed part.
std::vector<BYTE> versionBlock(DWORD ms, DWORD ls)
{
    // The fixed part starts at 40: three WORDs take 6 bytes, the key with its terminator takes 32,
    // and 2 bytes pad the sum of 38 to a multiple of four. With the 52-byte fixed part the block
    // is 92 bytes.
    std::vector<BYTE> block(40 + sizeof(VS_FIXEDFILEINFO));
    const WORD header[3] = {static_cast<WORD>(block.size()), sizeof(VS_FIXEDFILEINFO), 0};
    std::memcpy(block.data(), header, sizeof header);
    std::memcpy(block.data() + 6, u"VS_VERSION_INFO", 32);
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    fixed.dwFileVersionMS = ms;
    fixed.dwFileVersionLS = ls;
    std::memcpy(block.data() + 40, &fixed, sizeof fixed);
    return block;
}

} // namespace

TEST(VersionInfo, FilesHaveNoVersionResourceAndMissingFilesAreNotFound)
{
    testsupport::TempDir tmp;
    const std::string text = tmp.write("player.exe", "MZ not really");
    struct Case {
        std::string path;
        DWORD error;
    };
    const Case cases[] = {
        {ownProgram(), ERROR_RESOURCE_TYPE_NOT_FOUND}, // an ELF program
        {text, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {tmp.file("missing.exe"), ERROR_FILE_NOT_FOUND},
        {tmp.file("no/such/folder.exe"), ERROR_PATH_NOT_FOUND},
        {"", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts nonzero so that the check below proves the call clears the handle even when it
        // fails.
        DWORD handle = 7;
        SetLastError(0);
        EXPECT_EQ(GetFileVersionInfoSizeW(w(c.path).c_str(), &handle), 0u);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(handle, 0u);

        // The first byte is a marker that shows a failed call left the start of the buffer alone.
        BYTE buffer[64] = {0x55};
        SetLastError(0);
        EXPECT_FALSE(GetFileVersionInfoW(w(c.path).c_str(), 0, sizeof buffer, buffer));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(buffer[0], 0x55);
        EXPECT_EQ(probeVersion(w(c.path)), "0.0.0.0");
    }
    EXPECT_EQ(GetFileVersionInfoSizeW(nullptr, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    BYTE buffer[4];
    EXPECT_FALSE(GetFileVersionInfoW(w(text).c_str(), 0, 0, buffer));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetFileVersionInfoW(w(text).c_str(), 0, 4, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(VersionInfo, RootOfAVersionBlockGivesTheFixedPart)
{
    std::vector<BYTE> block = versionBlock(MAKELONG(0, 12), MAKELONG(1234, 7601));
    LPVOID root = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &root, &length));
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    // The result is a pointer into the caller's block, not a copy.
    EXPECT_EQ(root, block.data() + 40);
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(root);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), 12);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), 1234);

    // Other sub-blocks, a wrong key, signature or length, and bad arguments.
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\FileVersion", &root, &length));
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    struct Damage {
        std::size_t offset;
        BYTE value;
    };
    // In order: the first letter of the key, the first byte of the signature, the total length cut
    // from 92 to 20, and the value length cut from 52 to 0.
    for (const Damage d : {Damage{6, 'X'}, Damage{40, 0}, Damage{0, 20}, Damage{2, 0}}) {
        SCOPED_TRACE(d.offset);
        // A fresh copy for each case keeps the damages from adding up.
        std::vector<BYTE> bad = block;
        bad[d.offset] = d.value;
        EXPECT_FALSE(VerQueryValueW(bad.data(), u"\\", &root, &length));
        EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    }
    EXPECT_FALSE(VerQueryValueW(nullptr, u"\\", &root, &length));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\", nullptr, &length));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
