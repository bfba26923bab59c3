/*
 * Queries are passed to the plug-in handler under one mutex, and the answers are copied into plain
 * structs before the lock is released. The manager and log pointers are set only in the
 * constructor, so they are read without the lock.
 */
#include "halv/VantelJUXVideoServices.h"

#include "halv/JUXVideoManager.h"
#include "halv/VantelHandler.h"
#include "halv/VantelHandlerMovieInfo.h"
#include "wxutil/LogManager.h"

namespace halv {

CVantelJUXVideoServices::CVantelJUXVideoServices(orvo::P<CVantelHandler> handler,
                                                 orvo::P<CJUXVideoManager> manager, wxutil::ILogManager* log)
    : m_handler(std::move(handler)), m_manager(std::move(manager)), m_log(log)
{
}

CVantelJUXVideoServices::~CVantelJUXVideoServices() = default;

JUXVideoDisplay CVantelJUXVideoServices::queryDisplay()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const orvo::P<CVantelHandlerDisplaySystemInfo> info = m_handler->queryDisplayInfo();
    return JUXVideoDisplay{info->getOutputWidth(), info->getDisplayAspect()};
}

bool CVantelJUXVideoServices::readMediaInfo(const wxString& storedText, JUXVideoMedia& media)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The UTF-8 buffer is a temporary that lives until the end of this statement, so its pointer
    // holds for the call only.
    const orvo::P<CVantelHandlerMovieInfo> info =
        m_handler->readMediaInfoEx(storedText.utf8_str().data(), 0, 0, 0.0, 1, nullptr);
    // Without information the caller's media stays as it was.
    if (!info)
        return false;
    media.decoderName = info->getVideoDecoderName();
    media.decoderLibrary = info->getVideoDecoderLibrary();
    return true;
}

orvo::P<CJUXVideoManager> CVantelJUXVideoServices::getVideoManager()
{
    return m_manager;
}

void CVantelJUXVideoServices::logError(const wxString& text)
{
    if (m_log)
        m_log->logError("halv", text);
}

} // namespace halv
