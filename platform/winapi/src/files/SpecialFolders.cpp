// The shell allocator, item ID lists and special folders.
#include "base/Text.h"
#include "files/FileSystem.h"
#include "files/IdLists.h"
#include "files/XdgFolders.h"
#include "winapi/kernel32/files.h"
#include "winapi/shell32.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace winapi {

using namespace detail;

namespace {

// One allocator for the process over the C heap; never destroyed.
class ShellAllocator final : public IMalloc {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // The caller gets a reference of its own, hence the AddRef.
        if (iid == IID_IUnknown || iid == IID_IMalloc) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    // The count stays at one, the reference of the process itself, so a surplus Release cannot
    // destroy the shared object.
    ULONG Release() override { return m_references > 1 ? --m_references : 1; }
    // malloc(0) may return null, which would look like running out of memory, so at least one byte
    // is requested.
    void* Alloc(SIZE_T bytes) override { return std::malloc(bytes ? bytes : 1); }
    // Here too zero becomes one, since realloc with size 0 may free the block instead of resizing
    // it.
    void* Realloc(void* block, SIZE_T bytes) override { return std::realloc(block, bytes ? bytes : 1); }
    void Free(void* block) override { std::free(block); }

private:
    std::atomic<ULONG> m_references{1};
};

ShellAllocator& shellAllocator()
{
    // Created on first use and deliberately left undeleted, so code that runs during exit can
    // still free its blocks through it.
    static ShellAllocator* allocator = new ShellAllocator;
    return *allocator;
}

// The one item of our lists: its byte count, this tag, the UTF-8 path and a zero.
constexpr char itemTag[4] = {'V', 'L', 'F', '1'};
// 2 bytes of count and 4 of tag, so the path starts at offset 6.
constexpr std::size_t itemHeader = sizeof(USHORT) + sizeof itemTag;
// Keeps the item count well inside its 16 bits: 6 + 4096 + 1 is 4103.
constexpr std::size_t longestPath = 4096;

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What to do with a user folder that does not exist.
enum class Missing { Fail, Create, Name };

// A user folder that is not the home folder itself (which marks a disabled
// entry) and exists, or is created or named as `missing` says; empty
// otherwise.
std::string existingUserFolder(const std::string& key, const std::string& fallback, Missing missing)
{
    std::string folder = userFolder(key, fallback);
    if (folder == homeFolder())
        return {};
    // Tested from left to right, so createFolders runs only for a folder that is missing and only
    // in Create mode.
    if (isFolder(folder) || missing == Missing::Name || (missing == Missing::Create && createFolders(folder)))
        return folder;
    return {};
}

// The folder of `csidl`; empty with `known` false for values without one.
std::string specialFolder(int csidl, bool& known, Missing missing = Missing::Fail)
{
    known = true;
    switch (csidl) {
    // Falls back to the home folder when the documents folder is disabled or missing, so this id
    // gets an answer even in Fail mode.
    case CSIDL_PERSONAL: {
        std::string folder = existingUserFolder("DOCUMENTS", "Documents", missing);
        return folder.empty() ? homeFolder() : folder;
    }
    // Returned without looking at the disk or at `missing`, like the data folder below.
    // SHGetFolderPathW therefore does its own creating afterwards.
    case CSIDL_STARTUP:
        return configHome() + "/autostart";
    case CSIDL_MYMUSIC:
        return existingUserFolder("MUSIC", "Music", missing);
    case CSIDL_MYVIDEO:
    case CSIDL_COMMON_VIDEO:
        return existingUserFolder("VIDEOS", "Videos", missing);
    case CSIDL_DESKTOPDIRECTORY:
        return existingUserFolder("DESKTOP", "Desktop", missing);
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        return dataHome();
    case CSIDL_MYPICTURES:
    case CSIDL_COMMON_PICTURES:
        return existingUserFolder("PICTURES", "Pictures", missing);
    default:
        known = false;
        return {};
    }
}

} // namespace

namespace detail {

// For "/a" the item takes 6 + 2 + 1 = 9 bytes, and the block 11 with the closing zero count. The
// count field has 16 bits, so callers must keep the path short enough, as
// SHGetSpecialFolderLocation does with `longestPath`. The list is released with ILFree.
LPITEMIDLIST folderIdList(const std::string& path)
{
    const std::size_t item = itemHeader + path.size() + 1;
    auto* bytes = static_cast<BYTE*>(shellAllocator().Alloc(item + sizeof(USHORT)));
    if (!bytes)
        return nullptr;
    const auto count = static_cast<USHORT>(item);
    const USHORT end = 0;
    // Copied bytewise, because the block is a plain byte array in which the fields need not be
    // aligned.
    std::memcpy(bytes, &count, sizeof count);
    std::memcpy(bytes + sizeof count, itemTag, sizeof itemTag);
    std::memcpy(bytes + itemHeader, path.c_str(), path.size() + 1);
    std::memcpy(bytes + item, &end, sizeof end);
    return reinterpret_cast<LPITEMIDLIST>(bytes);
}

} // namespace detail

HRESULT SHGetMalloc(LPMALLOC* allocator)
{
    if (!allocator)
        return E_INVALIDARG;
    *allocator = &shellAllocator();
    // The caller receives a reference and is expected to release it.
    shellAllocator().AddRef();
    return S_OK;
}

// Uses the default Fail mode, so a user folder that does not exist gives E_FAIL, except for
// documents. `*list` is null after a failure; on success the caller owns the list.
HRESULT SHGetSpecialFolderLocation(HWND, int csidl, PIDLIST_ABSOLUTE* list)
{
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    bool known = false;
    std::string folder = specialFolder(csidl, known);
    if (!known)
        return E_INVALIDARG;
    if (folder.empty() || folder.size() > longestPath)
        return E_FAIL;
    *list = folderIdList(folder);
    return *list ? S_OK : E_OUTOFMEMORY;
}

// Accepts only lists laid out as folderIdList writes them. `path` must have room for MAX_PATH
// units and is an empty string after a failure.
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path)
{
    if (!path)
        return FALSE;
    path[0] = 0;
    if (!list)
        return FALSE;
    const auto* bytes = reinterpret_cast<const BYTE*>(list);
    USHORT count = 0;
    USHORT next = 1;
    std::memcpy(&count, bytes, sizeof count);
    // The count must cover the header, the closing zero and at least one path byte, so 8 is the
    // smallest. The tag rejects items of another kind.
    if (count <= itemHeader + 1 || std::memcmp(bytes + sizeof count, itemTag, sizeof itemTag) != 0)
        return FALSE;
    std::memcpy(&next, bytes + count, sizeof next);
    const char* text = reinterpret_cast<const char*>(bytes + itemHeader);
    // Undoes the sum in folderIdList: a count of 9 gives 9 - 6 - 1 = 2 for "/a".
    const std::size_t length = count - itemHeader - 1;
    // There must be a single item whose path ends exactly at its last byte, with no zero inside.
    if (next != 0 || text[length] != 0 || std::strlen(text) != length)
        return FALSE;
    std::u16string wide = toUtf16(std::string(text, length));
    // A length equal to MAX_PATH fails as well, since the closing zero needs a place.
    if (wide.size() >= MAX_PATH)
        return FALSE;
    copyOut(wide, path, MAX_PATH);
    return TRUE;
}

void ILFree(LPITEMIDLIST list)
{
    // Lists come from this same allocator. A null list does nothing, as with free().
    shellAllocator().Free(list);
}

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE token, DWORD flags, LPWSTR path)
{
    if (!path)
        return E_INVALIDARG;
    path[0] = 0;
    // Folders of another user (`token`) are not supported, and flags other than these two are
    // refused rather than ignored.
    if (token || (flags != SHGFP_TYPE_CURRENT && flags != SHGFP_TYPE_DEFAULT) ||
        (csidl & CSIDL_FLAG_MASK & ~(CSIDL_FLAG_CREATE | CSIDL_FLAG_DONT_VERIFY)))
        return E_INVALIDARG;
    const bool create = (csidl & CSIDL_FLAG_CREATE) != 0;
    // Create wins when both flags are given. With neither, a missing user folder is an error.
    const Missing missing = create                             ? Missing::Create
                            : (csidl & CSIDL_FLAG_DONT_VERIFY) ? Missing::Name
                                                               : Missing::Fail;
    bool known = false;
    // The flag bits must be removed, or the id would match no case.
    std::string folder = specialFolder(csidl & ~CSIDL_FLAG_MASK, known, missing);
    if (!known)
        return E_INVALIDARG;
    if (folder.empty())
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // Catches the folders that specialFolder returns unchecked, such as the data and autostart
    // folders.
    if (create && !isFolder(folder) && !createFolders(folder))
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    const std::u16string wide = toUtf16(folder);
    if (wide.size() >= MAX_PATH)
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    copyOut(wide, path, MAX_PATH);
    return S_OK;
}

// There is no desktop folder object; the result is cleared so that the caller is not left with a
// stray pointer.
HRESULT SHGetDesktopFolder(IShellFolder** folder)
{
    if (folder)
        *folder = nullptr;
    return E_NOTIMPL;
}

} // namespace winapi
