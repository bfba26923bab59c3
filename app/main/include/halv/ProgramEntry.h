#pragma once

// The program's spine: the single-instance guard, the start routine and the
// entry with its catch chain. Everything runs on the process's first thread,
// which becomes the GUI thread.
//
// Exit codes: 0 for a normal end, a second instance, a failed XRC load and
// after a caught error; -1 when there is no audio output device; 1 when the
// toolkit cannot start (no display).

#include "halv/MediaSystem.h"
#include "orvo/SmartPointers.h"

#include <wx/string.h>

#include <vector>

namespace crashhandler {
struct ExceptionPointers;
}
namespace wxutil {
class CLogManager;
}

namespace halv {

class CHalvernApp;

// A trace line to the debugger output (stderr with VELMORA_TRACE).
void trace(const char* text);

// true when another process holds the single-instance lock. The first call
// takes it; it is held until the process ends and is freed by the system
// when a holder dies.
bool isAnotherInstanceRunning();

orvo::P<wxutil::CLogManager> createLogManager(const wxString& logFilePath, const wxString& versionText,
                                              const wxString& logName);

// The path after the first argument equal to "-open" in lower case, as
// written; empty when there is none or it is the last argument.
wxString findProjectPath(const std::vector<wxString>& arguments);

// Log, initialisation, settings, audio check, main frame, splash, main loop
// and orderly end. -1 without an audio device, else 0; every exception is
// passed on after the trace "throw in StartWxApp".
int StartWxApp(CHalvernApp* application, const wxString& projectPath);

// Writes the crash report to the crash-log path with the handler made at
// installation; async-signal-safe. Returns 0: the process dies by its signal.
long topLevelExceptionFilter(const crashhandler::ExceptionPointers* pointers);
// Makes the crash handler and installs the filter for the path (UTF-8).
void installCrashHandler(const wxString& crashLogPath);

// After the toolkit has started: the framework's GUI-thread glue (timers and
// the work step run in wx's loop), exceptions of framework callbacks handed
// to the wx application object, and SIGTERM and SIGINT closing the main
// frame in order. Removed again before the toolkit is cleaned up.
void installGuiThreadServices();
void removeGuiThreadServices();

// Inside a running toolkit with the GUI-thread services: the application object,
// the crash handler, the start routine, the catch chain and the closing
// report. Returns the exit code.
int runProgram(const std::vector<wxString>& arguments);

// The whole program: main's arguments (the command line).
int velmoraMain(int argc, char** argv);

} // namespace halv
