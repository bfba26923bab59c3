#pragma once
// comdlg32: the open and save dialogs, modal "#32770" windows with a "Look
// in:" path field, "Up", a report list of the folder (folders first, then the
// files of the current filter; hidden files left out), "File name:", "Files
// of type:" and the Open or Save and Cancel buttons. Paths are POSIX; a
// folder path carries no trailing "/". Failures are told apart from Cancel
// by CommDlgExtendedError (0 after Cancel).

#include "winapi/user32/window.h"

#include <cstddef>

namespace winapi {

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter; // "label\0patterns\0...\0\0", patterns ';'-separated
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based in and out; 0 or out of range: the first
    LPWSTR lpstrFile;   // in: a start name or path, read up to nMaxFile; out: the result
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle; // out: the name
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle; // null: "Open" or "Save As"
    DWORD Flags;
    WORD nFileOffset;    // the name's index in lpstrFile
    WORD nFileExtension; // the index after the name's last ".", 0 without one
    LPCWSTR lpstrDefExt; // appended with "." to a typed name without an extension
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;
// The record without its last three fields, also accepted.
constexpr DWORD OPENFILENAME_SIZE_VERSION_400W = offsetof(OPENFILENAMEW, pvReserved);

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008; // the current folder never changes here
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;  // refused: CDERR_NOHOOK
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ENABLETEMPLATEHANDLE = 0x00000080; // templates refused: CDERR_NOTEMPLATE
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;     // "folder\0name1\0name2\0\0" for several
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_EXPLORER = 0x00080000; // the only layout
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;

// CommDlgExtendedError
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003; // the needed length in the buffer's first two units

// TRUE with the result in lpstrFile; FALSE on Cancel (CommDlgExtendedError 0)
// or failure. Never writes beyond nMaxFile units.
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
// The calling thread's last dialog failure, 0 after a success or Cancel.
DWORD CommDlgExtendedError();

} // namespace winapi
