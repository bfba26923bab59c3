#pragma once
// KERNEL32 stand-in: files and folders on POSIX: opening (also pipe clients), I/O,
// seeking, attributes, listing, move, copy, delete. Paths are POSIX paths in UTF-16
// with '/' as the only separator ('\' is a name character). Leaves out drive letters,
// UNC and "\\?\" forms, mandatory share modes and ACLs.

#include "winapi/base.h"

namespace winapi {

// Error codes of this area.
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;

// Access rights.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;

// Share modes: accepted and ignored (POSIX has no mandatory sharing, so a file
// open elsewhere can still be renamed or deleted).
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

// Creation dispositions.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// Attributes and flags.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
// Set for a symbolic link; a link is never reported as a folder by the find
// functions, so a recursive walk does not descend into it.
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;

// Opens or creates a file; "\\.\pipe\NAME" opens the client end of a named
// pipe. Folders cannot be opened (ERROR_ACCESS_DENIED). Errors:
// ERROR_FILE_NOT_FOUND (the file is missing), ERROR_PATH_NOT_FOUND (a parent is
// missing or not a folder), ERROR_FILE_EXISTS (CREATE_NEW), ERROR_ACCESS_DENIED.
// CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed with last error
// ERROR_ALREADY_EXISTS, else 0. With FILE_FLAG_DELETE_ON_CLOSE the file is
// removed when its handle closes (when it still is the file opened). Handles
// are never inherited by child processes.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);

// Work on files and pipe ends alike. ReadFile gives 0 bytes with TRUE at the
// end of a file. Overlapped records are for pipes only.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);
BOOL FlushFileBuffers(HANDLE file);

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;

// Moves the file position; seeking past the end is allowed, before the start
// fails with ERROR_NEGATIVE_SEEK. Without `distanceHigh` the distance is a
// signed 32-bit value and a new position beyond 32 bits fails. Returns the low
// part of the new position (the high part goes to *distanceHigh) and sets the
// last error to 0, so a low part of INVALID_SET_FILE_POINTER is told apart
// from a failure by GetLastError.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method);
// The low part of the size (the high part to *sizeHigh); INVALID_FILE_SIZE
// with a last error on failure, last error 0 on success.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
// Cuts or extends the file to the current position.
BOOL SetEndOfFile(HANDLE file);

// The private per-user temp folder with a trailing '/'. Returns the length
// without the terminator, or the size needed (with terminator) when the
// buffer is too small, or 0 on failure.
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
// The absolute form of `path` with "." and ".." resolved by text (links are
// not followed); *filePart points at the last name in the buffer.
DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* filePart);
// "/" (there is no Windows folder).
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);

// There are no drive letters: no drives, and every root is DRIVE_NO_ROOT_DIR.
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_FIXED = 3;
DWORD GetLogicalDrives();
UINT GetDriveTypeA(LPCSTR rootPath);

// ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
// ERROR_DIR_NOT_EMPTY, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_DIRECTORY
// (not a folder; a link to a folder is not removed either).
BOOL RemoveDirectoryW(LPCWSTR path);

// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_READONLY (a file without the owner's
// write permission), FILE_ATTRIBUTE_NORMAL otherwise. "folder/." names the
// folder. A link reports the attributes of its target plus
// FILE_ATTRIBUTE_REPARSE_POINT (only that when the target is missing).
DWORD GetFileAttributesW(LPCWSTR path);
// Only FILE_ATTRIBUTE_READONLY has an effect (on files: takes away every write
// permission, or gives the owner's back). A link succeeds without any change,
// so its target is never touched.
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);

// Removes a file or a link (never what a link points to). Folders:
// ERROR_ACCESS_DENIED.
BOOL DeleteFileW(LPCWSTR path);

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// Moves a file or folder; never replaces an existing target
// (ERROR_ALREADY_EXISTS). Files move across file systems by copy and delete;
// folders do not (ERROR_NOT_SAME_DEVICE).
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
// With MOVEFILE_REPLACE_EXISTING an existing target is replaced in one atomic
// rename (across file systems: a copy next to the target, then that rename;
// needs MOVEFILE_COPY_ALLOWED). Without it, as MoveFileW, except that crossing
// file systems needs MOVEFILE_COPY_ALLOWED.
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
// Copies contents, permissions and modification time to a temporary name next
// to the target, then renames it into place, so the target is never seen half
// written. With `failIfExists` an existing target gives ERROR_FILE_EXISTS.
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists);

constexpr DWORD MAX_PATH = 260;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime; // the status change time: POSIX has no birth time here
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// Lists "folder/pattern": '*' and '?' match any run / any one character
// (ignoring ASCII case; "*.*" matches every name), a pattern without them an
// exact name. "." and ".." are listed. Entries are described as lstat sees
// them. No match: ERROR_FILE_NOT_FOUND; missing folder: ERROR_PATH_NOT_FOUND.
// FindNextFileW ends with ERROR_NO_MORE_FILES.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);

} // namespace winapi
