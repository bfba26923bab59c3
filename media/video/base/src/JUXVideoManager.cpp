#include "halv/JUXVideoManager.h"

#include "halv/JUXVideo.h"

#include <wx/time.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace halv {

// wx on Unix does not wait in Delete for a detached thread, and the thread
// frees itself when its body returns. So the body, once told to end, waits
// until Delete has returned (it must not free itself under Delete's feet)
// and stopCleanupThread waits until wx has destroyed the thread object, the
// last step of the thread that touches wx's own state.
struct CJUXVideoManager::CCleanupThread::Exit {
    std::mutex mutex;
    std::condition_variable changed;
    bool deleteReturned = false;
    bool destroyed = false;
};

namespace {

std::int32_t localTime()
{
    return static_cast<std::int32_t>(wxGetLocalTime());
}

} // namespace

CJUXVideoManager::CJUXVideoManager(Clock clock) : m_clock(clock ? clock : localTime) {}

CJUXVideoManager::~CJUXVideoManager()
{
    stopCleanupThread();
    wxCriticalSectionLocker lock(m_lock);
    m_register.clear();
}

std::int32_t CJUXVideoManager::now() const
{
    return m_clock();
}

void CJUXVideoManager::touch(CJUXVideo* video)
{
    wxCriticalSectionLocker lock(m_lock);
    m_register[video] = now();
}

void CJUXVideoManager::remove(CJUXVideo* video)
{
    wxCriticalSectionLocker lock(m_lock);
    m_register.erase(video);
}

bool CJUXVideoManager::isRegistered(CJUXVideo* video) const
{
    wxCriticalSectionLocker lock(m_lock);
    return m_register.count(video) != 0;
}

std::size_t CJUXVideoManager::getRegisteredCount() const
{
    wxCriticalSectionLocker lock(m_lock);
    return m_register.size();
}

void CJUXVideoManager::closeIdleVideos()
{
    wxCriticalSectionLocker lock(m_lock);
    const std::int32_t t = now();
    std::vector<CJUXVideo*> closed;
    for (const auto& [video, lastUse] : m_register) {
        // A reader busy with a request holds its lock; waiting for it here
        // would hold up every other reader's touch until that request ends.
        if (lastUse < t - kIdleSeconds && video->tryClose())
            closed.push_back(video);
    }
    for (CJUXVideo* video : closed)
        m_register.erase(video);
}

void CJUXVideoManager::startCleanupThread()
{
    if (m_thread)
        return;
    auto exit = std::make_shared<CCleanupThread::Exit>();
    auto* thread = new CCleanupThread(this, exit);
    if (thread->Create() != wxTHREAD_NO_ERROR) {
        // Not started: a detached thread that never ran is freed by us.
        delete thread;
        return;
    }
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        // It exists but will never run its body; Delete lets it free itself.
        exit->deleteReturned = true;
        thread->Delete(nullptr, wxTHREAD_WAIT_BLOCK);
        return;
    }
    m_thread = thread;
    m_threadExit = exit;
}

void CJUXVideoManager::stopCleanupThread()
{
    if (!m_thread)
        return;
    // Blocking: the default wait of wx 3 dispatches GUI events meanwhile.
    m_thread->Delete(nullptr, wxTHREAD_WAIT_BLOCK);
    m_thread = nullptr;
    std::unique_lock<std::mutex> lock(m_threadExit->mutex);
    m_threadExit->deleteReturned = true;
    m_threadExit->changed.notify_all();
    m_threadExit->changed.wait(lock, [&] { return m_threadExit->destroyed; });
    lock.unlock();
    m_threadExit.reset();
}

CJUXVideoManager::CCleanupThread::CCleanupThread(CJUXVideoManager* manager, std::shared_ptr<Exit> exit)
    : wxThread(wxTHREAD_DETACHED), m_manager(manager), m_exit(std::move(exit))
{
}

CJUXVideoManager::CCleanupThread::~CCleanupThread()
{
    std::lock_guard<std::mutex> lock(m_exit->mutex);
    m_exit->destroyed = true;
    m_exit->changed.notify_all();
}

wxThread::ExitCode CJUXVideoManager::CCleanupThread::finish()
{
    std::unique_lock<std::mutex> lock(m_exit->mutex);
    m_exit->changed.wait(lock, [&] { return m_exit->deleteReturned; });
    return nullptr;
}

wxThread::ExitCode CJUXVideoManager::CCleanupThread::Entry()
{
    if (TestDestroy())
        return finish();
    for (;;) {
        for (int i = 0; i < 100; ++i) {
            wxThread::Sleep(100);
            if (TestDestroy())
                return finish();
        }
        m_manager->closeIdleVideos();
    }
}

} // namespace halv
