// The program's wx application around the tests, with the framework joined
// to the toolkit as in the program; "--child-role NAME ..." runs one role.

#include "halv/ProgramEntry.h"
#include "halv/WxApp.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/RuntimeFolder.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const bool role = argc >= 3 && std::strcmp(argv[1], "--child-role") == 0;
    // The application's files, settings and user data stay in a folder of
    // this run.
    testsupport::TempDir folders;
    testsupport::usePrivateUserFolders(folders.path());
    if (!role)
        ::testing::AddGlobalTestEnvironment(new testsupport::RuntimeFolderEnvironment);
    wxApp::SetInstance(new halv::CWxApp);
    wxInitAllImageHandlers();
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "wx could not start: no display?\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    halv::installGuiThreadServices();
    const int result =
        role ? testsupport::runChildRole(argv[2], std::vector<std::string>(argv + 3, argv + argc))
             : RUN_ALL_TESTS();
    halv::removeGuiThreadServices();
    wxEntryCleanup();
    return result;
}
