#include "halv/JUXVideoManager.h"

#include "halv/JUXVideo.h"

#include <wx/time.h>

#include <vector>

namespace halv {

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
    auto thread = std::make_unique<CCleanupThread>(this);
    // Run creates the thread too; one that could not be made is freed here.
    if (thread->Run() != wxTHREAD_NO_ERROR)
        return;
    m_thread = std::move(thread);
}

void CJUXVideoManager::stopCleanupThread()
{
    if (!m_thread)
        return;
    // Joins the thread: it has ended, wx's exit path included.
    m_thread->Delete(nullptr, wxTHREAD_WAIT_BLOCK);
    m_thread.reset();
}

CJUXVideoManager::CCleanupThread::CCleanupThread(CJUXVideoManager* manager)
    : wxThread(wxTHREAD_JOINABLE), m_manager(manager)
{
}

wxThread::ExitCode CJUXVideoManager::CCleanupThread::Entry()
{
    if (TestDestroy())
        return nullptr;
    for (;;) {
        for (int i = 0; i < 100; ++i) {
            wxThread::Sleep(100);
            if (TestDestroy())
                return nullptr;
        }
        m_manager->closeIdleVideos();
    }
}

} // namespace halv
