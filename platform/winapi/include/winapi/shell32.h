#pragma once
// SHELL32 and SHLWAPI stand-in on freedesktop conventions: delete to the trash or for
// good, "open" via xdg-open or gio (never a shell), associated programs, the shell
// allocator, special folders as XDG folders. Leaves out other file operations, the
// shell namespace and shell links (declared only; they always fail). The folder
// browser is comdlg32's.

#include "winapi/base.h"
#include "winapi/ole32/com.h"
#include "winapi/user32/window.h"

namespace winapi {

// File operations. Only FO_DELETE is carried out.
constexpr UINT FO_MOVE = 1;
constexpr UINT FO_COPY = 2;
constexpr UINT FO_DELETE = 3;
constexpr UINT FO_RENAME = 4;

using FILEOP_FLAGS = WORD;
constexpr FILEOP_FLAGS FOF_SILENT = 0x4;
constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x10;
constexpr FILEOP_FLAGS FOF_ALLOWUNDO = 0x40;
constexpr FILEOP_FLAGS FOF_NOERRORUI = 0x400;

struct SHFILEOPSTRUCTW {
    HWND hwnd;
    UINT wFunc;
    LPCWSTR pFrom; // names, each zero-terminated, the list ended by an empty one
    LPCWSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCWSTR lpszProgressTitle;
};
using LPSHFILEOPSTRUCTW = SHFILEOPSTRUCTW*;

struct SHFILEOPSTRUCTA {
    HWND hwnd;
    UINT wFunc;
    LPCSTR pFrom; // in the system code page (Latin-1)
    LPCSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCSTR lpszProgressTitle;
};
using LPSHFILEOPSTRUCTA = SHFILEOPSTRUCTA*;

// FO_DELETE of every name in pFrom, stopping at the first failure. With
// FOF_ALLOWUNDO each item moves to the trash ($XDG_DATA_HOME/Trash, or the
// .Trash-<uid> folder at the top of another file system), else it is deleted
// with everything in it; symbolic links are removed, never followed. No user
// interface is shown whatever the flags. Returns 0 on success, else a Windows
// error code (ERROR_FILE_NOT_FOUND for a missing item).
int SHFileOperationW(LPSHFILEOPSTRUCTW operation);
int SHFileOperationA(LPSHFILEOPSTRUCTA operation);

// ShellExecuteW results at or below 32 are errors.
constexpr INT SE_ERR_ACCESSDENIED = 5;
constexpr INT SE_ERR_OOM = 8;
constexpr INT SE_ERR_NOASSOC = 31;
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

// Verb "open" (or null): starts `xdg-open`, or else `gio open`, with `file` as
// its one argument, never through a shell; it does not wait for the opener.
// `file` is a path or a URL ("scheme:..."); a missing local file gives
// ERROR_FILE_NOT_FOUND. Parameters are not supported and must be null or
// empty. Returns a value above 32 on success.
HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT show);

// ShellExecuteExW. Only SEE_MASK_NOCLOSEPROCESS has a meaning here.
constexpr ULONG SEE_MASK_DEFAULT = 0x0;
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x40;

struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    INT nShow;
    HINSTANCE hInstApp; // the ShellExecuteW result: above 32 on success
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HANDLE hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess; // with SEE_MASK_NOCLOSEPROCESS: the started program
};
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;

// An executable file (verb "open" or null) is started directly with
// posix_spawn: the parameters split at blanks into its arguments (no shell,
// no quoting), the working folder `lpDirectory` when given, standard input
// on /dev/null and the stand-in's descriptors closed on exec. A name ending
// in ".exe" that does not exist names the file without the extension. With
// SEE_MASK_NOCLOSEPROCESS, hProcess is a waitable process handle (close it
// with CloseHandle); without it the child is reaped in the background. Any
// other file is opened as ShellExecuteW does (no parameters); with
// SEE_MASK_NOCLOSEPROCESS hProcess is then the opener's process (xdg-open,
// else gio), whose exit code tells whether a program took the file (0; 3
// from xdg-open when the desktop has none for it). FALSE with the last
// error set on failure; hInstApp holds the result either way.
BOOL ShellExecuteExW(LPSHELLEXECUTEINFOW info);

// Associations (SHLWAPI).
using ASSOCF = DWORD;
constexpr ASSOCF ASSOCF_NONE = 0;
constexpr ASSOCF ASSOCF_INIT_DEFAULTTOSTAR = 0x4;
enum ASSOCSTR {
    ASSOCSTR_COMMAND = 1,
    ASSOCSTR_EXECUTABLE = 2,
};

// ASSOCSTR_EXECUTABLE: the full path of the desktop's default program for the
// file's type (asked from xdg-mime or gio), for the verb "open" (or null).
// *outSize is in characters with the terminator; a buffer too small gives
// E_POINTER and the size needed, a null buffer S_FALSE and the size. E_FAIL
// when the desktop cannot tell (no tool, no default program).
HRESULT AssocQueryStringW(ASSOCF flags, ASSOCSTR what, LPCWSTR association, LPCWSTR extra, LPWSTR out,
                          DWORD* outSize);

// The shell allocator. Alloc and Free use the C heap.
class IMalloc : public IUnknown {
public:
    virtual void* Alloc(SIZE_T bytes) = 0;
    virtual void* Realloc(void* block, SIZE_T bytes) = 0;
    virtual void Free(void* block) = 0;

protected:
    ~IMalloc() = default;
};
using LPMALLOC = IMalloc*;
inline constexpr IID IID_IMalloc = {
    0x00000002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The process-wide allocator with a reference added.
HRESULT SHGetMalloc(LPMALLOC* allocator);

// Item ID lists: items that each start with their 16-bit byte count (itself
// included), ended by a 16-bit zero.
struct SHITEMID {
    USHORT cb;
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = LPITEMIDLIST;

// Special folders.
constexpr int CSIDL_PERSONAL = 5;          // XDG documents folder, else the home folder
constexpr int CSIDL_STARTUP = 7;           // $XDG_CONFIG_HOME/autostart
constexpr int CSIDL_MYMUSIC = 13;          // XDG music folder
constexpr int CSIDL_MYVIDEO = 14;          // XDG videos folder
constexpr int CSIDL_DESKTOPDIRECTORY = 16; // XDG desktop folder
constexpr int CSIDL_APPDATA = 26;          // $XDG_DATA_HOME
constexpr int CSIDL_LOCAL_APPDATA = 28;    // $XDG_DATA_HOME
constexpr int CSIDL_MYPICTURES = 39;       // XDG pictures folder
constexpr int CSIDL_COMMON_PICTURES = 54;  // no shared folder: the user's pictures folder
constexpr int CSIDL_COMMON_VIDEO = 55;     // no shared folder: the user's videos folder

// A one-item list naming the folder, allocated with the shell allocator. The
// XDG folders are read from $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/..." or
// absolute), else the usual names under $HOME; a folder that does not exist or
// is the home folder itself (disabled) fails with E_FAIL (CSIDL_PERSONAL then
// gives the home folder). Unknown CSIDL values: E_INVALIDARG.
HRESULT SHGetSpecialFolderLocation(HWND window, int csidl, PIDLIST_ABSOLUTE* list);
// The path of a list made by SHGetSpecialFolderLocation, without a trailing
// '/'. The buffer is taken to hold MAX_PATH (260) characters; FALSE (and an
// empty buffer) for other lists and longer paths.
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path);
// Frees a list of the shell allocator; null is allowed.
void ILFree(LPITEMIDLIST list);

constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr int CSIDL_FLAG_DONT_VERIFY = 0x4000;
constexpr int CSIDL_FLAG_MASK = 0xFF00;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

// The path of a special folder, as SHGetSpecialFolderLocation finds it, into a
// buffer of MAX_PATH characters, without a trailing '/'. With
// CSIDL_FLAG_CREATE a missing folder is created (mode 0700, with its parents);
// with CSIDL_FLAG_DONT_VERIFY it is named without being created.
// The base folders (CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_STARTUP) are
// named even when they do not exist yet, as the XDG rules have programs create
// them. `token` must be null (the current user); `flags` is either
// SHGFP_TYPE value. On failure the buffer is empty: E_INVALIDARG for an unknown
// CSIDL, a token or a null buffer, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for
// a user folder that does not exist or is disabled,
// HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE) for a path that does not fit.
HRESULT SHGetFolderPathW(HWND window, int csidl, HANDLE token, DWORD flags, LPWSTR path);

// Shell namespace: declared for callers; SHGetDesktopFolder always fails.
inline constexpr IID IID_IShellFolder = {
    0x000214E6, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IShellLinkW = {
    0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IBindCtx;

class IShellFolder : public IUnknown {
public:
    virtual HRESULT BindToObject(LPCITEMIDLIST list, IBindCtx* context, REFIID iid, void** object) = 0;
    virtual HRESULT GetUIObjectOf(HWND owner, UINT count, LPCITEMIDLIST* lists, REFIID iid, UINT* reserved,
                                  void** object) = 0;

protected:
    ~IShellFolder() = default;
};

class IShellLinkW : public IUnknown {
public:
    virtual HRESULT GetIDList(PIDLIST_ABSOLUTE* list) = 0;

protected:
    ~IShellLinkW() = default;
};

// Sets *folder to null and returns E_NOTIMPL: there is no shell namespace.
HRESULT SHGetDesktopFolder(IShellFolder** folder);

// File drops (velmora_winapi_dragdrop). WM_DROPFILES (user32/window.h) carries
// an HDROP: a global block holding a DROPFILES record (pt in the window's
// client coordinates, fWide TRUE) and the names, double-NUL terminated.
using HDROP = HANDLE;

// Sets or clears WS_EX_ACCEPTFILES (and what tells other X clients).
void DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFFFFFF: the count; a null buffer: the name's length without the
// NUL; else copies at most size - 1 units and terminates. 0 for a bad handle
// or index.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);
// The drop's client point; non-zero when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);

// Folder browsing (velmora_winapi_comdlg32): a modal "#32770" window with the
// title, a path field, the current folder's sub folders, "Up", "Make New
// Folder", OK and Cancel.
using BFFCALLBACK = int (*)(HWND window, UINT message, LPARAM lParam, LPARAM data);

struct BROWSEINFOW {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot; // null: "/"
    LPWSTR pszDisplayName;  // MAX_PATH units: the chosen folder's name
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
using LPBROWSEINFOW = BROWSEINFOW*;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001; // every folder here is one
constexpr UINT BIF_STATUSTEXT = 0x0004;
constexpr UINT BIF_EDITBOX = 0x0010;        // the path field is editable
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040; // with "Make New Folder"
constexpr UINT BIF_NONEWFOLDERBUTTON = 0x0200;

// To the callback: wParam-less events with the dialog's window.
constexpr UINT BFFM_INITIALIZED = 1; // lParam 0
constexpr UINT BFFM_SELCHANGED = 2;  // lParam the selection's PIDL
// To the dialog window.
constexpr UINT BFFM_ENABLEOK = 0x0400 + 101;       // lParam TRUE or FALSE
constexpr UINT BFFM_SETSELECTIONW = 0x0400 + 103;  // wParam TRUE: lParam a path; FALSE: a PIDL
constexpr UINT BFFM_SETSTATUSTEXTW = 0x0400 + 104; // lParam the text

// The chosen folder as a PIDL of the shell allocator (SHGetPathFromIDListW
// gives its path), null on Cancel or when the choice is no folder.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info);

} // namespace winapi
