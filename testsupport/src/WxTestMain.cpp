// The main of the tests that need wx's GUI: a wx application with every
// image handler, wx's log on stderr and wx assertions failing the test that
// ran into them (a dialog would wait for a user), on a display (Xvfb in CI).
// A warning or critical message of GTK, GDK or GLib fails the test that
// caused it as well. "--child-role NAME ..." runs one role in a child
// process instead.

#include "testsupport/WxTestMain.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/RuntimeFolder.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <glib.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool started = false;

class TestApp : public wxApp {
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        delete wxLog::SetActiveTarget(new wxLogStderr);
        return true;
    }
};

void failOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion " << condition.utf8_str().data() << " in " << function.utf8_str().data() << ": "
        << message.utf8_str().data();
}

bool isToolkitDomain(const char* domain)
{
    for (const char* prefix : {"Gtk", "Gdk", "GLib"}) {
        if (domain && std::strncmp(domain, prefix, std::strlen(prefix)) == 0) {
            return true;
        }
    }
    return false;
}

// Every GLib log record passes here (called on any thread). The toolkit's
// warnings and criticals fail the running test; everything is printed as
// GLib would.
GLogWriterOutput failOnToolkitWarning(GLogLevelFlags level, const GLogField* fields, gsize count,
                                      gpointer data)
{
    if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) {
        const char* domain = nullptr;
        const char* message = "";
        for (gsize i = 0; i < count; ++i) {
            if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0) {
                domain = static_cast<const char*>(fields[i].value);
            } else if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0) {
                message = static_cast<const char*>(fields[i].value);
            }
        }
        if (isToolkitDomain(domain)) {
            ADD_FAILURE() << domain << (level & G_LOG_LEVEL_CRITICAL ? " critical: " : " warning: ")
                          << message;
        }
    }
    return g_log_writer_default(level, fields, count, data);
}

} // namespace

namespace testsupport {

bool wxStarted()
{
    return started;
}

wxString testOutputFolder()
{
    const wxString folder = VELMORA_TEST_OUTPUT_DIR;
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return folder;
}

} // namespace testsupport

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const bool role = argc >= 3 && std::strcmp(argv[1], "--child-role") == 0;
    if (!role) {
        ::testing::AddGlobalTestEnvironment(new testsupport::RuntimeFolderEnvironment);
    }
    wxSetAssertHandler(failOnAssert);
    // Before the toolkit starts, so that its first messages are seen too.
    g_log_set_writer_func(failOnToolkitWarning, nullptr, nullptr);
    wxApp::SetInstance(new TestApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "wx could not start: no display?\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    std::setlocale(LC_NUMERIC, "C");
    started = true;
    const int result =
        role ? testsupport::runChildRole(argv[2], std::vector<std::string>(argv + 3, argv + argc))
             : RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
