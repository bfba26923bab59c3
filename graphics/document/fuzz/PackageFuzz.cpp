// libFuzzer target: the document package reader (zip, stores, document).
// Needs a display (Xvfb): pictures become bitmaps.

#include "PackageReadBody.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <clocale>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, *argv)) {
        return 1;
    }
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    std::setlocale(LC_NUMERIC, "C");
    (void)argc;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    graphics::fuzz::readPackageBytes(data, size);
    return 0;
}
