// wem_slv: the slave encoding program. Started by the program's process
// manager with "pid pipename loguri", it checks that the program is its
// parent and serves the pipe until the program closes it. A fatal error
// leaves its text, a fatal signal its crash report, in the log file.

#include "Slave.h"

#include "crashhandler/CrashHandler.h"
#include "crashhandler/SignalFilter.h"
#include "wem/Error.h"

#include "jux/jux.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// Read in signal context: made before the filter is installed.
crashhandler::ICrashHandler* crashHandler = nullptr;
char crashLogPath[4096] = {};

long writeCrashReport(const crashhandler::ExceptionPointers* pointers)
{
    if (crashHandler) {
        crashHandler->writeReport(crashLogPath, pointers);
    }
    return 0;
}

void installCrashReport(const std::string& logPath)
{
    if (logPath.size() >= sizeof crashLogPath) {
        return;
    }
    std::memcpy(crashLogPath, logPath.c_str(), logPath.size() + 1);
    crashHandler = crashhandler::createCrashHandler("wem_slv", "0.1");
    if (crashHandler) {
        crashhandler::setUnhandledExceptionFilter(&writeCrashReport);
    }
}

std::string utf8(const orvo::String& text)
{
    orvo::String converted = text.toUTF8();
    return converted->isNull() ? std::string()
                               : std::string(static_cast<const char*>(converted->getData()),
                                             std::size_t(converted->getDataSize()));
}

// The framework context with the codec modules, released at the end.
class CContext {
public:
    CContext()
    {
        if (jux_create(&m_context) != 0 || !m_context) {
            throw wem::slv::CSlvError(std::string("the media-graph context could not be made"));
        }
        for (const char* module : {"kvo_ffmpeg05.dll", "kvo_wmf.dll", "kvo_m2tsmux.dll"}) {
            if (!jux_loadPluginModule(m_context, module)) {
                throw wem::slv::CSlvError(std::string("the module could not be loaded: ") + module);
            }
        }
    }
    ~CContext() { jux_destroy(m_context); }
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;
    JUXContext* get() const { return m_context; }

private:
    JUXContext* m_context = nullptr;
};

// wx as the program starts it: titles are drawn through it.
class CToolkit {
public:
    explicit CToolkit(char* program)
    {
        wxApp::SetInstance(new wxApp);
        wxTheApp->SetAppName("wem_slv");
        wxInitAllImageHandlers();
        int argc = 1;
        char* argv[] = {program, nullptr};
        if (!wxEntryStart(argc, argv)) {
            throw wem::slv::CSlvError(std::string("the window system cannot be reached (is DISPLAY set?)"));
        }
        m_started = true;
        wxTheApp->CallOnInit();
    }
    ~CToolkit()
    {
        if (m_started) {
            wxEntryCleanup();
        }
    }
    CToolkit(const CToolkit&) = delete;
    CToolkit& operator=(const CToolkit&) = delete;

private:
    bool m_started = false;
};

// The text of the exception being handled.
std::string describeFailure()
{
    try {
        throw;
    } catch (const orvo::CException& e) {
        return utf8(e.getType()) + ": " + utf8(e.getText());
    } catch (const wem::IError& e) {
        std::string text = std::string(e.getCodeName()) + ": " + e.getMessage();
        if (*e.getLog()) {
            text += std::string("\n") + e.getLog();
        }
        return text;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

int fail(const std::string& logPath, const std::string& failure)
{
    wem::slv::writeSlaveLog(logPath, "wem_slv: " + failure + "\n");
    std::fprintf(stderr, "wem_slv: %s\n", failure.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    wem::slv::SlaveArguments arguments;
    std::string error;
    if (!wem::slv::parseSlaveArguments(argc, argv, arguments, error)) {
        std::fprintf(stderr, "wem_slv: %s\n", error.c_str());
        return 2;
    }
    if (std::uint32_t(::getppid()) != arguments.programProcessId) {
        std::fprintf(stderr, "wem_slv: process %u is not the program that started this one\n",
                     arguments.programProcessId);
        return 2;
    }
    installCrashReport(arguments.logPath);

    try {
        CToolkit toolkit(argv[0]);
        CContext context;
        wem::slv::CSlaveConnection connection;
        try {
            connection.connect(arguments, 10000);
            wem::slv::CSlave slave(connection, context.get());
            slave.serve();
            connection.close();
            return 0;
        } catch (...) {
            // Written while the pipe is still open: the program reads the log
            // once the pipe closes, and ends a slave whose teardown is slow.
            return fail(arguments.logPath, describeFailure());
        }
    } catch (...) {
        return fail(arguments.logPath, describeFailure());
    }
}
