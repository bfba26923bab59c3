// Fuzz entry point of the skin package reader: any bytes give a package
// (maybe empty) or one of the reader's errors; never a crash. wx's GUI is
// started once, for the bitmaps (needs a display).

#include "graphics/skin/Package.h"
#include "orvo/Exceptions.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        int argc = 1;
        char name[] = "render_package_fuzzer";
        char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        if (!wxEntryStart(argc, argv)) {
            std::abort();
        }
        wxInitAllImageHandlers();
        return true;
    }();
    (void)ready;
    wxMemoryInputStream input(data, size);
    auto package = graphics::skin::CPackage::create();
    try {
        package->load(input);
    } catch (const orvo::CException&) {
        // A malformed "unique" or a shared shape of two types.
    }
    for (std::size_t i = 0; i < package->getSkinCount(); ++i) {
        auto skin = package->getSkin(i);
        for (std::size_t s = 0; s < skin->getStateCount(); ++s) {
            skin->getState(s)->getLayerCount();
        }
        package->findSkin(skin->getId());
    }
    return 0;
}
