#pragma once

// The register of the video readers in use, with the time each was last
// used, and the thread that closes readers nobody used for more than 30 s.
// A closed reader reopens itself at its next use.
//
// Threads: touch, remove and the cleanup pass may run on any thread; they
// meet under the manager's lock. Lock order: the manager's lock may be held
// while a reader's lock is taken, never the other way round.
// startCleanupThread and stopCleanupThread are called from the GUI thread.

#include "orvo/Object.h"

#include <wx/thread.h>

#include <cstdint>
#include <map>
#include <memory>

namespace halv {

class CJUXVideo;

class CJUXVideoManager : public orvo::CObject {
public:
    // Seconds, as wxGetLocalTime gives them.
    using Clock = std::int32_t (*)();

    // Null reads wxGetLocalTime.
    explicit CJUXVideoManager(Clock clock = nullptr);
    // Stops the thread, empties the register.
    ~CJUXVideoManager() override;
    CJUXVideoManager(const CJUXVideoManager&) = delete;
    CJUXVideoManager& operator=(const CJUXVideoManager&) = delete;

    // The reader's last use becomes now; registers it when it is not yet.
    void touch(CJUXVideo* video);
    // Forgets the reader; nothing when it is not registered.
    void remove(CJUXVideo* video);
    // Closes every registered reader last used more than 30 s ago and drops
    // it from the register. A reader that is serving a request at this
    // moment is in use, not idle: it is left for a later pass.
    void closeIdleVideos();

    // Starts the cleanup thread when none runs.
    void startCleanupThread();
    // Asks the thread to end and waits for it: at most one sleep of 100 ms
    // or the pass that is running. Nothing when none runs.
    void stopCleanupThread();

    bool isRegistered(CJUXVideo* video) const;
    std::size_t getRegisteredCount() const;
    bool isCleanupThreadRunning() const { return m_thread != nullptr; }

    // Readers idle longer than this many seconds are closed.
    static constexpr std::int32_t kIdleSeconds = 30;

    // The thread: every 100 ms it checks whether it is to end, and about
    // every 10 s it runs one cleanup pass. Joinable, so that stopping it
    // waits until it has left wx's exit path too (a detached one could still
    // be in it while the program ends).
    class CCleanupThread : public wxThread {
    public:
        explicit CCleanupThread(CJUXVideoManager* manager);

    protected:
        ExitCode Entry() override;

    private:
        CJUXVideoManager* m_manager;
    };

private:
    std::int32_t now() const;

    std::map<CJUXVideo*, std::int32_t> m_register;
    mutable wxCriticalSection m_lock;
    Clock m_clock;
    std::unique_ptr<CCleanupThread> m_thread;
};

} // namespace halv
