// The GSource that joins a thread's message queue to a GLib main context, the
// wait hook that lets our loops iterate that context, and the mirrors of the
// thread's wait sources. GLib's callbacks are C frames' callees: they catch
// everything.

#include "winapi/glib/MessageSource.h"

#include "base/KernelObject.h"
#include "user32/Backend.h"
#include "user32/MessageQueue.h"
#include "winapi/user32.h"

#include <glib.h> // after the winapi headers: it defines TRUE and FALSE

#include <map>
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
    // While the thread waits inside GetMessageW through this context: the
    // depth of such waits and the timeout of the innermost one.
    int muted;
    int mutedTimeout;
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
    auto* self = reinterpret_cast<QueueSource*>(source);
    if (self->muted > 0) {
        *timeout = self->mutedTimeout;
        return FALSE;
    }
    try {
        // The context is about to poll: what was drawn goes to the display.
        if (auto backend = detail::displayBackend())
            backend->beforeWait();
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
    if (!onOwnThread(source) || reinterpret_cast<QueueSource*>(source)->muted > 0)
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
    auto* self = reinterpret_cast<QueueSource*>(source);
    if (!onOwnThread(source) || self->muted > 0)
        return G_SOURCE_CONTINUE;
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

// A wait source of the thread (a descriptor) as a source of the context.
struct WaitSourceMirror {
    GSource base;
    int id;
    gpointer tag;
};

gboolean mirrorDispatch(GSource* source, GSourceFunc, gpointer)
{
    auto* self = reinterpret_cast<WaitSourceMirror*>(source);
    try {
        const GIOCondition condition = g_source_query_unix_fd(source, self->tag);
        detail::runWaitSource(self->id, static_cast<short>(condition));
    } catch (...) {
        report(std::current_exception());
    }
    return G_SOURCE_CONTINUE;
}

GSourceFuncs g_mirrorFuncs = {nullptr, nullptr, mirrorDispatch, nullptr, nullptr, nullptr};

} // namespace

struct MessageSource::Mirrors {
    GMainContext* context;
    std::map<int, GSource*> sources;
};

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
    self->muted = 0;
    self->mutedTimeout = -1;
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

    // Our blocking waits iterate the context with this source muted; the
    // source stays alive (referenced) while the hook exists.
    GSource* source = g_source_ref(m_source);
    m_waitHook = detail::pushWaitHook([source, context](int timeoutMs) {
        auto* queue = reinterpret_cast<QueueSource*>(source);
        const int outer = queue->mutedTimeout;
        ++queue->muted;
        queue->mutedTimeout = timeoutMs;
        g_main_context_iteration(context, TRUE);
        queue->mutedTimeout = outer;
        --queue->muted;
    });

    m_mirrors = new Mirrors{context, {}};
    Mirrors* mirrors = m_mirrors;
    m_observer = detail::addWaitSourceObserver(
        [mirrors](int id, int fd, short events) {
            GSource* mirror = g_source_new(&g_mirrorFuncs, sizeof(WaitSourceMirror));
            auto* m = reinterpret_cast<WaitSourceMirror*>(mirror);
            m->id = id;
            m->tag = g_source_add_unix_fd(mirror, fd, static_cast<GIOCondition>(events));
            g_source_set_name(mirror, "velmora wait source");
            g_source_set_can_recurse(mirror, TRUE);
            g_source_attach(mirror, mirrors->context);
            mirrors->sources[id] = mirror;
        },
        [mirrors](int id) {
            auto it = mirrors->sources.find(id);
            if (it == mirrors->sources.end())
                return;
            g_source_destroy(it->second);
            g_source_unref(it->second);
            mirrors->sources.erase(it);
        });
}

MessageSource::~MessageSource()
{
    detail::removeWaitSourceObserver(m_observer);
    for (auto& [id, mirror] : m_mirrors->sources) {
        g_source_destroy(mirror);
        g_source_unref(mirror);
    }
    delete m_mirrors;
    detail::removeWaitHook(m_waitHook);
    g_source_unref(m_source); // the hook's reference
    g_source_destroy(m_source);
    g_source_unref(m_source);
}

} // namespace winapi::glib
