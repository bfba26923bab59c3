#pragma once

// The GUI-thread rule in one place: GTK and wx windows, wx bitmaps and fonts
// of the toolkit are touched on the GUI thread only (the thread that started
// wx). Code that runs elsewhere either hands its call over or fails loudly;
// nothing returns quietly.

#include <wx/debug.h>
#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace wxutil {

// True on the GUI thread, and on every thread before wx has started.
inline bool isGuiThread()
{
    return wxThread::IsMain();
}

// Off the GUI thread: queues `call` on the handler for the GUI thread
// (wxEvtHandler::CallAfter, dropped if the handler is destroyed first) and
// returns true. On the GUI thread: false, and the caller goes on itself.
template <class Call> bool handOverToGuiThread(wxEvtHandler& handler, Call&& call)
{
    if (isGuiThread())
        return false;
    handler.CallAfter(std::forward<Call>(call));
    return true;
}

// For what must not be handed over: off the GUI thread it reports `what`
// (a wx assertion, which fails a test, and a line on standard error) and
// throws std::logic_error, so none of the call happens.
inline void requireGuiThread(const char* what)
{
    if (isGuiThread())
        return;
    const std::string message = std::string(what) + " off the GUI thread";
    wxFAIL_MSG(wxString::FromUTF8(message));
    std::fprintf(stderr, "velmora: %s\n", message.c_str());
    throw std::logic_error(message);
}

} // namespace wxutil
