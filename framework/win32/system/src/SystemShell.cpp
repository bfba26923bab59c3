// The facade's view of the machine and the user and its talk with the shell:
// system name and version, module versions, special folders, the user name,
// opening files with their programs and item ID lists.

#include "orvo/win32/CSystem.h"

#include "SystemPaths.h"

#include "orvo/Exceptions.h"
#include "orvo/win32/CRegistryValueStore.h"
#include "orvo/win32/SystemError.h"
#include "orvo/win32/Version.h"
#include "orvo/win32/WideText.h"

#include "winapi/advapi32.h"
#include "winapi/kernel32.h"
#include "winapi/shell32.h"

#include <sys/utsname.h>

#include <cstring>
#include <vector>

namespace orvo::win32 {

namespace {

using winapi::DWORD;
using winapi::LPCITEMIDLIST;
using winapi::LPITEMIDLIST;

constexpr const char16_t* kShellFoldersKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

[[noreturn]] void throwError(DWORD code)
{
    throwLastError(code, String(null), nullptr);
}

// An empty or null path becomes "/", the root folder, so callers have to rule that out first. A
// path that already ends in a separator keeps its text.
String withSeparator(const String& path)
{
    std::u16string text = toUTF16Text(path);
    if (text.empty() || !isSeparator(text.back()))
        text += kPathSeparator;
    return fromUTF16(text);
}

// The folder URI of a path, or null for the null String.
P<IURI> folderURIOf(const String& path)
{
    if (path->isNull())
        return nullptr;
    return systemURIOf(withSeparator(path));
}

// An item begins with a 16-bit size that counts itself. Items are packed without alignment, so the
// value is copied out rather than read through a 16-bit pointer.
std::uint16_t itemSize(const std::uint8_t* item)
{
    std::uint16_t size;
    std::memcpy(&size, item, sizeof size);
    return size;
}

// Bytes of the list's items, without the ending zero.
std::size_t listLength(LPCITEMIDLIST list)
{
    // Items of 20 and 14 bytes followed by a zero size give 34. Null and the empty list both give
    // 0. The walk relies on the sizes, so a list without its ending zero would be overrun.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(list);
    std::size_t length = 0;
    if (!bytes)
        return 0;
    for (std::uint16_t size; (size = itemSize(bytes + length)) != 0;)
        length += size;
    return length;
}

// Asks the DLL on first use and then answers from the cache, where -1 marks an unfilled slot. A
// DLL that reports nothing counts as 4.0 (0x40000). Threads that both find -1 just ask twice, and
// relaxed ordering is enough because no other data is published through the slot.
std::uint32_t dllVersionValue(CSystem* system, std::atomic<std::int32_t>& cache, const char16_t* name)
{
    std::int32_t value = cache.load(std::memory_order_relaxed);
    if (value == -1) {
        std::uint32_t version = system->getDllVersion(String(name));
        value = static_cast<std::int32_t>(version == 0 ? 0x40000u : version);
        cache.store(value, std::memory_order_relaxed);
    }
    return static_cast<std::uint32_t>(value);
}

// With major in the high half and minor in the low half one comparison is enough: 4.71 is 0x40047,
// below 5.0 at 0x50000. The minor number has to fit into 16 bits.
bool versionAtLeast(std::uint32_t version, std::uint32_t major, std::uint32_t minor)
{
    return version >= ((major << 16) | minor);
}

} // namespace

winapi::FARPROC CSystem::findGetUserNameEx()
{
    // The module stays loaded for the process.
    winapi::HMODULE module = winapi::LoadLibraryW(u"secur32.dll");
    // Null when the library or the function is missing; getUserName() takes a null m_getUserNameEx
    // as the sign to use GetUserNameA.
    return module ? winapi::GetProcAddress(module, "GetUserNameExW") : nullptr;
}

String CSystem::getOSName()
{
    // The name users see is the real system's.
    struct ::utsname names {};
    if (::uname(&names) != 0)
        return String("Unknown system");
    std::string name = std::string(names.sysname) + " " + names.release;
    return String::fromUTF8(name.data(), static_cast<int>(name.size()));
}

// Fills the caller's object and returns it. GetVersionExW tells the two structures apart by the
// size set before the call. The service pack comes from the longer one and is 0 when that call
// fails.
OSVersion& CSystem::getOSVersion(OSVersion& version)
{
    winapi::OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    winapi::GetVersionExW(&info);
    version.majorVersion = info.dwMajorVersion;
    version.minorVersion = info.dwMinorVersion;
    version.buildNumber = info.dwBuildNumber;
    version.platformId = info.dwPlatformId;
    winapi::OSVERSIONINFOEXW extended{};
    extended.dwOSVersionInfoSize = sizeof extended;
    if (winapi::GetVersionExW(&extended)) {
        version.servicePackMajor = extended.wServicePackMajor;
        version.servicePackMinor = extended.wServicePackMinor;
    } else {
        version.servicePackMajor = 0;
        version.servicePackMinor = 0;
    }
    version.isNT = info.dwPlatformId == winapi::VER_PLATFORM_WIN32_NT;
    version.name = getOSName();
    return version;
}

void CSystem::shellOpen(const IURI* uri)
{
    if (!uri)
        return;
    // The opener gets the path as its one argument, never a command line.
    WideText target(orvo::uriToPath(uri, true));
    winapi::ShellExecuteW(nullptr, u"open", target.get(), nullptr, nullptr, winapi::SW_SHOWNORMAL);
}

P<IURI> CSystem::getAssociatedProgram(const IURI* uri)
{
    WideText path(systemPathOf(uri));
    char16_t buffer[260] = {};
    DWORD size = 260;
    winapi::HRESULT result = winapi::AssocQueryStringW(
        winapi::ASSOCF_INIT_DEFAULTTOSTAR, winapi::ASSOCSTR_EXECUTABLE, path.get(), u"open", buffer, &size);
    if (result < 0)
        return nullptr;
    return systemURIOf(String::fromUTF16Text(buffer));
}

P<IURI> CSystem::getSpecialFolderURI(std::int32_t csidl)
{
    // The shell allocates the item list and leaves it to the caller, so the allocator that frees
    // it is fetched first. A virtual folder has a list but no path and gives null.
    winapi::LPMALLOC allocator = nullptr;
    if (winapi::SHGetMalloc(&allocator) < 0 || !allocator)
        return nullptr;
    P<IURI> result;
    winapi::PIDLIST_ABSOLUTE list = nullptr;
    if (winapi::SHGetSpecialFolderLocation(nullptr, csidl, &list) >= 0 && list) {
        std::vector<char16_t> buffer(1040, u'\0');
        if (winapi::SHGetPathFromIDListW(list, buffer.data()) && buffer[0] != u'\0')
            result = folderURIOf(String::fromUTF16Text(buffer.data()));
        allocator->Free(list);
    }
    allocator->Release();
    return result;
}

P<IURI> CSystem::getApplicationDataFolder()
{
    if (P<IURI> folder = getSpecialFolderURI(winapi::CSIDL_LOCAL_APPDATA))
        return folder;
    String path =
        readRegistryString(winapi::HKEY_CURRENT_USER, kShellFoldersKey, "Local AppData", String(null));
    if (path->isNull())
        path = readRegistryString(winapi::HKEY_CURRENT_USER, kShellFoldersKey, "AppData", String(null));
    // An empty value must not reach folderURIOf(), where withSeparator() would make it the root
    // folder. The NT line gets null instead, other systems the first fixed drive.
    if (path->isEmpty())
        return isWindowsNT() ? nullptr : getFirstFixedDriveURI();
    return folderURIOf(path);
}

P<IURI> CSystem::getDesktopFolder()
{
    if (P<IURI> folder = getSpecialFolderURI(winapi::CSIDL_DESKTOPDIRECTORY))
        return folder;
    return folderURIOf(
        readRegistryString(winapi::HKEY_CURRENT_USER, kShellFoldersKey, "Desktop", String(null)));
}

P<IURI> CSystem::getDocumentsFolder(std::int32_t kind)
{
    // Indexed by kind, so the order is part of the interface: kind 2 is the video folder, kind 5
    // the startup folder.
    static constexpr int kFolders[] = {
        winapi::CSIDL_PERSONAL,        winapi::CSIDL_MYMUSIC,      winapi::CSIDL_MYVIDEO,
        winapi::CSIDL_MYPICTURES,      winapi::CSIDL_PERSONAL,     winapi::CSIDL_STARTUP,
        winapi::CSIDL_COMMON_PICTURES, winapi::CSIDL_COMMON_VIDEO,
    };
    if (kind >= 0 && kind < static_cast<std::int32_t>(std::size(kFolders))) {
        if (P<IURI> folder = getSpecialFolderURI(kFolders[kind]))
            return folder;
    }
    // Other kinds, including those outside the table such as -1 or 8, fall back to the personal
    // folder. Kinds 0 and 4 have just asked for that very folder above, so they go on to the
    // registry.
    if (kind != 0 && kind != 4) {
        if (P<IURI> folder = getSpecialFolderURI(winapi::CSIDL_PERSONAL))
            return folder;
    }
    if (P<IURI> folder = folderURIOf(
            readRegistryString(winapi::HKEY_CURRENT_USER, kShellFoldersKey, "Personal", String(null))))
        return folder;
    return isWindowsNT() ? nullptr : getFirstFixedDriveURI();
}

P<IURI> CSystem::getCurrentFolder()
{
    char16_t buffer[520] = {};
    if (winapi::GetCurrentDirectoryW(520, buffer) == 0)
        throwError(winapi::GetLastError());
    char16_t full[520] = {};
    if (winapi::GetFullPathNameW(buffer, 520, full, nullptr) == 0)
        throwError(winapi::GetLastError());
    return folderURIOf(String::fromUTF16Text(full));
}

P<IURI> CSystem::getWindowsFolder()
{
    char16_t buffer[520] = {};
    if (winapi::GetWindowsDirectoryW(buffer, 520) == 0)
        throwError(winapi::GetLastError());
    return folderURIOf(String::fromUTF16Text(buffer));
}

String CSystem::getUserName()
{
    using GetUserNameExFunction = winapi::BOOL (*)(int, winapi::LPWSTR, winapi::ULONG*);
    auto getUserNameEx = reinterpret_cast<GetUserNameExFunction>(m_getUserNameEx);
    if (getUserNameEx) {
        winapi::ULONG size = 0;
        // With a null buffer the call is expected to fail with ERROR_MORE_DATA and report the
        // needed size. Should it succeed, size is not relied on and 1000 is taken.
        if (getUserNameEx(winapi::NameSamCompatible, nullptr, &size)) {
            size = 1000;
        } else {
            DWORD code = winapi::GetLastError();
            if (code != winapi::ERROR_MORE_DATA)
                throwError(code);
        }
        // Leaves room for a name that grew between the two calls. The buffer has one zeroed
        // character more than the API is told about: 15 needed gives size 25 and 26 characters.
        size += 10;
        std::vector<char16_t> buffer(size + 1, u'\0');
        if (!getUserNameEx(winapi::NameSamCompatible, buffer.data(), &size))
            throwError(winapi::GetLastError());
        return String::fromUTF16Text(buffer.data());
    }
    DWORD size = 0;
    if (!winapi::GetUserNameA(nullptr, &size)) {
        DWORD code = winapi::GetLastError();
        if (code != winapi::ERROR_INSUFFICIENT_BUFFER)
            throwError(code);
    }
    size += 10;
    std::vector<char> buffer(size + 1, '\0');
    if (!winapi::GetUserNameA(buffer.data(), &size))
        throwError(winapi::GetLastError());
    return String::fromLatin1(buffer.data(), static_cast<int>(std::strlen(buffer.data())));
}

String CSystem::readRegistryString(winapi::HKEY root, const String& keyPath, const String& valueName,
                                   const String& defaultValue)
{
    // Stays the null String when the key can't be opened or the value is missing, and then
    // defaultValue is returned. A value that exists but is empty comes back as empty.
    String value(null);
    try {
        P<CRegistryValueStore> store =
            createObject<CRegistryValueStore>(root, keyPath, IValueStore::kOpenRead);
        value = store->getString(valueName, String(null), nullptr);
    } catch (const CException&) {
        // Fallback values are optional.
    }
    return value->isNull() ? defaultValue : value;
}

P<IURI> CSystem::getFirstFixedDriveURI()
{
    DWORD drives = winapi::GetLogicalDrives();
    // Bit 0 stands for A:, so the search starts at bit 2, C:, past the two floppy letters. A mask
    // of 0x0C offers C: and D:, and the first fixed one wins.
    for (int letter = 2; letter < 26; ++letter) {
        if (!(drives & (1u << letter)))
            continue;
        char root[] = {static_cast<char>('A' + letter), ':', '\\', '\0'};
        if (winapi::GetDriveTypeA(root) == winapi::DRIVE_FIXED)
            return systemURIOf(String::fromLatin1(root, 3));
    }
    return nullptr;
}

// Packs major and minor into one number, 5.82 as 0x50052. 0 means that the DLL couldn't be loaded,
// has no DllGetVersion or returned an error from it.
std::uint32_t CSystem::getDllVersion(const String& name)
{
    WideText wideName(name);
    winapi::HMODULE module = winapi::LoadLibraryW(wideName.get());
    if (!module)
        return 0;
    std::uint32_t version = 0;
    auto getVersion =
        reinterpret_cast<winapi::DLLGETVERSIONPROC>(winapi::GetProcAddress(module, "DllGetVersion"));
    if (getVersion) {
        winapi::DLLVERSIONINFO info{};
        info.cbSize = sizeof info;
        if (getVersion(&info) == winapi::S_OK)
            version = (info.dwMajorVersion << 16) | info.dwMinorVersion;
    }
    winapi::FreeLibrary(module);
    return version;
}

std::uint32_t CSystem::getShell32Version()
{
    return dllVersionValue(this, m_dllVersions[0], u"shell32.dll");
}

std::uint32_t CSystem::getShlwapiVersion()
{
    return dllVersionValue(this, m_dllVersions[1], u"shlwapi.dll");
}

std::uint32_t CSystem::getComctl32Version()
{
    return dllVersionValue(this, m_dllVersions[2], u"comctl32.dll");
}

bool CSystem::isShell32VersionAtLeast(std::uint32_t major, std::uint32_t minor)
{
    return versionAtLeast(getShell32Version(), major, minor);
}

bool CSystem::isShlwapiVersionAtLeast(std::uint32_t major, std::uint32_t minor)
{
    return versionAtLeast(getShlwapiVersion(), major, minor);
}

bool CSystem::isComctl32VersionAtLeast(std::uint32_t major, std::uint32_t minor)
{
    return versionAtLeast(getComctl32Version(), major, minor);
}

// Returns the parent part as a new list and, if asked, the last item as another; the caller frees
// both with freeShellMemory(). Items of 20 and 14 bytes set lastStart to 0 and then 20, so the
// parent gets 20 bytes and lastItem 14. A list of one item leaves an empty parent, the desktop.
LPITEMIDLIST CSystem::splitItemIdList(LPCITEMIDLIST list, LPITEMIDLIST* lastItem)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(list);
    std::size_t length = listLength(list);
    // The last item starts where the walk saw it.
    std::size_t lastStart = 0;
    for (std::size_t offset = 0; offset < length; offset += itemSize(bytes + offset))
        lastStart = offset;
    auto makeList = [this](const std::uint8_t* from, std::size_t count) {
        // The three extra bytes are zeroed, and two of them make the ending size of 0 that
        // listLength() looks for. An empty part skips the memcpy, because its source pointer may
        // be null.
        auto* copy = static_cast<std::uint8_t*>(allocShellMemory(static_cast<std::uint32_t>(count + 3)));
        if (copy) {
            if (count)
                std::memcpy(copy, from, count);
            std::memset(copy + count, 0, 3);
        }
        return reinterpret_cast<LPITEMIDLIST>(copy);
    };
    if (lastItem)
        *lastItem = makeList(bytes + lastStart, length - lastStart);
    return makeList(bytes, lastStart);
}

LPITEMIDLIST CSystem::copyItemIdList(LPCITEMIDLIST list)
{
    // A null list gives a new empty list; a null result means that the memory couldn't be had. The
    // caller frees the copy.
    std::size_t length = listLength(list);
    auto* copy = static_cast<std::uint8_t*>(allocShellMemory(static_cast<std::uint32_t>(length + 3)));
    if (copy) {
        if (length)
            std::memcpy(copy, list, length);
        std::memset(copy + length, 0, 3);
    }
    return reinterpret_cast<LPITEMIDLIST>(copy);
}

winapi::IShellFolder* CSystem::getShellDesktopFolder()
{
    winapi::IShellFolder* folder = nullptr;
    if (winapi::SHGetDesktopFolder(&folder) < 0)
        return nullptr;
    return folder;
}

void* CSystem::bindToFolder(LPCITEMIDLIST list, winapi::REFIID iid)
{
    winapi::IShellFolder* desktop = getShellDesktopFolder();
    if (!desktop)
        return nullptr;
    void* object = nullptr;
    // The empty list is the desktop itself, which isn't a child that BindToObject could find, so
    // its interface is queried directly. The caller has to release the object returned.
    winapi::HRESULT result = listLength(list) != 0 ? desktop->BindToObject(list, nullptr, iid, &object)
                                                   : desktop->QueryInterface(iid, &object);
    desktop->Release();
    return result < 0 ? nullptr : object;
}

void* CSystem::bindToParentFolder(LPCITEMIDLIST list, winapi::REFIID iid, LPITEMIDLIST* lastItem)
{
    if (lastItem)
        *lastItem = nullptr;
    LPITEMIDLIST parent = splitItemIdList(list, lastItem);
    void* folder = bindToFolder(parent, iid);
    freeShellMemory(parent);
    // On failure the last item is freed and cleared here, so the caller owns it only along with a
    // returned folder.
    if (!folder && lastItem && *lastItem) {
        freeShellMemory(*lastItem);
        *lastItem = nullptr;
    }
    return folder;
}

void* CSystem::getUIObjectOf(LPCITEMIDLIST list, winapi::REFIID iid, winapi::HWND owner)
{
    // The parent folder is asked for the object by the item's own ID, so the list is split first.
    // Parent and item are released here; the object's reference goes to the caller.
    LPITEMIDLIST last = nullptr;
    auto* parent =
        static_cast<winapi::IShellFolder*>(bindToParentFolder(list, winapi::IID_IShellFolder, &last));
    if (!parent)
        return nullptr;
    void* object = nullptr;
    LPCITEMIDLIST items[] = {last};
    winapi::HRESULT result = parent->GetUIObjectOf(owner, 1, items, iid, nullptr, &object);
    parent->Release();
    freeShellMemory(last);
    return result < 0 ? nullptr : object;
}

// An item that isn't a link offers no IShellLinkW, and a link may have no target list;
// copyWhenNoLink then chooses between a copy and null. The result is a separate list that the
// caller frees, not the input pointer.
LPITEMIDLIST CSystem::resolveShellLink(LPCITEMIDLIST list, bool copyWhenNoLink)
{
    LPITEMIDLIST target = nullptr;
    if (auto* link =
            static_cast<winapi::IShellLinkW*>(getUIObjectOf(list, winapi::IID_IShellLinkW, nullptr))) {
        if (link->GetIDList(&target) < 0)
            target = nullptr;
        link->Release();
    }
    if (target)
        return target;
    return copyWhenNoLink ? copyItemIdList(list) : nullptr;
}

String CSystem::getPathFromItemIdList(LPCITEMIDLIST list, bool resolveLinks)
{
    LPITEMIDLIST resolved = resolveLinks ? resolveShellLink(list, true) : nullptr;
    LPCITEMIDLIST item = resolved ? resolved : list;
    bool isFolder = false;
    if (auto* folder = static_cast<winapi::IShellFolder*>(bindToFolder(item, winapi::IID_IShellFolder))) {
        isFolder = true;
        folder->Release();
    }
    std::vector<char16_t> buffer(521, u'\0');
    String path(null);
    if (winapi::SHGetPathFromIDListW(item, buffer.data()) && buffer[0] != u'\0')
        path = String::fromUTF16Text(buffer.data());
    // Has to wait until the path is read, since item may point to this memory. Null is allowed,
    // because the allocator's Free ignores it.
    freeShellMemory(resolved);
    // An item without a file-system path stays the null String.
    if (isFolder && !path->isNull())
        path = withSeparator(path);
    return path;
}

P<IURI> CSystem::getURIFromItemIdList(LPCITEMIDLIST list, bool resolveLinks)
{
    String path = getPathFromItemIdList(list, resolveLinks);
    return path->isNull() ? nullptr : systemURIOf(path);
}

// Lists have to go back to the shell's allocator, which allocShellMemory() uses too; delete or
// free() doesn't match it.
void CSystem::freeShellMemory(void* pointer)
{
    winapi::LPMALLOC allocator = nullptr;
    if (winapi::SHGetMalloc(&allocator) < 0 || !allocator)
        return;
    allocator->Free(pointer);
    allocator->Release();
}

// The block isn't zeroed, so callers write the list's ending themselves. Null means no allocator
// or no memory.
void* CSystem::allocShellMemory(std::uint32_t bytes)
{
    winapi::LPMALLOC allocator = nullptr;
    if (winapi::SHGetMalloc(&allocator) < 0 || !allocator)
        return nullptr;
    void* block = allocator->Alloc(bytes);
    allocator->Release();
    return block;
}

bool CSystem::isWindowsNT()
{
    // The qualifier picks the free function; without it the method would call itself.
    return orvo::win32::isWindowsNT();
}

bool CSystem::isWindows98OrLater()
{
    // The NT and 9x lines are numbered separately, so a pair is passed for each: 5.0 is Windows
    // 2000, 4.10 is Windows 98.
    return isWindowsVersionAtLeast(5, 0, 4, 10);
}

bool CSystem::isWindowsMeOrLater()
{
    return isWindowsVersionAtLeast(5, 0, 4, 90);
}

bool CSystem::isWindows2000OrLater()
{
    return isWindowsVersionAtLeast(5, 0, -1, -1);
}

bool CSystem::isWindowsXPOrLater()
{
    return isWindowsVersionAtLeast(5, 1, -1, -1);
}

bool CSystem::isWindowsVistaOrLater()
{
    return isWindowsVersionAtLeast(6, 0, -1, -1);
}

bool CSystem::isWindows7OrLater()
{
    // Windows 7 reports itself as 6.1, not 7.0.
    return isWindowsVersionAtLeast(6, 1, -1, -1);
}

} // namespace orvo::win32
