// Fuzz entry point of the frame-archive reader: any bytes give frames that
// decoded within the limits, or none; never a crash or an unbounded
// allocation.

#include "../src/FrameArchive.h"

#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        wxInitialize();
        wxInitAllImageHandlers();
        return true;
    }();
    (void)ready;
    graphics::animation::AnimationLimits limits;
    limits.maxEntries = 64;
    limits.maxPixels = 1024 * 1024;
    limits.maxTotalPixels = 4 * 1024 * 1024;
    limits.maxEntryBytes = 1024 * 1024;
    wxMemoryInputStream input(data, size);
    std::vector<graphics::animation::FramePicture> pictures;
    graphics::animation::readFrameArchive(input, wxSize(-1, -1), limits, pictures);
    std::int64_t pixels = 0;
    for (const auto& picture : pictures) {
        if (!picture.image.IsOk()) {
            std::abort();
        }
        pixels += std::int64_t(picture.image.GetWidth()) * picture.image.GetHeight();
    }
    if (pixels > limits.maxTotalPixels) {
        std::abort();
    }
    return 0;
}
