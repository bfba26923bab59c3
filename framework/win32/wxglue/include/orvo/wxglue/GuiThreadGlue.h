#pragma once

// Joins the GUI thread's framework machinery to the GLib main loop that wx
// runs: a GLib source dispatches the thread's window messages and timers (so
// wx's loop, modal dialogs and wxYield run the framework's work step and
// timers), the stand-in's windows are shown on GDK's X11 display (unless
// VELMORA_WINAPI_HEADLESS is 1), monitors and key state come from GDK, and a work step called
// directly lets GTK process its pending events. Nothing thrown by framework
// callbacks unwinds through GLib: it goes to the exception handler.

#include <exception>
#include <functional>

namespace orvo::wxglue {

// Gets what a framework callback dispatched from GLib threw. The default
// writes the exception's text to standard error.
using ExceptionHandler = std::function<void(std::exception_ptr)>;
void setExceptionHandler(ExceptionHandler handler);

// On the GUI thread, after wx (GTK) is initialised; a second call does
// nothing. WM_QUIT met by the GLib source requests quit of the facade.
void installGuiThreadGlue();
// On the GUI thread, before wx is cleaned up.
void removeGuiThreadGlue();

// Lets GTK handle what is pending, a bounded number of iterations; does
// nothing when called again from inside itself.
void pumpToolkitEvents();

} // namespace orvo::wxglue
