#pragma once
// USER32: the clipboard. The predefined formats, registered formats (0xC000
// and up) by name, and the data. Both are process-local here: the same name
// gives the same number, and data reaches other windows, within one process
// only. Data are GlobalAlloc blocks that the clipboard owns once set
// (CF_UNICODETEXT: NUL-terminated UTF-16).

#include "winapi/base.h"

namespace winapi {

using CLIPFORMAT = WORD;

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;

// The number of the format called `name`, compared without regard to case; a new
// name gets the next number from 0xC000 up. 0 with ERROR_INVALID_PARAMETER for a
// null or empty name.
UINT RegisterClipboardFormatW(LPCWSTR name);
// Copies the registered name of `format` (truncated to `size` - 1 units, always
// terminated) and returns its length; 0 for predefined or unknown formats
// (ERROR_INVALID_PARAMETER) or a bad buffer.
int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int size);

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// One opener at a time: FALSE (ERROR_ACCESS_DENIED) while another window has
// it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees every format's data; the opener becomes the owner.
BOOL EmptyClipboard();
// The clipboard takes the block (and frees the one it replaces); null when
// the clipboard is not open or for a null block.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's block, which stays its own; null without one.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();

} // namespace winapi
