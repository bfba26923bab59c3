#pragma once

// Signals over manual-reset Windows events.

#include "orvo/Signal.h"

#include "winapi/kernel32.h"

namespace orvo::win32 {

class CSignalImpl : public CObject, public virtual ISignal {
public:
    // Not set. Throws through throwLastError when the event cannot be made.
    CSignalImpl();
    ~CSignalImpl() override;

    void set() override;
    void reset() override;
    bool isSet() override;
    // Waits with the low 32 bits of the time-out, so -1 waits without limit.
    bool wait(std::int64_t timeoutMillis) override;

private:
    winapi::HANDLE m_event;
};

class CSignalFactory : public CObject, public virtual ISignalFactory {
public:
    P<ISignal> createSignal() override;
};

} // namespace orvo::win32
