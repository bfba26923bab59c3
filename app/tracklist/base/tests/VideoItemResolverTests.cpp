// The resolver with its real worker over JPEGs made here; clips read through
// a scripted frame reader. Gates hold the worker inside a read so that the
// queue can be changed under it without depending on timing.

#include "PictureFixtures.h"
#include "TrackListBoxTestItems.h"

#include "halv/Error.h"
#include "halv/TrackListBoxItemEvents.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <wx/event.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using halv::CTrackListBoxVideoItemListenerThread;
using halv::CTrackListBoxVideoItemResolver;

namespace {

// An upper bound of two minutes, not a delay: each wait returns as soon as its condition holds, so
// only a failing test takes this long.
constexpr int kWaitMillis = 120000;

// Handlers destroyed so far: an event queued to one of them is a fault.
std::mutex deadMutex;
// Addresses for comparison only; they are not dereferenced. Guarded by deadMutex.
std::set<const void*> deadHandlers;
std::atomic<int> eventsToDeadHandlers{0};

// Keeps what is queued to it, from any thread.
class RecordingHandler : public wxEvtHandler {
public:
    RecordingHandler()
    {
        // A new handler may take the address of a destroyed one.
        std::lock_guard<std::mutex> lock(deadMutex);
        deadHandlers.erase(this);
    }
    ~RecordingHandler() override
    {
        std::lock_guard<std::mutex> lock(deadMutex);
        deadHandlers.insert(this);
    }

    // Stores the event instead of dispatching it, so the tests need no running event loop. The two
    // mutexes are taken one after the other, never nested, which leaves no lock order to keep.
    void QueueEvent(wxEvent* event) override
    {
        {
            std::lock_guard<std::mutex> lock(deadMutex);
            if (deadHandlers.count(this)) {
                ++eventsToDeadHandlers;
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // The caller hands over a heap event, and the unique_ptr becomes its owner.
        m_events.emplace_back(event);
        m_changed.notify_all();
    }

    int count(int id) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const auto& event : m_events) {
            n += event->GetId() == id;
        }
        return n;
    }

    // Counts everything since the handler was made, not just new arrivals: to wait for a second
    // idle event, ask for 2. It repeats the loop of count() because the mutex is already held here
    // and is not recursive. Returns false when the time runs out.
    bool waitFor(int id, int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMillis), [&] {
            int n = 0;
            for (const auto& event : m_events) {
                n += event->GetId() == id;
            }
            return n >= count;
        });
    }

    // The result events in arrival order.
    std::vector<const halv::CTrackListBoxItemResolverCommandEvent*> results() const
    {
        // The pointers stay owned by the handler. Later events may move the unique_ptrs but not
        // the events themselves, so the pointers hold until the handler is destroyed.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<const halv::CTrackListBoxItemResolverCommandEvent*> found;
        for (const auto& event : m_events) {
            if (auto* result =
                    dynamic_cast<const halv::CTrackListBoxItemResolverCommandEvent*>(event.get())) {
                found.push_back(result);
            }
        }
        return found;
    }

    std::vector<int> ids() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> found;
        for (const auto& event : m_events) {
            found.push_back(event->GetId());
        }
        return found;
    }

    // The first load failure in arrival order, or null when there was none; the handler still owns
    // it.
    const halv::CTrackListBoxLoadFailedEvent* loadFailed() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& event : m_events) {
            if (auto* failed = dynamic_cast<const halv::CTrackListBoxLoadFailedEvent*>(event.get())) {
                return failed;
            }
        }
        return nullptr;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<wxEvent>> m_events;
};

// One worker at a time may wait here until the test opens it.
class Gate {
public:
    // Call this before making the request that leads to the key; otherwise the worker may already
    // have gone past. There is one key at a time, and arming again replaces it.
    void arm(const std::string& key)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_key = key;
        m_entered = false;
        m_open = false;
    }
    // Runs on the worker's thread. A different key or an open gate lets it through at once.
    // Otherwise it reports its arrival and sleeps, giving up the mutex so that open() can get in.
    // After open() the same key no longer stops, so a second read of one file runs through.
    void pass(const std::string& key)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (key != m_key || m_open) {
            return;
        }
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    // True once the worker stands at the gate, and still true after open() until the next arm().
    // False means the worker did not come within the time limit.
    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMillis), [&] { return m_entered; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_key;
    bool m_entered = false;
    // Starts open, so a test that arms nothing is not held up.
    bool m_open = true;
};

// Pictures through the program's function; clips from a script: a clip file
// named "frames-N..." has frames at times below N seconds, "none" none.
class TestReader : public CTrackListBoxVideoItemResolver::IReader {
public:
    halv::ImageWithDate readPicture(const wxFileName& file, int degrees, int width, double aspect) override
    {
        const std::string name = file.GetFullName().utf8_string();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Counted before the gate, so a read that is held there is already included.
            ++m_reads[name];
        }
        // Passed without holding m_mutex; otherwise a test calling reads() would block for as long
        // as the worker is held.
        gate.pass(name);
        return halv::loadPictureThumbnailImageWithDate(file, degrees, width, aspect);
    }

    std::unique_ptr<CTrackListBoxVideoItemResolver::IClipReader> openClip(const wxFileName& file) override
    {
        const std::string name = file.GetFullName().utf8_string();
        if (name.rfind("broken", 0) == 0) {
            throw halv::CError(9, "cannot open");
        }
        // For "frames-9.avi" the number is parsed from the eighth character on and gives 9. Any
        // other name that does not start with "broken" opens normally with the limit 0, so it has
        // no frames at times from 0 up.
        const double limit = name.rfind("frames-", 0) == 0 ? std::atof(name.c_str() + 7) : 0.0;
        return std::make_unique<Clip>(*this, name, limit);
    }

    double getDisplayAspect() override { return 16.0 / 9; }

    int reads(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A name that was not read yet gives 0, since the map creates the missing entry with that
        // value.
        return m_reads[name];
    }

    Gate gate;

private:
    class Clip : public CTrackListBoxVideoItemResolver::IClipReader {
    public:
        Clip(TestReader& reader, std::string name, double limit)
            : m_reader(reader), m_name(std::move(name)), m_limit(limit)
        {
        }
        wxImage getFrameAt(double seconds) override
        {
            // The key names one frame by its whole second: time 2.0 of "frames-9.avi" is
            // "frames-9.avi@2". Fractions are cut off, so 2.7 has the same key.
            m_reader.gate.pass(m_name + "@" + std::to_string(int(seconds)));
            // The limit itself is outside: with limit 9 there is a frame at 8 but none at 9. An
            // invalid image stands for "no frame".
            if (seconds >= m_limit) {
                return wxImage();
            }
            wxImage frame(90, 50);
            frame.SetRGB(wxRect(0, 0, 90, 50), 0, 200, 0);
            return frame;
        }

    private:
        // A reference, so the reader has to outlive the clips it opened.
        TestReader& m_reader;
        std::string m_name;
        double m_limit;
    };

    std::mutex m_mutex;
    std::map<std::string, int> m_reads;
};

// Public: the table's cases work on the fixture from outside.
class Resolver : public ::testing::Test {
public:
    void SetUp() override
    {
        owner = std::make_unique<RecordingHandler>();
        idle = std::make_unique<RecordingHandler>();
        reader = std::make_shared<TestReader>();
        resolver = orvo::createObject<CTrackListBoxVideoItemResolver>(owner.get(), reader);
        resolver->setIdleTarget(idle.get());
        items = std::make_unique<tracklisttest::ItemOwner>(resolver);
    }

    // The order matters. Clearing the owner and the queue first means that a worker held at the
    // gate finds nothing more to do once it is let go. The gate is opened even if the test did so,
    // because a failed assertion may have left early with the worker still waiting. Idle target
    // and items are released only after the threads have ended.
    void TearDown() override
    {
        // No worker may outlive the test's objects.
        resolver->setOwnerWindow(nullptr);
        resolver->cancelAll();
        reader->gate.open();
        EXPECT_TRUE(CTrackListBoxVideoItemListenerThread::waitUntilAllEnded(kWaitMillis));
        resolver->setIdleTarget(nullptr);
        items.reset();
    }

    // A picture item on a JPEG of the size (orientation 0: no EXIF).
    orvo::P<halv::CTrackListBoxVideoItem> picture(const std::string& name, int width = 300, int height = 200,
                                                  int orientation = 0)
    {
        // The plain JPEG gets a name of its own, so that the requested name is written once, in
        // its final form with or without EXIF data.
        const std::string plain = dir.file(name + ".plain.jpg");
        // The colours come from the pixel position and wrap at 256: column 299 gets the value 43.
        fixtures::writeJpeg(plain, width, height, [](int x, int y) {
            return fixtures::Bgra{std::uint8_t(x), std::uint8_t(y), 200, 255};
        });
        std::string path = dir.file(name);
        const std::string bytes = fixtures::readBytes(plain);
        dir.write(name,
                  orientation ? fixtures::withExif(bytes, orientation, "2021:02:03 04:05:06", "Cam") : bytes);
        return tracklisttest::makePictureItem(*items, wxFileName(wxString::FromUTF8(path)), owner.get());
    }

    orvo::P<halv::CTrackListBoxVideoItem> garbagePicture(const std::string& name)
    {
        // The file exists and has content, so the failure comes from decoding it, not from a
        // missing file.
        const std::string path = dir.write(name, std::string(3000, '\x5A'));
        return tracklisttest::makePictureItem(*items, wxFileName(wxString::FromUTF8(path)), owner.get());
    }

    // Writes no file: the scripted reader looks only at the name.
    orvo::P<halv::CTrackListBoxVideoItem> clip(const std::string& name)
    {
        return tracklisttest::makeClipLikeItem(*items, wxFileName(wxString::FromUTF8(dir.file(name))));
    }

    // Raw pointers, to be compared with the items a test holds. The local list hides the fixture's
    // member of the same name.
    std::vector<const halv::CTrackListBoxVideoItem*> order() const
    {
        std::vector<const halv::CTrackListBoxVideoItem*> items;
        for (const auto& entry : resolver->getQueue()) {
            items.push_back(entry.item);
        }
        return items;
    }

    // Counts events, not requests: a clip that delivers six frames in six events gives 6.
    int resultsFor(const orvo::P<halv::CTrackListBoxVideoItem>& item) const
    {
        int n = 0;
        for (const auto* result : owner->results()) {
            n += result->getItem() == item;
        }
        return n;
    }

    // The count is taken from SetUp on, so a test that lets the worker run dry twice waits for 2
    // the second time.
    bool waitIdle(int count = 1) { return idle->waitFor(halv::kResolverIdleEventId, count); }

    // Declared first and so destroyed last, after the objects that work with its files.
    testsupport::TempDir dir;
    std::shared_ptr<TestReader> reader;
    std::unique_ptr<RecordingHandler> owner;
    std::unique_ptr<RecordingHandler> idle;
    orvo::P<CTrackListBoxVideoItemResolver> resolver;
    std::unique_ptr<tracklisttest::ItemOwner> items;
};

TEST_F(Resolver, QueueRules)
{
    struct Case {
        const char* name;
        std::function<void(Resolver&)> run;
    };
    const std::vector<Case> cases = {
        {"two requests before the worker starts give one request with the second times",
         [](Resolver& t) {
             auto a = t.picture("a.jpg");
             // Without a worker the queue stays as the requests leave it and can be examined at
             // leisure.
             t.resolver->suspend();
             t.resolver->requestItem(a.get(), {0.0});
             t.resolver->requestItem(a.get(), {1.0, 2.0});
             const auto queue = t.resolver->getQueue();
             ASSERT_EQ(1u, queue.size());
             EXPECT_EQ((std::vector<double>{1.0, 2.0}), queue[0].times);
             // Pending counts times, not requests: the one entry left has the two times 1.0 and
             // 2.0.
             EXPECT_EQ(2, t.resolver->getPendingCount());
         }},
        {"a request repeated while it is read: the running results are refused, it is read again",
         [](Resolver& t) {
             auto a = t.picture("a.jpg");
             t.reader->gate.arm("a.jpg");
             t.resolver->requestItem(a.get(), {0.0});
             ASSERT_TRUE(t.reader->gate.waitEntered());
             EXPECT_EQ("a.jpg", t.resolver->getCurrentFile());
             ASSERT_TRUE(t.resolver->getQueue().at(0).active);
             // The first read is still held at the gate. Repeating the request clears the active
             // flag, so that read's result is dropped when it comes, and the file is read again:
             // two reads, one result.
             t.resolver->requestItem(a.get(), {0.0});
             EXPECT_FALSE(t.resolver->getQueue().at(0).active);
             t.reader->gate.open();
             ASSERT_TRUE(t.waitIdle());
             EXPECT_EQ(2, t.reader->reads("a.jpg"));
             EXPECT_EQ(1, t.resultsFor(a));
             EXPECT_TRUE(t.resolver->getQueue().empty());
         }},
        {"removeItem of the third request leaves it; it is read later",
         [](Resolver& t) {
             auto a = t.picture("a.jpg");
             auto b = t.picture("b.jpg");
             auto c = t.picture("c.jpg");
             t.resolver->suspend();
             for (const auto& item : {a, b, c}) {
                 t.resolver->requestItem(item.get(), {0.0});
             }
             t.resolver->removeItem(c.get());
             EXPECT_EQ((std::vector<const halv::CTrackListBoxVideoItem*>{a.get(), b.get(), c.get()}),
                       t.order());
             t.resolver->startWorker();
             ASSERT_TRUE(t.waitIdle());
             EXPECT_EQ(1, t.resultsFor(c));
             ASSERT_EQ(3u, t.owner->results().size());
             EXPECT_EQ(a, t.owner->results()[0]->getItem());
         }},
        {"promote of the first request while it waits moves it behind the second",
         [](Resolver& t) {
             auto a = t.picture("a.jpg");
             auto b = t.picture("b.jpg");
             auto c = t.picture("c.jpg");
             t.resolver->suspend();
             for (const auto& item : {a, b, c}) {
                 t.resolver->requestItem(item.get(), {0.0});
             }
             // Both calls put the item in second place: a, b, c becomes b, a, c, and promoting c
             // then gives b, c, a.
             t.resolver->promote(a.get());
             EXPECT_EQ((std::vector<const halv::CTrackListBoxVideoItem*>{b.get(), a.get(), c.get()}),
                       t.order());
             t.resolver->promote(c.get());
             EXPECT_EQ((std::vector<const halv::CTrackListBoxVideoItem*>{b.get(), c.get(), a.get()}),
                       t.order());
         }},
        {"promote of an item without a request changes nothing",
         [](Resolver& t) {
             auto a = t.picture("a.jpg");
             auto b = t.picture("b.jpg");
             auto c = t.picture("c.jpg");
             t.resolver->suspend();
             t.resolver->requestItem(a.get(), {0.0});
             t.resolver->requestItem(b.get(), {0.0});
             t.resolver->promote(c.get());
             EXPECT_EQ((std::vector<const halv::CTrackListBoxVideoItem*>{a.get(), b.get()}), t.order());
         }},
        {"suspended: queued without a worker; startWorker starts one; a running worker stops and posts 6478",
         [](Resolver& t) {
             auto a = t.picture("a.jpg");
             auto b = t.picture("b.jpg");
             t.resolver->suspend();
             t.resolver->requestItem(a.get(), {0.0});
             EXPECT_FALSE(t.resolver->isWorkerRunning());
             // Armed while no worker runs, so the read of a.jpg cannot slip past.
             t.reader->gate.arm("a.jpg");
             t.resolver->startWorker();
             EXPECT_TRUE(t.resolver->isWorkerRunning());
             ASSERT_TRUE(t.reader->gate.waitEntered());
             t.resolver->requestItem(b.get(), {0.0});
             // Suspending does not break off the read in progress: a.jpg still delivers its
             // result, while b.jpg stays queued for the next startWorker.
             t.resolver->suspend();
             t.reader->gate.open();
             ASSERT_TRUE(t.waitIdle());
             // Checked right after the idle event, so the worker has to count as stopped by the
             // time that event arrives.
             EXPECT_FALSE(t.resolver->isWorkerRunning());
             EXPECT_EQ(1, t.resultsFor(a));
             EXPECT_EQ(0, t.resultsFor(b));
             EXPECT_EQ((std::vector<const halv::CTrackListBoxVideoItem*>{b.get()}), t.order());
             t.resolver->startWorker();
             ASSERT_TRUE(t.waitIdle(2));
             EXPECT_EQ(1, t.resultsFor(b));
         }},
        {"a picture and a clip of 6 frames of which 2 arrived: 5 pending",
         [](Resolver& t) {
             auto movie = t.clip("frames-9.avi");
             auto a = t.picture("a.jpg");
             // The worker stops at the third frame, after those at 0 and 1 were delivered. Of the
             // clip's six times four remain, and the picture adds one: 5.
             t.reader->gate.arm("frames-9.avi@2");
             t.resolver->requestItem(movie.get(), {0, 1, 2, 3, 4, 5});
             t.resolver->requestItem(a.get(), {0.0});
             ASSERT_TRUE(t.reader->gate.waitEntered());
             EXPECT_EQ(5, t.resolver->getPendingCount());
             t.reader->gate.open();
             ASSERT_TRUE(t.waitIdle());
             EXPECT_EQ(0, t.resolver->getPendingCount());
             EXPECT_EQ(6, t.resultsFor(movie));
         }},
        {"takeFailedFiles twice: the second list is empty",
         [](Resolver& t) {
             t.resolver->addFailedFile("x.jpg");
             t.resolver->addFailedFile("y.jpg");
             EXPECT_EQ(2u, t.resolver->takeFailedFiles().size());
             EXPECT_TRUE(t.resolver->takeFailedFiles().IsEmpty());
         }},
        {"a clip whose times give no frames: no events, the request is finished",
         [](Resolver& t) {
             // Two ways to get nothing: the first clip opens but each frame is invalid, the second
             // throws while opening. Either way the request must leave the queue, or the worker
             // would not become idle.
             auto movie = t.clip("none.avi");
             auto broken = t.clip("broken.avi");
             t.resolver->requestItem(movie.get(), {0.0, 1.0});
             t.resolver->requestItem(broken.get(), {0.0});
             ASSERT_TRUE(t.waitIdle());
             EXPECT_TRUE(t.owner->results().empty());
             EXPECT_TRUE(t.resolver->getQueue().empty());
             EXPECT_EQ(0, t.resolver->getPendingCount());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once and will call TearDown after the last case,
        // so each round ends the previous fixture before building a new one. A failed ASSERT
        // leaves only the case's lambda, and the remaining cases still run. The folder is kept,
        // and pictures of the same name are written again.
        TearDown();
        SetUp();
        c.run(*this);
    }
}

TEST_F(Resolver, PictureResultsCarryTheThumbnailTheDateAndADeepClone)
{
    // Orientation 6 is a quarter turn, so the stored 600 x 400 stands upright as 400 x 600. The
    // height limits the size: 288 / 600 = 0.48, and 400 * 0.48 = 192.
    auto item = picture("turned.jpg", 600, 400, 6);
    resolver->requestItem(item.get(), {0.0});
    ASSERT_TRUE(waitIdle());
    const auto results = owner->results();
    ASSERT_EQ(1u, results.size());
    const auto* result = results[0];
    EXPECT_EQ(halv::HALV_EVT_TRACKLIST_RESOLVED, result->GetEventType());
    EXPECT_EQ(halv::kResolvedEventId, result->GetId());
    ASSERT_EQ(1, result->getCount());
    EXPECT_EQ(0.0, result->getTime(0));
    // 400 x 600 upright into 512 x 288.
    EXPECT_EQ(wxSize(192, 288), result->getImage(0).GetSize());
    EXPECT_EQ(wxDateTime(3, wxDateTime::Feb, 2021, 4, 5, 6), result->getDate());
    EXPECT_EQ(item, result->getItem());

    std::unique_ptr<wxEvent> copy(result->Clone());
    auto* clone = dynamic_cast<halv::CTrackListBoxItemResolverCommandEvent*>(copy.get());
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(result->GetId(), clone->GetId());
    EXPECT_EQ(item, clone->getItem());
    EXPECT_EQ(result->getDate(), clone->getDate());
    ASSERT_EQ(1, clone->getCount());
    // Copying a wxImage normally shares the pixel data. Different addresses with equal bytes,
    // three per pixel, show that the clone has pixels of its own.
    EXPECT_NE(result->getImage(0).GetData(), clone->getImage(0).GetData());
    EXPECT_EQ(0, std::memcmp(result->getImage(0).GetData(), clone->getImage(0).GetData(), 192 * 288 * 3));

    EXPECT_EQ(1, idle->count(halv::kResolverIdleEventId));
    EXPECT_EQ("", resolver->getCurrentFile());
}

TEST_F(Resolver, UnreadablePictureIsReportedWithItsItemThenABlankThumbnail)
{
    auto bad = garbagePicture("garbage.jpg");
    resolver->requestItem(bad.get(), {0.0});
    ASSERT_TRUE(waitIdle());
    // The whole list is compared: the failure must come before the blank result, and nothing else
    // may reach the owner.
    EXPECT_EQ((std::vector<int>{halv::kLoadFailedEventId, halv::kResolvedEventId}), owner->ids());
    const auto* failed = owner->loadFailed();
    ASSERT_NE(nullptr, failed);
    EXPECT_EQ(halv::HALV_EVT_TRACKLIST_LOAD_FAILED, failed->GetEventType());
    EXPECT_EQ(bad.get(), failed->getItem().get());
    EXPECT_TRUE(tracklisttest::isLoadFailed(bad));
    const auto* blank = owner->results().at(0);
    EXPECT_EQ(wxSize(512, 512), blank->getImage(0).GetSize());
    EXPECT_FALSE(blank->getDate().IsValid());

    // The event keeps its item alive after every other holder let go.
    std::unique_ptr<wxEvent> copy(failed->Clone());
    const halv::CTrackListBoxVideoItem* address = bad.get();
    bad = nullptr;
    // The resolver must forget the handler before it is destroyed. The recorded events, with their
    // references to the item, go with the handler, which leaves the clone.
    resolver->setOwnerWindow(nullptr);
    owner.reset();
    auto* kept = dynamic_cast<halv::CTrackListBoxLoadFailedEvent*>(copy.get());
    EXPECT_EQ(address, kept->getItem().get());
    owner = std::make_unique<RecordingHandler>();
}

TEST_F(Resolver, DestroyedOwnerWhileALargePictureIsReadGetsNothing)
{
    auto large = picture("large.jpg", 3000, 2000);
    auto next = picture("next.jpg");
    // Holds the worker inside the first read, so that owner, requests and items all go away while
    // it is certainly busy.
    reader->gate.arm("large.jpg");
    resolver->requestItem(large.get(), {0.0});
    resolver->requestItem(next.get(), {0.0});
    ASSERT_TRUE(reader->gate.waitEntered());

    // What the list box's destructor does: owner cleared, requests dropped.
    resolver->setOwnerWindow(nullptr);
    resolver->cancelAll();
    owner.reset();
    large = nullptr;
    next = nullptr;
    reader->gate.open();
    // The idle event goes to a handler of its own, so it can still be waited for when the owner is
    // gone.
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(CTrackListBoxVideoItemListenerThread::waitUntilAllEnded(kWaitMillis));
    // The counter runs over the whole test program and is not reset, so a stray event from an
    // earlier test shows up here too. It is read after the threads have ended, when no late event
    // can follow.
    EXPECT_EQ(0, eventsToDeadHandlers.load());
    EXPECT_EQ(0, resolver->getPendingCount());
    EXPECT_EQ(1, reader->reads("large.jpg"));
    // Dropped by cancelAll while the worker was held, so it was not even opened.
    EXPECT_EQ(0, reader->reads("next.jpg"));
    owner = std::make_unique<RecordingHandler>();
}

} // namespace
