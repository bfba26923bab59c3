/*
 * Reports every requested class as not registered, clearing the result pointer, and takes file
 * times from the kernel32 clock.
 */
#include "winapi/ole32/com.h"
#include "winapi/kernel32.h"

namespace winapi {

HRESULT CoCreateInstance(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoFileTimeNow(FILETIME* time)
{
    if (!time)
        return E_INVALIDARG;
    GetSystemTimeAsFileTime(time);
    return S_OK;
}

} // namespace winapi
