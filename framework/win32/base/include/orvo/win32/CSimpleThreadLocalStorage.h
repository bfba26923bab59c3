#pragma once

// One raw thread-local pointer over a Windows TLS index.

#include "orvo/ThreadLocalStorage.h"

#include <cstdint>

namespace orvo::win32 {

class CSimpleThreadLocalStorage : public CObject, public virtual ISimpleThreadLocalStorage {
public:
    // Throws CError when the system has no index left.
    CSimpleThreadLocalStorage();
    ~CSimpleThreadLocalStorage() override;

    void setValue(void* value) override;
    void* getValue() override;

private:
    std::uint32_t m_index;
};

class CSimpleThreadLocalStorageFactory : public CObject, public virtual ISimpleThreadLocalStorageFactory {
public:
    P<ISimpleThreadLocalStorage> create() override;
};

} // namespace orvo::win32
