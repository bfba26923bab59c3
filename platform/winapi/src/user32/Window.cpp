#include "winapi/user32.h"

namespace winapi {

BOOL PostMessageW(HWND, UINT, WPARAM, LPARAM)
{
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

}  // namespace winapi
