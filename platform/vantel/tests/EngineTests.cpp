/*
 * Tests the show engine from its XML text to the pixels of a frame. Many tests build a text with
 * InfileText, have parseShow turn it into a Show, render frames through renderFrame or
 * RenderAhead, and compare sample pixels in B, G, R order; others call the transition, resampling
 * and credits functions directly. Title and credits drawers, the resampler's path switches and the
 * thread's core affinity outlast a call, so the tests that set them put them back. Titles and
 * credits need their drawer installed when drawTitles runs, after parsing and before rendering.
 */
#include "CameraFixtures.h"
#include "ClipReader.h"
#include "Resample.h"
#include "ShowEngine.h"
#include "ShowFixtures.h"
#include "TestClips.h"
#include "Transitions.h"
#include "posix/Retry.h"
#include "testsupport/TempDir.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

using namespace vantel::engine;
using vantel::test::InfileText;

namespace {

// The folders are where the sources named in a show text are looked up. The last entry is a slot
// of its own: the menu page test puts its themes folder there through folders.back(), so a folder
// added here belongs before it.
ShowSettings settings(int width, int height)
{
    ShowSettings s;
    s.width = width;
    s.height = height;
    s.folders = {vantel::test::filterFolder(), vantel::test::animationFolder(), ""};
    return s;
}

// Renders one frame with a renderer and a picture cache made for this call alone, so no decoded
// picture or other state carries over from an earlier frame. Tests can therefore ask for frames in
// any order, at the price of decoding again each time.
std::vector<std::uint8_t> renderFrame(const std::shared_ptr<Show>& show, std::int64_t frame)
{
    FrameRenderer renderer(show, std::make_shared<PictureCache>(show));
    // Four bytes a pixel and rows without padding, which at() relies on. The std::size_t cast
    // makes the whole product 64 bits wide on the usual platforms instead of int.
    std::vector<std::uint8_t> pixels(std::size_t(show->settings.width) * show->settings.height * 4);
    renderer.render(frame, pixels.data(), show->settings.width * 4);
    return pixels;
}

// Channels stand in the order of the bytes in a frame, so pure red is {0, 0, 255} and "#0000ff" is
// {255, 0, 0}.
struct Pixel {
    int b, g, r;
};

// Reads one pixel of a tightly packed frame and leaves its alpha out. Nothing checks x and y, so
// they have to lie inside the frame the caller rendered, and width has to be that frame's width.
Pixel at(const std::vector<std::uint8_t>& frame, int width, int x, int y)
{
    const std::uint8_t* p = frame.data() + (std::size_t(y) * width + x) * 4;
    return {p[0], p[1], p[2]};
}

void expectNear(Pixel actual, Pixel expected, int tolerance, const char* what)
{
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
}

// The three bytes are captured by value, because the function returned here is called after
// solid() has ended.
vantel::test::PixelFunction solid(std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    return [=](int, int, std::uint8_t& pb, std::uint8_t& pg, std::uint8_t& pr) { pb = b, pg = g, pr = r; };
}

class EngineTest : public ::testing::Test {
protected:
    // Writes a PNG into the test's folder and returns its URI, the form in which a show text names
    // its sources. A second call with the same name writes to the same path.
    std::string picture(const char* name, int width, int height, const vantel::test::PixelFunction& pixel)
    {
        const std::string path = dir.file(name);
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which does not compile in
        // a function that returns a string.
        EXPECT_TRUE(vantel::test::writePng(path, width, height, pixel));
        return vantel::test::uriOf(path);
    }

    // A show of 100 frames with motion, a wipe and two pictures.
    std::shared_ptr<const Show> aheadShow(int width = 64, int height = 36)
    {
        const std::string red = picture("red.png", 40, 30, solid(0, 0, 200));
        const std::string blue = picture("blue.png", 30, 40, solid(200, 0, 0));
        // Start x, y, z and then end x, y, z of the Ken Burns movement. It makes neighbouring
        // frames of the red picture differ, so frames handed out in the wrong order would fail the
        // pixel comparison.
        const double motion[] = {0.1, 0.1, 0.2, -0.1, 0, 0};
        // Red runs from 0 to 2.5 s and blue from 1.5 to 4 s; the wipe covers the second they
        // share, 1.5 to 2.5 s. At 25 frames a second the 4 s give the 100 frames.
        return parseShow(InfileText()
                             .picture(-100000, 0, 2.5, red, "#00ff00", true, 0, motion)
                             .picture(-99999, 1.5, 2.5, blue, "#000000")
                             .filter(0, 1.5, 1, "wipe_left/wipe_left.render", {{"float", "factorX", "-1"}})
                             .text(4),
                         settings(width, height));
    }
    // gtest makes a new fixture object for each test, so a file name such as red.png, used by many
    // of them, goes into that test's own folder object.
    testsupport::TempDir dir;
};

// Takes every frame from `ahead` (started), checking each against a render
// of its own; returns how many came.
std::int64_t expectFramesInOrder(RenderAhead& ahead, const std::shared_ptr<const Show>& show)
{
    // This renderer has its own cache and works on the calling thread, so the expected pixels do
    // not depend on anything the workers share.
    FrameRenderer renderer(show, std::make_shared<PictureCache>(show));
    const int width = show->settings.width;
    std::vector<std::uint8_t> expected(std::size_t(width) * show->settings.height * 4);
    std::int64_t count = 0;
    // Keeps every seventh frame alive until the function returns, 14 out of 100. RenderAhead has
    // to go on without getting those buffers back, as it would behind a slow consumer.
    std::vector<std::shared_ptr<const Frame>> held;
    // A null frame ends the loop. A frame that goes missing shows up as a number ahead of count,
    // and a run that stops early as a smaller return value, which the callers compare with 100.
    while (auto frame = ahead.next()) {
        EXPECT_EQ(frame->number, count);
        renderer.render(count, expected.data(), width * 4);
        EXPECT_EQ(frame->pixels, expected) << "frame " << count;
        ++count;
        if (count % 7 == 0)
            held.push_back(frame); // a frame kept downstream for a while
    }
    return count;
}

} // namespace

TEST_F(EngineTest, TracksOfSixDigitTimesMeetOnTheFrameGrid)
{
    // Three pictures of 10/3 s each, as "%g" prints them (3.33333, 6.66667).
    const std::string red = picture("red.png", 8, 8, solid(0, 0, 255));
    InfileText text;
    for (int i = 0; i < 3; ++i)
        text.picture(-100000 + i, i * 10.0 / 3, 10.0 / 3, red, "#000000");
    const auto show = parseShow(text.text(10), settings(64, 36));
    ASSERT_EQ(show->frameCount, 250);
    // The printed times do not add up exactly: the second picture ends at 3.33333 + 3.33333 =
    // 6.66666 s and the third starts at 6.66667 s. Both have to land on the same frame, or a frame
    // there would be covered twice or not at all.
    for (std::int64_t frame = 0; frame < show->frameCount; ++frame) {
        int covering = 0;
        for (const Track& track : show->videoTracks)
            covering += frame >= track.startFrame && frame < track.endFrame;
        EXPECT_EQ(covering, 1) << "frame " << frame;
    }
    // A frame's time is its number divided by 25, so frame 83 stands at 3.32 s and not at the
    // 3.33333 s written in the text.
    EXPECT_DOUBLE_EQ(show->frameTime(83), 83.0 / 25);
}

TEST_F(EngineTest, TextsAndRenderingFilesThatCannotBeUsedAreRefused)
{
    const std::string folder = dir.file("effects");
    std::filesystem::create_directories(folder + "/odd");
    dir.write("effects/odd/odd.render", "<rendering><effect id=\"spin\"/></rendering>");
    dir.write("effects/odd/broken.render", "<rendering><effect");
    ShowSettings s = settings(64, 36);
    // Replaces the usual folders, so the sources below are looked up among the files written here
    // and not among the installed effects.
    s.folders = {folder};
    struct Case {
        std::string text, cause;
    };
    // Each text has one thing wrong with it, and the cause is a part of the message that names it.
    // Without that check a text refused for another reason, such as a path rejected before its
    // file is parsed, would pass unnoticed.
    const Case cases[] = {
        {"<infile><videotracklist", "does not parse"},
        {"<show/>", "no \"infile\" root"},
        {InfileText().filter(0, 0, 1, "../odd/odd.render").text(1), "not a plain relative path"},
        {InfileText().filter(0, 0, 1, "/etc/passwd").text(1), "not a plain relative path"},
        {InfileText().filter(0, 0, 1, "odd/missing.render").text(1), "\"odd/missing.render\" was not found"},
        {InfileText().filter(0, 0, 1, "odd/odd.render").text(1), "unknown effect \"spin\""},
        {InfileText().filter(0, 0, 1, "odd/broken.render").text(1), "does not parse"},
        {"<infile><videotracklist duration=\"1\"><track><sound/></track></videotracklist></infile>",
         "unknown track item type"},
    };
    for (const Case& c : cases) {
        try {
            parseShow(c.text, s);
            // Reached just when parseShow did not throw. An exception of another type than
            // ShowError is not caught here and fails the test through gtest.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ShowError& error) {
            EXPECT_NE(std::string(error.what()).find(c.cause), std::string::npos) << error.what();
        }
    }
}

TEST_F(EngineTest, APictureIsFittedAndCentredOverItsColour)
{
    const std::string red = picture("red.png", 120, 120, solid(0, 0, 255));
    const auto show =
        parseShow(InfileText().picture(-100000, 0, 1, red, "#0000ff").text(1), settings(320, 180));
    const auto frame = renderFrame(show, 0);
    // Fitted to 180 x 180 in the middle: x 70 to 250.
    expectNear(at(frame, 320, 160, 90), {0, 0, 255}, 0, "middle");
    // The samples lie one or two pixels to either side of the edges at x = 70 and x = 250. With a
    // tolerance of 0, the edges may not blend any further than that.
    expectNear(at(frame, 320, 71, 2), {0, 0, 255}, 0, "inside the left edge");
    expectNear(at(frame, 320, 68, 90), {255, 0, 0}, 0, "left of the picture");
    expectNear(at(frame, 320, 252, 178), {255, 0, 0}, 0, "right of the picture");
}

TEST_F(EngineTest, AReducedPictureKeepsItsProportions)
{
    // 1000 x 1003 reduced for a 100 x 100 frame: the copy rounds to 100 x
    // 100, yet the picture is fitted 99.7 wide, its edge columns partly over
    // the colour.
    const std::string red = picture("tall.png", 1000, 1003, solid(0, 0, 255));
    const auto show =
        parseShow(InfileText().picture(-100000, 0, 1, red, "#00ff00").text(1), settings(100, 100));
    const auto frame = renderFrame(show, 0);
    expectNear(at(frame, 100, 50, 50), {0, 0, 255}, 0, "middle");
    // The picture is 100 * 1000 / 1003 = 99.7 wide, which leaves 0.15 of a pixel on each side. The
    // edge columns are thus 15 % green, 0.15 * 255 = 38, and 85 % red, 217. A picture fitted by
    // its rounded copy would give pure red here.
    expectNear(at(frame, 100, 0, 50), {0, 38, 217}, 2, "left edge column");
    expectNear(at(frame, 100, 99, 50), {0, 38, 217}, 2, "right edge column");
    // A picture a third larger than the frame needs is reduced to the need;
    // one only a tenth larger is kept as it is.
    for (const auto& [side, kept] : {std::pair{130, 100}, {110, 110}}) {
        const std::string name = "square" + std::to_string(side) + ".png";
        const auto square = parseShow(
            InfileText()
                .picture(-100000, 0, 1, picture(name.c_str(), side, side, solid(0, 0, 255)), "#00ff00")
                .text(1),
            settings(100, 100));
        // The cache is asked directly, because the width of the kept copy cannot be told from a
        // rendered frame: both sizes are drawn 100 x 100.
        PictureCache cache(square);
        EXPECT_EQ(cache.get(0)->width, kept) << side;
    }
}

TEST_F(EngineTest, PicturesTurnByTheirRotationAndCastAShadow)
{
    // A 2:1 picture, its left half red, turned a quarter clockwise: 90 x 180
    // in the middle, red on top.
    const std::string half =
        picture("half.png", 200, 100, [](int x, int, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
            b = x < 100 ? 0 : 255, g = 0, r = x < 100 ? 255 : 0;
        });
    // Turned, the 200 x 100 picture is 100 x 200 and is scaled by 0.9 to the frame's height, so it
    // covers x 115 to 205. The clockwise turn brings its left edge to the top.
    const auto turned =
        renderFrame(parseShow(InfileText().picture(-100000, 0, 1, half, "#ffffff", true, M_PI / 2).text(1),
                              settings(320, 180)),
                    0);
    expectNear(at(turned, 320, 160, 40), {0, 0, 255}, 2, "top half");
    expectNear(at(turned, 320, 160, 140), {255, 0, 0}, 2, "bottom half");
    expectNear(at(turned, 320, 40, 90), {255, 255, 255}, 0, "background far left");
    // The shadow darkens the white just right of and below the picture.
    const Pixel shadow = at(turned, 320, 206, 100);
    EXPECT_LT(shadow.r, 200);
    // An angle off the quarter turns draws through the general path.
    const auto tilted =
        renderFrame(parseShow(InfileText().picture(-100000, 0, 1, half, "#ffffff", false, 0.3).text(1),
                              settings(320, 180)),
                    0);
    // The seam passes through the frame's centre at x = 160, and the samples lie ten pixels to
    // either side. At 0.3 radians both are still about 9.5 pixels away from the seam, far enough
    // not to mix its colours.
    expectNear(at(tilted, 320, 150, 90), {0, 0, 255}, 2, "left of the seam");
    expectNear(at(tilted, 320, 170, 90), {255, 0, 0}, 2, "right of the seam");
    expectNear(at(tilted, 320, 2, 2), {255, 255, 255}, 0, "corner");
}

TEST_F(EngineTest, KenBurnsWindowsAreThePreviewRectangles)
{
    // The window centre (W/2 - x W/2, H/2 + y H), width W (1 - 2z / 1.1).
    const struct {
        // The first case gives a width of 512 * (1 - 0.25) = 384 and a height of 216, centred at y
        // = 144 - 36 = 108, so the window touches the top edge. The last keeps the full width but
        // centres it at x = 512: a window may reach outside the frame and is not clamped.
        double x, y, z;
    } cases[] = {{0, -0.125, 0.1375}, {0, 0.125, 0.1375}, {0, -0.0625, 0.06875}, {0.3, 0.1, 0.2}, {-1, 0, 0}};
    for (const auto& c : cases) {
        Params p;
        // std::to_string prints six decimals, which hold each of these values in full, so the
        // tolerance of 1e-9 is not used up by the text form.
        p.set("startx", {"float", std::to_string(c.x)});
        p.set("starty", {"float", std::to_string(c.y)});
        p.set("startz", {"float", std::to_string(c.z)});
        // At progress 0 the start values alone decide the window, so no end values are set.
        const Window w = kenBurnsWindow(p, 512, 288, 0);
        const double width = 512 * (1 - 2 * c.z / 1.1);
        EXPECT_NEAR(w.width, width, 1e-9);
        EXPECT_NEAR(w.height, width * 288 / 512, 1e-9);
        EXPECT_NEAR(w.x + w.width / 2, 256 - c.x * 256, 1e-9);
        EXPECT_NEAR(w.y + w.height / 2, 144 + c.y * 288, 1e-9);
    }
}

TEST_F(EngineTest, TheKenBurnsFramesShowTheWindowOfThePicture)
{
    // 384 x 288 in a 512 x 288 frame fills the height; the window of
    // (0, -0.125, 0.1375) is the picture's top 216 rows, (0, 0.125, 0.1375)
    // its bottom ones.
    const auto pattern = [](int x, int y, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
        b = std::uint8_t(x * 255 / 383), g = std::uint8_t(y * 255 / 287),
        r = std::uint8_t(128 + 100 * std::sin(x / 20.0));
    };
    const std::string path = dir.file("kb.png");
    ASSERT_TRUE(vantel::test::writePng(path, 384, 288, pattern));
    // Both windows are 384 x 216 and centred at x = 256, so they span x 64 to 448 of the frame.
    // That is where the 384 wide picture lies, so no background shows and the crop alone can serve
    // as the reference.
    const double motion[] = {0, -0.125, 0.1375, 0, 0.125, 0.1375};
    const auto show = parseShow(
        InfileText().picture(-100000, 0, 2, vantel::test::uriOf(path), "#000000", false, 0, motion).text(2),
        settings(512, 288));
    // The reference: the crop scaled with FreeImage's Catmull-Rom.
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> source(FreeImage_Load(FIF_PNG, path.c_str(), 0),
                                                                  &FreeImage_Unload);
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> source32(FreeImage_ConvertTo32Bits(source.get()),
                                                                    &FreeImage_Unload);
    // Frame 0 has to show the start window and frame 49, the last of the 50, the end window: rows
    // 72 to 288.
    for (const auto& [frame, top] : {std::pair<std::int64_t, int>{0, 0}, {49, 72}}) {
        std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> crop(
            FreeImage_Copy(source32.get(), 0, top, 384, top + 216), &FreeImage_Unload);
        std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> reference(
            FreeImage_Rescale(crop.get(), 512, 288, FILTER_CATMULLROM), &FreeImage_Unload);
        std::vector<std::uint8_t> expected(512 * 288 * 4);
        for (int y = 0; y < 288; ++y)
            std::memcpy(expected.data() + y * 512 * 4, FreeImage_GetScanLine(reference.get(), 287 - y),
                        512 * 4);
        // The two resamplers need not agree byte for byte, so the frames are compared by their
        // signal-to-noise ratio.
        const auto rendered = renderFrame(show, frame);
        EXPECT_GT(vantel::test::psnr(rendered.data(), expected.data(), 512 * 288), 36) << "frame " << frame;
    }
    // The middle frame lies halfway.
    Params p = show->videoTracks[0].item->params;
    const Window middle = kenBurnsWindow(p, 512, 288, 0.5);
    // Halfway between the window tops at 0 and 72.
    EXPECT_NEAR(middle.y, 36, 1e-9);
}

TEST_F(EngineTest, TransitionsHalfway)
{
    const int w = 64, h = 36;
    std::vector<std::uint8_t> from(w * h * 4), to(w * h * 4), out(w * h * 4);
    for (int i = 0; i < w * h; ++i) {
        // The literal holds zero bytes, so its length has to be given; a string copy would stop at
        // the first one. The outgoing input has blue 0 and the incoming one blue 200, which tells
        // them apart below.
        std::memcpy(&from[i * 4], "\x00\x00\xc8\xff", 4); // red 200
        std::memcpy(&to[i * 4], "\xc8\x00\x00\xff", 4);   // blue 200
    }
    const TransitionFrames frames{w, h, from.data(), to.data(), out.data()};
    struct Case {
        const char* id;
        std::vector<std::pair<const char*, const char*>> values;
        int x, y;
        Pixel expected;
    };
    // Where a shape moves, a pair of samples shows both its direction and its front: the wipe with
    // factorX 1 has reached x = 32, so 5 is incoming and 58 still outgoing. The push with factorX
    // 1 still shows the outgoing picture at x = 60, moved to the right. Four blinds over 36 rows
    // are 9 rows each, of which about the upper half is open: row 1 is incoming and row 7 is not.
    const Case cases[] = {
        {"crossfade", {}, 30, 20, {100, 0, 100}},
        {"fadeblack", {}, 30, 20, {0, 0, 0}},
        {"wipe", {{"factorX", "1"}, {"factorY", "0"}}, 5, 18, {200, 0, 0}},
        {"wipe", {{"factorX", "1"}, {"factorY", "0"}}, 58, 18, {0, 0, 200}},
        {"wipe", {{"factorX", "0"}, {"factorY", "-1"}}, 30, 33, {200, 0, 0}},
        {"slide", {{"factorX", "-1"}, {"factorY", "0"}}, 60, 18, {200, 0, 0}},
        {"slide", {{"factorX", "-1"}, {"factorY", "0"}}, 3, 18, {0, 0, 200}},
        {"push", {{"factorX", "1"}, {"factorY", "0"}}, 60, 18, {0, 0, 200}},
        {"iris", {{"OffsetX", "0.5"}, {"OffsetY", "0.5"}}, 32, 18, {200, 0, 0}},
        {"iris", {{"OffsetX", "0.5"}, {"OffsetY", "0.5"}}, 0, 0, {0, 0, 200}},
        {"zoom", {{"forward", "1"}}, 32, 18, {200, 0, 0}},
        {"zoom", {{"forward", "1"}}, 1, 1, {0, 0, 200}},
        {"clock", {{"factor_clockwise", "1"}}, 50, 10, {200, 0, 0}},
        {"clock", {{"factor_clockwise", "1"}}, 14, 10, {0, 0, 200}},
        {"blinds", {{"countofitems", "4"}}, 30, 1, {200, 0, 0}},
        {"blinds", {{"countofitems", "4"}}, 30, 7, {0, 0, 200}},
        {"barn", {{"factor_horizontal", "1"}}, 32, 18, {200, 0, 0}},
        {"barn", {{"factor_horizontal", "1"}}, 1, 18, {0, 0, 200}},
    };
    for (const Case& c : cases) {
        Params params;
        for (const auto& [name, value] : c.values)
            params.set(name, {"float", value});
        // All cases draw into the same output buffer, so each has to write the pixel it is checked
        // at; otherwise the result of the case before would be read.
        renderTransition(c.id, params, Params(), 0.5, 1, frames);
        const std::vector<std::uint8_t> copy(out);
        expectNear(at(copy, w, c.x, c.y), c.expected, 2, c.id);
    }
    // Blinds and the checkerboard show half of each input at the middle.
    for (const char* id : {"checker", "dissolve", "blinds"}) {
        Params params;
        params.set("size", {"integer", "64"});
        renderTransition(id, params, Params(), 0.5, 7, frames);
        int incoming = 0;
        for (int i = 0; i < w * h; ++i)
            incoming += out[i * 4] > 150;
        EXPECT_NEAR(incoming, w * h / 2, w * h / 8) << id;
    }
}

TEST_F(EngineTest, AShowStartsAndEndsOnBlackWithGlobalFades)
{
    const std::string white = picture("white.png", 16, 9, solid(255, 255, 255));
    const auto show = parseShow(InfileText()
                                    .picture(-100000, 0, 4, white, "#000000")
                                    .fade(10000000, 0, 1, true, false)
                                    .fade(10000000, 3, 1, false, false)
                                    .text(4),
                                settings(64, 36));
    ASSERT_EQ(show->frameCount, 100);
    EXPECT_EQ(at(renderFrame(show, 0), 64, 30, 20).r, 0);
    // Frame 12 is twelve twenty-fifths into the fade-in: 255 * 12 / 25 = 122.
    EXPECT_NEAR(at(renderFrame(show, 12), 64, 30, 20).r, 122, 2);
    EXPECT_EQ(at(renderFrame(show, 50), 64, 30, 20).r, 255);
    // The fade-out covers frames 75 to 99 and has to be complete on the last one. Counted as the
    // fade-in is, frame 99 would stand at 24 / 25 and leave about 10.
    EXPECT_EQ(at(renderFrame(show, 99), 64, 30, 20).r, 0);
    // One frame past the end of the show renders as black.
    EXPECT_EQ(at(renderFrame(show, 100), 64, 30, 20).r, 0);
}

TEST_F(EngineTest, TitlesComeFromTheHostsDrawerWithTheirAlphaFades)
{
    // A drawer that paints the frame's left half white and opaque.
    static int calls = 0;
    calls = 0;
    installTitleDrawer({[](void*, const char* base64, std::size_t length, const char*, std::int32_t width,
                           std::int32_t height, std::uint8_t* pixels, std::int32_t stride) -> std::int32_t {
                            ++calls;
                            // Returning 0 tells the engine that the text could not be drawn, as
                            // happens with the title "not a document".
                            if (std::string(base64, length) != "AAAA")
                                return 0;
                            for (int y = 0; y < height; ++y)
                                for (int x = 0; x < width / 2; ++x)
                                    std::memset(pixels + y * stride + x * 4, 255, 4);
                            return 1;
                        },
                        nullptr});
    const std::string black = picture("black.png", 16, 9, solid(0, 0, 0));
    const auto show = parseShow(InfileText()
                                    .picture(-100000, 0, 5, black, "#000000")
                                    .title(10000000, 1, 3, "AAAA")
                                    .fade(10000001, 1, 1, true, true)
                                    .fade(10000001, 3, 1, false, true)
                                    .filter(10000002, 1, 3, "titleoverlay/overlay.render")
                                    .title(10000003, 0, 1, "not a document")
                                    .text(5),
                                settings(64, 36));
    // The titles are drawn here, once for the show, and the drawer is taken out before any frame
    // is rendered. The frames below must therefore come from the layers kept in the show.
    drawTitles(*show);
    installTitleDrawer({});
    // One call for each of the two titles, the one that failed included.
    EXPECT_EQ(calls, 2);
    // The undrawable title covers frames 0 to 24, so this sample also shows that it leaves the
    // picture as it is.
    EXPECT_EQ(at(renderFrame(show, 10), 64, 10, 10).r, 0);        // before the title
    EXPECT_NEAR(at(renderFrame(show, 37), 64, 10, 10).r, 122, 3); // halfway into its fade-in
    EXPECT_EQ(at(renderFrame(show, 62), 64, 10, 10).r, 255);      // fully shown
    EXPECT_EQ(at(renderFrame(show, 62), 64, 50, 10).r, 0);        // its transparent half
    // The fade-out starts at frame 75, which makes 87 its thirteenth frame. With 12 of 25 still to
    // go, the title has the same 122 as at frame 37.
    EXPECT_NEAR(at(renderFrame(show, 87), 64, 10, 10).r, 122, 3); // halfway out
}

TEST_F(EngineTest, MenuPagesCarryTheirSkinPathAndTheBottomPageIsOpaque)
{
    // A drawer that paints every pixel white at half alpha and records the
    // skin path it is given.
    static std::vector<std::string> skins;
    skins.clear();
    installTitleDrawer({[](void*, const char*, std::size_t, const char* skinPath, std::int32_t width,
                           std::int32_t height, std::uint8_t* pixels, std::int32_t stride) -> std::int32_t {
                            skins.push_back(skinPath ? skinPath : "(none)");
                            for (int y = 0; y < height; ++y)
                                for (int x = 0; x < width; ++x) {
                                    // Colour stays at 255 while alpha is 128, so this is straight
                                    // and not premultiplied alpha. Over black it gives 255 * 128 /
                                    // 255 = 128.
                                    std::memset(pixels + y * stride + x * 4, 255, 3);
                                    pixels[y * stride + x * 4 + 3] = 128;
                                }
                            return 1;
                        },
                        nullptr});
    const std::string themes = dir.file("themes");
    std::filesystem::create_directories(themes + "/menu");
    std::ofstream(themes + "/menu/page.grskn") << "package";
    std::ofstream(dir.file("outside.grskn")) << "package";
    ShowSettings s = settings(32, 18);
    // Takes the place of the last folder from settings(), so the relative skin paths below are
    // looked up in the themes.
    s.folders.back() = themes;
    const std::string red = picture("red.png", 16, 9, solid(0, 0, 255));
    const auto show =
        parseShow(InfileText()
                      .picture(-100000, 0, 6, red, "#000000")
                      .authoring(1, 0, 1, "AAAA", "menu/page.grskn", true)
                      .authoring(2, 1, 1, "AAAA", "menu/page.grskn", false)
                      .authoring(3, 2, 1, "AAAA", "", false)
                      .authoring(4, 3, 1, "AAAA", "../outside.grskn", false)
                      .authoring(5, 4, 1, "AAAA", vantel::test::uriOf(dir.file("outside.grskn")), false)
                      .authoring(6, 5, 1, "AAAA", "menu/missing.grskn", false)
                      .text(6),
                  s);
    drawTitles(*show);
    installTitleDrawer({});
    // The path inside the themes is expected in canonical form, with links in the temporary
    // folder's own path resolved. The skin named by a URI is expected just as it was given.
    const std::string page = std::filesystem::canonical(themes + "/menu/page.grskn").string();
    // Once per page, skin and alpha; what is refused or missing gives none.
    EXPECT_EQ(skins, (std::vector<std::string>{page, page, "(none)", dir.file("outside.grskn")}));
    // The bottom page over black, opaque: the red picture beneath is gone.
    expectNear(at(renderFrame(show, 10), 32, 5, 5), {128, 128, 128}, 1, "noalpha page");
    // Pages above keep their alpha: white over red.
    expectNear(at(renderFrame(show, 35), 32, 5, 5), {128, 128, 255}, 1, "page with alpha");
}

TEST_F(EngineTest, PicturesThatCannotBeReadBecomePlaceholders)
{
    // The file begins with the JPEG signature but holds no picture, so recognising its type is not
    // enough and the decoding itself has to fail.
    dir.write("damaged.jpg", std::string("\xff\xd8\xff\xe0 not really a picture"));
    const std::string cases[] = {vantel::test::uriOf(dir.file("missing.jpg")),
                                 vantel::test::uriOf(dir.file("damaged.jpg")), "http://example.com/a.jpg"};
    for (const std::string& uri : cases) {
        const auto show =
            parseShow(InfileText().picture(-100000, 0, 1, uri, "#ff0000").text(1), settings(160, 90));
        const auto frame = renderFrame(show, 0);
        int grey = 0, white = 0;
        // The grey fills the whole frame in place of the picture's colour "#ff0000", whose blue
        // byte is 0 and would not be counted. The remainder of up to a tenth is room for the
        // written name.
        for (int i = 0; i < 160 * 90; ++i) {
            grey += frame[i * 4] == 128 && frame[i * 4 + 2] == 128;
            white += frame[i * 4] == 255 && frame[i * 4 + 1] == 255;
        }
        EXPECT_GT(grey, 160 * 90 * 9 / 10) << uri;
        EXPECT_GT(white, 20) << uri << ": the file name is written";
    }
}

TEST_F(EngineTest, TransitionsThroughAFilterLibraryAndTheirFallback)
{
    const std::string red = picture("red.png", 16, 9, solid(0, 0, 200));
    const std::string blue = picture("blue.png", 16, 9, solid(200, 0, 0));
    const std::string folder = dir.file("effects");
    std::filesystem::create_directories(folder + "/gone");
    dir.write("effects/gone/gone.render", "<rendering><mfilter library=\"gone\"/></rendering>");
    dir.write("effects/gone/sneaky.render", "<rendering><mfilter library=\"../x\"/></rendering>");
    ShowSettings s = settings(64, 36);
    // Put in front, so the installed folders stay in the list and the quillet library is still
    // found.
    s.folders.insert(s.folders.begin(), folder);
    const auto showWith = [&](const char* src) {
        return parseShow(InfileText()
                             .picture(-100000, 0, 3, red, "#000000")
                             .picture(-99999, 2, 3, blue, "#000000")
                             .filter(0, 2, 1, src)
                             .text(5),
                         s);
    };
    // The row wipe of the quillet library: at its middle the top rows come
    // from the incoming picture, the bottom ones from the outgoing one.
    const auto wiped = renderFrame(showWith("quillet/libquillet.so"), 62);
    expectNear(at(wiped, 64, 30, 2), {200, 0, 0}, 0, "top row");
    expectNear(at(wiped, 64, 30, 33), {0, 0, 200}, 0, "bottom row");
    // A library that is not there: a crossfade.
    const auto faded = renderFrame(showWith("gone/gone.render"), 62);
    // Half of 200 from each picture. A progress of 12 / 25 would give 96 and 104, outside the
    // tolerance.
    expectNear(at(faded, 64, 30, 2), {100, 0, 100}, 2, "crossfade");
    // A library that is absent falls back to a crossfade, but a library name that holds a path is
    // refused while the text is parsed.
    EXPECT_THROW(showWith("gone/sneaky.render"), ShowError);
}

TEST_F(EngineTest, RenderAheadGivesTheRenderersFramesInOrder)
{
    const auto show = aheadShow();
    RenderAhead ahead(show, 3);
    ahead.start(0);
    EXPECT_EQ(expectFramesInOrder(ahead, show), 100);
    EXPECT_TRUE(ahead.atEnd());
    // A restart renders from the frame asked for.
    ahead.start(90);
    auto again = ahead.next();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->number, 90);
    ahead.stop();
    // stop() discards what was rendered ahead: frames from 91 on are not handed out afterwards.
    EXPECT_EQ(ahead.tryNext(), nullptr);
}

// Idle workers on a core that busy threads hold get next to no time: the
// consumer renders the frames it waits for, then the workers go on at its
// priority, and every frame still comes, in order and as rendered.
TEST_F(EngineTest, IdleWorkersKeptFromTheCoresStillGiveEveryFrame)
{
    bool idleAllowed = false;
    // Tried on a thread that ends at once, so the test's own thread, which is to act as the
    // consumer, keeps its normal policy. SCHED_IDLE takes a priority of 0, which the empty
    // sched_param gives.
    std::thread([&] {
        sched_param param{};
        idleAllowed = ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &param) == 0;
    }).join();
    if (!idleAllowed)
        GTEST_SKIP() << "idle priority refused here";
    cpu_set_t before;
    ASSERT_EQ(::pthread_getaffinity_np(::pthread_self(), sizeof before, &before), 0);
    // The first core this process may run on. Core 0 need not be among them, for example in a
    // container.
    int core = 0;
    while (!CPU_ISSET(core, &before))
        ++core;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    // A new thread inherits the affinity of the thread that makes it, so this has to come before
    // the busy threads and before RenderAhead starts its workers.
    ASSERT_EQ(::pthread_setaffinity_np(::pthread_self(), sizeof one, &one), 0);
    // Threads made from here on start on that core only.
    std::atomic<bool> spin{true};
    std::vector<std::thread> busy;
    for (int i = 0; i < 3; ++i)
        busy.emplace_back([&] {
            // Spins without sleeping or yielding, so the core is never free for an idle thread.
            // The flag guards no other data, so a relaxed load is enough.
            while (spin.load(std::memory_order_relaxed)) {
            }
        });

    // Frames that take the workers more than the moments they get.
    const auto show = aheadShow(480, 270);
    RenderAhead ahead(show, 2, WorkerPriority::Idle);
    ahead.start(0);
    EXPECT_EQ(expectFramesInOrder(ahead, show), 100);
    // At least one frame has to have been rendered by the consumer. Without this check the test
    // would also pass where the workers got enough time, and would show nothing about the rescue.
    EXPECT_GE(ahead.rescuedFrames(), 1);
    spin = false;
    // The busy threads are joined before the restart, so the second run no longer competes with
    // them.
    for (std::thread& t : busy)
        t.join();
    // A restart goes on with workers at normal priority.
    ahead.start(40);
    for (std::int64_t n = 40; n < 100; ++n) {
        auto frame = ahead.next();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->number, n);
    }
    EXPECT_FALSE(ahead.next());
    ahead.stop();
    ::pthread_setaffinity_np(::pthread_self(), sizeof before, &before);
}

TEST_F(EngineTest, ClipSegmentsAreDecodedAndFitted)
{
    // The 4:3 WMV clip from 0.5 s on, fitted into a 16:9 frame over black;
    // a clip that is not there is a placeholder.
    int count = 0;
    const vantel::test::Clip* clips = vantel::test::clips(count);
    // The expected colour comes from the clip's own table entry and the tolerance of 12 covers its
    // lossy coding.
    const vantel::test::Clip& wmv = clips[2];
    const std::string path = vantel::test::clipFolder() + "/" + wmv.name;
    const auto show = parseShow(InfileText()
                                    .video(-100000000, 0, 1, vantel::test::uriOf(path), 0.5)
                                    .video(-99999999, 1, 1, vantel::test::uriOf(dir.file("gone.mp4")), 0)
                                    .text(2),
                                settings(160, 90));
    // The first, the middle and the last frame of the segment. Fitted into 160 x 90, the 4:3
    // picture is 120 wide and covers x 20 to 140, so x = 5 lies in the left bar.
    for (std::int64_t frame : {0, 12, 24}) {
        const auto pixels = renderFrame(show, frame);
        expectNear(at(pixels, 160, 80, 45), {wmv.b, wmv.g, wmv.r}, 12, "clip colour");
        expectNear(at(pixels, 160, 5, 45), {0, 0, 0}, 0, "bars beside the 4:3 clip");
    }
    // Frame 30 lies in the second segment, frames 25 to 49, whose file does not exist.
    const auto missing = renderFrame(show, 30);
    expectNear(at(missing, 160, 2, 2), {128, 128, 128}, 0, "placeholder");

    // A FIFO (no writer: an open would wait for ever), a device and a concat
    // list naming the clip are placeholders too, at once.
    const std::string fifo = dir.file("pipe.mp4");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string list = dir.write("list.ffconcat", "ffconcat version 1.0\nfile '" + path + "'\n");
    // The list names a clip that can be decoded, so a placeholder shows that the list itself was
    // refused and not that its content failed.
    for (const std::string& source : {fifo, std::string("/dev/zero"), list}) {
        SCOPED_TRACE(source);
        const auto refused = parseShow(
            InfileText().video(-100000000, 0, 1, vantel::test::uriOf(source), 0).text(1), settings(160, 90));
        expectNear(at(renderFrame(refused, 0), 160, 2, 2), {128, 128, 128}, 0, "placeholder");
    }
}

TEST_F(EngineTest, AClipThroughAPipeIsRefusedAtOnce)
{
    // The program-stream clip as a transport stream through a pipe: only
    // regular files are read, so the reader refuses it without waiting for
    // a writer, and a writer that comes finds no reader.
    int count = 0;
    const vantel::test::Clip& mpeg2 = vantel::test::clips(count)[1];
    const std::string stream = dir.file("clip.ts");
    ASSERT_TRUE(vantel::test::runFfmpeg({"-loglevel", "error", "-nostdin", "-i",
                                         vantel::test::clipFolder() + "/" + mpeg2.name, "-c", "copy", "-f",
                                         "mpegts", stream}));
    const std::string pipe = dir.file("pipe.ts");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    try {
        ClipReader reader(pipe, 160, 120);
        ADD_FAILURE() << "a pipe was opened";
    } catch (const ShowError& error) {
        EXPECT_NE(std::string(error.what()).find("not a regular file"), std::string::npos) << error.what();
    }
    // Opening a FIFO for writing without blocking fails with ENXIO while nobody has it open for
    // reading. Success here would mean that the refused reader still held the pipe.
    EXPECT_EQ(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC), -1);
    EXPECT_EQ(errno, ENXIO); // no reader holds it open
    // The same stream as a file reads on through its pictures.
    ClipReader reader(stream, 160, 120);
    // The last step goes back in time, from 1.0 to 0.5 s, so the reader has to seek and not just
    // decode onwards.
    for (double seconds : {0.0, 1.0, 0.5}) {
        const auto picture = reader.pictureAt(seconds);
        ASSERT_TRUE(picture);
        // The middle is computed from the picture's own size, which need not be the 160 x 120
        // asked for.
        const std::uint8_t* p = picture->pixels.data() +
                                (std::size_t(picture->height / 2) * picture->width + picture->width / 2) * 4;
        expectNear({p[0], p[1], p[2]}, {mpeg2.b, mpeg2.g, mpeg2.r}, 16, "the clip's colour");
    }
}

TEST_F(EngineTest, EveryInstalledDescriptionNamesARenderingFileTheEngineKnows)
{
    namespace fs = std::filesystem;
    std::set<int> specialUses;
    int transitions = 0;
    // Each folder comes with the root element its descriptions must have and the name of the child
    // whose src attribute points at the rendering file.
    for (const auto& [folder, root, source] :
         {std::tuple<std::string, const char*, const char*>{vantel::test::animationFolder(), "transitionfile",
                                                            "sequence"},
          {vantel::test::filterFolder(), "filterfile", "filter"}}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // The folders hold other XML files too; the ones that count are told by the start of
            // their names.
            if (entry.path().extension() != ".xml" ||
                (name.rfind("transition", 0) != 0 && name.rfind("filter", 0) != 0))
                continue;
            SCOPED_TRACE(entry.path().string());
            TiXmlDocument document;
            ASSERT_TRUE(document.LoadFile(entry.path().string().c_str(), TIXML_ENCODING_UTF8));
            const TiXmlElement* top = document.RootElement();
            ASSERT_TRUE(top && top->ValueStr() == root);
            const TiXmlElement* nameElement = top->FirstChildElement("name");
            ASSERT_TRUE(nameElement);
            // QueryIntAttribute leaves the variable alone when the attribute is absent, so a
            // description without specialuse counts as 0 and is added to the transitions.
            int special = 0;
            nameElement->QueryIntAttribute("specialuse", &special);
            specialUses.insert(special);
            transitions += special == 0;
            const TiXmlElement* params = top->FirstChildElement("params");
            ASSERT_TRUE(params && params->Attribute("hide") &&
                        std::string(params->Attribute("hide")) == "false");
            for (const char* icon : {"icon", "icon-menu"}) {
                if (const TiXmlElement* e = top->FirstChildElement(icon)) {
                    EXPECT_TRUE(fs::is_regular_file(entry.path().parent_path() / e->Attribute("src")));
                }
            }
            // A show text takes its sources relative to one of the folders, so the description's
            // own subfolder goes in front of src. Parsing a show with that source then loads the
            // rendering file and throws on an unknown effect.
            const std::string src = fs::relative(entry.path().parent_path(), folder).string() + "/" +
                                    top->FirstChildElement(source)->Attribute("src");
            EXPECT_NO_THROW(parseShow(InfileText().filter(0, 0, 1, src).text(1), settings(64, 36))) << src;
        }
    }
    for (int use : {1, 2, 3, 100, 101, 102, 103})
        EXPECT_TRUE(specialUses.count(use)) << use;
    EXPECT_GE(transitions, 20);
    // The title filter is where the writers' titles point.
    EXPECT_TRUE(fs::is_regular_file(vantel::test::filterFolder() + "/subtitlefilter/filter_subtitle.filter"));
}

TEST_F(EngineTest, SourcesAreUtf8InLatin1AndUtf8Texts)
{
    // The encoder's text says Latin-1, the preview's nothing; "uri" values
    // are UTF-8 bytes in both.
    const std::string red = picture("r\xc3\xb6t.png", 8, 8, solid(0, 0, 255));
    const std::string body = InfileText().picture(-100000, 0, 1, red, "#000000").text(1);
    for (const std::string& text : {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + body,
                                    "<?xml version=\"1.0\"?>\n" + body, body}) {
        const auto show = parseShow(text, settings(64, 36));
        expectNear(at(renderFrame(show, 0), 64, 32, 18), {0, 0, 255}, 0, text.substr(0, 40).c_str());
    }
}

TEST(Transitions, CrossfadeGivesEveryByteItsRoundedMix)
{
    // Noise of a size that no vector width divides, mixed apart and in
    // place (into its first input), at several progresses.
    const int w = 37, h = 23;
    const std::size_t bytes = std::size_t(w) * h * 4;
    std::vector<std::uint8_t> from(bytes), to(bytes);
    // A fixed seed gives the same noise in each run, so a failure can be repeated. The bytes are
    // taken from the upper half of the state, since the low bits of such a generator repeat after
    // short periods.
    std::uint32_t state = 777;
    for (std::size_t i = 0; i < bytes; ++i) {
        state = state * 1664525u + 1013904223u;
        from[i] = std::uint8_t(state >> 24);
        to[i] = std::uint8_t(state >> 16);
    }
    for (const double p : {0.0, 0.1, 0.5, 0.77, 1.0})
        for (const bool inPlace : {false, true}) {
            // A fresh copy for each run, because mixing in place overwrites its first input. The
            // expected values are computed from the untouched original.
            std::vector<std::uint8_t> first = from, out(bytes);
            std::uint8_t* target = inPlace ? first.data() : out.data();
            renderTransition("crossfade", Params(), Params(), p, 1, {w, h, first.data(), to.data(), target});
            // The progress becomes a weight from 0 to 256, so 0.77 gives 197, and the ends
            // reproduce one input exactly. Adding 128 before the shift rounds to nearest: 201 and
            // 100 at one half give 38656 >> 8 = 151. The sum stays at or below 65408 and so fits
            // 16 unsigned bits.
            const int m = int(p * 256 + 0.5);
            int wrong = 0;
            for (std::size_t i = 0; i < bytes; ++i)
                wrong += target[i] != ((from[i] * (256 - m) + to[i] * m + 128) >> 8);
            EXPECT_EQ(wrong, 0) << "at " << p << (inPlace ? " in place" : "");
        }
}

TEST(Resample, SeparableFilterMatchesItsTapsInDoublePrecision)
{
    // Odd sizes (a last pixel without a partner), shrinking, enlarging and
    // sub-pixel offsets, from one to many pairs of taps on either axis and
    // more than one band of rows; a flat picture stays exactly flat. The
    // widest, the AVX2 and the baseline instruction paths give the same
    // bytes, and pixels of three bytes those of four with alpha 255.
    const int sw = 97, sh = 61;
    std::vector<std::uint8_t> noise(std::size_t(sw) * sh * 4), flat(noise.size(), 200), opaque(noise.size()),
        three(std::size_t(sw) * sh * 3);
    std::uint32_t state = 12345;
    for (std::uint8_t& v : noise) {
        state = state * 1664525u + 1013904223u;
        v = std::uint8_t(state >> 24);
    }
    // The same colours once with alpha 255 and once without alpha, so the results of both layouts
    // can be compared byte for byte.
    for (std::size_t i = 0; i < std::size_t(sw) * sh; ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            opaque[i * 4 + c] = three[i * 3 + c] = noise[i * 4 + c];
        opaque[i * 4 + 3] = 255;
    }
    // Output width and height, source pixels per output pixel, offset and lobes. A scale above 1
    // shrinks: 21 columns at 1.7 span about 36 of the 97 source columns. Below 1 it enlarges.
    const std::tuple<int, int, double, double, int> cases[] = {
        {21, 13, 1.7, 0.2, 2}, {37, 23, 1.0, 0.3, 2}, {83, 51, 1.13, 0.37, 2}, {61, 40, 0.55, -0.4, 2},
        {9, 5, 3.9, 0.0, 3},   {23, 14, 3.9, 1.0, 3}, {1, 1, 1.0, 5.0, 2},     {53, 33, 1.6, 0.15, 2},
        {31, 19, 2.5, 0.1, 2}, {35, 20, 2.7, 0.3, 3}, {41, 25, 1.95, 0.0, 5},  {37, 90, 0.6, 0.1, 2}};
    for (const auto& [ow, oh, scale, offset, lobes] : cases) {
        const AxisTaps h = makeAxisTaps(ow, scale, offset, sw, lobes);
        // The scale is multiplied by 61 / 97, so the two axes are filtered with different steps
        // and the tap counts can differ between them.
        const AxisTaps v = makeAxisTaps(oh, scale * sh / sw, offset, sh, lobes);
        for (const std::vector<std::uint8_t>* source : {&noise, &flat}) {
            std::vector<std::uint8_t> out(std::size_t(ow) * oh * 4), baseline(out.size()), avx2(out.size());
            // Shared by the three calls, so leftovers of one run must not change the next.
            std::vector<float> scratch;
            resampleSeparable(source->data(), sw, sh, sw * 4, h, v, out.data(), ow * 4, scratch);
            // The switches stay set until they are turned off, so each goes back right after its
            // call; otherwise the next comparison would run a path against itself.
            useBaselineResample(true);
            resampleSeparable(source->data(), sw, sh, sw * 4, h, v, baseline.data(), ow * 4, scratch);
            useBaselineResample(false);
            useAvx2Resample(true);
            resampleSeparable(source->data(), sw, sh, sw * 4, h, v, avx2.data(), ow * 4, scratch);
            useAvx2Resample(false);
            EXPECT_EQ(out, baseline) << ow << " x " << oh << " at scale " << scale;
            EXPECT_EQ(avx2, baseline) << ow << " x " << oh << " at scale " << scale;
            int worst = 0;
            for (int y = 0; y < oh; ++y)
                for (int x = 0; x < ow; ++x)
                    for (int c = 0; c < 4; ++c) {
                        // The reference applies the same weights as one two-dimensional sum in
                        // double precision. The taps of output row y start at y * v.taps, and
                        // index names the source row or column each weight belongs to.
                        double sum = 0;
                        for (int j = 0; j < v.taps; ++j)
                            for (int i = 0; i < h.taps; ++i)
                                sum += double(v.weight[std::size_t(y) * v.taps + j]) *
                                       h.weight[std::size_t(x) * h.taps + i] *
                                       (*source)[(std::size_t(v.index[std::size_t(y) * v.taps + j]) * sw +
                                                  std::size_t(h.index[std::size_t(x) * h.taps + i])) *
                                                     4 +
                                                 std::size_t(c)];
                        // The filter's lobes can be negative, so sums may leave 0 to 255 next to
                        // sharp edges and are clamped before rounding.
                        const int expected = int(std::lround(std::clamp(sum, 0.0, 255.0)));
                        worst = std::max(worst, std::abs(out[(std::size_t(y) * ow + x) * 4 + c] - expected));
                    }
            // Noise may be off by one, from the rounding of float sums. The flat picture may not:
            // its weights have to add up to one closely enough that 200 stays 200.
            EXPECT_LE(worst, source == &flat ? 0 : 1) << ow << " x " << oh << " at scale " << scale;
        }
        // Opaque ones, said to be so, need no alpha filtered.
        std::vector<std::uint8_t> four(std::size_t(ow) * oh * 4), fromThree(four.size()),
            baselineThree(four.size()), saidOpaque(four.size());
        std::vector<float> scratch;
        resampleSeparable(opaque.data(), sw, sh, sw * 4, h, v, four.data(), ow * 4, scratch);
        resampleSeparable(three.data(), sw, sh, sw * 3, h, v, fromThree.data(), ow * 4, scratch, 3);
        resampleSeparable(opaque.data(), sw, sh, sw * 4, h, v, saidOpaque.data(), ow * 4, scratch, 4, true);
        useBaselineResample(true);
        resampleSeparable(three.data(), sw, sh, sw * 3, h, v, baselineThree.data(), ow * 4, scratch, 3);
        useBaselineResample(false);
        // All are held against the four-byte result with its alpha filtered, so the shortcuts have
        // to give alpha 255 as well as the same colours.
        EXPECT_EQ(fromThree, four) << ow << " x " << oh << " at scale " << scale;
        EXPECT_EQ(baselineThree, four) << ow << " x " << oh << " at scale " << scale;
        EXPECT_EQ(saidOpaque, four) << ow << " x " << oh << " at scale " << scale;
    }
}

TEST_F(EngineTest, CameraPicturesStandUprightAndADamagedExifIsNoCrash)
{
    // A 2:1 JPEG, its left half red, its right half blue, with the EXIF a
    // camera writes: orientation 6 (turned a quarter clockwise), 8 (a
    // quarter counter-clockwise) and 2 (mirrored) at 320 x 180.
    const std::string plain = dir.file("plain.jpg");
    ASSERT_TRUE(vantel::test::writeJpeg(plain, 200, 100,
                                        [](int x, int, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r) {
                                            b = x < 100 ? 0 : 255, g = 0, r = x < 100 ? 255 : 0;
                                        }));
    struct Case {
        int orientation;
        // The edges a case leaves empty are not checked: the turned pictures are told by top and
        // bottom, the mirrored one by left and right.
        Pixel top, bottom, left, right; // at the middle of each edge of the picture
    };
    const Pixel red{0, 0, 255}, blue{255, 0, 0};
    const Case cases[] = {
        {6, red, blue, {}, {}},
        {8, blue, red, {}, {}},
        {2, {}, {}, blue, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        // Before "::" the compiler looks for namespaces and types alone, so this finds the
        // namespace although the fixture has a method called picture.
        picture::test::CameraExif camera;
        camera.orientation = c.orientation;
        // Each case overwrites the same file. That works because renderFrame uses a new cache each
        // time and so decodes the file again.
        const std::string path =
            dir.write("camera.jpg", picture::test::afterSoi(testsupport::readFile(plain),
                                                            picture::test::exifSegment(camera)));
        const auto show =
            parseShow(InfileText().picture(-100000, 0, 1, vantel::test::uriOf(path), "#00ff00").text(1),
                      settings(320, 180));
        const auto frame = renderFrame(show, 0);
        if (c.orientation == 2) {
            expectNear(at(frame, 320, 40, 90), c.left, 40, "left");
            // Not turned, the 2:1 picture is 320 x 160 and fills the width, so the samples lie
            // inside it near either side. The tolerance of 40 allows for JPEG's losses.
            expectNear(at(frame, 320, 280, 90), c.right, 40, "right");
        } else {
            // 90 x 180 in the middle.
            expectNear(at(frame, 320, 160, 20), c.top, 40, "top");
            expectNear(at(frame, 320, 160, 160), c.bottom, 40, "bottom");
            expectNear(at(frame, 320, 100, 90), {0, 255, 0}, 0, "beside it");
        }
    }
    // The damaged input is drawn as the picture it holds (its scan is cut
    // short: libjpeg fills it with grey), fitted over the colour, not as a
    // placeholder, which fills the frame and writes the name in white.
    const std::string damaged = std::string(PICTURE_BAD_INPUT) + "/damaged-exif.jpg";
    // Without this a missing file would fail further down as a placeholder, which looks like a
    // fault in the decoding.
    ASSERT_TRUE(std::filesystem::exists(damaged)) << damaged;
    const auto show =
        parseShow(InfileText().picture(-100000, 0, 1, vantel::test::uriOf(damaged), "#00ff00").text(1),
                  settings(160, 90));
    const auto frame = renderFrame(show, 0);
    expectNear(at(frame, 160, 3, 45), {0, 255, 0}, 0, "beside the picture");
    int white = 0;
    for (int i = 0; i < 160 * 90; ++i)
        white += frame[i * 4] == 255 && frame[i * 4 + 1] == 255 && frame[i * 4 + 2] == 255;
    EXPECT_EQ(white, 0);
}

TEST_F(EngineTest, ThePictureCacheKeepsWithinItsBudget)
{
    // Ten pictures, one a second, each a third of the budget.
    InfileText text;
    // The blue value is twenty times the picture's number, so the first byte of a layer tells
    // which picture it is. The pictures have the frame's size, which makes each layer 320 * 180 *
    // 4 = 230400 bytes.
    for (int i = 0; i < 10; ++i)
        text.picture(
            -100000 + i, i, 1,
            picture(("p" + std::to_string(i) + ".png").c_str(), 320, 180, solid(std::uint8_t(i * 20), 0, 0)),
            "#000000");
    const auto show = parseShow(text.text(10), settings(320, 180));
    const std::uint64_t layer = 320 * 180 * 4;
    PictureCache cache(show, 3 * layer);
    // Holds on to every layer, so the ones the cache has let go still exist. heldBytes() has to
    // count what the cache itself keeps and not what is alive.
    std::vector<std::shared_ptr<const Layer>> seen;
    for (std::int32_t i = 0; i < 10; ++i) {
        seen.push_back(cache.get(i));
        ASSERT_TRUE(seen.back());
        EXPECT_EQ(seen.back()->pixels[0], i * 20);
        EXPECT_LE(cache.heldBytes(), 3 * layer) << i;
    }
    // Picture 5 on screen: it stays while later ones come and go.
    cache.dropBefore(5 * 25);
    const auto onScreen = cache.get(5);
    for (std::int32_t i = 6; i < 10; ++i)
        EXPECT_EQ(cache.get(i)->pixels[0], i * 20);
    // The same pointer and not just the same pixels: the layer stayed in the cache while four
    // others passed through a budget of three.
    EXPECT_EQ(cache.get(5), onScreen);
    EXPECT_LE(cache.heldBytes(), 3 * layer);
    // Dropped ones come back decoded again.
    EXPECT_EQ(cache.get(6)->pixels[0], 120);
    // The end of the show, which leaves no picture that is still needed.
    cache.dropBefore(10 * 25);
    EXPECT_EQ(cache.heldBytes(), 0u);
}

namespace {

// A credits drawer whose base64 text names the layout: "fade" two pages
// over a black background, "fadeover" the same transparent, "scroll<n>" a
// transparent page n screens high (n + 2 strips) with a white band on the
// page's middle rows. Pages are white with alpha 255 on their left half.
std::int32_t drawTestCredits(void*, const char* base64, std::size_t length, const char*, std::int32_t width,
                             std::int32_t height, std::int32_t layer, VantelCreditsLayout* layout,
                             std::uint8_t* pixels, std::int32_t stride)
{
    const std::string name(base64, length);
    const bool scroll = name.rfind("scroll", 0) == 0;
    const int screens = scroll ? std::atoi(name.c_str() + 6) : 0;
    layout->fading = !scroll;
    layout->transparent = name != "fade";
    layout->duration = 10;
    layout->layerCount = scroll ? screens + 2 : 2;
    layout->travel = scroll ? (screens + 1.0) * height : 0;
    // A negative layer asks for the layout alone. It is filled in above on each call, and no
    // pixels are touched.
    if (layer < 0)
        return 1;
    // The background: alpha alone is written, so its colour is the black of a buffer that starts
    // out as zeros.
    if (layer == 0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[y * stride + x * 4 + 3] = 255;
        return 1;
    }
    for (int y = 0; y < height; ++y) {
        // Strip rows in the page's rows, which begin one screen down.
        const int pageRow = (layer - 1) * height + y - height;
        const bool band = scroll ? std::abs(pageRow - screens * height / 2) < 2 : true;
        // The scrolling band spans the whole width; the fading pages keep their right half empty
        // so that the background can be checked there.
        for (int x = 0; x < (scroll ? width : width / 2); ++x)
            if (band)
                std::memset(pixels + y * stride + x * 4, 255, 4);
    }
    return 1;
}

std::vector<std::uint8_t> composed(const CreditsLayers& credits, double t, int width, int height, bool& shown)
{
    // Filled with 7 so that a pixel composeCredits leaves unwritten does not pass for black or
    // transparent.
    std::vector<std::uint8_t> out(std::size_t(width) * height * 4, 7);
    shown = composeCredits(credits, t, width, height, out.data());
    return out;
}

} // namespace

TEST(Credits, FadingPagesFollowTheEnvelopeOverTheirBackground)
{
    const CreditsDrawer drawer{&drawTestCredits, nullptr};
    const auto opaque = drawCredits(drawer, "fade", "", 32, 18);
    const auto over = drawCredits(drawer, "fadeover", "", 32, 18);
    ASSERT_TRUE(opaque && over);
    ASSERT_TRUE(opaque->background);
    EXPECT_FALSE(over->background);
    // Two pages of 5 s, fades of 0.5 s: u = F / 2 gives 270 sin(45°) = 190,
    // capped at 120 over the show; the page's middle its maximum.
    struct Case {
        double t;
        int opaqueValue, overAlpha;
    } cases[] = {{0.25, 190, 120}, {2.5, 255, 120}, {5.25, 190, 120}, {7.5, 255, 120}};
    // Row 9, column 4 lies in the white half of the page and column 28 in the empty one; + 2 picks
    // red and + 3 alpha. The time 5.25 s is 0.25 s into the second page and so gives the values of
    // 0.25 s again.
    for (const Case& c : cases) {
        bool shown = false;
        const auto a = composed(*opaque, c.t, 32, 18, shown);
        EXPECT_TRUE(shown);
        EXPECT_EQ(a[(9 * 32 + 4) * 4 + 2], c.opaqueValue) << c.t;
        EXPECT_EQ(a[(9 * 32 + 4) * 4 + 3], 255) << c.t;
        EXPECT_EQ(a[(9 * 32 + 28) * 4 + 2], 0) << "the page's empty half shows the background";
        EXPECT_EQ(a[(9 * 32 + 28) * 4 + 3], 255);
        const auto b = composed(*over, c.t, 32, 18, shown);
        EXPECT_EQ(b[(9 * 32 + 4) * 4 + 3], c.overAlpha) << c.t;
        EXPECT_EQ(b[(9 * 32 + 28) * 4 + 3], 0);
    }
    int page = -1, alpha = -1;
    EXPECT_TRUE(creditsPageAt(2, 10, 0.25, 120, page, alpha));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(alpha, 120);
    // With a cap of 255 the envelope itself comes through, 190, where the cap of 120 hid it above.
    EXPECT_TRUE(creditsPageAt(2, 10, 5.25, 255, page, alpha));
    EXPECT_EQ(page, 1);
    EXPECT_EQ(alpha, 190);
    // Past the last page: the background alone, nothing over the show.
    bool shown = false;
    const auto past = composed(*opaque, 10.5, 32, 18, shown);
    EXPECT_TRUE(shown);
    EXPECT_EQ(past[(9 * 32 + 4) * 4 + 2], 0);
    EXPECT_EQ(past[(9 * 32 + 4) * 4 + 3], 255);
    // The pixels are not looked at here: without a background there is nothing to show, and the
    // returned flag says so.
    composed(*over, 10.5, 32, 18, shown);
    EXPECT_FALSE(shown);
}

TEST(Credits, ScrollingPagesMoveThroughTheFrameUnderTheCap)
{
    const int W = 40, H = 24;
    const auto credits = drawCredits({&drawTestCredits, nullptr}, "scroll3", "", W, H);
    ASSERT_TRUE(credits);
    // Three screens of page plus an empty one above and below. The strips are counted from 0 here
    // while the drawer counts them from 1, its layer 0 being the background.
    ASSERT_EQ(credits->layers.size(), 5u);
    EXPECT_FALSE(credits->layers[0]) << "a strip that shows nothing is not kept";
    // Returns the highest alpha and the first row that has it; row stays -1 in a frame that is
    // wholly transparent.
    auto brightest = [&](const std::vector<std::uint8_t>& frame, int& row) {
        int best = 0;
        row = -1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (frame[(std::size_t(y) * W + x) * 4 + 3] > best)
                    best = frame[(std::size_t(y) * W + x) * 4 + 3], row = y;
        return best;
    };
    bool shown = false;
    int row = 0;
    EXPECT_EQ(brightest(composed(*credits, 0, W, H, shown), row), 0) << "the view starts above the page";
    EXPECT_EQ(brightest(composed(*credits, 10, W, H, shown), row), 0) << "and ends below it";
    // Halfway, the view has moved 48 of the 96 rows. The band, at rows 59 to 61 of the strips,
    // then shows at rows 11 to 13 of the frame, and the first of them is the one found.
    EXPECT_EQ(brightest(composed(*credits, 5, W, H, shown), row), kCreditsOverlayAlpha);
    EXPECT_NEAR(row, H / 2 - 1, 1) << "the page's middle row in the frame's middle";
    // Steps of 0.37 s move the page by about 3.55 rows, so the view often falls between two rows;
    // mixing neighbours must not exceed the cap either.
    for (double t = 0; t <= 10; t += 0.37)
        EXPECT_LE(brightest(composed(*credits, t, W, H, shown), row), kCreditsOverlayAlpha) << t;
}

TEST_F(EngineTest, CreditsTracksComposeInTheShowAndTallPagesAreRefused)
{
    installCreditsDrawer({&drawTestCredits, nullptr});
    const std::string red = picture("red.png", 16, 9, solid(0, 0, 200));
    // The refusal is reported on stderr and not thrown, so the output is captured from before the
    // parsing until the credits are drawn.
    testing::internal::CaptureStderr();
    const auto show = parseShow(InfileText()
                                    .picture(-100000, 0, 12, red, "#000000")
                                    .credits(10000000, 0, 10, "fade")
                                    .credits(10000002, 10, 1, "scroll65")
                                    .text(12),
                                settings(64, 36));
    drawTitles(*show);
    // The drawer is process-wide and would otherwise stay in place for later tests. The frames
    // below need just the layers already drawn.
    installCreditsDrawer({});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("taller than 64 screens"), std::string::npos) << log;
    // 2.5 s: page 1 at full alpha over the opaque background.
    const auto frame = renderFrame(show, 62);
    EXPECT_EQ(at(frame, 64, 10, 18).r, 255);
    EXPECT_EQ(at(frame, 64, 50, 18).r, 0) << "the background hides the picture";
    // The refused page draws nothing: the picture shows.
    EXPECT_NEAR(at(renderFrame(show, 262), 64, 10, 18).r, 200, 2);
}
