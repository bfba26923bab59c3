/*
 * Runs the program from the command line to the exit code. velmoraMain checks for a second
 * instance, brings up wx, adds the signal and framework services and calls runProgram, which makes
 * the application object, runs StartWxApp and turns an escaping exception into a report. The
 * services, the signal flag and the crash filter's path are file-level state shared by these
 * steps. The order matters: the wx application object must be set before the toolkit starts, and
 * the services must be gone before it is cleaned up.
 */
#include "halv/ProgramEntry.h"

#include "halv/AssertionLog.h"
#include "halv/BrindeckFrame.h"
#include "halv/HalvernApp.h"
#include "halv/JUXVideoManager.h"
#include "halv/ProductInfo.h"
#include "halv/ShellServices.h"
#include "halv/SkinManager.h"
#include "halv/TopLevelReport.h"
#include "halv/WxApp.h"

#include "common/dialog/wx/SplashFrame.h"
#include "crashhandler/CrashHandler.h"
#include "crashhandler/SignalFilter.h"
#include "orvo/MutexFactory.h"
#include "orvo/media/IAudioOutDevice.h"
#include "orvo/media/ISystem.h"
#include "orvo/wxglue/GuiThreadGlue.h"
#include "winapi/kernel32.h"
#include "wxutil/LocaleManager.h"
#include "wxutil/LogManager.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"

#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace halv {

namespace {

// The single-instance lock's name: one GUID for the product.
constexpr const char* kInstanceMutexName = "{7C3E91A4-52D8-4B6F-A0E3-9D14C8F25B67}";

// Keeps the mutex together with the outcome of the one attempt to lock it, so later calls give the
// same answer without trying again.
struct InstanceMutex {
    orvo::P<orvo::IMutex> mutex;
    bool locked = false;
};

// Written once on the GUI thread before the filter is installed; read by
// the filter on whichever thread crashes.
char crashLogPath[4096];
// Null until installCrashHandler has made it, then kept for the life of the process, because the
// filter may need it at any moment.
crashhandler::ICrashHandler* crashHandler = nullptr;

CWxApp* currentWxApp()
{
    // Gives null when there is no application object or it is of another class; the callers then
    // skip their step.
    return dynamic_cast<CWxApp*>(wxApp::GetInstance());
}

// SIGTERM and SIGINT only set the flag; a timer of the GUI thread closes
// the main frames in order once the main loop runs, before that cancels a
// question of the start hook, and the start routine sees the flag and does
// not start the loop.
volatile std::sig_atomic_t quitRequested = 0;
struct sigaction previousTerm {};
struct sigaction previousInt {};

void onTerminationSignal(int)
{
    quitRequested = 1;
}

// The modal dialogs being shown (the start hook asks and runs the
// new-project wizard before the main loop runs).
class MessageBoxWatch : public wxModalDialogHook {
public:
    MessageBoxWatch() { Register(); }
    ~MessageBoxWatch() override { Unregister(); }

    // Ends each shown dialog, the innermost first, as if Cancel was pressed.
    void cancelAll()
    {
        for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it) {
            wxDialog* dialog = *it;
            auto* widget = static_cast<GtkWidget*>(dialog->GetHandle());
            // A dialog whose handle is a GtkDialog is ended by a GTK response; others go through
            // EndModal, which may be called only while the dialog is modal.
            if (widget && GTK_IS_DIALOG(widget))
                gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
            else if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        }
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_shown.push_back(dialog);
        // wxID_NONE lets wx show the dialog as usual; another value would be taken as its answer
        // without showing it.
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        // Removes by value, not from the back, so the list stays right even if dialogs do not
        // close in the reverse of their opening order.
        m_shown.erase(std::remove(m_shown.begin(), m_shown.end(), dialog), m_shown.end());
    }

private:
    std::vector<wxDialog*> m_shown;
};

class TerminationWatch : public wxTimer {
public:
    void Notify() override
    {
        // The signal handler does nothing but set the flag, as little else is allowed there; the
        // actual closing happens here, on the GUI thread, at the next tick.
        if (!quitRequested)
            return;
        wxEventLoopBase* loop = wxTheApp ? wxTheApp->GetMainLoop() : nullptr;
        if (!loop || !loop->IsRunning()) {
            // Before the main loop: a question of the start hook ends unanswered.
            m_boxes.cancelAll();
            // The timer keeps running here, so a question that follows the cancelled one is
            // cancelled at a later tick.
            return;
        }
        // Stopped first, so that the frames are asked to close once and not again at the next tick
        // while they are still closing.
        Stop();
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* frame = dynamic_cast<CBrindeckFrame*>(window))
                frame->Close();
        }
    }

private:
    // Registers itself when the watch is made, so dialogs opened before that are not in its list.
    MessageBoxWatch m_boxes;
};

void rethrowStored()
{
    if (CWxApp* app = currentWxApp())
        app->rethrowStoredException();
}

} // namespace

void trace(const char* text)
{
    winapi::OutputDebugStringA(text);
}

bool isAnotherInstanceRunning()
{
    // Released when the process exits, which frees the name.
    static InstanceMutex* record = [] {
        // Held by pointer and never deleted, so no destructor frees the lock during exit while
        // other parts of the program may still run.
        auto* made = new InstanceMutex;
        made->mutex = orvo::getMutexFactory()->createGlobalMutex(orvo::String(kInstanceMutexName));
        made->locked = made->mutex->tryLock(0);
        return made;
    }();
    return !record->locked;
}

orvo::P<wxutil::CLogManager> createLogManager(const wxString& logFilePath, const wxString& versionText,
                                              const wxString& logName)
{
    return orvo::createObject<wxutil::CLogManager>(logFilePath, versionText, logName);
}

wxString findProjectPath(const std::vector<wxString>& arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The search starts at element 0, so a program name is compared too. The first match
        // decides, even when nothing follows it.
        if (arguments[i].Lower() == "-open")
            return i + 1 < arguments.size() ? arguments[i + 1] : wxString();
    }
    return wxString();
}

// The steps build on each other: the log comes first so that later steps can write to it, settings
// precede the windows, and the skin folder is set before the frame is built. An exception skips
// the orderly end, so the settings are not saved and the autosaved project stays on disk.
int StartWxApp(CHalvernApp* application, const wxString& projectPath)
{
    try {
        trace("initializing logmanager\n");
        const wxFileName log = application->getLogFilePath("halv.log");
        if (log.FileExists()) {
            wxFileName backup = log;
            // Only the name part changes and the extension stays: halv.log becomes halv.1.log.
            // Failure to rename is reported but does not stop the start.
            backup.SetName(log.GetName() + ".1");
            // rename(2) replaces an older backup in one step.
            if (std::rename(log.GetFullPath().utf8_str(), backup.GetFullPath().utf8_str()) != 0)
                std::fprintf(stderr, "velmora: the old log could not be kept as %s\n",
                             static_cast<const char*>(backup.GetFullPath().utf8_str()));
        }
        application->setLogManager(createLogManager(log.GetFullPath(), kVersionText, "halv.log"));

        trace("pApp->onInit()\n");
        if (!application->onInit())
            return 0;

        trace("loading settings from registry\n");
        application->loadSettings(kRegistryKeyPath);

        // Checked before the frame is made, so this return has no frame to destroy and leaves the
        // saved settings untouched.
        if (!mediaSystem()->getDefaultDevice()) {
            wxMessageBox(
                wxutil::localizeToWxString(orvo::String("StartWXApp.NoaudioDevice.message"),
                                           orvo::String("No audio device was found. Shutting down program.")),
                wxutil::localizeToWxString(orvo::String("StartWXApp.NoaudioDevice.title"),
                                           orvo::String("No audio device found")),
                wxOK | wxCENTRE, nullptr);
            return -1;
        }

        trace("create decodeinfostore\n");
        trace("create frame\n");
        // The frame's window tree takes its pictures from the skin.
        if (!getSkinManager()->getSkinFolder().IsOk())
            getSkinManager()->setSkinFolder(application->getSkinFolder());
        // Owned by wx once created: it goes away through Close or Destroy, not through delete.
        auto* frame = new CBrindeckFrame(nullptr);
        frame->SetMinSize(wxSize(1000, 720));

        trace("create splash\n");
        const wxBitmap& splashPicture = getSplashBitmap(application);
        auto* splash = new common::dialog::wx::CSplashFrame(&splashPicture, nullptr);
        splash->showSplash(false, 0);
        // An exception stored while the splash was being shown had no main loop to end; without
        // this call it would surface only after the whole run.
        rethrowStored();

        trace("loading encodingprofiles\n");
        application->loadOutputProfiles();

        trace("starting the video manager\n");
        application->getJUXVideoManager()->startCleanupThread();

        frame->initMenuBar();
        trace("show the mainframe\n");
        frame->Show();
        frame->restoreWindowLayout();

        splash->Destroy();

        bool ran = false;
        TerminationWatch watch;
        // Started before startProject because that call can show modal questions, and a
        // termination signal must be able to end them. A signal is noticed within about 100 ms
        // while events are handled.
        watch.Start(100);
        if (frame->startProject(true, false, projectPath)) {
            ran = true;
            // A signal that came during startProject has only cancelled dialogs so far. The loop
            // is not entered, and the frame is closed here instead.
            if (quitRequested) {
                frame->Close();
            } else {
                wxTheApp->OnRun();
            }
        }
        watch.Stop();
        // Throws what was stored during startProject or the loop, before the orderly end below, so
        // that a failed run does not delete the autosaved project.
        rethrowStored();

        application->getJUXVideoManager()->stopCleanupThread();
        const wxFileName autosave = application->getAutosaveFilePath();
        if (autosave.FileExists())
            wxRemoveFile(autosave.GetFullPath());
        application->saveSettings(kRegistryKeyPath);
        // When startProject declined, nothing has closed the frame yet, so it is destroyed here.
        if (!ran)
            frame->Destroy();
        return 0;
    } catch (...) {
        trace("throw in StartWxApp\n");
        throw;
    }
}

long topLevelExceptionFilter(const crashhandler::ExceptionPointers* pointers)
{
    if (crashHandler)
        crashHandler->writeReport(crashLogPath, pointers);
    return 0;
}

void installCrashHandler(const wxString& path)
{
    const wxScopedCharBuffer bytes = path.utf8_str();
    // The path needs room for its terminating null: 4095 bytes fit, 4096 do not. A path too long
    // leaves the filter and the earlier path as they were.
    if (bytes.length() >= sizeof crashLogPath)
        return;
    // The filter may run at any moment from here on.
    crashhandler::setUnhandledExceptionFilter(nullptr);
    std::memcpy(crashLogPath, bytes.data(), bytes.length() + 1);
    // A further call reuses the handler and replaces just the path.
    if (!crashHandler)
        crashHandler = crashhandler::createCrashHandler(kProductName, kProductVersion);
    if (crashHandler)
        crashhandler::setUnhandledExceptionFilter(&topLevelExceptionFilter);
}

void installGuiThreadServices()
{
    orvo::wxglue::installGuiThreadGlue();
    // Framework callbacks do not pass through wx's own exception handling, so their exceptions are
    // carried over to the application object, which ends the running loop.
    orvo::wxglue::setExceptionHandler([](std::exception_ptr error) {
        if (CWxApp* current = currentWxApp())
            current->storeException(std::move(error));
    });
    // Cleared before the handlers are set, so a signal from an earlier run cannot end this one.
    quitRequested = 0;
    struct sigaction action {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR when the
    // signal arrives.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGINT, &action, &previousInt);
}

void removeGuiThreadServices()
{
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    orvo::wxglue::setExceptionHandler(nullptr);
    orvo::wxglue::removeGuiThreadGlue();
}

int runProgram(const std::vector<wxString>& arguments)
{
    int result = 0;
    bool caught = false;
    bool created = false;
    wxString message;
    try {
        trace("initializing global app object\n");
        orvo::P<CHalvernApp> application = getApp();
        // Separates a failure of getApp itself from later ones, because the full report needs the
        // application object.
        created = true;
        setReportingApp(application);
        installCrashHandler(application->getCrashLogFilePath().GetFullPath());
        trace("starting application\n");
        result = StartWxApp(application.get(), findProjectPath(arguments));
    } catch (...) {
        caught = true;
        result = 0;
        // Must run inside the catch block, where current_exception still refers to the error.
        message = reportException(std::current_exception());
    }

    CWxApp* app = currentWxApp();
    // A window can leave a text and end the loop normally, so the report may run without an
    // exception. A run without audio has neither, and its -1 is returned without a report.
    const wxString errorText = app ? app->getErrorText() : wxString();
    if (caught && !created) {
        // No application object: no log and no misc folder to build a report
        // from. The message is all there is.
        std::fprintf(stderr, "velmora: %s\n", static_cast<const char*>(message.utf8_str()));
        wxMessageBox(message, kProductName, wxOK | wxICON_ERROR | wxCENTRE, nullptr);
    } else if (caught || !errorText.empty()) {
        runTopLevelReport(errorText);
    }
    // Cleared after the report, which still reads the reporting application.
    setReportingApp(nullptr);
    return result;
}

int velmoraMain(int argc, char** argv)
{
    if (isAnotherInstanceRunning())
        return 0;

    std::vector<wxString> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(wxString::FromUTF8(argv[i]));

    // From here on a failed wx assertion is logged and the program goes on.
    installAssertionLog();
    auto* app = new CWxApp;
    // Set before wxEntryStart, which would otherwise create an application object of its own.
    // wxEntryCleanup deletes it at the end.
    wxApp::SetInstance(app);
    app->SetAppName(kProductName);
    app->SetVendorName(kVendorName);
    wxInitAllImageHandlers();

    // The toolkit sees the program path only.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(toolkitArgc, toolkitArgv)) {
        std::fprintf(stderr, "velmora: the window system cannot be reached (is DISPLAY set?)\n");
        return 1;
    }
    // A failure is only printed, and the run goes on.
    if (!wxTheApp->CallOnInit())
        std::fprintf(stderr, "velmora: the toolkit's initialisation reported a failure\n");

    installGuiThreadServices();
    const int result = runProgram(arguments);
    removeGuiThreadServices();
    wxEntryCleanup();
    return result;
}

} // namespace halv
