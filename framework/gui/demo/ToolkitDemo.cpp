// velmora_toolkit_demo: a frame of the native toolkit's windows and controls.
//
//   velmora_toolkit_demo [--log]
//
// Shows its frame on the X display of $DISPLAY (headless, with nothing
// shown, when there is none or VELMORA_WINAPI_HEADLESS is 1). --log writes
// one line per user event to standard output. Ends with status 0 when the
// frame closes.

#include "DemoFrame.h"
#include "orvo/Exceptions.h"
#include "orvo/ISystem.h"
#include "orvo/gui/CWindowSystemRegistry.h"
#include "winapi/x11/Backend.h"

#include <cstdio>
#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    bool log = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log") == 0) {
            log = true;
        } else {
            std::fprintf(stderr, "usage: %s [--log]\n", argv[0]);
            return 2;
        }
    }
    try {
        winapi::x11::install();
        {
            orvo::P<demo::CDemoFrame> frame = orvo::createObject<demo::CDemoFrame>(
                orvo::gui::getWindowSystem().get(),
                log ? demo::CDemoFrame::LogSink(
                          [](const std::string& line) { std::cout << line << std::endl; })
                    : demo::CDemoFrame::LogSink());
            frame->open();
            orvo::getSystem()->runMessageLoop();
            frame->dispose();
        }
        winapi::x11::uninstall();
    } catch (const orvo::CException& error) {
        std::fprintf(stderr, "velmora_toolkit_demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
