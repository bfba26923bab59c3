/*
 * Gives each thread its own pointer under one Windows TLS index per object; the factory makes such
 * objects through the platform binding.
 */
#include "orvo/win32/CSimpleThreadLocalStorage.h"

#include "orvo/Exceptions.h"
#include "orvo/win32/PlatformBinding.h"

#include "winapi/kernel32.h"

namespace orvo::win32 {

CSimpleThreadLocalStorage::CSimpleThreadLocalStorage() : m_index(winapi::TlsAlloc())
{
    // Throwing here keeps the destructor from running, so a failed index never reaches TlsFree.
    if (m_index == winapi::TLS_OUT_OF_INDEXES) {
        throw CError(String("No thread-local storage index is left."), String(null));
    }
}

CSimpleThreadLocalStorage::~CSimpleThreadLocalStorage()
{
    winapi::TlsFree(m_index);
}

void CSimpleThreadLocalStorage::setValue(void* value)
{
    winapi::TlsSetValue(m_index, value);
}

void* CSimpleThreadLocalStorage::getValue()
{
    return winapi::TlsGetValue(m_index);
}

P<ISimpleThreadLocalStorage> CSimpleThreadLocalStorageFactory::create()
{
    return newSimpleThreadLocalStorage();
}

} // namespace orvo::win32
