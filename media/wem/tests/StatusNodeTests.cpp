// The status node in a real graph: frames pass unchanged, positions for every
// frame, throttled pictures by height (ticks from a fake clock), end of
// stream, abort; and the status images' stream form.

#include "WemTestSupport.h"

#include "vantel/juxstatus/StatusNode.h"

#include "orvo/Exceptions.h"
#include "orvo/MemoryStreams.h"
#include "testsupport/FakeClock.h"

#include <gtest/gtest.h>

namespace {

using vantel::juxstatus::CJUXStatusNode;
using vantel::juxstatus::CJUXStatusNodeRGB;
using vantel::juxstatus::CRGBImage;
using vantel::juxstatus::CYUV420Image;

// One frame of the source takes 40 ms of the fake clock.
class CTickingListener : public wemtest::CRecordingListener {
public:
    // The clock is kept by reference, so it has to outlive the listener; the throttle test
    // declares it first for that reason.
    explicit CTickingListener(testsupport::FakeClock& clock) : m_clock(clock) {}
    void onPosition(JUXNode* node, double time) override
    {
        // Moving the clock here ties fake time to frames: after n positions it has moved by n * 40
        // ms, whatever the real speed of the graph.
        m_clock.advance(40);
        CRecordingListener::onPosition(node, time);
    }
    std::int32_t onImage(vantel::juxstatus::IImage* image) override
    {
        // The base call has to come first: it adds the entry to imageTicks that the next line
        // overwrites with the fake clock's time. On an empty vector back() would be undefined.
        CRecordingListener::onImage(image);
        imageTicks.back() = std::uint32_t(testsupport::FakeClock::millis());
        return 1;
    }

private:
    testsupport::FakeClock& m_clock;
};

// Members are destroyed in reverse order: the status object goes first, then the sink and the
// graph, and last the context. The graph's initialiser already uses the context, so the context
// has to stay the first member.
struct StatusGraph {
    juxtest::Context context;
    juxtest::Held<JUXGraph> graph{jux_newGraph(context, JUX_GRAPH_ENCODING)};
    juxtest::Sink sink;
    orvo::P<CJUXStatusNodeRGB> status;

    StatusGraph(int width, int height, int frames, vantel::juxstatus::IProcessListener* listener)
    {
        // Creating the object registers a plug-in under this name in the context.
        // jux_graphDirectCreateNode below asks for the same name, so the object must exist before
        // that call and the two strings must agree.
        status = orvo::createObject<CJUXStatusNodeRGB>(context.get(), "juxstatus.0");
        status->initPortDescription();
        status->setListener(listener);
        juxtest::VideoSourceSpec spec;
        spec.width = width;
        spec.height = height;
        spec.frames = frames;
        // The pixel test rebuilds its expected pictures from the same settings, so a change here
        // has to be made there as well.
        spec.bars = false;
        std::uint64_t source = juxtest::addVideoSource(graph, spec);
        std::uint64_t node = jux_graphDirectCreateNode(graph, "juxstatus.0", nullptr);
        juxtest::addSink(graph, sink, 0, 0);
        // EXPECT and not ASSERT, because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_NE(node, 0u);
        // The receiving port is the first argument and the delivering port the second. The chain
        // is joined from the sink back to the source.
        EXPECT_TRUE(jux_graphCreateConnection(graph, sink.port,
                                              jux_graphFindNodePort(graph, node, "juxstatus.0.out")));
        EXPECT_TRUE(
            jux_graphCreateConnection(graph, jux_graphFindNodePort(graph, node, "juxstatus.0.in"), source));
    }

    // Works until the sink saw the end of the stream; false when a slice failed.
    bool run()
    {
        // The limit of 10000 slices keeps a stalled graph from hanging the test. Running out of
        // slices also gives false, so the result alone does not tell a stall from a failed slice.
        for (int i = 0; i < 10000 && !sink.endOfStream; ++i) {
            if (!jux_graphWork(graph)) {
                return false;
            }
        }
        return sink.endOfStream;
    }
};

// The interval is the wait in milliseconds expected at this height. There must be enough frames
// for at least two pictures, since the test measures the gaps between them.
struct ThrottleCase {
    int height;
    std::uint32_t interval;
    int frames;
};

class StatusNodeThrottle : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(StatusNodeThrottle, PicturesByHeightPositionsForEveryFrame)
{
    const ThrottleCase c = GetParam();
    testsupport::FakeClock clock;
    // The tick clock belongs to the class and not to one node, so the former one is kept to be put
    // back after the run.
    orvo::MillisClock previous = CJUXStatusNode::setTickClock(&testsupport::FakeClock::millis);
    auto listener = orvo::createObject<CTickingListener>(clock);
    {
        // The inner block destroys the graph and its node before the recorded values are checked.
        // The listener was created outside it and keeps its records.
        StatusGraph g(32, c.height, c.frames, listener.get());
        ASSERT_TRUE(g.run()) << g.context.lastError();
        ASSERT_EQ(int(g.sink.frames.size()), c.frames);
        EXPECT_TRUE(g.sink.endOfStream);
    }
    CJUXStatusNode::setTickClock(previous);

    ASSERT_EQ(int(listener->positions.size()), c.frames);
    for (int i = 0; i < c.frames; ++i) {
        // At 25 frames a second, frame 1 is at 0.04 s and frame 29 at 1.16 s, in step with the 40
        // ms the listener adds per position.
        EXPECT_DOUBLE_EQ(listener->positions[i].time, i / 25.0);
        EXPECT_EQ(listener->positions[i].node, "juxstatus.0");
    }
    ASSERT_GE(listener->imageTicks.size(), 2u);
    for (std::size_t i = 1; i < listener->imageTicks.size(); ++i) {
        // A picture is due only when more than the interval has passed. Ticks move in steps of 40,
        // so an interval of 250 gives gaps of 280, and 1000 gives 1040, since a gap of exactly
        // 1000 is still too short.
        std::uint32_t gap = listener->imageTicks[i] - listener->imageTicks[i - 1];
        EXPECT_GT(gap, c.interval);
        EXPECT_LE(gap, c.interval + 40);
    }
    // A picture as soon as the interval has passed: none is skipped.
    std::size_t expected = 1 + (std::size_t(c.frames) - 1) / (c.interval / 40 + 1);
    // The first frame gives a picture, then one follows per interval / 40 + 1 frames. For 250 ms
    // that is 6 + 1 = 7 frames, so 30 frames give 1 + 29 / 7 = 5 pictures; for 4000 ms it is 101,
    // and 210 frames give 3.
    EXPECT_EQ(listener->imageTicks.size(), expected);
    EXPECT_EQ(listener->imageSizes.front(), std::make_pair(32, c.height));
}

// The heights lie on both sides of each change of interval: 700 still has 250 ms and 720 has 1000,
// 1000 still has 1000 and 1080 has 4000.
INSTANTIATE_TEST_SUITE_P(Heights, StatusNodeThrottle,
                         ::testing::Values(ThrottleCase{576, 250, 30}, ThrottleCase{700, 250, 16},
                                           ThrottleCase{720, 1000, 60}, ThrottleCase{1000, 1000, 30},
                                           ThrottleCase{1080, 4000, 210}));

TEST(StatusNode, FramesPassUnchangedAndPictureShowsTheFrame)
{
    auto listener = orvo::createObject<wemtest::CRecordingListener>();
    StatusGraph g(48, 32, 5, listener.get());
    ASSERT_TRUE(g.run()) << g.context.lastError();
    ASSERT_EQ(g.sink.frames.size(), 5u);
    // These settings must equal those StatusGraph gives its source, or makePicture would produce
    // other pixels. The frame count is not needed, as the index is passed in.
    juxtest::VideoSourceSpec spec;
    spec.width = 48;
    spec.height = 32;
    spec.bars = false;
    for (int i = 0; i < 5; ++i) {
        std::vector<std::uint8_t> expected;
        juxtest::makePicture(spec, i, expected);
        EXPECT_EQ(g.sink.frames[i].pixels, expected) << i;
        EXPECT_DOUBLE_EQ(g.sink.frames[i].time, i / 25.0);
    }
    ASSERT_TRUE(listener->firstPixelSeen);
    std::uint8_t b, gr, r;
    // The first picture is taken from frame 0, so its first pixel must have that frame's colour,
    // with the bytes in the order frameColour hands them out.
    juxtest::frameColour(0, b, gr, r);
    EXPECT_EQ(listener->firstPixel[0], b);
    EXPECT_EQ(listener->firstPixel[1], gr);
    EXPECT_EQ(listener->firstPixel[2], r);
    // The end of stream was passed on without a position; the node stays finished.
    EXPECT_TRUE(g.sink.endOfStream);
    EXPECT_EQ(listener->positions.size(), 5u);
    // Node 1 is the status node, created right after the source; the name check below guards that
    // assumption.
    juxtest::Held<JUXNode> node(jux_graphGetNode(g.graph, 1));
    EXPECT_STREQ(jux_nodeGetName(node), "juxstatus.0");
    EXPECT_TRUE(jux_nodeGetFinishedForNow(node));
}

TEST(StatusNode, WithoutListenerFramesPass)
{
    // A null listener is allowed: the node then has nobody to report to and still passes on the
    // frames and the end of the stream.
    StatusGraph g(16, 16, 7, nullptr);
    ASSERT_TRUE(g.run()) << g.context.lastError();
    EXPECT_EQ(g.sink.frames.size(), 7u);
    EXPECT_TRUE(g.sink.endOfStream);
}

TEST(StatusNode, AbortFailsTheSlice)
{
    auto listener = orvo::createObject<wemtest::CRecordingListener>();
    // The third position is still recorded before the abort takes effect, so exactly three are
    // expected, and run() returns false because a slice fails.
    listener->abortAfter = 3;
    StatusGraph g(16, 16, 20, listener.get());
    EXPECT_FALSE(g.run());
    EXPECT_EQ(listener->positions.size(), 3u);
    EXPECT_LT(g.sink.frames.size(), 20u);
}

TEST(StatusNode, TakenNameRegistersNothingAndPluginGoesWithTheNode)
{
    juxtest::Context context;
    {
        auto first = orvo::createObject<CJUXStatusNodeRGB>(context.get(), "juxstatus.0");
        auto second = orvo::createObject<CJUXStatusNodeRGB>(context.get(), "juxstatus.0");
        EXPECT_TRUE(first->isRegistered());
        // A name already taken raises no exception; the object exists but is not registered, and
        // its destruction must not remove a plug-in it did not add.
        EXPECT_FALSE(second->isRegistered());
        second = nullptr; // leaves the first one's plug-in alone
        juxtest::Held<JUXPlugin> plugin(jux_findPluginWithName(context, "juxstatus.0"));
        EXPECT_TRUE(plugin.get());
    }
    // The block has ended, so the first object is gone, and the name must be free again in a
    // context that is still alive.
    juxtest::Held<JUXPlugin> plugin(jux_findPluginWithName(context, "juxstatus.0"));
    EXPECT_FALSE(plugin.get());
}

TEST(StatusNode, ContextDestroyedFirst)
{
    // A raw context instead of juxtest::Context, because the test itself has to destroy it while
    // the node object still exists.
    JUXContext* context = nullptr;
    ASSERT_EQ(jux_create(&context), 0);
    auto node = orvo::createObject<CJUXStatusNodeRGB>(context, "juxstatus.0");
    jux_destroy(context);
    node = nullptr; // the plug-in is already gone: nothing to remove
}

// ---- image stream form ----

orvo::P<orvo::CMemoryIOStream> newStream()
{
    return orvo::createObject<orvo::CMemoryIOStream>();
}

TEST(StatusImages, RGBRoundTripPacksLines)
{
    // 3 x 2 pixels in rows of 16 bytes.
    std::vector<std::uint8_t> pixels(32);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = std::uint8_t(i);
    }
    auto image = orvo::createObject<CRGBImage>(3, 2, pixels.data(), 16);
    auto stream = newStream();
    image->write(stream.get());
    // Eight bytes hold width and height as 32-bit integers; then come two rows of 3 * 4 = 12
    // bytes. The 4 bytes of padding in each source row are not written.
    EXPECT_EQ(stream->getSize(), 8 + 2 * 12);
    stream->seekTo(0);
    auto read = orvo::createObject<CRGBImage>();
    read->read(static_cast<orvo::IInStream*>(stream.get()));
    EXPECT_EQ(read->getWidth(), 3);
    EXPECT_EQ(read->getHeight(), 2);
    EXPECT_EQ(read->getLineDelta(), 12);
    for (int y = 0; y < 2; ++y) {
        // The same row starts at different offsets on the two sides: row 1 is at byte 12 in the
        // image read back and at byte 16 in the source.
        EXPECT_EQ(std::vector<std::uint8_t>(read->getData() + y * 12, read->getData() + y * 12 + 12),
                  std::vector<std::uint8_t>(pixels.begin() + y * 16, pixels.begin() + y * 16 + 12));
    }
}

TEST(StatusImages, YUVRoundTrip)
{
    std::vector<std::uint8_t> y(4 * 6), u(4 * 2), v(4 * 2);
    for (std::size_t i = 0; i < y.size(); ++i) {
        y[i] = std::uint8_t(i);
    }
    for (std::size_t i = 0; i < u.size(); ++i) {
        u[i] = std::uint8_t(100 + i);
        v[i] = std::uint8_t(200 + i);
    }
    // 4 x 4 with padded pitches: Y 6, U and V 4.
    auto image = orvo::createObject<CYUV420Image>(4, 4, y.data(), 6, u.data(), 4, v.data(), 4);
    auto stream = newStream();
    image->write(stream.get());
    // Size header, 4 x 4 bytes of Y, then 2 x 2 bytes each for U and V, which have half the width
    // and half the height.
    EXPECT_EQ(stream->getSize(), 8 + 16 + 4 + 4);
    stream->seekTo(0);
    auto read = orvo::createObject<CYUV420Image>();
    read->read(static_cast<orvo::IInStream*>(stream.get()));
    ASSERT_EQ(read->getWidth(), 4);
    ASSERT_EQ(read->getHeight(), 4);
    EXPECT_EQ(read->getYPitch(), 4);
    EXPECT_EQ(read->getUPitch(), 2);
    for (int row = 0; row < 4; ++row) {
        for (int x = 0; x < 4; ++x) {
            // With row 2 and x 1, byte 9 of the packed plane must equal byte 13 of the padded one.
            EXPECT_EQ(read->getY()[row * 4 + x], y[row * 6 + x]);
        }
    }
    EXPECT_EQ(read->getU()[0], 100);
    // U[3] is row 1, column 1 of the packed plane. In the source that is index 1 * 4 + 1 = 5,
    // hence 105; V[2] is row 1, column 0, index 4, hence 204.
    EXPECT_EQ(read->getU()[3], 105);
    EXPECT_EQ(read->getV()[2], 204);
}

TEST(StatusImages, HeightZeroReadsNoLines)
{
    auto stream = newStream();
    const std::int32_t size[2] = {5, 0};
    // Five pixels wide and no rows is a valid image: the size is taken over and the stream stays
    // right behind the 8 byte header.
    stream->write(size, 8);
    stream->seekTo(0);
    auto read = orvo::createObject<CRGBImage>();
    read->read(static_cast<orvo::IInStream*>(stream.get()));
    EXPECT_EQ(read->getWidth(), 5);
    EXPECT_EQ(read->getHeight(), 0);
    EXPECT_EQ(stream->getPosition(), 8);
}

TEST(StatusImages, BadSizesRefusedBeforeAllocating)
{
    // Width 0 with rows: each row would be an empty read; a width whose line
    // overflows 32 bits, also without rows.
    const std::int32_t cases[][2] = {
        {-1, 10},        {10, -1}, {-2, -2},       {8193, 8192}, {0x7fffffff, 0x7fffffff},
        {0, 0x7fffffff}, {0, 1},   {0x72727272, 0}};
    // Both forms must refuse the same sizes. For the last one, a line of 0x72727272 pixels at 4
    // bytes each is over 7 billion bytes, too much for 32 bits even though there are no rows.
    for (const auto& c : cases) {
        for (bool yuv : {false, true}) {
            auto stream = newStream();
            stream->write(c, 8);
            stream->seekTo(0);
            orvo::P<vantel::juxstatus::IImage> image;
            if (yuv) {
                image = orvo::createObject<CYUV420Image>();
            } else {
                image = orvo::createObject<CRGBImage>();
            }
            EXPECT_THROW(image->read(static_cast<orvo::IInStream*>(stream.get())), orvo::CStreamError)
                << c[0] << " x " << c[1];
            // The size is taken over only once it has been accepted, so a refused image still
            // reports width 0.
            EXPECT_EQ(image->getWidth(), 0);
        }
    }
}

TEST(StatusImages, ShortStreamLeavesImageAsItWas)
{
    auto stream = newStream();
    const std::int32_t size[2] = {2, 2};
    stream->write(size, 8);
    stream->write("abcd", 4); // 12 bytes short
    stream->seekTo(0);
    auto read = orvo::createObject<CRGBImage>();
    // A 2 x 2 image needs 16 bytes of pixels and the stream holds 4. The test leaves the type of
    // the exception open.
    EXPECT_ANY_THROW(read->read(static_cast<orvo::IInStream*>(stream.get())));
    // The header itself was valid, so width 0 and null data show that nothing is stored until the
    // pixels have been read completely.
    EXPECT_EQ(read->getWidth(), 0);
    EXPECT_EQ(read->getData(), nullptr);
}

} // namespace
