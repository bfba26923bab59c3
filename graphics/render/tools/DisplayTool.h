#pragma once

// The frame of the data-writing tools that draw with wx bitmaps: the usage
// check, the toolkit started on a display with its image handlers, the
// writing (errors reported, not thrown), the toolkit shut down.

#include "orvo/Exceptions.h"
#include "wxutil/WxString.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <exception>
#include <functional>

// `write` gets argv and answers whether the output (argv's last) was written.
inline int runDisplayTool(int argc, char** argv, int arguments, const char* usage,
                          const std::function<bool(char** argv)>& write)
{
    if (argc != arguments + 1) {
        std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
        return 2;
    }
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "needs a display\n");
        return 1;
    }
    wxInitAllImageHandlers();
    bool written = false;
    try {
        written = write(argv);
    } catch (const orvo::CException& e) {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(wxutil::toWxString(e.getText()).utf8_str()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    wxEntryCleanup();
    if (!written) {
        std::fprintf(stderr, "could not write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
