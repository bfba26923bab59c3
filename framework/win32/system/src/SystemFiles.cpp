// The facade's files and folders: temporary and unique names, existence and
// size, move, copy, delete (for good or to the trash) and folder creation.

#include "orvo/win32/CSystem.h"

#include "SystemPaths.h"

#include "orvo/Exceptions.h"
#include "orvo/Localize.h"
#include "orvo/Random.h"
#include "orvo/Singleton.h"
#include "orvo/StringFormatter.h"
#include "orvo/URI.h"
#include "orvo/win32/SystemError.h"
#include "orvo/win32/WideText.h"

#include "winapi/kernel32.h"
#include "winapi/shell32.h"

#include <mutex>
#include <string>

namespace orvo::win32 {

namespace {

using winapi::DWORD;

// Bounds the search for a free name in createUnique() and moveFolder(), so repeated collisions end
// in an error, not in an endless loop.
constexpr int kUniqueNameAttempts = 10000;

P<CMersenneTwisterRandomNumberGenerator> newUniqueNameRandom()
{
    return createObject<CMersenneTwisterRandomNumberGenerator>();
}

ORVO_DEFINE_SINGLETON_ACCESSOR(CMersenneTwisterRandomNumberGenerator, uniqueNameRandom, newUniqueNameRandom)

// The generator has no lock of its own; every draw takes this one.
std::uint32_t drawUniqueNumber()
{
    static std::mutex drawLock;
    std::lock_guard lock(drawLock);
    return CSystem::getUniqueNameRandom()->next();
}

// The name collides with one that exists: the only failure worth another try.
bool isNameTaken(DWORD code)
{
    return code == winapi::ERROR_FILE_EXISTS || code == winapi::ERROR_ALREADY_EXISTS;
}

bool isMissing(DWORD code)
{
    return code == winapi::ERROR_FILE_NOT_FOUND || code == winapi::ERROR_PATH_NOT_FOUND;
}

String text(const char* key, const char* defaultText)
{
    return localizeText(String(key), String(defaultText));
}

String uriText(const IURI* uri)
{
    return uri ? uri->toString() : String("");
}

// A unique file or folder in `folder`; `create` makes the item and returns
// 0 or the error code.
template <class Create>
P<IURI> createUnique(const IURI* folder, const String& prefix, const String& suffix, const char* format,
                     const char* key, const char* defaultText, Create create)
{
    if (!folder)
        throw CInvalidArgError(String("folder"), String(null), nullptr, nullptr);
    DWORD code = 0;
    for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
        // The formats take prefix, number and suffix in this order: "log", 0x2A and ".tmp" give
        // "log0000002A.tmp". Eight hex digits hold the full 32-bit range of drawUniqueNumber().
        CStringFormat name{String(format)};
        name.pushString(prefix);
        name.pushInt(static_cast<std::int64_t>(drawUniqueNumber()), false);
        name.pushString(suffix);
        P<IURI> uri = createURIFromParts(String(null), name.getResult(), String(null), String(null),
                                         String(null), String(null), String(null));
        // The name is a relative reference until here; resolving it against the folder gives the
        // URI that create() receives as a path and that the caller gets back.
        uri->resolve(folder);
        // Creating the item is itself the test whether the name is free. A separate check
        // beforehand would leave a gap in which another process could take the name.
        code = create(systemPathOf(uri.get()));
        if (code == 0)
            return uri;
        // A missing folder or a refusal will not go away with another name.
        if (!isNameTaken(code))
            break;
    }
    throwLastError(code, text(key, defaultText) + " %ERRORDESC%", P<IBase>(const_cast<IURI*>(folder)));
}

} // namespace

P<CMersenneTwisterRandomNumberGenerator> CSystem::getUniqueNameRandom()
{
    return uniqueNameRandom();
}

P<IURI> CSystem::getTempFolder()
{
    std::u16string buffer(200, u'\0');
    DWORD length = 0;
    for (;;) {
        length = winapi::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        // On success GetTempPathW returns the length without the terminator, for a short buffer
        // the size it needs. A path of 120 characters gives 121 < 200 and ends the loop; one of
        // 250 returns 251, so the buffer grows to 400 and the call is repeated. A failure returns
        // 0 and ends the loop too.
        if (length + 1 < buffer.size())
            break;
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(length);
    // An empty result, which is what a failed call leaves, stays empty; adding the separator would
    // turn it into the root folder.
    if (!buffer.empty() && !isSeparator(buffer.back()))
        buffer += kPathSeparator;
    return systemURIOf(fromUTF16(buffer));
}

P<IURI> CSystem::createTempFile(const String& prefix, const String& suffix)
{
    P<IURI> folder = getTempFolder();
    return createUniqueFile(folder.get(), prefix, suffix);
}

P<IURI> CSystem::createUniqueFile(const IURI* folder, const String& prefix, const String& suffix)
{
    return createUnique(folder, prefix, suffix, "%s%08X%s", "orvo.CSystem.CreateUniqueFileFailed",
                        "Error creating unique file name.", [](const String& path) -> DWORD {
                            WideText widePath(path);
                            // CREATE_NEW fails with ERROR_FILE_EXISTS when the name is taken,
                            // which isNameTaken() turns into another attempt. The file stays
                            // behind, empty and closed, and so reserves the name for the caller.
                            winapi::HANDLE file = winapi::CreateFileW(
                                widePath.get(), winapi::GENERIC_READ | winapi::GENERIC_WRITE, 0, nullptr,
                                winapi::CREATE_NEW, winapi::FILE_ATTRIBUTE_NORMAL, nullptr);
                            if (file == winapi::INVALID_HANDLE_VALUE)
                                return winapi::GetLastError();
                            winapi::CloseHandle(file);
                            return 0;
                        });
}

P<IURI> CSystem::createTempFolder(const String& prefix, const String& suffix)
{
    P<IURI> folder = getTempFolder();
    return createUniqueFolder(folder.get(), prefix, suffix);
}

P<IURI> CSystem::createUniqueFolder(const IURI* folder, const String& prefix, const String& suffix)
{
    // The slash at the end of the format makes the result a folder URI. CreateDirectoryW refuses
    // an existing name with ERROR_ALREADY_EXISTS, which leads to the next number.
    return createUnique(folder, prefix, suffix, "%s%08X%s/", "orvo.CSystem.CreateUniqueFolderFailed",
                        "Error creating unique folder name.", [](const String& path) -> DWORD {
                            WideText widePath(path);
                            return winapi::CreateDirectoryW(widePath.get(), nullptr) ? 0
                                                                                     : winapi::GetLastError();
                        });
}

bool CSystem::exists(const IURI* uri)
{
    return uri && m_pathes->exists(uri);
}

bool CSystem::folderExists(const IURI* uri)
{
    String pathText = systemPathOf(uri);
    if (pathText->isNull())
        return false;
    std::u16string path = toUTF16Text(pathText);
    // The folder is asked for through its "." entry, so a file never counts.
    if (path.empty() || !isSeparator(path.back()))
        path += kPathSeparator;
    path += u'.';
    DWORD attributes = winapi::GetFileAttributesW(path.c_str());
    return attributes != winapi::INVALID_FILE_ATTRIBUTES && (attributes & winapi::FILE_ATTRIBUTE_DIRECTORY);
}

// Reads the size from the directory entry without opening the file, so a file that another program
// holds locked can be measured too.
std::int64_t CSystem::getFileSize(const IURI* uri)
{
    WideText path(systemPathOf(uri));
    winapi::WIN32_FIND_DATAW data{};
    winapi::HANDLE find = winapi::FindFirstFileW(path.get(), &data);
    if (find == winapi::INVALID_HANDLE_VALUE)
        throw CFileNotFoundError(uri);
    winapi::FindClose(find);
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. High
    // part 1 and low part 5 give 4294967296 + 5 = 4294967301.
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) + data.nFileSizeLow;
}

void CSystem::moveFile(const IURI* source, const IURI* destination, bool overwrite)
{
    String sourcePath = systemPathOf(source);
    String destinationPath = systemPathOf(destination);
    if (sourcePath->isNull() || destinationPath->isNull())
        throw CInvalidArgError(String(""), String(""), nullptr, nullptr);
    WideText from(sourcePath);
    WideText to(destinationPath);
    // The plain move fails when the destination exists. Replacing is left to the second call,
    // which runs only for a name collision with overwrite set; other errors go straight to the
    // exception.
    if (winapi::MoveFileW(from.get(), to.get()))
        return;
    // Replacing is one atomic rename: the destination is never lost when the
    // move fails.
    DWORD code = winapi::GetLastError();
    if (isNameTaken(code) && overwrite &&
        winapi::MoveFileExW(from.get(), to.get(),
                            winapi::MOVEFILE_REPLACE_EXISTING | winapi::MOVEFILE_COPY_ALLOWED))
        return;
    throw CFileError(text("orvo.CSystem.MoveFileFailed", "Error moving file '%SRC%' to '%DEST%'.")
                         .replace("%SRC%", uriText(source))
                         .replace("%DEST%", uriText(destination)),
                     source);
}

void CSystem::moveFolder(const IURI* source, const IURI* destination, bool overwrite)
{
    String sourcePath = systemPathOf(source);
    String destinationPath = systemPathOf(destination);
    if (sourcePath->isNull() || destinationPath->isNull())
        throw CInvalidArgError(String(""), String(""), nullptr, nullptr);
    WideText from(sourcePath);
    WideText to(destinationPath);
    bool moved = winapi::MoveFileW(from.get(), to.get());
    if (!moved && isNameTaken(winapi::GetLastError()) && overwrite) {
        // The old destination is moved aside first and only deleted once the
        // source has taken its place; a failed move puts it back.
        std::u16string target = toUTF16Text(destinationPath);
        // The suffix has to extend the folder's own name: "/a/b/" becomes "/a/b" and then
        // "/a/b.old-0000002A", a sibling in the same parent. With the separator kept, the new name
        // would lie inside the folder being moved.
        while (!target.empty() && isSeparator(target.back()) && target.size() > 1)
            target.pop_back();
        std::u16string aside;
        // Ends once a rename succeeds and fills aside. A taken name draws the next number; another
        // error leaves aside empty, which skips the replacement and leads to the exception with
        // the destination still in place.
        for (int attempt = 0; attempt < kUniqueNameAttempts && aside.empty(); ++attempt) {
            CStringFormat suffix{String(".old-%08X")};
            suffix.pushInt(static_cast<std::int64_t>(drawUniqueNumber()), false);
            std::u16string candidate = target + toUTF16Text(suffix.getResult());
            if (winapi::MoveFileW(to.get(), candidate.c_str()))
                aside = candidate;
            else if (!isNameTaken(winapi::GetLastError()))
                break;
        }
        if (!aside.empty()) {
            moved = winapi::MoveFileW(from.get(), to.get());
            if (moved) {
                deleteFolderTreeByPath(fromUTF16(aside));
            } else {
                winapi::MoveFileW(aside.c_str(), to.get());
            }
        }
    }
    if (moved)
        return;
    throw CFileError(text("orvo.CSystem.MoveFolderFailed", "Error moving folder '%SRC%' to '%DEST%'.")
                         .replace("%SRC%", uriText(source))
                         .replace("%DEST%", uriText(destination)),
                     source);
}

void CSystem::copyFile(const IURI* source, const IURI* destination, bool overwrite)
{
    String sourcePath = systemPathOf(source);
    String destinationPath = systemPathOf(destination);
    if (sourcePath->isNull() || destinationPath->isNull())
        throw CInvalidArgError(String(""), String(""), nullptr, nullptr);
    WideText from(sourcePath);
    WideText to(destinationPath);
    // CopyFileW asks the opposite question, whether to fail on an existing destination, so the
    // flag is inverted.
    winapi::BOOL failIfExists = overwrite ? 0 : 1;
    if (winapi::CopyFileW(from.get(), to.get(), failIfExists))
        return;
    DWORD code = winapi::GetLastError();
    throw CFileError(text("orvo.CSystem.CopyFileFailed", "Error copying file '%SRC%' to '%DEST%' (%MSG%).")
                         .replace("%SRC%", uriText(source))
                         .replace("%DEST%", uriText(destination))
                         .replace("%MSG%", getSystemErrorText(code)),
                     source);
}

bool CSystem::deleteFileByPath(const String& path)
{
    WideText widePath(path);
    DWORD attributes = winapi::GetFileAttributesW(widePath.get());
    bool haveAttributes = attributes != winapi::INVALID_FILE_ATTRIBUTES;
    // Windows refuses to delete a read-only file, so that bit is cleared first. When the
    // attributes can't be read, the deletion is tried all the same and its own error code decides
    // the outcome.
    if (haveAttributes)
        winapi::SetFileAttributesW(widePath.get(), attributes & ~winapi::FILE_ATTRIBUTE_READONLY);
    if (winapi::DeleteFileW(widePath.get()))
        return true;
    // Taken before the old attributes are put back, since SetFileAttributesW may replace the last
    // error that isMissing() and the message need.
    DWORD code = winapi::GetLastError();
    if (haveAttributes)
        winapi::SetFileAttributesW(widePath.get(), attributes);
    if (isMissing(code))
        return false;
    throw CError(text("orvo.CSystem.DeleteFileFailed", "Error deleting the file '%FILE%' (%MSG%).")
                     .replace("%FILE%", path)
                     .replace("%MSG%", getSystemErrorText(code)));
}

bool CSystem::deleteFolderByPath(const String& path)
{
    WideText widePath(path);
    // RemoveDirectoryW takes away an empty folder only, so a filled one ends in the exception.
    // deleteFolderTreeByPath() therefore deletes the contents before it calls this method.
    if (winapi::RemoveDirectoryW(widePath.get()))
        return true;
    DWORD code = winapi::GetLastError();
    if (isMissing(code))
        return false;
    throw CError(text("orvo.CSystem.DeleteFolderFailed", "Error deleting the folder '%FOLDER%' (%MSG%).")
                     .replace("%FOLDER%", path)
                     .replace("%MSG%", getSystemErrorText(code)));
}

// Works depth first: the entries go before the folder that holds them. An exception from one entry
// stops the walk, and what was deleted before it stays deleted.
bool CSystem::deleteFolderTreeByPath(const String& folderPath)
{
    std::u16string folder = toUTF16Text(folderPath);
    // An empty path must never become the root folder.
    if (folder.empty())
        return false;
    if (!isSeparator(folder.back()))
        folder += kPathSeparator;
    // A link is removed itself; what it points to is never walked.
    std::u16string itself = folder;
    while (itself.size() > 1 && isSeparator(itself.back()))
        itself.pop_back();
    // The separator is stripped for this query because a path that ends in one can name the link's
    // target instead of the link.
    DWORD attributes = winapi::GetFileAttributesW(itself.c_str());
    if (attributes != winapi::INVALID_FILE_ATTRIBUTES && (attributes & winapi::FILE_ATTRIBUTE_REPARSE_POINT))
        return deleteFileByPath(fromUTF16(itself));

    std::u16string pattern = folder + u"*";
    winapi::WIN32_FIND_DATAW data{};
    winapi::HANDLE find = winapi::FindFirstFileW(pattern.c_str(), &data);
    if (find != winapi::INVALID_HANDLE_VALUE) {
        // Closes the search when a nested deletion throws as well. Otherwise it runs at the end of
        // this block, before the folder itself is removed, since an open search handle can keep a
        // folder from going away.
        struct FindCloser {
            winapi::HANDLE handle;
            ~FindCloser() { winapi::FindClose(handle); }
        } closer{find};
        do {
            std::u16string name(data.cFileName);
            // A link to a folder can carry the directory bit too; testing for the link first sends
            // it to the file branch, so the walk doesn't leave the tree.
            bool isLink = data.dwFileAttributes & winapi::FILE_ATTRIBUTE_REPARSE_POINT;
            bool isFolder = !isLink && (data.dwFileAttributes & winapi::FILE_ATTRIBUTE_DIRECTORY);
            if (isFolder) {
                // Both names are directories in the listing. Following "." would recurse into the
                // same folder without end, and ".." would start on the parent.
                if (name != u"." && name != u"..")
                    deleteFolderTreeByPath(fromUTF16(folder + name + kPathSeparator));
            } else {
                P<IURI> entry = systemURIOf(fromUTF16(folder + name));
                deleteFilePermanently(entry.get());
            }
        } while (winapi::FindNextFileW(find, &data));
    }
    return deleteFolderByPath(fromUTF16(folder));
}

// Bypasses the trash, unlike deleteFile(). A null or empty URI, or one with another scheme than
// "file", gives false without touching the disk, the same answer as for a missing file.
bool CSystem::deleteFilePermanently(const IURI* uri)
{
    return isLocalURI(uri) && deleteFileByPath(systemPathOf(uri));
}

bool CSystem::deleteEmptyFolder(const IURI* uri)
{
    return isLocalURI(uri) && deleteFolderByPath(systemPathOf(uri));
}

bool CSystem::deleteFolderTree(const IURI* uri)
{
    return isLocalURI(uri) && deleteFolderTreeByPath(systemPathOf(uri));
}

// Hands the item to the shell and returns the shell's own result, 0 for success. deleteFile() and
// deleteFolder() share it and differ in how they check afterwards whether the item exists.
std::int32_t CSystem::shellFileOperation(const IURI* uri)
{
    std::u16string names = toUTF16Text(systemPathOf(uri));
    // A list of one name, ended by an empty one.
    names += u'\0';
    names += u'\0';
    // FOF_ALLOWUNDO is what asks for the trash instead of a permanent deletion. The other flags
    // suppress progress, questions and error boxes, so a failure shows in the return value alone.
    constexpr winapi::FILEOP_FLAGS flags =
        winapi::FOF_SILENT | winapi::FOF_NOCONFIRMATION | winapi::FOF_ALLOWUNDO | winapi::FOF_NOERRORUI;
    if (isWindowsNT()) {
        winapi::SHFILEOPSTRUCTW operation{};
        operation.wFunc = winapi::FO_DELETE;
        operation.pFrom = names.c_str();
        operation.fFlags = flags;
        return winapi::SHFileOperationW(&operation);
    }
    std::string narrow = toCodePageText(systemPathOf(uri));
    narrow += '\0';
    narrow += '\0';
    winapi::SHFILEOPSTRUCTA operation{};
    operation.wFunc = winapi::FO_DELETE;
    operation.pFrom = narrow.c_str();
    operation.fFlags = flags;
    return winapi::SHFileOperationA(&operation);
}

namespace {

// SHFileOperation returns codes of its own that don't all match those of GetLastError(), so the
// bare number is shown: 124 gives "shell error 124".
String shellErrorText(std::int32_t result)
{
    CStringFormat message{String("shell error %d")};
    message.pushInt(result);
    return message.getResult();
}

} // namespace

bool CSystem::deleteFile(const IURI* uri)
{
    std::int32_t result = shellFileOperation(uri);
    if (result == 0)
        return true;
    // Asked only after a failure: an item that is not there means there was nothing to delete,
    // while one that remains makes the result an error.
    if (!exists(uri))
        return false;
    throw CError(text("orvo.CSystem.DeleteFileFailed", "Error deleting the file '%FILE%' (%MSG%).")
                     .replace("%FILE%", orvo::uriToPath(uri, true))
                     .replace("%MSG%", shellErrorText(result)));
}

bool CSystem::deleteFolder(const IURI* uri)
{
    std::int32_t result = shellFileOperation(uri);
    if (result == 0)
        return true;
    if (!folderExists(uri))
        return false;
    throw CError(text("orvo.CSystem.DeleteFolderFailed", "Error deleting the folder '%FOLDER%' (%MSG%).")
                     .replace("%FOLDER%", orvo::uriToPath(uri, true))
                     .replace("%MSG%", shellErrorText(result)));
}

void CSystem::createFolder(const IURI* uri, bool failIfExists)
{
    std::u16string path = toUTF16Text(systemPathOf(uri));
    // Without a trailing separator the last call names the folder itself, so
    // a folder made here is not reported as one that existed.
    while (path.size() > 1 && isSeparator(path.back()))
        path.pop_back();
    bool created = false;
    DWORD code = 0;
    std::size_t from = 0;
    // Creates the parents in turn and then the folder: "/a/b/c" tries "", "/a", "/a/b" and
    // "/a/b/c". Failures on the way are passed over, since a parent may exist already; a parent
    // that could not be made shows up again as an error of the last call, whose result is the one
    // kept.
    for (;;) {
        std::size_t separator = path.find_first_of(u"/\\", from);
        std::u16string prefix = path.substr(0, separator);
        created = winapi::CreateDirectoryW(prefix.c_str(), nullptr);
        code = created ? 0 : winapi::GetLastError();
        if (separator == std::u16string::npos)
            break;
        from = separator + 1;
    }
    if (created || (code == winapi::ERROR_ALREADY_EXISTS && !failIfExists))
        return;
    throw CError(text("orvo.CSystem.CreateFolderFailed", "Error creating the folder '%DIR%' (%MSG%).")
                     .replace("%DIR%", uriText(uri))
                     .replace("%MSG%", getSystemErrorText(code)));
}

} // namespace orvo::win32
