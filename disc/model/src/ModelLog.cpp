/*
 * Holds one process-wide log that can be replaced at any time and sends model warnings to it, or
 * drops them while none is set.
 */
#include "tovrin/data/ModelLog.h"

#include "wxutil/LogManager.h"

#include <mutex>

namespace tovrin::data {

namespace {

std::mutex g_logLock;

orvo::P<wxutil::ILogManager>& modelLog()
{
    static orvo::P<wxutil::ILogManager> log;
    return log;
}

} // namespace

void setModelLog(wxutil::ILogManager* log)
{
    const std::lock_guard<std::mutex> guard(g_logLock);
    modelLog() = log;
}

void logModelWarning(const wxString& text)
{
    orvo::P<wxutil::ILogManager> log;
    {
        const std::lock_guard<std::mutex> guard(g_logLock);
        // Copied under the lock and used outside it, so a slow log does not block setModelLog.
        log = modelLog();
    }
    if (log) {
        log->logInfo("tovrin", text);
    }
}

} // namespace tovrin::data
