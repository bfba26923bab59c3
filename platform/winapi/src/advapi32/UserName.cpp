#include "winapi/advapi32.h"

namespace winapi {

BOOL GetUserNameExW(int, LPWSTR, ULONG*)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

BOOL GetUserNameA(LPSTR, LPDWORD)
{
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

}  // namespace winapi
