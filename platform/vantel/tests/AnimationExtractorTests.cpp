// The picture extractor through the loaded library: buffer levels heard by
// a recording listener, frames equal to the animation node's, seeks, flush
// messages, referenced infiles from a context, and release while the
// prefetch thread works.
#include "JuxTestSupport.h"
#include "ShowFixtures.h"

#include "testsupport/TempDir.h"
#include "vantel/vantel.h"
#include "winapi/kernel32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

using namespace winapi;
using vantel::test::InfileText;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// Keeps every report; waits for a level.
class RecordingListener : public VantelBufferedExtractorListener {
public:
    RecordingListener() { functions = &table; }

    // Waits until a report above three quarters of the capacity comes after
    // report number `after`; false after a minute (a hang).
    bool waitFilled(std::size_t after)
    {
        // Each wake-up scans all reports from `after` on, so one that came before the wait still
        // counts. The threshold is in whole frames: for a capacity of 10 it is 7, so a level of 8
        // is needed.
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(1), [&] {
            for (std::size_t i = after; i < reports.size(); ++i)
                if (reports[i].first > reports[i].second * 3 / 4)
                    return true;
            return false;
        });
    }
    // Waits for an empty level reported after report number `after` and
    // gives its number; reports.size() after a minute (a hang).
    std::size_t waitEmptied(std::size_t after)
    {
        std::unique_lock lock(mutex);
        std::size_t found = 0;
        const bool seen = changed.wait_for(lock, std::chrono::minutes(1), [&] {
            for (std::size_t i = after; i < reports.size(); ++i)
                if (reports[i].first == 0) {
                    found = i;
                    return true;
                }
            return false;
        });
        // `found` alone could not tell a hang from report 0, hence the separate flag.
        return seen ? found : reports.size();
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return reports.size();
    }
    std::vector<std::pair<int, int>> all()
    {
        std::lock_guard lock(mutex);
        return reports;
    }
    // Starts at 1 for the test's own hold. The listener lives on the test's stack and `release`
    // deletes nothing, so a final count of 1 means that the extractor gave back each reference it
    // took.
    std::atomic<int> references{1};

private:
    static RecordingListener& self(VantelBufferedExtractorListener* l)
    {
        // The table's functions get the base pointer. The cast holds because this table is only
        // installed by RecordingListener's own constructor.
        return *static_cast<RecordingListener*>(l);
    }
    static std::uint32_t addRef(VantelBufferedExtractorListener* l) { return ++self(l).references; }
    static std::uint32_t release(VantelBufferedExtractorListener* l) { return --self(l).references; }
    // Fills two slots of the table whose calls these tests ignore.
    static void flag(VantelBufferedExtractorListener*, std::int32_t) {}
    static void report(VantelBufferedExtractorListener* l, std::int32_t, std::int32_t filled,
                       std::int32_t capacity)
    {
        RecordingListener& r = self(l);
        // Reports may come from a thread other than the test's, so the list changes only under the
        // mutex, and a waiting test is woken after each one.
        std::lock_guard lock(r.mutex);
        r.reports.emplace_back(filled, capacity);
        r.changed.notify_all();
    }
    static constexpr VantelBufferedExtractorListenerFunctions table = {&addRef, &release, &flag, &report,
                                                                       &flag};

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> reports;
};

class AnimationExtractorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryW(u"vantelplugin.dll");
        ASSERT_NE(module, nullptr) << "error " << GetLastError();
        filters = vantel::test::filterFolder();
        animations = vantel::test::animationFolder();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the module may be null
        // here. Extractors must be released before this point, since their functions live in the
        // library.
        if (module) {
            EXPECT_TRUE(FreeLibrary(module));
        }
    }
    template <class F> F function(const char* name) const
    {
        return reinterpret_cast<F>(GetProcAddress(module, name));
    }
    VantelShowRecord record(const std::string& infile) const
    {
        // The fields are positional, with height before width, then 25 and 1 as the frame rate.
        // The record only points into the strings, so `infile` and the fixture's folders must
        // outlive its use.
        return VantelShowRecord{
            kHeight, kWidth, infile.c_str(), "C:\\", 25, 1, filters.c_str(), animations.c_str(), "", 0, 0};
    }
    VantelAnimationExtractor* extractor(const std::string& infile, VantelContext* context = nullptr,
                                        VantelBufferedExtractorListener* listener = nullptr) const
    {
        // The record is local to this call, so the extractor cannot rely on it afterwards.
        const VantelShowRecord show = record(infile);
        return function<VantelGetAnimationExtractorFunction>("Vantel_getAnimationExtractor")(
            0, context, &show, 1, 0, listener);
    }
    std::string picture(const char* name, std::uint8_t b, std::uint8_t g, std::uint8_t r)
    {
        // The picture is one flat colour, given in the blue, green, red order of the frame's
        // bytes. The file lies in the fixture's temporary folder, so it lasts as long as the test.
        const std::string path = dir.file(name);
        EXPECT_TRUE(vantel::test::writePng(
            path, 64, 36,
            [=](int, int, std::uint8_t& pb, std::uint8_t& pg, std::uint8_t& pr) { pb = b, pg = g, pr = r; }));
        return vantel::test::uriOf(path);
    }
    // Two pictures with a crossfade between them, 3 s.
    std::string twoPictures()
    {
        // At 25 frames a second the 3 s make the 75 frames that the comparison with the node
        // expects.
        return InfileText()
            .picture(-100000, 0, 2, picture("a.png", 200, 40, 40), "#000000")
            .picture(-99999, 1, 2, picture("b.png", 40, 40, 200), "#000000")
            .filter(0, 1, 1, "crossfade/crossfade.render")
            .text(3);
    }
    // The frames of the animation node for the same show.
    std::vector<juxtest::CollectedFrame> nodeFrames(const std::string& infile) const
    {
        juxtest::Context context;
        JUXGraph* graph = jux_newGraph(context, JUX_GRAPH_ENCODING);
        const VantelGraphRecord g{0, graph, nullptr};
        const VantelShowRecord show = record(infile);
        VantelJUXNode* node =
            function<VantelGetAnimationJUXNodeFunction>("Vantel_getAnimationJUXNode")(&g, &show);
        EXPECT_NE(node, nullptr);
        juxtest::Sink sink;
        juxtest::addSink(graph, sink, kWidth, kHeight);
        EXPECT_TRUE(jux_graphCreateConnection(graph, node->functions->getPortId(node), sink.port));
        // The graph is driven by hand. The bound on slices ends a graph that works on without
        // finishing, and the check after the loop then fails with the context's error.
        for (int slice = 0; slice < 10000 && !sink.endOfStream; ++slice)
            if (!jux_graphWork(graph))
                break;
        EXPECT_TRUE(sink.endOfStream) << context.lastError();
        jux_release(graph);
        node->functions->release(node);
        // The move is written out because a member of a local object is not moved by a plain
        // return.
        return std::move(sink.frames);
    }
    static std::vector<std::uint8_t> current(VantelAnimationExtractor* e)
    {
        const std::uint8_t* pixels = nullptr;
        std::int32_t stride = 0;
        std::vector<std::uint8_t> copy;
        // Rows are copied one at a time because the stride may be larger than the 1280 bytes of a
        // row. A frame that cannot be locked gives an empty vector, which then fails the
        // comparison with any real frame.
        if (e->functions->lockFrame(e, &pixels, &stride) && pixels)
            for (int y = 0; y < kHeight; ++y)
                copy.insert(copy.end(), pixels + y * stride, pixels + y * stride + kWidth * 4);
        e->functions->unlockFrame(e);
        return copy;
    }
    static VantelAnimation* animation(VantelAnimationExtractor* e)
    {
        // Relies on the extractor beginning with the layout of an animation. Its function table
        // nests the same way, as `e->functions->animation` shows.
        return reinterpret_cast<VantelAnimation*>(e);
    }

    HMODULE module = nullptr;
    testsupport::TempDir dir;
    std::string filters, animations;
};

} // namespace

// Every frame in order, as the node gives it, at times rising by 1/25 s; a
// seek lands on the node's frame of that time; the end answers 0.
TEST_F(AnimationExtractorTest, FramesEqualTheNodesFramesAtTheSameTimes)
{
    const std::string infile = twoPictures();
    const std::vector<juxtest::CollectedFrame> expected = nodeFrames(infile);
    ASSERT_EQ(expected.size(), 75u);
    RecordingListener listener;
    VantelAnimationExtractor* e = extractor(infile, nullptr, &listener);
    ASSERT_NE(e, nullptr);
    VantelAnimation* a = animation(e);
    EXPECT_EQ(e->functions->getWidth(e), kWidth);
    EXPECT_EQ(e->functions->getHeight(e), kHeight);
    EXPECT_DOUBLE_EQ(a->functions->getDuration(a), 3.0);
    EXPECT_DOUBLE_EQ(a->functions->getFrameDuration(a), 0.04);
    // Deliberately wrong starting values: the checks below pass only if lockFrame itself writes
    // null and 0 when no frame has been taken yet.
    const std::uint8_t* none = reinterpret_cast<const std::uint8_t*>(1);
    std::int32_t stride = -1;
    EXPECT_EQ(e->functions->lockFrame(e, &none, &stride), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(stride, 0);
    e->functions->unlockFrame(e);

    a->functions->start(a);
    // No frame has been asked for so far, so `start` alone must set the prefetch going.
    ASSERT_TRUE(listener.waitFilled(0));
    for (std::size_t n = 0; n < expected.size(); ++n) {
        ASSERT_EQ(a->functions->nextFrame(a), 1) << n;
        ASSERT_DOUBLE_EQ(a->functions->getFrameTime(a), double(n) / 25) << n;
        ASSERT_EQ(current(e), expected[n].pixels) << n;
    }
    EXPECT_EQ(a->functions->nextFrame(a), 0);

    for (double time : {1.5, 0.0, 2.96, 0.52}) {
        SCOPED_TRACE(time);
        // Counted before the seek, so that reports from the earlier filling cannot satisfy the
        // wait.
        const std::size_t reported = listener.count();
        a->functions->seek(a, time, 1);
        EXPECT_TRUE(listener.waitFilled(reported));
        ASSERT_EQ(a->functions->nextFrame(a), 1);
        // With 1 as the last argument of `seek` the nearest frame is expected. 1.5 s lies midway
        // between frames 37 and 38, and lround takes the upper one, at 1.52 s. 2.96 s is frame 74,
        // the last.
        const auto n = std::size_t(std::lround(time * 25));
        EXPECT_DOUBLE_EQ(a->functions->getFrameTime(a), double(n) / 25);
        EXPECT_EQ(current(e), expected[n].pixels);
    }
    for (const auto& [filled, capacity] : listener.all()) {
        EXPECT_GE(capacity, 4);
        EXPECT_GE(filled, 0);
        EXPECT_LE(filled, capacity);
    }
    // A result of 0 shows that this was the last reference, and the listener's count must then be
    // back at the test's own.
    EXPECT_EQ(e->functions->animation.release(a), 0u);
    EXPECT_EQ(listener.references.load(), 1);
}

// A flush message drops the prepared frames: the listener hears the level
// fall and rise again, and the frames go on from the current one.
TEST_F(AnimationExtractorTest, AMessageFlushesTheQueue)
{
    RecordingListener listener;
    VantelAnimationExtractor* e = extractor(twoPictures(), nullptr, &listener);
    ASSERT_NE(e, nullptr);
    VantelAnimation* a = animation(e);
    a->functions->start(a);
    // Takes frames 0 to 9, so the current frame is at 9/25 s when the message arrives. The frame
    // after the flush must be number 10: none lost, none repeated.
    for (int n = 0; n < 10; ++n)
        ASSERT_EQ(a->functions->nextFrame(a), 1);
    ASSERT_TRUE(listener.waitFilled(0));
    const std::size_t reported = listener.count();
    VantelMessage* message = function<VantelCreateMessageFunction>("Vantel_createMessage")(1);
    a->functions->postMessage(a, message);
    message->functions->release(message);
    // Frames still rendering before the flush may report first.
    const std::size_t emptied = listener.waitEmptied(reported);
    // waitEmptied answers a hang with the number of reports, so only a smaller value names a real
    // one.
    ASSERT_LT(emptied, listener.count());
    // Searching from the empty report on proves the order: the level fell first and rose
    // afterwards.
    ASSERT_TRUE(listener.waitFilled(emptied));
    ASSERT_EQ(a->functions->nextFrame(a), 1);
    EXPECT_DOUBLE_EQ(a->functions->getFrameTime(a), 10.0 / 25);
    a->functions->release(a);
}

// Referenced infiles come from the context, which may go right after the
// extractor is made.
TEST_F(AnimationExtractorTest, AVideoItemRendersTheInfileItsContextEntryNames)
{
    const std::string inner =
        InfileText().picture(-100000, 0, 2, picture("r.png", 30, 30, 220), "#000000").text(2);
    const std::string outer = "<infile>\n\t<videotracklist duration=\"2\" id=\"movietrack0\">\n"
                              "\t\t<track duration=\"2\" start=\"0\" index=\"0\">\n"
                              "\t\t\t<video duration=\"2\" starttime=\"0\" infile-id=\"movie1\" />\n"
                              "\t\t</track>\n\t</videotracklist>\n</infile>\n";
    // The outer text names its inner show only by the id "movie1". The context's entry under that
    // key supplies the text, so the two spellings must match.
    VantelContext* context = function<VantelCreateContextFunction>("Vantel_createContext")(2, 0);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(context->functions->setValue(context, "movie1", inner.c_str()), 1);
    VantelAnimationExtractor* e = extractor(outer, context);
    // Released before the first frame is asked for, so the extractor must hold whatever it still
    // needs from the context.
    context->functions->release(context);
    ASSERT_NE(e, nullptr);
    VantelAnimation* a = animation(e);
    a->functions->seek(a, 1.0, 1);
    ASSERT_EQ(a->functions->nextFrame(a), 1);
    const std::vector<std::uint8_t> frame = current(e);
    ASSERT_EQ(frame.size(), std::size_t(kWidth * kHeight * 4));
    // Row 90, column 160: byte offset (90 * 320 + 160) * 4 = 115840. The bytes there are blue,
    // green and red, the order in which the picture was written.
    const std::uint8_t* centre = frame.data() + (std::size_t(kHeight / 2) * kWidth + kWidth / 2) * 4;
    EXPECT_NEAR(centre[0], 30, 3);
    EXPECT_NEAR(centre[1], 30, 3);
    EXPECT_NEAR(centre[2], 220, 3);
    a->functions->release(a);

    // Without the entry the item shows nothing: black.
    e = extractor(outer);
    ASSERT_NE(e, nullptr);
    a = animation(e);
    ASSERT_EQ(a->functions->nextFrame(a), 1);
    // Offset 2 is the red byte, which the referenced picture would have brought to about 220.
    EXPECT_EQ(current(e)[(std::size_t(kHeight / 2) * kWidth + kWidth / 2) * 4 + 2], 0);
    a->functions->release(a);
}

// Released while the prefetch thread and the workers render, right after a
// seek or a message, from another thread than the one that made it.
TEST_F(AnimationExtractorTest, ReleasingDuringPrefetchIsSafe)
{
    const std::string infile = twoPictures();
    RecordingListener listener;
    // The remainder of i by 3 selects the case, so each runs twice: start alone, start then seek,
    // and start then one frame taken. No wait for a filled queue comes in between, so the release
    // can meet a prefetch still at work.
    for (int i = 0; i < 6; ++i) {
        VantelAnimationExtractor* e = extractor(infile, nullptr, &listener);
        ASSERT_NE(e, nullptr);
        VantelAnimation* a = animation(e);
        a->functions->start(a);
        if (i % 3 == 1)
            a->functions->seek(a, 2.0, 0);
        if (i % 3 == 2)
            a->functions->nextFrame(a);
        // Joining at once keeps the listener alive until the release has returned and lets the
        // next round start with the old extractor gone.
        std::thread([a] { a->functions->release(a); }).join();
    }
    EXPECT_EQ(listener.references.load(), 1);
}

TEST_F(AnimationExtractorTest, BadShowsGiveNoExtractorAndTheCause)
{
    // The text breaks off inside a tag, so it cannot parse. The error is fetched right after the
    // failing call, before other calls to the library, and must name the function that failed.
    EXPECT_EQ(extractor("<infile><videotracklist"), nullptr);
    VantelError* error = function<VantelGetLastErrorFunction>("Vantel_getLastError")();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->functions->getCode(error), VANTEL_ERROR_INVALID_ARGUMENT);
    EXPECT_STREQ(error->functions->getWhat(error), "Vantel_getAnimationExtractor");
    // The error object is the caller's to release, like the other objects the library hands out
    // here.
    error->functions->release(error);
}

// The preview's two clocks: after a seek, and while playing on, the frame
// times and the sound times agree within a frame.
TEST_F(AnimationExtractorTest, FrameTimesAndSoundTimesAgree)
{
    const std::string sound =
        "<infile>\n\t<audiotracklist duration=\"3\" id=\"audiotrack0\">\n\t\t<track duration=\"3\" "
        "start=\"0\" "
        "index=\"0\">\n\t\t\t<audio duration=\"3\" starttime=\"0\" src=\"silent\" />\n\t\t</track>\n"
        "\t</audiotracklist>\n</infile>\n";
    const VantelSoundRecord soundRecord{44100, 0, sound.c_str(), "C:\\", "", "", ""};
    // The single item is "silent" and places no sound, so the 3 s must come from the list's
    // duration. The clock has to run over silence just as it does over sound.
    VantelAudioExtractor* s =
        function<VantelGetAudioExtractorFunction>("Vantel_getAudioExtractor")(0, nullptr, &soundRecord, 0, 0);
    ASSERT_NE(s, nullptr);
    VantelAnimationExtractor* e = extractor(twoPictures());
    ASSERT_NE(e, nullptr);
    VantelAnimation* a = animation(e);
    EXPECT_NEAR(a->functions->getDuration(a), s->functions->getDuration(s), 1e-9);
    for (double time : {0.0, 0.77, 1.5, 2.5}) {
        SCOPED_TRACE(time);
        // The last argument is 0 here, and the frame expected is the one showing at that time, not
        // the nearest: 0.77 s gives frame 19 at 0.76 s, and 1.5 s gives frame 37 at 1.48 s.
        a->functions->seek(a, time, 0);
        s->functions->seek(s, time);
        ASSERT_EQ(a->functions->nextFrame(a), 1);
        // The sound clock can only stand on a sample frame, so one frame of 44100 Hz is the
        // tolerance.
        EXPECT_NEAR(s->functions->getTime(s), time, 1.0 / 44100);
        EXPECT_LE(a->functions->getFrameTime(a), time + 1e-9);
        EXPECT_GT(a->functions->getFrameTime(a), time - 0.040);
        // Playing on: the sound taken up to each frame's time ends within a
        // block (4096 frames) after it.
        for (int n = 0; n < 10 && a->functions->nextFrame(a); ++n) {
            const double frameTime = a->functions->getFrameTime(a);
            // Chunks are taken only while the sound is behind the picture, so it can overshoot by
            // one chunk at most, about 0.093 s.
            while (s->functions->getTime(s) < frameTime) {
                VantelAudioChunk* chunk = s->functions->nextChunk(s);
                // The sound may not run out here: even from 2.5 s the ten further frames end at
                // 2.88 s, before the 3 s are over.
                ASSERT_NE(chunk, nullptr);
                chunk->functions->release(chunk);
            }
            EXPECT_LT(s->functions->getTime(s) - frameTime, 4096.0 / 44100 + 1e-9);
        }
    }
    a->functions->release(a);
    s->functions->release(s);
}
