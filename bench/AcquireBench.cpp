// Image acquisition, timed in the same run (best of five):
//   a 24-bit 3000 x 2000 bottom-up DIB into a bitmap as a scan's transfer
//   does it           vs a wxImage from the same bytes by plain row copies (aim <= 2.0)
//   adding a 3000 x 2000 picture to the recent images (copy and framed
//   thumbnail)        vs a plain wxImage::Scale to the thumbnail's size  (aim <= 1.3)
//
//   acquire_bench      (needs a display)

#include "BenchToolkit.h"
#include "BestOfFive.h"
#include "graphics/components/RecentImagesManager.h"
#include "graphics/components/Twain_MSW.h"
#include "twain/Twain.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 3000, kHeight = 2000;

std::vector<unsigned char> makeDib()
{
    const std::size_t rowSize = (24 * kWidth + 31) / 32 * 4;
    std::vector<unsigned char> dib(40 + rowSize * kHeight);
    twain::BitmapInfoHeader header{};
    header.biSize = 40;
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(dib.data(), &header, sizeof header);
    for (std::size_t i = 40; i < dib.size(); ++i) {
        dib[i] = static_cast<unsigned char>(i * 7);
    }
    return dib;
}

} // namespace

int main(int, char** argv)
{
    if (!startBenchToolkit(argv[0])) {
        return 1;
    }
    {
        const std::vector<unsigned char> dib = makeDib();
        const double ours = bench::bestSeconds([&] {
            wxImage image;
            graphics::components::dibToImage(dib.data(), dib.size(), image);
            const wxBitmap bitmap(image);
            if (!bitmap.IsOk()) {
                std::abort();
            }
        });
        const double peer = bench::bestSeconds([&] {
            const std::size_t rowSize = (24 * kWidth + 31) / 32 * 4;
            wxImage image(kWidth, kHeight, false);
            unsigned char* out = image.GetData();
            for (int y = 0; y < kHeight; ++y) {
                std::memcpy(out + std::size_t(y) * kWidth * 3, dib.data() + 40 + (kHeight - 1 - y) * rowSize,
                            std::size_t(kWidth) * 3);
            }
        });
        bench::report("DIB 3000 x 2000 into a bitmap vs row copies", ours, peer, 2.0);
        const double image = bench::bestSeconds([&] {
            wxImage image;
            graphics::components::dibToImage(dib.data(), dib.size(), image);
        });
        bench::report("  of which the DIB into a wxImage", image, peer, 2.0);
    }
    {
        wxImage picture(kWidth, kHeight);
        picture.SetRGB(wxRect(0, 0, kWidth, kHeight), 40, 120, 200);
        const wxBitmap bitmap(picture);
        const double ours = bench::bestSeconds([&] {
            auto manager = orvo::createObject<graphics::components::CRecentImagesManager>();
            manager->addImage(bitmap);
        });
        const wxRect place = graphics::components::CRecentImagesManager::thumbnailRect(
            wxSize(128, 96), wxSize(kWidth, kHeight));
        const double peer = bench::bestSeconds([&] {
            const wxImage thumbnail = picture.Scale(place.width, place.height, wxIMAGE_QUALITY_NORMAL);
            if (!thumbnail.IsOk()) {
                std::abort();
            }
        });
        bench::report("addImage 3000 x 2000 vs wxImage::Scale", ours, peer, 1.3);
    }
    wxEntryCleanup();
    return 0;
}
