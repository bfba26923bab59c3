#pragma once
// GLib join of the USER32 stand-in: a GSource that makes a GLib main context
// (wx's main loop, modal dialogs, wxYield) dispatch the window messages and
// timers of the thread that iterates it, and the other way round a wait hook
// that makes that thread's blocking GetMessageW (our modal loops) iterate the
// context, so that GTK and wx go on painting and firing their timers while one
// of our loops waits. Other threads pump their queues with
// GetMessageW/PeekMessageW as usual.
//
// <glib.h> defines TRUE and FALSE as macros: include the winapi headers first.

#include <exception>
#include <functional>

// GLib's own type names, so that this header does not pull in <glib.h>.
struct _GMainContext;
struct _GSource;

namespace winapi::glib {

// Receives what a window or timer procedure threw during a dispatch; nothing
// thrown ever reaches GLib. The default logs a GLib critical message. Any thread.
using ErrorHandler = std::function<void(std::exception_ptr)>;
void setErrorHandler(ErrorHandler handler);

class MessageSource {
public:
    // Receives WM_QUIT's exit code when the source meets it; without a handler the
    // message is dropped (after a debug message).
    using QuitHandler = std::function<void(int exitCode)>;

    // Attaches to `context` (null: the default context) and serves the queue of
    // the calling thread, which must be the one that iterates the context. The
    // source is ready when that queue has a sent or posted message, input,
    // WM_QUIT or a due timer; posts from other threads wake the context. Each
    // dispatch handles a bounded batch of messages, so GTK events are not
    // starved.
    //
    // It also becomes the wait of the thread's GetMessageW and WaitMessage:
    // they run g_main_context_iteration(context, TRUE), during which this
    // source is muted (it dispatches nothing, so a modal loop sees its own
    // messages, WM_QUIT and timers in order) while everything else of the
    // context runs. The thread's wait sources (the display connection) are
    // mirrored into the context as sources that may run nested.
    explicit MessageSource(_GMainContext* context = nullptr, QuitHandler onQuit = nullptr);
    // Detaches; any thread.
    ~MessageSource();
    MessageSource(const MessageSource&) = delete;
    MessageSource& operator=(const MessageSource&) = delete;

    _GSource* source() const { return m_source; }

    // Messages handled by one dispatch at most.
    static constexpr int kBatchSize = 64;

private:
    struct Mirrors;
    _GSource* m_source;
    int m_waitHook;
    int m_observer;
    Mirrors* m_mirrors; // owned; freed with the GSource's callback data
};

} // namespace winapi::glib
