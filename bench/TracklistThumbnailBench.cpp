// The track list's resolver reading picture thumbnails against a plain loop
// of loadPictureThumbnailImageWithDate over the same files, in one run: 200
// JPEGs of 3000 x 2000 (--quick: 20) into the 512-wide box of a 16:9
// display. The resolver's time runs from the first request to the last
// result on the owner; its worker's start pause counts. The ratio of the two
// is printed (aim: 1.15 or less).
//
//   tracklist_thumbnail_bench [--quick] [--count N]

#include "PictureFixtures.h"
#include "TrackListBoxTestItems.h"

#include "halv/PictureThumbnails.h"
#include "halv/TrackListBoxItemEvents.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "testsupport/TempDir.h"

#include <wx/event.h>
#include <wx/init.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Handed to the plain loop directly and to the resolver through BenchReader, so both sides fit the
// pictures into the same box: 512 wide at 16:9 is 288 high.
constexpr double kAspect = 16.0 / 9;

// Stands in for the window that would receive the resolver's results. It counts an event as soon
// as it is queued and never dispatches it, so no event loop has to run while the main thread
// blocks in waitFor. The mutex guards the count, since events may be queued from another thread.
class CountingOwner : public wxEvtHandler {
public:
    void QueueEvent(wxEvent* event) override
    {
        // QueueEvent takes ownership of the event, and as nothing dispatches it, it is deleted
        // here. Declared before the lock, it is destroyed after the mutex is released.
        std::unique_ptr<wxEvent> owned(event);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (event->GetId() == halv::kResolvedEventId) {
            ++m_results;
        }
        m_changed.notify_all();
    }

    void waitFor(int results)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Results that came before the call count as well, because the condition is tested before
        // the first sleep. There is no time limit: the wait ends when the count is reached, so
        // each requested item must produce one counted event.
        m_changed.wait(lock, [&] { return m_results >= results; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_results = 0;
};

// The program's reader with a fixed display.
class BenchReader : public halv::CTrackListBoxVideoItemResolver::IReader {
public:
    halv::ImageWithDate readPicture(const wxFileName& file, int degrees, int width, double aspect) override
    {
        return m_reader->readPicture(file, degrees, width, aspect);
    }
    std::unique_ptr<halv::CTrackListBoxVideoItemResolver::IClipReader>
    openClip(const wxFileName& file) override
    {
        return m_reader->openClip(file);
    }
    // The one answer that differs from the default reader. Reading is forwarded unchanged, so the
    // ratio doesn't depend on the screen of the machine.
    double getDisplayAspect() override { return kAspect; }

private:
    std::shared_ptr<IReader> m_reader = halv::CTrackListBoxVideoItemResolver::createDefaultReader();
};

double plainLoop(const std::vector<wxFileName>& files)
{
    const auto start = Clock::now();
    for (const wxFileName& file : files) {
        halv::ImageWithDate read = halv::loadPictureThumbnailImageWithDate(file, 0, 512, kAspect);
        // One unreadable file ends the program, as a time over fewer pictures could not be
        // compared with the resolver's.
        if (!read.image.IsOk()) {
            std::fprintf(stderr, "cannot read %s\n", static_cast<const char*>(file.GetFullPath().utf8_str()));
            std::exit(1);
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double throughResolver(const std::vector<wxFileName>& files)
{
    // Declared first and so destroyed last: the resolver holds a plain pointer to this local and
    // may post to it until it is gone.
    CountingOwner owner;
    auto resolver =
        orvo::createObject<halv::CTrackListBoxVideoItemResolver>(&owner, std::make_shared<BenchReader>());
    tracklisttest::ItemOwner owners(resolver);
    std::vector<orvo::P<halv::CTrackListBoxVideoItem>> items;
    for (const wxFileName& file : files) {
        items.push_back(tracklisttest::makePictureItem(owners, file));
    }
    // The items are made before the clock starts, so their construction is not part of the
    // resolver's time.
    const auto start = Clock::now();
    for (const auto& item : items) {
        resolver->requestItem(item.get(), {0.0});
    }
    owner.waitFor(int(files.size()));
    // Read before the threads are waited for, which keeps their shutdown out of the result.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    halv::CTrackListBoxVideoItemListenerThread::waitUntilAllEnded(60000);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    int count = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            count = 20;
        } else if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            // The last option given wins: "--quick --count 50" measures 50 pictures. Text that is
            // no number gives 0 from atoi and is raised to 1.
            count = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--count N]\n", argv[0]);
            return 2;
        }
    }
    wxInitializer init;
    if (!init.IsOk()) {
        std::fprintf(stderr, "wx could not be initialised\n");
        return 1;
    }

    // Four different pictures, copied to the count.
    testsupport::TempDir dir;
    std::vector<std::string> originals;
    for (int k = 0; k < 4; ++k) {
        const std::string path = dir.file("original" + std::to_string(k) + ".jpg");
        fixtures::writeJpeg(path, 3000, 2000, [k](int x, int y) {
            // The casts wrap at 256, which gives repeating stripes: for x = 100 and k = 1 the blue
            // value is 750, stored as 238.
            return fixtures::Bgra{std::uint8_t(x * 7 + k * 50), std::uint8_t(y * 3),
                                  std::uint8_t((x ^ y) + k), 255};
        });
        originals.push_back(path);
    }
    std::vector<wxFileName> files;
    for (int i = 0; i < count; ++i) {
        const std::string path = dir.file("picture" + std::to_string(i) + ".jpg");
        // Picture i is a copy of original i % 4, so picture5.jpg has the content of original1.jpg.
        // Each copy has its own path.
        std::filesystem::copy_file(originals[std::size_t(i) % originals.size()], path);
        files.emplace_back(wxString::FromUTF8(path));
    }

    // Warm the file cache and the decoder once.
    plainLoop({files.front()});
    const double plain = plainLoop(files);
    const double resolver = throughResolver(files);
    std::printf("pictures: %d of 3000 x 2000\n", count);
    std::printf("plain loop: %.3f s (%.1f ms a picture)\n", plain, plain * 1000 / count);
    std::printf("resolver:   %.3f s (%.1f ms a picture)\n", resolver, resolver * 1000 / count);
    // The aim is printed but not enforced: the exit status is 0 whatever the ratio.
    std::printf("ratio resolver / plain: %.3f (aim 1.15 or less)\n", resolver / plain);
    return 0;
}
