// Image acquisition, timed in the same run; each line gives the best of the
// runs and, after it, the median:
//   a 24-bit 3000 x 2000 bottom-up DIB into a bitmap as a scan's transfer
//   does it           vs a wxImage from the same bytes by plain row copies (aim <= 2.0)
//   adding a 3000 x 2000 picture to the recent images (copy and framed
//   thumbnail)        vs a plain wxImage::Scale to the thumbnail's size  (aim <= 1.3),
//   then what a new thumbnail's own fresh pixels cost alone, and the same
//   once the list is full (the oldest dropped)
//   a 20 MiB download from a server thread on 127.0.0.1 through the HTTP
//   stream and the download's copy into its memory block
//                     vs a plain socket read of the same response        (aim <= 1.5)
//
//   acquire_bench      (needs a display)

#include <sys/socket.h>
#include <unistd.h>

#include "BenchToolkit.h"
#include "graphics/SkinManager.h"
#include "graphics/components/AcquireImageDialog.h"
#include "graphics/components/RecentImagesManager.h"
#include "graphics/components/Twain_MSW.h"
#include "orvo/MemoryBlock.h"
#include "orvo/URI.h"
#include "twain/Twain.h"

#include <nettest/HttpTestServer.h>

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The best and the median time of `runs` calls of `f`.
struct STimes {
    double best, median;
};

template <class F> STimes timeRuns(int runs, F&& f)
{
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return {seconds.front(), seconds[seconds.size() / 2]};
}

void report(const char* name, STimes ours, STimes peer, double aim)
{
    std::printf("%-52s ours %8.3f ms  peer %8.3f ms  ratio %5.2f (aim <= %.1f)  median: ours %8.3f ms  peer "
                "%8.3f ms  ratio %5.2f\n",
                name, ours.best * 1e3, peer.best * 1e3, ours.best / peer.best, aim, ours.median * 1e3,
                peer.median * 1e3, ours.median / peer.median);
}

constexpr int kRuns = 5;
constexpr int kWidth = 3000, kHeight = 2000;
constexpr std::size_t kDownloadBytes = 20u << 20;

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

void serveDownload(nettest::ServerConnection& connection)
{
    connection.readRequest();
    connection.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kDownloadBytes) + "\r\n\r\n");
    const std::string block(1 << 20, 'd');
    for (std::size_t sent = 0; sent < kDownloadBytes && connection.send(block); sent += block.size()) {
    }
}

// The response's bytes read with recv to the close, kept as the copy keeps
// them.
std::size_t plainDownload(int port)
{
    const int fd = nettest::connectLoopback(port);
    const std::string request =
        "GET /photo HTTP/1.1\r\nConnection: close\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nContent-Length: 0\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::vector<char> kept;
    std::vector<char> buffer(16384);
    ssize_t got;
    while ((got = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0) {
        kept.insert(kept.end(), buffer.data(), buffer.data() + got);
    }
    ::close(fd);
    return kept.size();
}

} // namespace

int main(int, char** argv)
{
    if (!startBenchToolkit(argv[0])) {
        return 1;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxInitAllImageHandlers();
    {
        const std::vector<unsigned char> dib = makeDib();
        const STimes ours = timeRuns(kRuns, [&] {
            wxBitmap bitmap;
            if (!graphics::components::dibToBitmap(dib.data(), dib.size(), bitmap)) {
                std::abort();
            }
        });
        const STimes peer = timeRuns(kRuns, [&] {
            const std::size_t rowSize = (24 * kWidth + 31) / 32 * 4;
            wxImage image(kWidth, kHeight, false);
            unsigned char* out = image.GetData();
            for (int y = 0; y < kHeight; ++y) {
                std::memcpy(out + std::size_t(y) * kWidth * 3, dib.data() + 40 + (kHeight - 1 - y) * rowSize,
                            std::size_t(kWidth) * 3);
            }
        });
        report("DIB 3000 x 2000 into a bitmap vs row copies", ours, peer, 2.0);
    }
    {
        graphics::CSkinManager::getInstance()->setArtFolder(
            wxFileName::DirName(VELMORA_DATA_DIR "/skins/graphics"));
        wxImage picture(kWidth, kHeight);
        picture.SetRGB(wxRect(0, 0, kWidth, kHeight), 40, 120, 200);
        const wxBitmap bitmap(picture);
        // One manager, as the program has; five pictures stay below its bounds.
        auto manager = orvo::createObject<graphics::components::CRecentImagesManager>();
        const STimes ours = timeRuns(kRuns, [&] { manager->addImage(bitmap); });
        const wxRect place = graphics::components::CRecentImagesManager::thumbnailRect(
            wxSize(128, 96), wxSize(kWidth, kHeight));
        const auto scale = [&] {
            const wxImage thumbnail = picture.Scale(place.width, place.height, wxIMAGE_QUALITY_NORMAL);
            if (!thumbnail.IsOk()) {
                std::abort();
            }
        };
        const STimes peer = timeRuns(kRuns, scale);
        report("addImage 3000 x 2000 vs wxImage::Scale", ours, peer, 1.3);
        // What every new thumbnail needs beside its samples: pixels of its own,
        // fresh memory written once and kept. The peer keeps nothing.
        {
            const std::size_t bytes = 4u * graphics::components::CRecentImagesManager::kThumbnailWidth *
                                      graphics::components::CRecentImagesManager::kThumbnailHeight;
            std::vector<void*> kept;
            const STimes fresh = timeRuns(kRuns, [&] {
                void* pixels = std::malloc(bytes);
                if (!pixels) {
                    std::abort();
                }
                std::memset(pixels, 0x80, bytes);
                kept.push_back(pixels);
            });
            std::printf(
                "  of it, a new thumbnail's %zu KiB, fresh, written once and kept: %.3f ms, median %.3f ms "
                "(%.2f and %.2f of the peer)\n",
                bytes / 1024, fresh.best * 1e3, fresh.median * 1e3, fresh.best / peer.best,
                fresh.median / peer.median);
            for (void* pixels : kept) {
                std::free(pixels);
            }
        }
        // For comparison, once the list is full: each add drops the oldest
        // picture and draws on its thumbnail's pixels again.
        for (int count = -1; count != manager->getCount();) {
            count = manager->getCount();
            manager->addImage(bitmap);
        }
        const STimes oursFull = timeRuns(kRuns, [&] { manager->addImage(bitmap); });
        report("  the same with the list full", oursFull, timeRuns(kRuns, scale), 1.3);
    }
    {
        using graphics::components::CAcquireImageDialog;
        nettest::HttpTestServer server(&serveDownload);
        const std::string url = server.url("/photo");
        const orvo::P<orvo::IURI> uri =
            orvo::createObject<orvo::CURI>(orvo::String::fromLatin1Text(url.c_str()));
        const STimes ours = timeRuns(kRuns, [&] {
            const orvo::P<orvo::IInStream> input = CAcquireImageDialog::openHttpStream(uri.get());
            const orvo::P<orvo::IMemoryBlock> output = orvo::createMemoryBlock();
            CAcquireImageDialog::SCopyProgress progress;
            if (!CAcquireImageDialog::copyStream(input.get(), output.get(), progress) ||
                std::size_t(progress.received.load()) != kDownloadBytes) {
                std::abort();
            }
        });
        const STimes peer = timeRuns(kRuns, [&] {
            if (plainDownload(server.port()) < kDownloadBytes) {
                std::abort();
            }
        });
        report("20 MiB download through the copy vs a plain socket read", ours, peer, 1.5);
    }
    wxEntryCleanup();
    return 0;
}
