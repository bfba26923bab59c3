// Every format name encoded from generated pictures and tone, checked with
// the FFmpeg tools; colour handling; bad settings; two contexts at once.
#include "EncodeRecipes.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

using namespace juxtest;

namespace {

// The static local runs both haveTool checks on the first call and keeps the answer for the whole
// process. Tests that inspect their output with ffprobe or ffmpeg ask here first and skip when
// either one is missing.
bool toolsPresent()
{
    static const bool present = haveTool("ffprobe") && haveTool("ffmpeg");
    return present;
}

// One row describes one encode and what ffprobe must report about it. width and height are the
// output size; when the source size or rate differs, the graph has to resize or convert the rate.
// audioCodec is only compared when audio is true, so rows without sound leave it empty.
struct FormatCase {
    const char* label;
    const char* format;
    int width, height;
    int sourceWidth, sourceHeight, sourceRate;
    double seconds;
    bool twoPass;
    bool audio;
    int sampleRate;
    const char* videoCodec;
    const char* audioCodec;
    const char* colorSpace; // what the stream says, "" for no label
};

// The mpeg1_resized row is the one that changes both size and rate: 640 x 480 at 30 pictures a
// second goes in, 352 x 288 at 25 must come out. m2ts_h264_twopass enlarges 640 x 360 to 1280 x
// 720. A new row needs its own label, because the label becomes the test name.
const FormatCase formatCases[] = {
    {"mpeg2", "mux.mpeg2", 352, 288, 352, 288, 25, 2.0, false, true, 44100, "mpeg2video", "mp2", "bt470bg"},
    {"mpeg2_twopass", "mux.mpeg2", 352, 288, 352, 288, 25, 2.0, true, true, 48000, "mpeg2video", "mp2",
     "bt470bg"},
    {"mpeg2_ac3", "mux.mpeg2.ac3", 352, 288, 352, 288, 25, 2.0, false, true, 48000, "mpeg2video", "ac3",
     "bt470bg"},
    {"mpeg1_resized", "mux.mpeg1", 352, 288, 640, 480, 30, 2.0, false, true, 44100, "mpeg1video", "mp2", ""},
    {"avi_twopass", "mux.avi", 320, 240, 320, 240, 25, 2.0, true, true, 44100, "mpeg4", "mp3", ""},
    {"avi_noaudio", "mux.avi", 320, 240, 320, 240, 25, 1.0, false, false, 44100, "mpeg4", "", ""},
    {"m2ts_mpeg2", "mux.m2ts.mpeg2.lpcm", 1280, 720, 1280, 720, 25, 1.0, false, true, 48000, "mpeg2video",
     "pcm_bluray", "bt709"},
    {"m2ts_h264_twopass", "mux.m2ts.h264.lpcm", 1280, 720, 640, 360, 25, 1.0, true, true, 44100, "h264",
     "pcm_bluray", "bt709"},
    {"wmv", "wmf", 320, 240, 320, 240, 25, 2.0, false, true, 44100, "wmv2", "wmav2", ""},
    {"wmv_twopass", "wmf", 320, 240, 320, 240, 25, 2.0, true, true, 44100, "wmv2", "wmav2", ""},
    {"wmv_noaudio", "wmf", 320, 240, 320, 240, 25, 1.0, true, false, 44100, "wmv2", "", ""},
};

// Only path strings are copied into the job, so the TempDir has to stay alive until the encode and
// the checks on its files are done.
EncodeJob jobFor(const FormatCase& c, const testsupport::TempDir& dir)
{
    EncodeJob job;
    job.format = c.format;
    job.width = c.width;
    job.height = c.height;
    job.source.width = c.sourceWidth;
    job.source.height = c.sourceHeight;
    job.source.rateNum = c.sourceRate;
    // The picture count follows the source's rate, not the output's: 2.0 s at 30 gives 60 source
    // pictures. Rounding keeps a product that lands just under a whole number from losing a
    // picture.
    job.source.frames = int(std::lround(c.seconds * c.sourceRate));
    job.twoPass = c.twoPass;
    job.audio = c.audio;
    job.tone.sampleRate = c.sampleRate;
    job.tone.seconds = c.seconds;
    // Rows 1280 or more wide get 8,192,000 bits per second, the smaller ones 1,536,000.
    job.bitrate = c.width >= 1280 ? 8000 * 1024 : 1500 * 1024;
    // The name holds a space, so each row also runs with a path that needs quoting or escaping.
    // AVI and M2TS rows end in .mpg too: the container follows from job.format, not from the
    // extension.
    job.output = dir.file(std::string("out ") + c.label + (std::string(c.format) == "wmf" ? ".wmv" : ".mpg"));
    job.tempDir = dir.path().string();
    return job;
}

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, WritesAFileThatProbesAndDecodes)
{
    if (!toolsPresent())
        GTEST_SKIP() << "ffprobe/ffmpeg not installed";
    const FormatCase& c = GetParam();
    testsupport::TempDir dir;
    // Locals are destroyed in reverse order, so the context is gone before the folder that holds
    // its files is removed.
    Context ctx;
    EncodeJob job = jobFor(c, dir);
    EncodeResult r = runEncode(ctx, job);
    // This must stop the test, since the checks below all read the finished file. The context's
    // log is printed with the error because it can hold more than the last message.
    ASSERT_TRUE(r.ok) << r.error << "\n" << ctx.log();

    Probe p = probe(job.output);
    ASSERT_TRUE(p.ok);
    const ProbedStream* v = p.video();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->codec, c.videoCodec);
    EXPECT_EQ(v->width, c.width);
    EXPECT_EQ(v->height, c.height);
    EXPECT_EQ(v->frameRate, "25/1");
    // The output is expected at 25 pictures a second whatever the source had. For mpeg1_resized,
    // 60 pictures at 30 become lround(2.0 * 25) = 50.
    int expectedFrames = int(std::lround(c.seconds * 25));
    EXPECT_EQ(v->frames, expectedFrames);
    // ASF counts its preroll into the file's duration (FFmpeg's own files too).
    if (p.duration > 0 && p.formatName != "asf") {
        // One picture lasts 0.04 s at this rate and 0.03 s more is allowed, so a 2.0 s encode
        // passes between 1.93 and 2.07 s.
        EXPECT_NEAR(p.duration, c.seconds, 0.04 + 0.03) << "format duration";
    }
    // This tests the first character, so an empty string skips the check. A row with "" therefore
    // does not prove that the stream has no label.
    if (*c.colorSpace) {
        EXPECT_EQ(v->colorSpace, c.colorSpace);
    }
    const ProbedStream* a = p.audio();
    if (c.audio) {
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->codec, c.audioCodec);
        EXPECT_EQ(a->channels, 2);
    } else {
        // A job without audio must give a file with no audio stream at all, not a silent one.
        EXPECT_EQ(a, nullptr);
    }
    // Both helpers return their findings as text, and an empty string means none. Comparing with
    // "" makes the failure message show what was found.
    EXPECT_EQ(decodeErrors(job.output), "");
    EXPECT_EQ(videoTimestampFaults(job.output, expectedFrames), "");

    // Only the output remains: the stream file next to it is never written,
    // and a two-pass encode leaves its stream and log in the temp folder.
    EXPECT_FALSE(std::filesystem::exists(job.output + ".video"));
    if (c.twoPass && std::string(c.format) != "wmf") {
        // The first-pass files carry the output's name without its folder. For "out
        // avi_twopass.mpg" the test looks for "out avi_twopass.mpg.video.first" and "out
        // avi_twopass.mpg.video.firstpass". The wmf format is left out of this check.
        std::string base = dir.file(job.output.substr(job.output.find_last_of('/') + 1));
        EXPECT_TRUE(std::filesystem::exists(base + ".video.first"));
        EXPECT_TRUE(std::filesystem::exists(base + ".video.firstpass"));
    }
}

// GoogleTest accepts only letters, digits and underscores in these generated names and needs them
// to be unique, which limits what a label may contain.
INSTANTIATE_TEST_SUITE_P(Formats, FormatTest, ::testing::ValuesIn(formatCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A PES packet's time stamps belong to the picture whose picture start code
// begins in it. Intra pictures are encoded at rising sizes until a PES
// boundary falls among a picture's sequence and GOP headers (which once gave
// that PES the next picture's stamps); every encode keeps every time.
TEST(ProgramStreams, APacketBoundaryAmongAPicturesHeadersKeepsItsTime)
{
    if (!toolsPresent())
        GTEST_SKIP() << "ffprobe/ffmpeg not installed";
    for (const char* format : {"mux.mpeg1", "mux.mpeg2"}) {
        SCOPED_TRACE(format);
        int split = 0, encodes = 0;
        // The sweep ends at the first encode that shows the split, or after 40 tries. The
        // increment runs before the condition is tested again, so encodes counts the successful
        // try as well.
        for (; encodes < 40 && split == 0; ++encodes) {
            testsupport::TempDir dir;
            Context ctx;
            EncodeJob job;
            job.format = format;
            job.source.frames = 25;
            // Steps of 16 keep the width a whole number of macroblocks, from 320 up to 944 on the
            // fortieth try. Source and output share the width, so it is not resized.
            job.width = job.source.width = 320 + 16 * encodes;
            // Every second encode adds sound, whose packets are interleaved with the video and so
            // shift where the packet boundaries fall.
            job.audio = encodes % 2 == 1;
            // A group of one picture makes each picture an intra picture with its own headers in
            // front, which gives a boundary many chances to fall among them.
            job.gopSize = 1;
            // The rate climbs from 614,400 to at most 4,488,192 bits per second, changing the
            // picture sizes and with them the boundary positions.
            job.bitrate = (600 + 97 * encodes) * 1024;
            job.output = dir.file("intra.mpg");
            EncodeResult r = runEncode(ctx, job);
            ASSERT_TRUE(r.ok) << r.error;
            split = picturesWithHeadersAcrossPackets(job.output);
            // The time stamps are checked on each try, also those without a split, and a failure
            // here does not end the sweep.
            EXPECT_EQ(videoTimestampFaults(job.output, 25), "") << "at " << job.bitrate << " bit/s";
        }
        std::printf("%s: a PES boundary among a picture's headers after %d encodes\n", format, encodes);
        // Without this check the test could pass although the situation it is about never came up.
        EXPECT_GT(split, 0) << "no encode had a PES boundary among a picture's headers";
    }
}

// The first picture as the FFmpeg tool decodes it (as players do), BGRA.
std::vector<uint8_t> firstPicture(const std::string& path)
{
    // The trailing "-" sends the raw picture to standard output, where runTool collects it. There
    // is no header, just four bytes a pixel, so a failed decode shows up as a wrong size in the
    // caller.
    ToolResult r = runTool({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-frames:v", "1", "-f",
                            "rawvideo", "-pix_fmt", "bgra", "-"});
    return std::vector<uint8_t>(r.out.begin(), r.out.end());
}

struct ColourCase {
    const char* label;
    const char* format;
    int width, height;
};

class ColourTest : public ::testing::TestWithParam<ColourCase> {};

// Players decode with the matrix the stream says, or BT.601 without a label:
// the decoded colour must be the colour that went in.
TEST_P(ColourTest, DecodedColourMatchesTheSource)
{
    if (!toolsPresent())
        GTEST_SKIP() << "ffprobe/ffmpeg not installed";
    const ColourCase& c = GetParam();
    testsupport::TempDir dir;
    Context ctx;
    EncodeJob job;
    job.format = c.format;
    job.width = c.width;
    job.height = c.height;
    job.source.width = c.width;
    job.source.height = c.height;
    job.source.frames = 5;
    // With the bars off, the pixel in the middle is expected to have the colour that frameColour
    // gives for picture 0.
    job.source.bars = false;
    job.audio = false;
    job.bitrate = 6000 * 1024;
    job.output = dir.file(std::string("colour.") + c.label);
    job.tempDir = dir.path().string();
    EncodeResult r = runEncode(ctx, job);
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<uint8_t> pic = firstPicture(job.output);
    // The size must be right before the pixel is indexed: an empty or short decode would otherwise
    // be read past its end.
    ASSERT_EQ(pic.size(), size_t(c.width) * c.height * 4);
    // This is the byte offset of the middle pixel. For 720 x 576 it is (288 * 720 + 360) * 4 =
    // 830,880. The cast comes first so that the multiplication is done in size_t.
    size_t centre = (size_t(c.height / 2) * c.width + c.width / 2) * 4;
    uint8_t b, g, rr;
    frameColour(0, b, g, rr);
    // The bytes are in the order blue, green, red, alpha; alpha is not compared. Four steps leave
    // room for rounding and compression, while a mixed-up matrix moves strong colours further than
    // that.
    EXPECT_NEAR(pic[centre + 0], b, 4);
    EXPECT_NEAR(pic[centre + 1], g, 4);
    EXPECT_NEAR(pic[centre + 2], rr, 4);
}

// formatCases expects bt709 from MPEG-2 at 1280 x 720 and bt470bg at the smaller size, but no
// label from avi and wmf. These rows therefore cover both matrices with a label, and large
// pictures without one.
const ColourCase colourCases[] = {
    {"wmv_hd", "wmf", 1280, 720},
    {"mpeg2_hd", "mux.mpeg2", 1280, 720},
    {"mpeg2_sd", "mux.mpeg2", 720, 576},
    {"avi_hd", "mux.avi", 1280, 720},
};

INSTANTIATE_TEST_SUITE_P(Colours, ColourTest, ::testing::ValuesIn(colourCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(EncodeFailures, ABadSettingFailsCleanlyWithoutAFile)
{
    struct Case {
        const char* label;
        const char* format;
        int width, height;
        int64_t bitrate;
        const char* expected; // part of the last error
    };
    // Each row has one bad value and is otherwise usable, so the word looked for in the error
    // shows which check fired. The zero bitrate is tried on both encoder paths, the muxer formats
    // and wmf.
    const Case cases[] = {
        {"zero bitrate", "mux.mpeg2", 352, 288, 0, "bitrate"},
        {"odd size", "mux.mpeg2", 351, 288, 1000000, "size"},
        {"wmv zero bitrate", "wmf", 320, 240, 0, "bitrate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempDir dir;
        Context ctx;
        EncodeJob job;
        job.format = c.format;
        job.width = c.width;
        job.height = c.height;
        job.source.frames = 3;
        job.audio = false;
        job.bitrate = c.bitrate;
        job.output = dir.file("bad.out");
        job.tempDir = dir.path().string();
        EncodeResult r = runEncode(ctx, job);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
        // The reason has to reach the log as well as the last error, since a later failure can
        // replace the last error.
        EXPECT_NE(ctx.log().find(c.expected), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(job.output));
    }
}

TEST(EncodeFailures, AnOutputFileThatCannotBeCreatedFailsTheSlice)
{
    testsupport::TempDir dir;
    Context ctx;
    EncodeJob job;
    job.format = "mux.mpeg2";
    job.width = 352;
    job.height = 288;
    job.source.frames = 3;
    job.audio = false;
    // The folder "missing folder" is not created by anyone, so opening the output has to fail. The
    // settings themselves are fine, which keeps this apart from the bad-setting cases.
    job.output = dir.file("missing folder/out.mpg");
    job.tempDir = dir.path().string();
    EncodeResult r = runEncode(ctx, job);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot create the file"), std::string::npos) << r.error;
}

TEST(EncodeFailures, AMissingFirstPassLogFailsTheSecondPass)
{
    testsupport::TempDir dir;
    Context ctx;
    // The graph is wired by hand instead of through runEncode, because runEncode would run the
    // first pass and so write the log whose absence is tested.
    Held<JUXGraph> g(jux_newGraph(ctx, JUX_GRAPH_ENCODING));
    uint64_t enc = jux_graphDirectCreateNode(g, "ffmpeg05.encoder", nullptr);
    uint64_t writer = jux_graphDirectCreateNode(g, "filewriter", nullptr);
    EncodeJob job;
    job.format = "mux.mpeg2";
    Held<JUXTable> cd(jux_newTable(ctx));
    // Pass 2 makes the encoder depend on a statistics file, and the URI names one that does not
    // exist in the new folder.
    JUXTable* stream = videoStreamTable(job, "mpeg2.video", 2, fileUri(dir.file("no.log")));
    Held<JUXValue> sv(jux_asValue(stream));
    // The value keeps its own reference to the table, so the one returned by videoStreamTable is
    // given up here. The value is still used on the next line.
    jux_release(stream);
    jux_tableSet(cd, "contentdescription", sv);
    jux_tableSetString(cd, "uri", fileUri(dir.file("s.video")).c_str());
    uint64_t cdNode = 0;
    ASSERT_TRUE(jux_graphAddNewStaticCommandNode(g, "write", cd, "command:write", &cdNode));
    ASSERT_TRUE(jux_graphCreateConnection(g, jux_graphFindNodePort(g, writer, "filewriter.commandin"),
                                          jux_graphFindNodePort(g, cdNode, "command:write")));
    // Both passes' graphs are built before the first runs: the statistics are
    // read when the first picture comes, and their absence fails that slice.
    ASSERT_TRUE(jux_graphCreateConnection(g, jux_graphFindNodePort(g, writer, "filewriter.datain"),
                                          jux_graphFindNodePort(g, enc, "ffmpeg05.encoder.out")));
    uint64_t conv = jux_graphDirectCreateNode(g, "ffmpeg05.imageconverter", nullptr);
    ASSERT_TRUE(jux_graphCreateConnection(g, jux_graphFindNodePort(g, enc, "ffmpeg05.encoder.in"),
                                          jux_graphFindNodePort(g, conv, "ffmpeg05.imageconvert.out")));
    VideoSourceSpec spec;
    spec.frames = 5;
    ASSERT_TRUE(jux_graphCreateConnection(g, jux_graphFindNodePort(g, conv, "ffmpeg05.imageconvert.in"),
                                          addVideoSource(g, spec)));
    // All the connections above succeeded; the failure has to come from the running graph.
    EXPECT_FALSE(runToEnd(g));
    EXPECT_NE(ctx.lastError().find("first-pass statistics"), std::string::npos) << ctx.lastError();
    // The file writer was connected and had its target, yet the failed run must not leave that
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.video")));
}

TEST(EncodeThreads, TwoContextsEncodeAtTheSameTime)
{
    if (!toolsPresent())
        GTEST_SKIP() << "ffprobe/ffmpeg not installed";
    testsupport::TempDir dir;
    EncodeResult results[2];
    std::string outputs[2];
    // The lambda captures by reference, but each thread touches only the array slots of its own
    // index, and the main thread reads them after both joins. That is why no lock is needed. The
    // context is created and destroyed inside the thread that uses it.
    auto encode = [&](int i) {
        Context ctx;
        EncodeJob job;
        job.format = i == 0 ? "mux.mpeg2" : "wmf";
        job.width = 320;
        job.height = 240;
        job.source.frames = 25;
        job.tone.seconds = 1.0;
        job.output = outputs[i] = dir.file("thread" + std::to_string(i) + (i ? ".wmv" : ".mpg"));
        job.tempDir = dir.path().string();
        results[i] = runEncode(ctx, job);
    };
    std::thread a(encode, 0), b(encode, 1);
    a.join();
    b.join();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(outputs[i]);
        ASSERT_TRUE(results[i].ok) << results[i].error;
        Probe p = probe(outputs[i]);
        ASSERT_NE(p.video(), nullptr);
        // One picture more or less is accepted here; the exact count is checked by FormatTest.
        EXPECT_NEAR(p.video()->frames, 25, 1);
        EXPECT_EQ(decodeErrors(outputs[i]), "");
    }
}

} // namespace

namespace {

EncodeJob smallJob(const char* format, const testsupport::TempDir& dir, const char* name)
{
    EncodeJob job;
    job.format = format;
    job.width = 320;
    job.height = 240;
    // 20 pictures at 25 a second last 0.8 s, the same as the tone below, so neither stream
    // outlasts the other.
    job.source.frames = 20;
    job.tone.seconds = 0.8;
    job.output = dir.file(name);
    job.tempDir = dir.path().string();
    return job;
}

// The second pass starts only after the first has seen its last picture: the
// positions of the status nodes never go back before the pass changes.
TEST(WindowsMediaEncoder, TakesTheFirstPassToItsEndFirst)
{
    testsupport::TempDir dir;
    Context ctx;
    StatusLog log;
    EncodeJob job = smallJob("wmf", dir, "order.wmv");
    job.twoPass = true;
    job.status = &log;
    EncodeResult r = runEncode(ctx, job);
    ASSERT_TRUE(r.ok) << r.error;
    // Two passes over 20 pictures give 40 entries. A different total would make the index
    // arithmetic below meaningless, so the test stops here.
    ASSERT_EQ(log.positions.size(), 40u);
    for (size_t i = 0; i < log.positions.size(); ++i) {
        // The first member is the pass and the second the time within it. Entry 23 must be pass 1
        // at (23 % 20) / 25 = 0.12 s, so the clock starts again at zero with the second pass.
        EXPECT_EQ(log.positions[i].first, i < 20 ? 0 : 1) << i;
        EXPECT_NEAR(log.positions[i].second, double(i % 20) / 25, 1e-9) << i;
    }
}

// A status node that fails its slice (the user's abort) stops the encode;
// the half-written output is not left behind.
TEST(EncodeFailures, AnAbortedEncodeLeavesNoOutput)
{
    for (const char* format : {"mux.mpeg2", "mux.m2ts.mpeg2.lpcm", "wmf"}) {
        SCOPED_TRACE(format);
        testsupport::TempDir dir;
        // The log and the output path live outside the inner scope: the job points at the log
        // while the context exists, and both are checked after the context is gone.
        StatusLog log;
        log.failAfter = 10;
        EncodeResult r;
        std::string output;
        {
            Context ctx;
            EncodeJob job = smallJob(format, dir, "aborted.out");
            job.status = &log;
            output = job.output;
            r = runEncode(ctx, job);
            // The log belongs to the context, so it is read before the scope ends. It must name
            // the status node that stopped the encode.
            EXPECT_NE(ctx.log().find("juxstatus.0"), std::string::npos);
        }
        EXPECT_FALSE(r.ok);
        // Exactly failAfter positions means that no further picture reached the status node after
        // it failed.
        EXPECT_EQ(log.positions.size(), 10u);
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// Outputs are written under a temporary name beside the target and renamed
// over it only when complete: a failed encode leaves a file that stood at the
// target byte for byte as it was and nothing else in the folder; a finished
// one replaces it.
TEST(EncodeOutputs, TheTargetChangesOnlyWhenTheFileIsComplete)
{
    if (!toolsPresent())
        GTEST_SKIP() << "needs ffprobe and ffmpeg";
    for (const char* format : {"mux.mpeg2", "mux.avi", "mux.m2ts.h264.lpcm", "wmf"}) {
        SCOPED_TRACE(format);
        testsupport::TempDir dir;
        const std::string before = "the user's own file\n";
        const std::string target = dir.write("target.out", before);
        {
            // The log is declared before the context and so outlives it; the job's status pointer
            // refers to it during the encode.
            StatusLog log;
            log.failAfter = 10;
            Context ctx;
            EncodeJob job = smallJob(format, dir, "target.out");
            job.status = &log;
            EXPECT_FALSE(runEncode(ctx, job).ok);
        }
        EXPECT_EQ(testsupport::readFile(target), before);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        // Comparing the whole listing also catches temporary files of names the test does not
        // know. With one expected entry, the unspecified order of directory_iterator does not
        // matter.
        EXPECT_EQ(names, std::vector<std::string>{"target.out"});

        {
            Context ctx;
            // The second encode goes to the same path with no status log to stop it, so it meets
            // the old file at its target and has to replace it.
            EncodeResult r = runEncode(ctx, smallJob(format, dir, "target.out"));
            ASSERT_TRUE(r.ok) << r.error;
        }
        EXPECT_NE(testsupport::readFile(target), before);
        EXPECT_TRUE(probe(target).ok);
        names.clear();
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"target.out"});
    }
}

// The temporary file is created exclusively: a link planted at a name the
// writer might pick is never followed, and the target that is a link is
// replaced by the file, not written through.
TEST(EncodeOutputs, ATargetThatIsALinkIsReplacedNotFollowed)
{
    if (!toolsPresent())
        GTEST_SKIP() << "needs ffprobe and ffmpeg";
    testsupport::TempDir dir;
    const std::string victim = dir.write("victim", "keep me");
    std::filesystem::create_symlink(victim, dir.path() / "link.mpg");
    {
        Context ctx;
        EncodeResult r = runEncode(ctx, smallJob("mux.mpeg2", dir, "link.mpg"));
        ASSERT_TRUE(r.ok) << r.error;
    }
    EXPECT_EQ(testsupport::readFile(victim), "keep me");
    // is_symlink looks at the link itself and does not follow it, so this tells a real file at the
    // target from a link that leads to one.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "link.mpg"));
    EXPECT_TRUE(probe(dir.file("link.mpg")).ok);
}
} // namespace

namespace {

// The muxer's stream ports: there right after its properties arrive, and
// refusing what does not fit.
class MuxerPortsTest : public ::testing::Test {
protected:
    // The later tests start from a muxer that already has its properties. A fatal failure in SetUp
    // makes GoogleTest skip the test body, so no test runs on a half-built graph.
    void SetUp() override
    {
        graph = Held<JUXGraph>(jux_newGraph(ctx, JUX_GRAPH_ENCODING));
        mux = jux_graphDirectCreateNode(graph, "ffmpeg05.muxxer", nullptr);
        Held<JUXTable> t(jux_newTable(ctx));
        jux_tableSetString(t, "portclass", "staticcommand");
        jux_tableSetString(t, "format", "mux.mpeg2");
        // The count is a promise of two streams, here one video and one audio.
        // AStreamThatIsNeverFedFailsTheFirstSlice relies on this number.
        jux_tableSetInt(t, "mux.streamcount", 2);
        jux_tableSetString(t, "uri", fileUri(dir.file("ports.mpg")).c_str());
        uint64_t cmd = 0;
        jux_graphAddNewStaticCommandNode(graph, "read", t, "command::muxxer.properties", &cmd);
        ASSERT_TRUE(jux_graphCreateConnection(graph,
                                              jux_graphFindNodePort(graph, cmd, "command::muxxer.properties"),
                                              port("ffmpeg05.muxxer.commandin")));
    }

    // The id is looked up anew on each call, and 0 means that the port does not exist.
    uint64_t port(const char* name) { return jux_graphFindNodePort(graph, mux, name); }

    // This adds a command node holding a stream description and returns its port, ready to be
    // connected. Anything but "video" gets the audio table. Repeated calls add nodes of the same
    // name, so the port is found through the new node's id.
    uint64_t description(const char* media)
    {
        EncodeJob job;
        JUXTable* stream = std::string(media) == "video" ? videoStreamTable(job, "mpeg2.video", 0, "")
                                                         : audioStreamTable(job, "mp2.audio");
        Held<JUXTable> t(jux_newTable(ctx));
        Held<JUXValue> v(jux_asValue(stream));
        jux_release(stream);
        jux_tableSet(t, "contentdescription", v);
        jux_tableSetString(t, "mediatype", media);
        uint64_t id = 0;
        jux_graphAddNewStaticCommandNode(graph, "write", t, "command:write", &id);
        return jux_graphFindNodePort(graph, id, "command:write");
    }

    // Members are destroyed from the last to the first: the graph goes before its context, and the
    // context before the folder.
    testsupport::TempDir dir;
    Context ctx;
    Held<JUXGraph> graph;
    uint64_t mux = 0;
};

TEST_F(MuxerPortsTest, StreamPortsExistAfterTheProperties)
{
    for (const char* name : {"ffmpeg05.muxxer.video.0.commandin", "ffmpeg05.muxxer.video.0.in",
                             "ffmpeg05.muxxer.audio.0.commandin", "ffmpeg05.muxxer.audio.0.in"})
        EXPECT_NE(port(name), 0u) << name;
}

TEST_F(MuxerPortsTest, PortsThatDoNotFitAreRefused)
{
    EXPECT_FALSE(
        jux_graphCreateConnection(graph, port("ffmpeg05.muxxer.video.0.commandin"), description("audio")));
    EXPECT_NE(ctx.lastError().find("takes a video stream"), std::string::npos) << ctx.lastError();
    // The video description was refused just above, so the stream still has none when the encoder
    // is connected to its data port. The error must point to the command port that has to come
    // first.
    uint64_t enc = jux_graphDirectCreateNode(graph, "ffmpeg05.encoder", nullptr);
    EXPECT_FALSE(jux_graphCreateConnection(graph, port("ffmpeg05.muxxer.video.0.in"),
                                           jux_graphFindNodePort(graph, enc, "ffmpeg05.encoder.out")));
    EXPECT_NE(ctx.lastError().find("command port"), std::string::npos) << ctx.lastError();
}

TEST_F(MuxerPortsTest, AStreamThatIsNeverFedFailsTheFirstSlice)
{
    ASSERT_TRUE(
        jux_graphCreateConnection(graph, port("ffmpeg05.muxxer.video.0.commandin"), description("video")));
    uint64_t enc = jux_graphDirectCreateNode(graph, "ffmpeg05.encoder", nullptr);
    ASSERT_TRUE(jux_graphCreateConnection(graph, port("ffmpeg05.muxxer.video.0.in"),
                                          jux_graphFindNodePort(graph, enc, "ffmpeg05.encoder.out")));
    // One of the two promised streams is missing. That cannot be known while connections are still
    // being made, so it is reported by the first slice, before any output exists.
    EXPECT_EQ(jux_graphWork(graph), 0);
    EXPECT_NE(ctx.lastError().find("expects 2 streams, 1 are connected"), std::string::npos)
        << ctx.lastError();
    EXPECT_FALSE(std::filesystem::exists(dir.file("ports.mpg")));
}

TEST_F(MuxerPortsTest, AFormatOfAnotherMuxerIsRefused)
{
    uint64_t other = jux_graphDirectCreateNode(graph, "m2tsmux", nullptr);
    // The command node goes by the name of its port. It is already connected to the fixture's
    // muxer, and the same properties are now offered to a second kind of muxer.
    uint64_t cmd = jux_graphFindNode(graph, "command::muxxer.properties");
    EXPECT_FALSE(jux_graphCreateConnection(graph, jux_graphFindNodePort(graph, other, "m2tsmux.commandin"),
                                           jux_graphFindNodePort(graph, cmd, "command::muxxer.properties")));
    EXPECT_NE(ctx.lastError().find("cannot write the format 'mux.mpeg2'"), std::string::npos)
        << ctx.lastError();
}

} // namespace
