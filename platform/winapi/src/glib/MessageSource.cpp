// The GSource that joins a thread's message queue to a GLib main context.
// Its callbacks are C frames' callees: they catch everything.

#include "winapi/glib/MessageSource.h"

#include "base/KernelObject.h"
#include "user32/MessageQueue.h"
#include "winapi/user32.h"

#include <glib.h> // after the winapi headers: it defines TRUE and FALSE

#include <memory>
#include <mutex>

namespace winapi::glib {
namespace {

struct ErrorSlot {
    std::mutex mutex;
    std::shared_ptr<const ErrorHandler> handler;
};

ErrorSlot& errorSlot()
{
    static ErrorSlot* slot = new ErrorSlot;
    return *slot;
}

void logError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        g_critical("exception from a window procedure: %s", e.what());
    } catch (...) {
        g_critical("exception of unknown type from a window procedure");
    }
}

void report(std::exception_ptr error) noexcept
{
    try {
        std::shared_ptr<const ErrorHandler> handler;
        {
            ErrorSlot& slot = errorSlot();
            std::lock_guard lock(slot.mutex);
            handler = slot.handler;
        }
        if (handler)
            (*handler)(error);
        else
            logError(error);
    } catch (...) {
        g_critical("the error handler of the message source threw");
    }
}

struct QueueSource {
    GSource base; // first: GLib allocates and casts the whole record
    DWORD thread;
    MessageSource::QuitHandler* onQuit;
};

bool onOwnThread(GSource* source)
{
    return reinterpret_cast<QueueSource*>(source)->thread == detail::currentThreadId();
}

gboolean prepare(GSource* source, gint* timeout)
{
    *timeout = -1;
    if (!onOwnThread(source))
        return FALSE;
    try {
        int ms = -1;
        bool ready = detail::queueHasWork(&ms);
        *timeout = ready ? 0 : ms;
        return ready;
    } catch (...) {
        report(std::current_exception());
        return FALSE;
    }
}

gboolean check(GSource* source)
{
    if (!onOwnThread(source))
        return FALSE;
    try {
        return detail::queueHasWork(nullptr);
    } catch (...) {
        report(std::current_exception());
        return FALSE;
    }
}

gboolean dispatch(GSource* source, GSourceFunc, gpointer)
{
    if (!onOwnThread(source))
        return G_SOURCE_CONTINUE;
    auto* self = reinterpret_cast<QueueSource*>(source);
    for (int i = 0; i < MessageSource::kBatchSize; ++i) {
        try {
            MSG msg;
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                break;
            if (msg.message == WM_QUIT) {
                if (self->onQuit && *self->onQuit)
                    (*self->onQuit)(static_cast<int>(msg.wParam));
                else
                    g_debug("WM_QUIT dropped by the message source");
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } catch (...) {
            report(std::current_exception());
        }
    }
    return G_SOURCE_CONTINUE;
}

void finalize(GSource* source)
{
    delete reinterpret_cast<QueueSource*>(source)->onQuit;
}

GSourceFuncs g_queueSourceFuncs = {prepare, check, dispatch, finalize, nullptr, nullptr};

} // namespace

void setErrorHandler(ErrorHandler handler)
{
    ErrorSlot& slot = errorSlot();
    std::lock_guard lock(slot.mutex);
    slot.handler = handler ? std::make_shared<const ErrorHandler>(std::move(handler)) : nullptr;
}

MessageSource::MessageSource(GMainContext* context, QuitHandler onQuit)
{
    if (!context)
        context = g_main_context_default();
    m_source = g_source_new(&g_queueSourceFuncs, sizeof(QueueSource));
    auto* self = reinterpret_cast<QueueSource*>(m_source);
    self->thread = detail::currentThreadId();
    self->onQuit = new QuitHandler(std::move(onQuit));
    g_source_set_name(m_source, "velmora message queue");
    g_source_set_can_recurse(m_source, TRUE); // window procedures may run nested loops

    // Posts from other threads must interrupt the context's poll.
    g_main_context_ref(context);
    const int hook = detail::addQueueWakeHook([context] { g_main_context_wakeup(context); });
    g_source_set_callback(m_source, nullptr, new std::pair<int, GMainContext*>(hook, context),
                          [](gpointer data) {
                              auto* wake = static_cast<std::pair<int, GMainContext*>*>(data);
                              detail::removeQueueWakeHook(wake->first);
                              g_main_context_unref(wake->second);
                              delete wake;
                          });
    g_source_attach(m_source, context);
}

MessageSource::~MessageSource()
{
    g_source_destroy(m_source);
    g_source_unref(m_source);
}

} // namespace winapi::glib
