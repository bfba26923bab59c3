#pragma once

// Framework threads over the C run-time's thread start.

#include "orvo/Thread.h"

#include "winapi/kernel32.h"

namespace orvo::win32 {

class CThreadImpl : public CObject, public virtual IThread {
public:
    // Starts the thread. The thread holds a reference to this object until
    // its callback has returned, so it outlives its last outside holder.
    // Throws CError when the thread cannot be started.
    explicit CThreadImpl(const gui::MemberCallback& callback);
    ~CThreadImpl() override;

    void wait() override;
    // Throws CError when the system refuses the priority.
    void setPriority(std::int32_t priority) override;

    std::uint32_t getThreadId() const noexcept { return m_threadId; }

    // The Windows priority of a framework priority (0 idle ... 6 time
    // critical; any other value normal).
    static int toWindowsPriority(std::int32_t priority);

private:
    static unsigned threadProcedure(void* argument);
    void run();

    winapi::HANDLE m_handle = nullptr;
    std::uint32_t m_threadId = 0;
    gui::MemberCallback m_callback;
};

class CThreadManager : public CObject, public virtual IThreadManager {
public:
    P<IThread> createThread(const gui::MemberCallback& callback) override;
    void yield(bool sleepOneMillisecond) override;
    void sleep(std::int32_t milliseconds) override;
    std::int64_t getCurrentThreadId() override;
};

} // namespace orvo::win32
