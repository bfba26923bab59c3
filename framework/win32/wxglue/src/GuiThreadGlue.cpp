/*
 * Connects the framework's message handling with GLib's main loop in both directions: a message
 * source lets GLib dispatch framework work, and a pump lets the framework's work step run GTK's
 * events. The existence of messageSource marks the glue as installed, which makes repeated
 * installs and removals harmless.
 */
#include "orvo/wxglue/GuiThreadGlue.h"

#include "orvo/ISystem.h"
#include "orvo/win32/CSystem.h"

#include "winapi/glib/GdkProviders.h"
#include "winapi/glib/MessageSource.h"

#include <glib.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace orvo::wxglue {

namespace {

// Enough to drain what GTK has pending without spinning on sources that are
// always ready (idle handlers).
constexpr int kMaxToolkitIterations = 100;

std::mutex handlerLock;
ExceptionHandler exceptionHandler;
std::unique_ptr<winapi::glib::MessageSource> messageSource;
bool pumping = false;

// The handler is copied under the lock and called outside it, so it may itself call
// setExceptionHandler without a deadlock. If it throws, the catch clauses below print that
// exception instead.
void reportException(std::exception_ptr error)
{
    ExceptionHandler handler;
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        handler = exceptionHandler;
    }
    // This is the last stop before GLib's C frames.
    try {
        if (handler) {
            handler(error);
            return;
        }
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        std::fprintf(stderr, "velmora: a framework callback failed: %s\n", caught.what());
    } catch (...) {
        std::fprintf(stderr, "velmora: a framework callback failed\n");
    }
}

} // namespace

void setExceptionHandler(ExceptionHandler handler)
{
    std::lock_guard<std::mutex> guard(handlerLock);
    exceptionHandler = std::move(handler);
}

void pumpToolkitEvents()
{
    if (pumping) {
        return;
    }
    pumping = true;
    // FALSE keeps an iteration from blocking; the loop ends once one dispatches nothing.
    for (int n = 0; n < kMaxToolkitIterations && g_main_context_iteration(nullptr, FALSE); ++n) {
    }
    pumping = false;
}

void installGuiThreadGlue()
{
    if (messageSource) {
        return;
    }
    // Set before the source exists, and cleared only after it is gone, so its callbacks always
    // have somewhere to report.
    winapi::glib::setErrorHandler(&reportException);
    messageSource =
        std::make_unique<winapi::glib::MessageSource>(nullptr, [](int) { getSystem()->requestQuit(); });
    winapi::glib::installDisplayBackend();
    winapi::glib::installGdkProviders();
    win32::CSystem::setToolkitEventPump(&pumpToolkitEvents);
}

void removeGuiThreadGlue()
{
    if (!messageSource) {
        return;
    }
    win32::CSystem::setToolkitEventPump(nullptr);
    winapi::glib::removeGdkProviders();
    winapi::glib::removeDisplayBackend();
    messageSource.reset();
    winapi::glib::setErrorHandler(nullptr);
}

} // namespace orvo::wxglue
