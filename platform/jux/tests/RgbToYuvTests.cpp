// The converter's own 32-bit RGB to 4:2:0 conversion: every code path
// against exact arithmetic, flat colours against their standard values, and
// the image converter node against swscale's output of before.
#include "JuxTestSupport.h"
#include "RgbToYuv.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

using namespace juxtest;
using jux::Matrix;
using jux::RgbToYuvCode;

namespace {

// Best is left out because the tests want each path by name. The loops over this array skip the
// paths haveRgbToYuvCode turns down, so a run covers just what is reported as present.
constexpr RgbToYuvCode codes[] = {RgbToYuvCode::Plain, RgbToYuvCode::Sse2, RgbToYuvCode::Avx2,
                                  RgbToYuvCode::Avx512};

// Whatever is not one of the first three reads as "avx512", Best included, so a new entry in codes
// needs its own case here or its traces carry the wrong name.
const char* codeName(RgbToYuvCode c)
{
    return c == RgbToYuvCode::Plain  ? "plain"
           : c == RgbToYuvCode::Sse2 ? "sse2"
           : c == RgbToYuvCode::Avx2 ? "avx2"
                                     : "avx512";
}

// A B,G,R,x picture (or R,G,B,x) with rows of a given length and start,
// top-down or bottom-up in memory.
struct Picture {
    int width, height;
    int stride;
    // When set, the top row of the picture is the last one in memory.
    bool bottomUp;
    std::vector<uint8_t> bytes;
    size_t offset;
    // y counts from the top of the picture whichever way the rows lie. With height 3 and bottomUp,
    // row(0) starts at offset + 2 * stride and row(2) at offset.
    uint8_t* row(int y) { return bytes.data() + offset + size_t(bottomUp ? height - 1 - y : y) * stride; }
    uint8_t* pixel(int x, int y) { return row(y) + 4 * x; }
    // Goes together with row(0) as the start: adding this to the address of one row gives the next
    // row down the picture, so it is negative for bottom-up rows.
    int linesize() const { return bottomUp ? -stride : stride; }
};

// The offset moves the first row away from the start of the vector, which is how a test gets
// unaligned rows. The block ends right after the last row's pad, and its bytes start out as zero.
Picture makePicture(int width, int height, int pad, size_t offset, bool bottomUp = false)
{
    Picture p{width, height, width * 4 + pad, bottomUp, {}, offset};
    p.bytes.assign(offset + size_t(p.stride) * height, 0);
    return p;
}

// Destination planes with rows longer than the picture, filled with a
// marker so that writes past a row's end show.
constexpr uint8_t marker = 0xa5;
// Chroma sizes round up, so an odd last column or row still has its own sample: a 3x5 picture has
// 2x3 chroma samples, with strides of 10 for luma and 7 for chroma.
struct Planes {
    int width, height;
    int stride[3];
    std::vector<uint8_t> plane[3];

    Planes(int w, int h) : width(w), height(h)
    {
        stride[0] = w + 7;
        stride[1] = stride[2] = (w + 1) / 2 + 5;
        for (int i = 0; i < 3; ++i)
            plane[i].assign(size_t(stride[i]) * (i ? (h + 1) / 2 : h), marker);
    }
    uint8_t at(int i, int x, int y) const { return plane[i][size_t(y) * stride[i] + x]; }
    // Looks at the bytes between the end of each row and the start of the next, the last row's
    // included, in all three planes. The samples themselves are not looked at.
    bool paddingIntact() const
    {
        for (int i = 0; i < 3; ++i) {
            int w = i ? (width + 1) / 2 : width, h = i ? (height + 1) / 2 : height;
            for (int y = 0; y < h; ++y)
                for (int x = w; x < stride[i]; ++x)
                    if (at(i, x, y) != marker)
                        return false;
        }
        return true;
    }
};

// Wraps the caller's memory in two frames for one call of the converter and returns its result.
// The frames only borrow the pixels, so src and dst must outlive the call, and nothing is copied
// on the way in or out.
bool convert(Picture& src, AVPixelFormat fmt, Planes& dst, Matrix m, bool full, RgbToYuvCode code,
             bool oneThread = false)
{
    AVFrame* in = av_frame_alloc();
    AVFrame* out = av_frame_alloc();
    in->format = fmt;
    in->width = src.width;
    in->height = src.height;
    // The top row of the picture, not the start of the block; with a negative linesize the
    // converter steps back through memory from here.
    in->data[0] = src.row(0);
    in->linesize[0] = src.linesize();
    out->format = AV_PIX_FMT_YUV420P;
    out->width = dst.width;
    out->height = dst.height;
    for (int i = 0; i < 3; ++i) {
        out->data[i] = dst.plane[i].data();
        out->linesize[i] = dst.stride[i];
    }
    bool ok = jux::convertRgb32ToYuv420(in, out, m, full, code, oneThread);
    // No buffer references were set on the frames, so this frees the frame structures alone and
    // the pixels stay with their vectors.
    av_frame_free(&in);
    av_frame_free(&out);
    return ok;
}

// Exact Y, Cb, Cr of R, G, B values in 0..255 (averages allowed), clamped.
struct Exact {
    double y, u, v;
};
// Works in floating point and does not round, so callers compare with a tolerance. BT.709 red in
// limited range: y is 0.2126, giving Y = 16 + 219 * 0.2126 = 62.56, Cb = 102.34 and Cr = 240,
// which flatCases lists as 63, 102, 240.
Exact exact(double r, double g, double b, Matrix m, bool full)
{
    // Only the red and blue weights are kept; green gets what is left of 1, so white comes to
    // exactly 1 and greys have no chroma.
    double kr = m == Matrix::BT709 ? 0.2126 : 0.299, kb = m == Matrix::BT709 ? 0.0722 : 0.114;
    double y = (kr * r + (1 - kr - kb) * g + kb * b) / 255;
    // The divisors bring both differences to -0.5..0.5. For pure blue y equals kb, so cb is (1 -
    // kb) / (2 * (1 - kb)) = 0.5.
    double cb = (b / 255 - y) / (2 * (1 - kb)), cr = (r / 255 - y) / (2 * (1 - kr));
    auto clamp = [](double v) { return std::clamp(v, 0.0, 255.0); };
    // Full range needs the clamp: pure blue gives Cb = 128 + 127.5 = 255.5, past what a byte
    // holds. Limited range stays within 16..235 and 16..240 by itself.
    if (full)
        return {clamp(255 * y), clamp(128 + 255 * cb), clamp(128 + 255 * cr)};
    return {16 + 219 * y, 128 + 224 * cb, 128 + 224 * cr};
}

struct SizeCase {
    const char* label;
    int width, height;
    int pad;       // bytes past each source row
    size_t offset; // of the first row in its block: rows need not be aligned
    bool bottomUp = false;
};

// Odd widths such as 33, 95 and 101 leave columns over after any even step, and odd heights leave
// a last row without a partner. The labels become test names, so they must be unique and use only
// letters, digits and underscores.
const SizeCase sizeCases[] = {
    {"1x1", 1, 1, 0, 0},
    {"3x5", 3, 5, 4, 1},
    {"2x2", 2, 2, 0, 0},
    {"33x3", 33, 3, 0, 3},
    {"64x36", 64, 36, 0, 0},
    {"95x17", 95, 17, 12, 2},
    {"101x5", 101, 5, 4, 2},
    {"64x36_bottom_up", 64, 36, 8, 1, true},
    {"1280x720", 1280, 720, 4 * 37, 5},
};

class RgbToYuvSizes : public ::testing::TestWithParam<SizeCase> {};

// Noise, in both byte orders, with both matrices and ranges: every luma
// sample within 1 of its exact value, every chroma sample within 1 of the
// exact value of its block's average, nothing written past a row.
TEST_P(RgbToYuvSizes, EverySampleIsWithinOneOfTheExactValue)
{
    const SizeCase& c = GetParam();
    Picture src = makePicture(c.width, c.height, c.pad, c.offset, c.bottomUp);
    // The seed depends on the size alone, so a failure repeats with the same picture, and every
    // code path gets the same input. The noise also fills the offset, the pads and the fourth byte
    // of each pixel, none of which may count as colour.
    std::mt19937 random(uint32_t(c.width * 7919 + c.height));
    for (auto& byte : src.bytes)
        byte = uint8_t(random());
    for (RgbToYuvCode code : codes) {
        if (!jux::haveRgbToYuvCode(code))
            continue;
        for (AVPixelFormat fmt : {AV_PIX_FMT_BGRA, AV_PIX_FMT_RGB0}) {
            const bool redFirst = fmt == AV_PIX_FMT_RGB0;
            for (Matrix m : {Matrix::BT601, Matrix::BT709}) {
                for (bool full : {false, true}) {
                    SCOPED_TRACE(std::string(codeName(code)) + " " + av_get_pix_fmt_name(fmt) + " " +
                                 (m == Matrix::BT709 ? "bt709" : "bt601") + (full ? " full" : " limited"));
                    Planes dst(c.width, c.height);
                    ASSERT_TRUE(convert(src, fmt, dst, m, full, code));
                    EXPECT_TRUE(dst.paddingIntact());
                    // Adds to out instead of setting it, so the caller must zero it first. That
                    // lets the chroma loop below sum a whole block with it. Green is byte 1 in
                    // both orders.
                    auto rgb = [&](int x, int y, double* out) {
                        const uint8_t* p = src.pixel(x, y);
                        out[0] += p[redFirst ? 0 : 2];
                        out[1] += p[1];
                        out[2] += p[redFirst ? 2 : 0];
                    };
                    int bad = 0;
                    std::string first;
                    // bad++ is reached only for a sample that is off by more than 1. It yields 0
                    // the first time, so that sample is described in first; later ones are counted
                    // and return early. One line is reported instead of thousands.
                    auto check = [&](const char* what, int x, int y, int got, double want) {
                        if (std::fabs(got - want) <= 1 || bad++)
                            return;
                        first = std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y) +
                                ": " + std::to_string(got) + " for " + std::to_string(want);
                    };
                    for (int y = 0; y < c.height; ++y)
                        for (int x = 0; x < c.width; ++x) {
                            double s[3] = {0, 0, 0};
                            rgb(x, y, s);
                            check("Y", x, y, dst.at(0, x, y), exact(s[0], s[1], s[2], m, full).y);
                        }
                    for (int y = 0; y < (c.height + 1) / 2; ++y)
                        for (int x = 0; x < (c.width + 1) / 2; ++x) {
                            double s[3] = {0, 0, 0};
                            // Counts the pixels of the block that lie inside the picture, so edge
                            // blocks are averaged over what they have. In the 3x5 picture, block
                            // 0,2 has two pixels and block 1,2 only pixel 2,4.
                            int n = 0;
                            for (int dy = 0; dy < 2 && 2 * y + dy < c.height; ++dy)
                                for (int dx = 0; dx < 2 && 2 * x + dx < c.width; ++dx, ++n)
                                    rgb(2 * x + dx, 2 * y + dy, s);
                            // The average is taken over R, G and B before the conversion, so the
                            // full range clamp acts on the block's value and not on its single
                            // pixels.
                            Exact e = exact(s[0] / n, s[1] / n, s[2] / n, m, full);
                            check("Cb", x, y, dst.at(1, x, y), e.u);
                            check("Cr", x, y, dst.at(2, x, y), e.v);
                        }
                    EXPECT_EQ(bad, 0) << "first: " << first;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RgbToYuvSizes, ::testing::ValuesIn(sizeCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Large pictures go in bands to the converter's threads: the same bytes as
// one thread, odd sizes and bottom-up rows included, also with several
// callers at once.
TEST(RgbToYuvBands, GiveTheBytesOfOneThread)
{
    // These labels are only used in the trace. The cases cover an odd size with unaligned rows,
    // bottom-up rows, and a smaller picture.
    for (const SizeCase& c :
         {SizeCase{"1281x723", 1281, 723, 12, 3}, SizeCase{"1280x720_up", 1280, 720, 0, 0, true},
          SizeCase{"320x240", 320, 240, 0, 0}}) {
        SCOPED_TRACE(c.label);
        Picture src = makePicture(c.width, c.height, c.pad, c.offset, c.bottomUp);
        std::mt19937 random(uint32_t(c.width + c.height));
        for (auto& byte : src.bytes)
            byte = uint8_t(random());
        Planes one(c.width, c.height);
        // The reference: the same Best code with oneThread set, so a difference further down comes
        // from the split into bands or from the callers disturbing each other.
        ASSERT_TRUE(convert(src, AV_PIX_FMT_BGRA, one, Matrix::BT709, false, RgbToYuvCode::Best, true));
        // All four are made before the first thread starts, so the references the threads hold
        // stay valid. Each caller writes to its own planes, while src is shared by all of them.
        std::vector<Planes> banded(4, Planes(c.width, c.height));
        std::vector<std::thread> callers;
        for (Planes& planes : banded)
            callers.emplace_back([&] {
                // Repeating the conversion into the same planes gives the callers more chance to
                // overlap. A failed check here lets the thread go on to its end.
                for (int i = 0; i < 3; ++i)
                    EXPECT_TRUE(
                        convert(src, AV_PIX_FMT_BGRA, planes, Matrix::BT709, false, RgbToYuvCode::Best));
            });
        // The planes may be read only once every caller is done.
        for (std::thread& caller : callers)
            caller.join();
        // Compares whole vectors, so the marker bytes past each row must match too, not just the
        // samples.
        for (const Planes& planes : banded)
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(planes.plane[i] == one.plane[i]) << "plane " << i;
    }
}

struct FlatCase {
    const char* label;
    uint8_t r, g, b;
    Matrix m;
    bool full;
    uint8_t y, u, v;
};

// The values are the exact results rounded to whole numbers. Grey 128 in limited range is 16 + 219
// * 128 / 255 = 125.93, so 126; full range BT.601 blue has its Cb of 255.5 held at 255.
const FlatCase flatCases[] = {
    {"709_white", 255, 255, 255, Matrix::BT709, false, 235, 128, 128},
    {"709_black", 0, 0, 0, Matrix::BT709, false, 16, 128, 128},
    {"709_grey", 128, 128, 128, Matrix::BT709, false, 126, 128, 128},
    {"709_red", 255, 0, 0, Matrix::BT709, false, 63, 102, 240},
    {"709_green", 0, 255, 0, Matrix::BT709, false, 173, 42, 26},
    {"709_blue", 0, 0, 255, Matrix::BT709, false, 32, 240, 118},
    {"601_white", 255, 255, 255, Matrix::BT601, false, 235, 128, 128},
    {"601_red", 255, 0, 0, Matrix::BT601, false, 81, 90, 240},
    {"601_green", 0, 255, 0, Matrix::BT601, false, 145, 54, 34},
    {"601_blue", 0, 0, 255, Matrix::BT601, false, 41, 240, 110},
    {"709_full_white", 255, 255, 255, Matrix::BT709, true, 255, 128, 128},
    {"709_full_black", 0, 0, 0, Matrix::BT709, true, 0, 128, 128},
    {"709_full_green", 0, 255, 0, Matrix::BT709, true, 182, 30, 12},
    {"601_full_red", 255, 0, 0, Matrix::BT601, true, 76, 85, 255},
    {"601_full_blue", 0, 0, 255, Matrix::BT601, true, 29, 255, 107},
};

class RgbToYuvFlat : public ::testing::TestWithParam<FlatCase> {};

// An odd size that has full steps of every code path and edges.
TEST_P(RgbToYuvFlat, FlatColoursGiveTheirStandardValues)
{
    const FlatCase& c = GetParam();
    for (RgbToYuvCode code : codes) {
        if (!jux::haveRgbToYuvCode(code))
            continue;
        for (AVPixelFormat fmt : {AV_PIX_FMT_BGR0, AV_PIX_FMT_RGBA}) {
            SCOPED_TRACE(std::string(codeName(code)) + " " + av_get_pix_fmt_name(fmt));
            const bool redFirst = fmt == AV_PIX_FMT_RGBA;
            Picture src = makePicture(67, 7, 0, 0);
            for (int y = 0; y < src.height; ++y)
                for (int x = 0; x < src.width; ++x) {
                    uint8_t* p = src.pixel(x, y);
                    p[0] = redFirst ? c.r : c.b;
                    p[1] = c.g;
                    p[2] = redFirst ? c.b : c.r;
                    // Differs from pixel to pixel, so if this byte leaked into the colour the
                    // planes would no longer be flat.
                    p[3] = uint8_t(x * 37 + y); // ignored
                }
            Planes dst(src.width, src.height);
            ASSERT_TRUE(convert(src, fmt, dst, c.m, c.full, code));
            const uint8_t want[3] = {c.y, c.u, c.v};
            for (int i = 0; i < 3; ++i) {
                int w = i ? (dst.width + 1) / 2 : dst.width, h = i ? (dst.height + 1) / 2 : dst.height;
                // Unlike the noise test there is no tolerance here: each sample must equal the
                // table's value.
                int wrong = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        wrong += dst.at(i, x, y) != want[i];
                EXPECT_EQ(wrong, 0) << "plane " << i << ", first sample " << int(dst.at(i, 0, 0));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, RgbToYuvFlat, ::testing::ValuesIn(flatCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- through the image converter node ----

// A sink that asks for 4:2:0 pictures and keeps the planes of each (those
// of the first apart), their times and whether the end came after them.
struct YuvSink {
    // Must be set before the sink is added to a graph: addYuvSink puts them in the port's
    // description, and yuvSinkWork works out the plane sizes from them.
    int width = 0, height = 0;
    std::vector<uint8_t> plane[3];
    // Set by the first picture even if its layout is then refused, so a test has to look at error
    // as well.
    bool got = false;
    // Grows together with times, so index n means the same picture in both. A refused picture
    // leaves an empty entry.
    std::vector<std::vector<uint8_t>> pictures; // the planes one after the other
    std::vector<double> times;
    // Stays at -1 until the end comes, which tests use as the sign to go on working.
    int picturesAtEnd = -1; // how many had come when the end came
    std::string error;
};

// Empties the queue on each call. An end mark only records how many pictures came before it; an
// entry with data has its layout checked and its rows copied without their padding, so that the
// result can be compared byte for byte with tightly packed planes.
int yuvSinkWork(JUXPortConnector* connector)
{
    auto* sink = static_cast<YuvSink*>(jux_portConnectorGetUserData(connector));
    Held<JUXList> q(jux_portConnectorGetQueue(connector));
    while (jux_listGetEntryCount(q) > 0) {
        Held<JUXValue> value(jux_listRemoveFirst(q));
        Held<JUXTable> t(jux_asTable(value));
        const void* data = nullptr;
        size_t size = 0;
        // Only the first end mark counts; a later one would otherwise overwrite the number.
        if (t && jux_tableGetInt(t, "endofstream", 0) && sink->picturesAtEnd < 0)
            sink->picturesAtEnd = int(sink->pictures.size());
        if (!t || jux_tableGetInt(t, "endofstream", 0) || !jux_tableGetData(t, "data", &data, &size, 0, 0))
            continue;
        // Taken before got changes, since the copy loop needs to know whether this is the picture
        // that also goes into plane.
        const bool first = !sink->got;
        sink->got = true;
        sink->times.push_back(jux_tableGetDouble(t, "presentationtime", -1));
        sink->pictures.emplace_back();
        const char* layout = jux_tableGetString(t, "yuv.layout");
        if (!layout || std::string(layout) != "yuv420p") {
            sink->error = "not 4:2:0";
            continue;
        }
        // The planes follow each other in the block, both chroma planes
        // with rows of one length.
        int w = sink->width, h = sink->height, ch = (h + 1) / 2;
        size_t luma = size_t(jux_tableGetInt(t, "linedelta", 0));
        // Only the luma stride is given, so the chroma stride comes from what is left of the
        // block. For 320x241 with a luma stride of 320 and 115840 bytes: (115840 - 77120) / (2 *
        // 121) = 160. The division drops a remainder, which the sum in the next check then shows
        // up.
        size_t chroma = (size - luma * h) / (2 * ch);
        if (luma < size_t(w) || chroma < size_t(w + 1) / 2 || luma * h + 2 * chroma * ch != size) {
            sink->error = "unexpected plane layout";
            continue;
        }
        const uint8_t* p = static_cast<const uint8_t*>(data);
        const uint8_t* starts[3] = {p, p + luma * h, p + luma * h + chroma * ch};
        for (int i = 0; i < 3; ++i) {
            int pw = i ? (w + 1) / 2 : w, ph = i ? ch : h;
            size_t stride = i ? chroma : luma;
            for (int y = 0; y < ph; ++y) {
                if (first)
                    sink->plane[i].insert(sink->plane[i].end(), starts[i] + y * stride,
                                          starts[i] + y * stride + pw);
                sink->pictures.back().insert(sink->pictures.back().end(), starts[i] + y * stride,
                                             starts[i] + y * stride + pw);
            }
        }
    }
    return 1;
}

// Runs when the sink's port is connected. It hands the YuvSink on from the port to the connector,
// where yuvSinkWork looks for it, so the port's user data must be set before the connection is
// made.
int yuvSinkConnect(JUXPort* port, JUXPortConnector* connector)
{
    Held<JUXList> q(jux_portConnectorGetQueue(connector));
    // With room for one entry, pictures cannot pile up in front of the sink.
    jux_listSetMaxEntryCount(q, 1);
    jux_portConnectorSetWorkFunc(connector, yuvSinkWork);
    jux_portConnectorSetUserData(connector, jux_portGetUserData(port));
    return 1;
}

// Returns the ID of the new input port, for jux_graphCreateConnection. The port keeps the address
// of sink, so the object must stay where it is while the graph works.
uint64_t addYuvSink(JUXGraph* graph, YuvSink& sink, const char* matrix, const char* range)
{
    Held<JUXNode> node(jux_graphAddNewNode(graph, "yuvsink"));
    Held<JUXPort> port(jux_nodeAddNewPort(node, JUX_PORT_IN, "yuvsink.in"));
    Held<JUXTable> d(jux_newTable(nullptr));
    jux_tableSetString(d, "portclass", "data");
    jux_tableSetString(d, "mediatype", "video");
    jux_tableSetString(d, "format", "yuv.planar");
    jux_tableSetString(d, "yuv.layout", "yuv420p");
    // The matrix and range are part of what the sink asks for, so a test picks the conversion here
    // and not on the converter node.
    jux_tableSetString(d, "colormatrix", matrix);
    jux_tableSetString(d, "colorrange", range);
    jux_tableSetInt(d, "width", sink.width);
    jux_tableSetInt(d, "height", sink.height);
    Held<JUXValue> dv(jux_asValue(d));
    jux_portSetDescription(port, dv);
    jux_portSetUserData(port, &sink);
    jux_portSetOnConnectFunc(port, yuvSinkConnect);
    return jux_portGetID(port);
}

// The converter's swscale set-up: bicubic, the matrix on both sides.
std::vector<uint8_t> swscalePlanes(const std::vector<uint8_t>& bgra, int w, int h, Matrix m, bool full)
{
    SwsContext* ctx = sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                                     nullptr, nullptr);
    const int* table = sws_getCoefficients(m == Matrix::BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    // The RGB side is always full range; only the YUV side follows full. Brightness 0 and 1 << 16,
    // which is 1.0 in 16.16 fixed point, for contrast and saturation leave the picture unchanged.
    sws_setColorspaceDetails(ctx, table, 1, table, full ? 1 : 0, 0, 1 << 16, 1 << 16);
    int cw = (w + 1) / 2, ch = (h + 1) / 2;
    // Three planes without padding, the same order and packing the sink's copies have. For 320x241
    // that is 77120 + 2 * 160 * 121 = 115840 bytes.
    std::vector<uint8_t> out(size_t(w) * h + 2 * size_t(cw) * ch);
    uint8_t* dst[4] = {out.data(), out.data() + size_t(w) * h, out.data() + size_t(w) * h + size_t(cw) * ch,
                       nullptr};
    int dstStride[4] = {w, cw, cw, 0};
    const uint8_t* src[4] = {bgra.data(), nullptr, nullptr, nullptr};
    int srcStride[4] = {w * 4, 0, 0, 0};
    sws_scale(ctx, src, srcStride, 0, h, dst, dstStride);
    sws_freeContext(ctx);
    return out;
}

struct NodeCase {
    const char* label;
    int width, height;
    // Used twice: as the sink's request and to choose the matrix of the swscale reference.
    const char* matrix; // the one players assume at that height
    const char* range;
};

// Widths are even: at an odd width swscale's last chroma column averages in
// the pixel after the row's end.
const NodeCase nodeCases[] = {
    {"hd_limited", 1280, 720, "bt709", "limited"},
    {"sd_full", 320, 241, "bt601", "full"},
};

class RgbToYuvNode : public ::testing::TestWithParam<NodeCase> {};

// A smooth picture comes out of the image converter within 2 of what
// swscale made of it.
TEST_P(RgbToYuvNode, MatchesSwscaleOnASmoothPicture)
{
    const NodeCase& c = GetParam();
    const int w = c.width, h = c.height;
    std::vector<uint8_t> bgra(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bgra[(size_t(y) * w + x) * 4];
            // Blue rises from left to right, green from top to bottom and red along the diagonal,
            // each from 0 to 255. Neighbours differ little, so swscale's bicubic chroma and a
            // plain block average come out close, which they would not on noise. The divisors need
            // a picture more than one pixel wide and high.
            p[0] = uint8_t(255 * x / (w - 1));
            p[1] = uint8_t(255 * y / (h - 1));
            p[2] = uint8_t(255 * (x + y) / (w + h - 2));
            p[3] = 255;
        }
    testsupport::TempDir dir;
    VideoSourceSpec spec;
    spec.width = w;
    spec.height = h;
    spec.frames = 1;
    spec.rawFile = dir.write("gradient.bgra", std::string(bgra.begin(), bgra.end()));

    Context ctx;
    Held<JUXGraph> g(jux_newGraph(ctx, JUX_GRAPH_ENCODING));
    YuvSink sink;
    sink.width = w;
    sink.height = h;
    uint64_t sinkPort = addYuvSink(g, sink, c.matrix, c.range);
    uint64_t conv = jux_graphDirectCreateNode(g, "ffmpeg05.imageconverter", nullptr);
    // The receiving port comes first and the giving port second, here and in the connection to the
    // source below.
    ASSERT_TRUE(
        jux_graphCreateConnection(g, sinkPort, jux_graphFindNodePort(g, conv, "ffmpeg05.imageconvert.out")))
        << ctx.lastError();
    ASSERT_TRUE(jux_graphCreateConnection(g, jux_graphFindNodePort(g, conv, "ffmpeg05.imageconvert.in"),
                                          addVideoSource(g, spec)))
        << ctx.lastError();
    // The limit makes a graph that never delivers fail at the check after the loop instead of
    // hanging the test.
    for (int i = 0; i < 100 && !sink.got; ++i)
        ASSERT_TRUE(jux_graphWork(g)) << ctx.lastError();
    ASSERT_TRUE(sink.got);
    ASSERT_EQ(sink.error, "");

    const Matrix m = std::string(c.matrix) == "bt709" ? Matrix::BT709 : Matrix::BT601;
    std::vector<uint8_t> before = swscalePlanes(bgra, w, h, m, std::string(c.range) == "full");
    // Start of the current plane in the packed reference; it moves on by the size of each plane
    // the sink kept.
    size_t offset = 0;
    for (int i = 0; i < 3; ++i) {
        int worst = 0;
        for (size_t k = 0; k < sink.plane[i].size(); ++k)
            worst = std::max(worst, std::abs(int(sink.plane[i][k]) - int(before[offset + k])));
        offset += sink.plane[i].size();
        EXPECT_LE(worst, 2) << "plane " << i;
    }
    // The kept planes together must be as long as the reference, so a short plane cannot pass
    // unnoticed.
    EXPECT_EQ(offset, before.size());
}

INSTANTIATE_TEST_SUITE_P(Pictures, RgbToYuvNode, ::testing::ValuesIn(nodeCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The converter's own planes of a B,G,R,A picture, one after the other.
std::vector<uint8_t> ownPlanes(std::vector<uint8_t>& bgra, int w, int h, Matrix m, bool full)
{
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::vector<uint8_t> planes(size_t(w) * h + 2 * size_t(cw) * ch);
    AVFrame* in = av_frame_alloc();
    AVFrame* out = av_frame_alloc();
    in->format = AV_PIX_FMT_BGRA;
    in->width = out->width = w;
    in->height = out->height = h;
    in->data[0] = bgra.data();
    in->linesize[0] = w * 4;
    out->format = AV_PIX_FMT_YUV420P;
    out->data[0] = planes.data();
    out->data[1] = planes.data() + size_t(w) * h;
    out->data[2] = out->data[1] + size_t(cw) * ch;
    out->linesize[0] = w;
    out->linesize[1] = out->linesize[2] = cw;
    const bool ok = jux::convertRgb32ToYuv420(in, out, m, full);
    av_frame_free(&in);
    av_frame_free(&out);
    return ok ? planes : std::vector<uint8_t>();
}

// A graph of a program source of `frames` pictures, the image converter and
// a 4:2:0 sink.
struct ConverterGraph {
    explicit ConverterGraph(int frames) : graph(jux_newGraph(ctx, JUX_GRAPH_ENCODING))
    {
        spec.frames = frames;
        // The size has to be in the sink before addYuvSink, which copies it into the port's
        // description.
        sink.width = spec.width;
        sink.height = spec.height;
        const uint64_t sinkPort = addYuvSink(graph, sink, "bt601", "limited");
        const uint64_t conv = jux_graphDirectCreateNode(graph, "ffmpeg05.imageconverter", nullptr);
        // The second connection is only tried if the first was made. The result is kept for the
        // test to check, as a constructor cannot use ASSERT_TRUE.
        connected =
            jux_graphCreateConnection(graph, sinkPort,
                                      jux_graphFindNodePort(graph, conv, "ffmpeg05.imageconvert.out")) &&
            jux_graphCreateConnection(graph, jux_graphFindNodePort(graph, conv, "ffmpeg05.imageconvert.in"),
                                      addVideoSource(graph, spec));
    }

    // Members are set up in the order they are declared, and the graph is made from ctx, so ctx
    // must stay above it.
    Context ctx;
    VideoSourceSpec spec;
    Held<JUXGraph> graph;
    YuvSink sink;
    bool connected = false;
};

// Pictures are converted one ahead while the sink takes the one before:
// every picture still comes out, in order, each as converted alone, and the
// end only after the last.
TEST(RgbToYuvNodeAhead, EveryPictureInOrderThenTheEnd)
{
    ConverterGraph g(7);
    ASSERT_TRUE(g.connected) << g.ctx.lastError();
    // Works until the end mark arrives, not just the seventh picture; if it never does,
    // picturesAtEnd is still -1 and the check below fails.
    for (int i = 0; i < 100 && g.sink.picturesAtEnd < 0; ++i)
        ASSERT_TRUE(jux_graphWork(g.graph)) << g.ctx.lastError();
    ASSERT_EQ(g.sink.error, "");
    ASSERT_EQ(g.sink.pictures.size(), 7u);
    EXPECT_EQ(g.sink.picturesAtEnd, 7);
    for (int n = 0; n < 7; ++n) {
        std::vector<uint8_t> bgra;
        // The overload from the test support, which fills bgra with picture n of the source, not
        // the one defined above.
        makePicture(g.spec, n, bgra);
        // Pictures are 0.04 apart, so picture 3 is due at 0.12. A swapped or repeated picture
        // shows here as well as in the bytes.
        EXPECT_DOUBLE_EQ(g.sink.times[size_t(n)], n / 25.0);
        // Exact equality, since both sides come from the same conversion. Matrix and range must
        // match what ConverterGraph asks of the sink.
        EXPECT_EQ(g.sink.pictures[size_t(n)],
                  ownPlanes(bgra, g.spec.width, g.spec.height, Matrix::BT601, false))
            << "picture " << n;
    }
}

// A picture after which nothing comes for now (its source paused) is not
// held back for the next.
TEST(RgbToYuvNodeAhead, TheLastPictureSoFarComesOutWhenNothingFollows)
{
    // Far more pictures than the few slices below can use up, so the source falls silent because
    // it is paused and not because it has ended.
    ConverterGraph g(50);
    ASSERT_TRUE(g.connected) << g.ctx.lastError();
    const uint64_t sourceId = jux_graphFindNode(g.graph, "testvideo");
    Held<JUXNode> source;
    // jux_graphFindNode gives only an ID, so the node itself is found by going through the graph's
    // nodes until one has that ID.
    for (int i = 0; i < jux_graphGetNodeCount(g.graph) && !source; ++i) {
        Held<JUXNode> node(jux_graphGetNode(g.graph, i));
        if (jux_nodeGetID(node) == sourceId)
            source = std::move(node);
    }
    ASSERT_TRUE(source);
    // One slice: the source gives picture 0 and the converter takes it.
    ASSERT_TRUE(jux_graphWork(g.graph)) << g.ctx.lastError();
    jux_nodeSetFinishedForNow(source, 1);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(jux_graphWork(g.graph)) << g.ctx.lastError();
    // No picture would mean that the converter still holds it back for a next one; more than one
    // would mean that the source was not paused in time.
    ASSERT_EQ(g.sink.pictures.size(), 1u);
    EXPECT_DOUBLE_EQ(g.sink.times[0], 0.0);
}

} // namespace
