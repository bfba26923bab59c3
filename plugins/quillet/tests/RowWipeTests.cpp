/*
 * Drives the built row wipe library through its function pointers and checks composed frames,
 * parameter handling and failure texts. Pictures of 4 x 10 pixels carry their input, row and
 * column in the pixel values, so a composed frame shows where its pixels came from. The RowWipe
 * fixture fetches the shared library through quillet(), Store gives a test its own information
 * store and releases it, and expectFrame compares the result. The frame cases run from a table of
 * times and durations; the remaining tests cover call order, bad arguments and sizes.
 */
#include "MFilterLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// The allocation-failure test asks for far more memory than exists; a
// sanitizer build must hand back null as the C run-time does instead of
// stopping the process.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    // The sanitizer run-time looks for this hook by name at start-up, hence the C linkage and
    // default visibility.
    return "allocator_may_return_null=1";
}

namespace {

constexpr int32_t kWidth = 4;
constexpr int32_t kHeight = 10;
// Its top byte 0xDE is none of the picture tags used here, so padding copied into a frame fails
// the comparison.
constexpr uint32_t kPadding = 0xDEADBEEF;

const char* const kNotSetText = "quillet: image width and height have not been set before open";
const char* const kIndexText = "quillet: index can only be 0 or 1 for this filter";
const char* const kDimensionsText = "quillet: input image has other dimensions than previous settings";
const char* const kNullImageText = "quillet: input image is NULL";

// A kWidth x kHeight picture whose pixels name their input, row and column,
// with `padding` extra pixels at the end of each row.
struct Picture {
    // The line step is in bytes: with 3 padding pixels it is (4 + 3) x 4 = 28, while a packed row
    // takes 16.
    Picture(uint32_t tag, int32_t padding) : lineStep((kWidth + padding) * 4)
    {
        for (int32_t r = 0; r < kHeight; ++r) {
            for (int32_t c = 0; c < kWidth; ++c)
                pixels.push_back(pixel(tag, r, c));
            pixels.insert(pixels.end(), padding, kPadding);
        }
    }
    static uint32_t pixel(uint32_t tag, int32_t r, int32_t c)
    {
        // Tag 0xA0, row 2, column 3 gives 0xA0000203. Row and column stay below 256, so the fields
        // do not overlap.
        return tag << 24 | uint32_t(r) << 8 | uint32_t(c);
    }

    std::vector<uint32_t> pixels;
    int32_t lineStep;
};

constexpr uint32_t kInput0 = 0xA0;
constexpr uint32_t kInput1 = 0xB1;

// A store of the loaded library, released at the end of the test.
class Store {
public:
    // Fatal assertions cannot be used in a constructor, so this check is an EXPECT; a store that
    // could not be allocated stays null.
    explicit Store(const MFilterLibrary& lib) : m_lib(lib) { EXPECT_EQ(0, lib.initInfoStore(&m_store)); }
    ~Store()
    {
        if (m_store)
            m_lib.releaseInfoStore(m_store);
    }
    MFilterInfoStore* get() const { return m_store; }
    std::string error() const { return m_lib.getLastError(m_store); }

    // Sets width and height, opens and sets both inputs.
    void prepare(const Picture& input0, const Picture& input1, const char* duration = "2.0")
    {
        // Width and height come first since open and setInputImage both check them. A failed
        // ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
        // stop as well.
        ASSERT_EQ(0, m_lib.setParam(m_store, "width", "4"));
        ASSERT_EQ(0, m_lib.setParam(m_store, "height", "10"));
        if (duration) {
            ASSERT_EQ(0, m_lib.setParam(m_store, "duration", duration));
        }
        ASSERT_EQ(0, m_lib.open(m_store)) << error();
        ASSERT_EQ(0, setInput(0, input0));
        ASSERT_EQ(0, setInput(1, input1));
    }
    int32_t setInput(int32_t index, const Picture& picture)
    {
        return m_lib.setInputImage(m_store, index, 0, 0, kWidth, kHeight, picture.pixels.data(),
                                   picture.lineStep);
    }

private:
    // Held by reference, so the library object must outlive the store; quillet() returns a static
    // one.
    const MFilterLibrary& m_lib;
    MFilterInfoStore* m_store = nullptr;
};

class RowWipe : public testing::Test {
protected:
    void SetUp() override
    {
        lib = quillet();
        // A fatal failure in SetUp keeps the test body from running, so the tests use lib without
        // checking it.
        ASSERT_NE(lib, nullptr);
    }
    const MFilterLibrary* lib = nullptr;
};

// Expects a composed frame whose first `rowsFromInput1` rows come from input
// 1 and the rest from input 0, rows packed, and the spare pixel untouched.
void expectFrame(const void* frame, int32_t lineStep, int32_t rowsFromInput1)
{
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(lineStep, kWidth * 4);
    const auto* pixels = static_cast<const uint32_t*>(frame);
    for (int32_t r = 0; r < kHeight; ++r)
        for (int32_t c = 0; c < kWidth; ++c)
            ASSERT_EQ(pixels[r * kWidth + c], Picture::pixel(r < rowsFromInput1 ? kInput1 : kInput0, r, c))
                << "row " << r << " column " << c;
    // The frame has 4 x 10 + 1 = 41 pixels, zeroed when allocated. A copy running past the last
    // row would show at index 40.
    EXPECT_EQ(pixels[kWidth * kHeight], 0u) << "spare pixel";
}

struct WipeCase {
    const char* name;
    const char* duration; // null: left unset (-1.0)
    double time;
    int32_t padding0;
    int32_t padding1;
    int32_t rowsFromInput1;
};

class RowWipeFrames : public RowWipe, public testing::WithParamInterface<WipeCase> {};

TEST_P(RowWipeFrames, RowsComeFromTheRightInput)
{
    const WipeCase& wipe = GetParam();
    // The pictures must stay alive until the last read, since the store keeps only pointers to
    // their pixels.
    const Picture input0(kInput0, wipe.padding0);
    const Picture input1(kInput1, wipe.padding1);
    Store store(*lib);
    ASSERT_NO_FATAL_FAILURE(store.prepare(input0, input1, wipe.duration));

    void* frame = nullptr;
    int32_t lineStep = 0;
    ASSERT_EQ(0, lib->beginReadFrame(store.get(), wipe.time, &frame, &lineStep)) << store.error();
    expectFrame(frame, lineStep, wipe.rowsFromInput1);
    EXPECT_EQ(0, lib->endReadFrame(store.get()));
    EXPECT_EQ(0, lib->nextFrame(store.get()));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// In beginReadFrame 0.99 / 2 x 10 = 4.95 gives 4 rows, and time 3.0 gives 15, capped at 10. Time
// -1.0 gives -5, as does 0.5 with the unset duration of -1.0; no row satisfies r < n then, so the
// frame is all input 0. Duration 0 yields infinity at 0.5 and NaN at 0.0, both turned into the
// smallest integer; "abc" converts to 0 and behaves alike.
const WipeCase kWipeCases[] = {
    // duration 2 s over 10 rows: n = t / 2 x 10, truncated toward zero
    {"start", "2.0", 0.0, 0, 0, 0},
    {"halfSecond", "2.0", 0.5, 0, 0, 2},
    {"justUnderOneSecond", "2.0", 0.99, 0, 0, 4},
    {"lastRowStillOld", "2.0", 1.9, 0, 0, 9},
    {"end", "2.0", 2.0, 0, 0, 10},
    {"beforeStart", "2.0", -1.0, 0, 0, 0},
    {"afterEndCappedAtHeight", "2.0", 3.0, 0, 0, 10},
    // n outside 32 bits or not a number becomes the smallest integer
    {"justInside32Bits", "10", 2147483640.0, 0, 0, 10},
    {"justBeyond32Bits", "10", 2147483650.0, 0, 0, 0},
    {"timeNaN", "2.0", kNaN, 0, 0, 0},
    {"durationZero", "0", 0.5, 0, 0, 0},
    {"durationZeroAtZero", "0", 0.0, 0, 0, 0},
    {"durationUnset", nullptr, 0.5, 0, 0, 0},
    {"durationNotANumber", "abc", 0.5, 0, 0, 0},
    {"durationNumberPrefix", "2.0 s", 0.5, 0, 0, 2},
    // inputs read at their own line step, output packed
    {"widerLineSteps", "2.0", 0.5, 3, 1, 2},
    {"widerLineStepsAtEnd", "2.0", 3.0, 3, 1, 10},
};

INSTANTIATE_TEST_SUITE_P(Times, RowWipeFrames, testing::ValuesIn(kWipeCases),
                         [](const testing::TestParamInfo<WipeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RowWipe, FramesMayBeReadAtAnyTimesAndOverwriteTheLast)
{
    const Picture input0(kInput0, 0);
    const Picture input1(kInput1, 0);
    Store store(*lib);
    ASSERT_NO_FATAL_FAILURE(store.prepare(input0, input1));
    void* first = nullptr;
    void* frame = nullptr;
    int32_t lineStep = 0;
    // This read takes all 10 rows from input 1, so the earlier times that follow match only if
    // rows are written back from input 0.
    ASSERT_EQ(0, lib->beginReadFrame(store.get(), 3.0, &first, &lineStep));
    for (const auto& [time, rows] : {std::pair{0.5, 2}, std::pair{-1.0, 0}, std::pair{1.0, 5}}) {
        ASSERT_EQ(0, lib->beginReadFrame(store.get(), time, &frame, &lineStep));
        EXPECT_EQ(frame, first);
        expectFrame(frame, lineStep, rows);
    }
}

TEST_F(RowWipe, FreshStore)
{
    Store store(*lib);
    ASSERT_NE(store.get(), nullptr);
    EXPECT_EQ(2, lib->getInputCount(store.get()));
    EXPECT_EQ("", store.error());
    EXPECT_EQ(-1, lib->open(store.get()));
    EXPECT_EQ(kNotSetText, store.error());
}

TEST_F(RowWipe, ParameterNamesAreComparedExactly)
{
    for (const char* name : {"Width", "WIDTH", "widthx", "widt", "width ", ""}) {
        Store store(*lib);
        ASSERT_EQ(0, lib->setParam(store.get(), "height", "10"));
        EXPECT_EQ(0, lib->setParam(store.get(), name, "4")) << name;
        // An ignored name still returns 0, so the unset width shows only here: open fails while
        // width is -1. The height is set to leave the width as the only cause.
        EXPECT_EQ(-1, lib->open(store.get())) << name;
        EXPECT_EQ(kNotSetText, store.error()) << name;
    }
}

TEST_F(RowWipe, NullParameterTextsFail)
{
    Store store(*lib);
    EXPECT_EQ(-1, lib->setParam(store.get(), nullptr, "4"));
    EXPECT_EQ(-1, lib->setParam(store.get(), "width", nullptr));
    EXPECT_NE("", store.error());
}

TEST_F(RowWipe, SetInputImageChecksIndexThenSizeThenPixels)
{
    const Picture picture(kInput0, 0);
    const void* none = nullptr;
    const void* some = picture.pixels.data();
    struct Case {
        int32_t index, width, height;
        const void* pixels;
        const char* text;
    };
    // Where several arguments are wrong at once, the text shows which check ran first. The first
    // case has a bad index, width and pointer but reports the index; the third has a bad height
    // and pointer but reports the size.
    for (const Case& check : {Case{2, 5, 10, none, kIndexText}, Case{-1, 4, 10, some, kIndexText},
                              Case{1, 4, 9, none, kDimensionsText}, Case{0, 3, 10, some, kDimensionsText},
                              Case{1, 4, 10, none, kNullImageText}}) {
        Store store(*lib);
        ASSERT_EQ(0, lib->setParam(store.get(), "width", "4"));
        ASSERT_EQ(0, lib->setParam(store.get(), "height", "10"));
        EXPECT_EQ(-1, lib->setInputImage(store.get(), check.index, 0, 0, check.width, check.height,
                                         check.pixels, picture.lineStep));
        EXPECT_EQ(check.text, store.error()) << "index " << check.index;
    }
}

TEST_F(RowWipe, LaterInputReplacesEarlierOneAndIgnoresTheTwoWords)
{
    const Picture stale(0xCC, 0);
    const Picture input0(kInput0, 2);
    const Picture input1(kInput1, 0);
    Store store(*lib);
    ASSERT_NO_FATAL_FAILURE(store.prepare(stale, input1));
    // The replacement also has another line step, 24 bytes instead of 16. Were only the pointer or
    // only the step replaced, rows 2 to 9 would not match input 0.
    ASSERT_EQ(0, lib->setInputImage(store.get(), 0, 0xFFFFFFFF, 12345, kWidth, kHeight, input0.pixels.data(),
                                    input0.lineStep));
    void* frame = nullptr;
    int32_t lineStep = 0;
    ASSERT_EQ(0, lib->beginReadFrame(store.get(), 0.5, &frame, &lineStep));
    expectFrame(frame, lineStep, 2);
}

TEST_F(RowWipe, FailureTextStaysAfterSuccesses)
{
    const Picture input0(kInput0, 0);
    const Picture input1(kInput1, 0);
    Store store(*lib);
    // Leaves a failure text behind; the calls after it succeed and must not clear it.
    EXPECT_EQ(-1, lib->open(store.get()));
    ASSERT_NO_FATAL_FAILURE(store.prepare(input0, input1));
    void* frame = nullptr;
    int32_t lineStep = 0;
    ASSERT_EQ(0, lib->beginReadFrame(store.get(), 0.5, &frame, &lineStep));
    EXPECT_EQ(kNotSetText, store.error());
}

TEST_F(RowWipe, SecondOpenKeepsTheFrame)
{
    const Picture input0(kInput0, 0);
    const Picture input1(kInput1, 0);
    Store store(*lib);
    ASSERT_NO_FATAL_FAILURE(store.prepare(input0, input1));
    void* before = nullptr;
    void* after = nullptr;
    int32_t lineStep = 0;
    ASSERT_EQ(0, lib->beginReadFrame(store.get(), 0.5, &before, &lineStep));
    ASSERT_EQ(0, lib->open(store.get()));
    ASSERT_EQ(0, lib->beginReadFrame(store.get(), 1.0, &after, &lineStep));
    EXPECT_EQ(before, after);
    expectFrame(after, lineStep, 5);
}

TEST_F(RowWipe, EmptyPictureIsAccepted)
{
    // With no rows nothing is read from it, but setInputImage refuses a null pointer even for a 0
    // x 0 picture.
    const uint32_t pixel = 0;
    Store store(*lib);
    ASSERT_EQ(0, lib->setParam(store.get(), "width", "0"));
    ASSERT_EQ(0, lib->setParam(store.get(), "height", "0"));
    ASSERT_EQ(0, lib->setParam(store.get(), "duration", "1"));
    ASSERT_EQ(0, lib->open(store.get())) << store.error();
    ASSERT_EQ(0, lib->setInputImage(store.get(), 0, 0, 0, 0, 0, &pixel, 0));
    ASSERT_EQ(0, lib->setInputImage(store.get(), 1, 0, 0, 0, 0, &pixel, 0));
    void* frame = nullptr;
    int32_t lineStep = -1;
    ASSERT_EQ(0, lib->beginReadFrame(store.get(), 0.5, &frame, &lineStep));
    // The spare pixel makes open allocate 4 bytes even for 0 x 0, so there is a frame to point to.
    EXPECT_NE(frame, nullptr);
    EXPECT_EQ(lineStep, 0);
}

TEST_F(RowWipe, NullStoreFailsEverywhereAndWritesNothing)
{
    const uint32_t pixel = 0;
    EXPECT_EQ(-1, lib->initInfoStore(nullptr));
    EXPECT_EQ(-1, lib->releaseInfoStore(nullptr));
    EXPECT_EQ(-1, lib->setParam(nullptr, "width", "4"));
    EXPECT_EQ(-1, lib->getInputCount(nullptr));
    EXPECT_EQ(-1, lib->open(nullptr));
    EXPECT_EQ(-1, lib->setInputImage(nullptr, 0, 0, 0, kWidth, kHeight, &pixel, 16));
    EXPECT_EQ(-1, lib->endReadFrame(nullptr));
    EXPECT_EQ(-1, lib->nextFrame(nullptr));
    ASSERT_NE(lib->getLastError(nullptr), nullptr);
    EXPECT_STRNE("", lib->getLastError(nullptr));

    // Both outputs start with known values, so a write by the failing call would show.
    void* frame = const_cast<uint32_t*>(&pixel);
    int32_t lineStep = 77;
    EXPECT_EQ(-1, lib->beginReadFrame(nullptr, 0.5, &frame, &lineStep));
    EXPECT_EQ(frame, &pixel);
    EXPECT_EQ(lineStep, 77);
}

TEST_F(RowWipe, ReadingBeforeOpenOrBeforeBothInputsFails)
{
    const Picture input0(kInput0, 0);
    const Picture input1(kInput1, 0);
    void* frame = nullptr;
    int32_t lineStep = 77;
    {
        Store store(*lib);
        ASSERT_EQ(0, lib->setParam(store.get(), "width", "4"));
        ASSERT_EQ(0, lib->setParam(store.get(), "height", "10"));
        // Inputs are accepted before open, because setInputImage compares only with the width and
        // height parameters.
        ASSERT_EQ(0, store.setInput(0, input0));
        ASSERT_EQ(0, store.setInput(1, input1));
        EXPECT_EQ(-1, lib->beginReadFrame(store.get(), 0.5, &frame, &lineStep));
        EXPECT_EQ("quillet: a frame was read before open", store.error());
    }
    for (int32_t onlyIndex : {0, 1}) {
        Store store(*lib);
        ASSERT_EQ(0, lib->setParam(store.get(), "width", "4"));
        ASSERT_EQ(0, lib->setParam(store.get(), "height", "10"));
        ASSERT_EQ(0, lib->open(store.get()));
        ASSERT_EQ(0, store.setInput(onlyIndex, onlyIndex == 0 ? input0 : input1));
        EXPECT_EQ(-1, lib->beginReadFrame(store.get(), 0.5, &frame, &lineStep));
        EXPECT_EQ("quillet: a frame was read before both input images were set", store.error());
    }
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(lineStep, 77);
}

TEST_F(RowWipe, SizeChangedAfterOpenIsRefusedWhenReading)
{
    std::vector<uint32_t> large(8 * 20, 0);
    Store store(*lib);
    ASSERT_EQ(0, lib->setParam(store.get(), "width", "4"));
    ASSERT_EQ(0, lib->setParam(store.get(), "height", "10"));
    ASSERT_EQ(0, lib->open(store.get()));
    ASSERT_EQ(0, lib->setParam(store.get(), "width", "8"));
    ASSERT_EQ(0, lib->setParam(store.get(), "height", "20"));
    // Returns 0 but keeps the 4 x 10 frame, so the size parameters and the frame now disagree,
    // while the 8 x 20 inputs below match the parameters and are accepted.
    ASSERT_EQ(0, lib->open(store.get()));
    ASSERT_EQ(0, lib->setInputImage(store.get(), 0, 0, 0, 8, 20, large.data(), 32));
    ASSERT_EQ(0, lib->setInputImage(store.get(), 1, 0, 0, 8, 20, large.data(), 32));
    void* frame = nullptr;
    int32_t lineStep = 0;
    // Copying 20 rows of 32 bytes takes 640 bytes, while the frame has (40 + 1) x 4 = 164.
    // Comparing with the size remembered by open stops the read before that copy.
    EXPECT_EQ(-1, lib->beginReadFrame(store.get(), 0.5, &frame, &lineStep));
    EXPECT_EQ("quillet: image width and height were changed after open", store.error());
}

TEST_F(RowWipe, OpenRefusesSizesThatDoNotFit)
{
    // The widest accepted picture has 2147483647 / 4 = 536870911 pixels in a row. A width of
    // 500000000 passes that check, and with 64-bit sizes the roughly 10^18 bytes still fit
    // PTRDIFF_MAX, so the second case gets as far as calloc and reports the other text.
    struct Case {
        const char* width;
        const char* height;
        const char* text;
    };
    // A line step beyond 32 bits (the width converts clamped), then a frame
    // of 1 EB that no allocator gives.
    for (const Case& check :
         {Case{"99999999999", "1", "quillet: an output image of 2147483647 x 1 pixels is too large"},
          Case{"500000000", "500000000",
               "quillet: could not allocate an output image of 500000000 x 500000000 pixels"}}) {
        Store store(*lib);
        ASSERT_EQ(0, lib->setParam(store.get(), "width", check.width));
        ASSERT_EQ(0, lib->setParam(store.get(), "height", check.height));
        EXPECT_EQ(-1, lib->open(store.get()));
        EXPECT_EQ(check.text, store.error());

        // The store stays usable.
        ASSERT_EQ(0, lib->setParam(store.get(), "width", "4"));
        ASSERT_EQ(0, lib->setParam(store.get(), "height", "10"));
        // A refused open leaves the output pointer null, so this call allocates a frame instead of
        // returning early.
        EXPECT_EQ(0, lib->open(store.get()));
    }
}

} // namespace
