#pragma once

// The toolkit start of a bench with its own main: a plain application
// object and no command line for wx (the bench reads its own options).

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

// False, after a line on stderr, when wx cannot start (no display). Once
// per program.
inline bool startBenchToolkit(char* programName)
{
    wxApp::SetInstance(new wxApp);
    // wx keeps the argument vector it was started with.
    static char* arguments[] = {programName, nullptr};
    int count = 1;
    if (!wxEntryStart(count, arguments)) {
        std::fprintf(stderr, "wx could not start: no display?\n");
        return false;
    }
    return true;
}
