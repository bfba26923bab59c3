#pragma once
// Internal: POSIX helpers shared by the file, folder and shell functions.

#include "winapi/base.h"

#include <string>
#include <vector>

struct stat;

namespace winapi::detail {

// A path argument as UTF-8. False (last error set) for null or empty paths.
bool posixPath(LPCWSTR path, std::string& out);

// The Windows error for `error` (an errno value) after a call on `path`. ENOENT
// becomes ERROR_FILE_NOT_FOUND when the parent folder exists, else
// ERROR_PATH_NOT_FOUND.
DWORD errorFromErrno(int error, const std::string& path);
// SetLastError(errorFromErrno(errno, path)); returns FALSE.
BOOL failWithErrno(const std::string& path);
BOOL fail(DWORD error);

// `path` without trailing '/' (the root stays "/").
std::string withoutTrailingSlashes(std::string path);
// The folder part of `path` ("." for a bare name, "/" for a name in the root).
std::string parentOf(const std::string& path);
// The last name of `path` (trailing '/' ignored).
std::string nameOf(const std::string& path);
// An absolute path with "." and ".." resolved by text; links are not followed.
std::string absolutePath(const std::string& path);
// The absolute entries of a ':'-separated folder list ($PATH, $XDG_DATA_DIRS),
// in order; empty and relative entries are skipped.
std::vector<std::string> absoluteEntries(const std::string& list);

// Creates the folder `path` and its missing parents, each with mode 0700.
// True when `path` is a folder afterwards; false with errno set otherwise.
bool createFolders(const std::string& path);

// rename that never replaces `to`: false with errno EEXIST when it exists.
// Uses renameat2 (RENAME_NOREPLACE) or, where the file system lacks it, a hard
// link and unlink for files.
bool renameNoReplace(const std::string& from, const std::string& to);

// Copies the regular file `from` to a new temporary file in the folder of
// `to` (contents, permission bits, modification time) and returns its name in
// `temporary`. False with errno set; nothing is left behind then.
bool copyToTemporary(const std::string& from, const std::string& to, std::string& temporary);

// Removes `path` and, for a folder, everything in it. Symbolic links are
// removed, never followed, and the walk goes by folder descriptors so that a
// folder replaced by a link meanwhile is not entered. False with errno set at
// the first failure.
bool removeTree(const std::string& path);

// The Windows attributes of what `st` describes (from lstat: a link gives
// FILE_ATTRIBUTE_REPARSE_POINT, never FILE_ATTRIBUTE_DIRECTORY).
DWORD attributesOf(const struct ::stat& st);

// Hands out `text` by the usual size protocol: the length without terminator
// when it fits into `size` units, else the size needed with the terminator.
DWORD giveText(const std::u16string& text, LPWSTR buffer, DWORD size);

// FILETIME (100 ns since 1601) of a POSIX time.
FILETIME fileTimeOf(long long seconds, long nanoseconds);

} // namespace winapi::detail
