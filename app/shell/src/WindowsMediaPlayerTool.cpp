/*
 * Finds the installed Windows Media Player through the registry and reads the version from its
 * executable. The calls build on each other: the version text needs the file version, which needs
 * the path. Nothing is cached, so each call looks everything up again, and a failing step returns
 * a default result instead of an error.
 */
#include "halv/WindowsMediaPlayerTool.h"

#include "winapi/RegistryKey.h"
#include "winapi/version.h"
#include "wxutil/WxString.h"

#include <string>
#include <vector>

namespace halv {

namespace {

const char16_t kAppPathsKey[] =
    u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe";

} // namespace

CWindowsMediaPlayerTool::CWindowsMediaPlayerTool() = default;

CWindowsMediaPlayerTool::~CWindowsMediaPlayerTool() = default;

wxFileName CWindowsMediaPlayerTool::getPlayerPath() const
{
    winapi::RegistryKey key = winapi::RegistryKey::fromName(kAppPathsKey);
    std::u16string path;
    // A missing key, a missing value and an empty path all give an invalid wxFileName, which
    // getFileVersion tests with IsOk.
    if (!key.exists() || !key.queryValue(u"", path) || path.empty()) {
        return wxFileName();
    }
    return wxFileName(
        wxutil::toWxString(orvo::String::fromUTF16(path.data(), static_cast<int>(path.size()))));
}

CWindowsMediaPlayerTool::Version CWindowsMediaPlayerTool::getFileVersion() const
{
    Version version;
    const wxFileName player = getPlayerPath();
    if (!player.IsOk()) {
        return version;
    }
    const std::u16string path = wxutil::toUtf16(player.GetFullPath());
    winapi::DWORD handle = 0;
    // The size must be asked for first, as the caller provides the block; 0 means there is no
    // version data.
    const winapi::DWORD size = winapi::GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) {
        return version;
    }
    std::vector<unsigned char> block(size);
    if (!winapi::GetFileVersionInfoW(path.c_str(), handle, size, block.data())) {
        return version;
    }
    void* fixed = nullptr;
    winapi::UINT length = 0;
    // The query returns a pointer into the block, so the block has to outlive its use. The length
    // is checked before the structure is read.
    if (!winapi::VerQueryValueW(block.data(), u"\\", &fixed, &length) || !fixed ||
        length < sizeof(winapi::VS_FIXEDFILEINFO)) {
        return version;
    }
    const auto* info = static_cast<const winapi::VS_FIXEDFILEINFO*>(fixed);
    // Each 32-bit half packs two numbers, the higher in the upper 16 bits: 0x000C0001 gives major
    // 12 and minor 1.
    version.major = static_cast<std::int32_t>(info->dwFileVersionMS >> 16);
    version.minor = static_cast<std::int32_t>(info->dwFileVersionMS & 0xFFFF);
    version.build = static_cast<std::int32_t>(info->dwFileVersionLS >> 16);
    version.revision = static_cast<std::int32_t>(info->dwFileVersionLS & 0xFFFF);
    return version;
}

wxString CWindowsMediaPlayerTool::getVersionText() const
{
    const Version version = getFileVersion();
    return wxString::Format("%d.%d.%d.%d", version.major, version.minor, version.build, version.revision);
}

} // namespace halv
