// The graphs the builders make, read back from the graph XML: node types,
// connections in the order they were made, and the property tables.

#include "WemTestSupport.h"

#include "wem/Encoders.h"
#include "wem/Error.h"
#include "wem/FfmpegGraphBuilder.h"
#include "wem/GraphBuilderFactory.h"
#include "wem/WmfGraphBuilder.h"

#include "orvo/URI.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using orvo::P;
using wemtest::Topology;
using Strings = std::vector<std::string>;

// The text is taken as UTF-8 with its length passed along, so it is not cut at a zero byte.
P<orvo::IURI> uri(const std::string& text)
{
    return orvo::createObject<orvo::CURI>(orvo::String::fromUTF8(text.data(), int(text.size())));
}

// Gives the form in which Topology lists a connection, with the delivering side first, for example
// "testvideo.0:testvideo.0.out>juxstatus.0:juxstatus.0.in". Tests compare these strings as a
// whole, so a change of form has to match the reader in the test support.
std::string link(const std::string& fromNode, const std::string& fromPort, const std::string& toNode,
                 const std::string& toPort)
{
    return fromNode + ":" + fromPort + ">" + toNode + ":" + toPort;
}

// The picture chain of the ffmpeg family, from the sink to the source.
Strings ffmpegVideoLinks(const std::string& sinkNode, const std::string& sinkPort, int status, int source)
{
    // Status node and source carry a number in their type name and in their port names, so a
    // second pass has other names than the first. The remaining nodes of the chain are named alike
    // in both passes.
    std::string statusName = "juxstatus." + std::to_string(status);
    std::string sourceName = "testvideo." + std::to_string(source);
    return {
        link("ffmpeg05.encoder", "ffmpeg05.encoder.out", sinkNode, sinkPort),
        link("framerateconvert", "framerateconvert.out", "ffmpeg05.encoder", "ffmpeg05.encoder.in"),
        link("ffmpeg05.imageresizer", "ffmpeg05.imageresize.out", "framerateconvert", "framerateconvert.in"),
        link("ffmpeg05.imageconverter", "ffmpeg05.imageconvert.out", "ffmpeg05.imageresizer",
             "ffmpeg05.imageresize.in"),
        link(statusName, statusName + ".out", "ffmpeg05.imageconverter", "ffmpeg05.imageconvert.in"),
        link(sourceName, sourceName + ".out", statusName, statusName + ".in")};
}

// The sound chain, also listed from the muxer back to the source. The tone source is number 0 even
// with two passes, because sound is built only in the last graph.
Strings ffmpegAudioLinks(const std::string& muxer, const std::string& dataPort)
{
    return {
        link("ffmpeg05.encoder", "ffmpeg05.encoder.out", muxer, dataPort),
        link("ffmpeg05.audioconvert", "ffmpeg05.audioconvert.out", "ffmpeg05.encoder", "ffmpeg05.encoder.in"),
        link("testtone.0", "testtone.0.out", "ffmpeg05.audioconvert", "ffmpeg05.audioconvert.in")};
}

// Joins the parts in the order given. That order matters, since the result is compared element by
// element with the connections of a graph.
Strings concat(std::initializer_list<Strings> parts)
{
    Strings out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Node types in the order of creation, from the source to the encoder, which is the reverse of the
// order in which the same chain is connected. The numbers are those of a first or single pass;
// NodesConnectionsAndTables replaces them for a second one.
const Strings kFfmpegVideoTypes = {"testvideo.0",           "juxstatus.0",
                                   "ffmpeg05.imageresizer", "ffmpeg05.imageconverter",
                                   "framerateconvert",      "ffmpeg05.encoder"};

class BuilderTopology : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir.path() / "tmp");
        // The 7 is an arbitrary marker that RecordsHandedToThePlugInSource expects back as
        // passThrough.
        factory = wem::createGraphBuilderFactory(context.get(), 7);
        output = uri(juxtest::fileUri(dir.file("show.avi")));
        // The slash at the end matters: names of temporary files are appended to this URI, as
        // tempText() does for the expected values.
        temp = uri(juxtest::fileUri(dir.path().string() + "/tmp/"));
    }

    // Creates a builder of the given kind in the fixture's builder member and builds with it. The
    // builder stays there after the return because the node objects depend on it. The m2ts and
    // h264 kinds take no format argument, so for them the format is ignored here.
    P<wem::CFfmpegEncoder> buildFfmpeg(const char* format, bool twoPass,
                                       std::vector<wem::VideoEncoderInfo> videos,
                                       std::vector<wem::AudioEncoderInfo> audios, const char* kind = "ffmpeg")
    {
        // A std::string, so that the comparisons below look at the text and not at pointers.
        std::string k = kind;
        if (k == "m2ts") {
            factory->createBlurayM2TSGraphBuilder(builder, false, output.get(), temp.get(), twoPass);
        } else if (k == "h264") {
            factory->createBlurayM2TSH264GraphBuilder(builder, false, output.get(), temp.get(), twoPass);
        } else {
            factory->createFfmpegGraphBuilder(builder, false, output.get(), format, temp.get(), twoPass);
        }
        P<wem::IEncoder> encoder;
        builder->build(encoder, videos, audios, 0);
        // If the encoder is of another type the cast gives null and so does the returned pointer;
        // NodesConnectionsAndTables asserts on it before use.
        return P<wem::CFfmpegEncoder>(dynamic_cast<wem::CFfmpegEncoder*>(encoder.get()));
    }

    std::string outputText() const { return juxtest::fileUri(dir.file("show.avi")); }
    std::string tempText(const std::string& name) const
    {
        return juxtest::fileUri(dir.path().string() + "/tmp/" + name);
    }

    // The order of these members is the reverse of their destruction. The builder goes before the
    // context it works in, the source that counts released nodes outlives both, and the directory
    // goes last.
    testsupport::TempDir dir;
    wemtest::ScopedSource source;
    juxtest::Context context;
    P<wem::IGraphBuilderFactory> factory;
    P<wem::IGraphBuilder> builder;
    P<orvo::IURI> output;
    P<orvo::IURI> temp;
};

// One output format with what its graph should look like: the builder kind and format to ask for,
// the muxer with its command and data ports, and the codecs that the builder should derive from
// the format.
struct FfmpegCase {
    const char* label;
    const char* kind;
    const char* format;
    const char* muxer;
    const char* commandPort;
    const char* videoCommand;
    const char* videoData;
    const char* audioCommand;
    const char* audioData;
    const char* videoCodec;
    const char* audioCodec;
};

// The two muxers number their ports differently. ffmpeg05.muxxer counts video and audio
// separately, so both start at 0, while m2tsmux counts streams in one row, with video as stream 0
// and audio as stream 1. For the m2ts kinds the format is what the builder should choose by
// itself.
const FfmpegCase kFfmpegCases[] = {
    {"avi", "ffmpeg", "mux.avi", "ffmpeg05.muxxer", "ffmpeg05.muxxer.commandin",
     "ffmpeg05.muxxer.video.0.commandin", "ffmpeg05.muxxer.video.0.in", "ffmpeg05.muxxer.audio.0.commandin",
     "ffmpeg05.muxxer.audio.0.in", "mpeg4.video", "mp3.audio"},
    {"mpeg1", "ffmpeg", "mux.mpeg1", "ffmpeg05.muxxer", "ffmpeg05.muxxer.commandin",
     "ffmpeg05.muxxer.video.0.commandin", "ffmpeg05.muxxer.video.0.in", "ffmpeg05.muxxer.audio.0.commandin",
     "ffmpeg05.muxxer.audio.0.in", "mpeg1.video", "mp2.audio"},
    {"mpeg2", "ffmpeg", "mux.mpeg2", "ffmpeg05.muxxer", "ffmpeg05.muxxer.commandin",
     "ffmpeg05.muxxer.video.0.commandin", "ffmpeg05.muxxer.video.0.in", "ffmpeg05.muxxer.audio.0.commandin",
     "ffmpeg05.muxxer.audio.0.in", "mpeg2.video", "mp2.audio"},
    {"mpeg2ac3", "ffmpeg", "mux.mpeg2.ac3", "ffmpeg05.muxxer", "ffmpeg05.muxxer.commandin",
     "ffmpeg05.muxxer.video.0.commandin", "ffmpeg05.muxxer.video.0.in", "ffmpeg05.muxxer.audio.0.commandin",
     "ffmpeg05.muxxer.audio.0.in", "mpeg2.video", "ac3.audio"},
    {"m2tsmpeg2", "m2ts", "mux.m2ts.mpeg2.lpcm", "m2tsmux", "m2tsmux.commandin",
     "m2tsmux.muxer.stream.0.commandin", "m2tsmux.muxer.stream.0.data", "m2tsmux.muxer.stream.1.commandin",
     "m2tsmux.muxer.stream.1.data", "mpeg2.video", "lpcm.audio"},
    {"m2tsh264", "h264", "mux.m2ts.h264.lpcm", "m2tsmux", "m2tsmux.commandin",
     "m2tsmux.muxer.stream.0.commandin", "m2tsmux.muxer.stream.0.data", "m2tsmux.muxer.stream.1.commandin",
     "m2tsmux.muxer.stream.1.data", "h264.video", "lpcm.audio"},
};

// GoogleTest finds this function by argument lookup and prints the label for a failed case instead
// of the raw bytes of the struct.
void PrintTo(const FfmpegCase& c, std::ostream* out)
{
    *out << c.label;
}

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FfmpegTopology : public BuilderTopology,
                       public ::testing::WithParamInterface<std::tuple<FfmpegCase, bool>> {};

TEST_P(FfmpegTopology, NodesConnectionsAndTables)
{
    const auto& [c, twoPass] = GetParam();
    bool m2ts = std::string(c.kind) != "ffmpeg";
    wem::VideoEncoderInfo video = wemtest::videoInfo(320, 240, 1000);
    // Set to a value that can be recognised, because the stream table should contain it with one
    // pass and leave it out with two.
    video.bitrateTolerance = 500;
    P<wem::CFfmpegEncoder> encoder;
    // A failed build is caught here so that the message and the log of the error appear in the
    // test output.
    try {
        encoder = buildFfmpeg(c.format, twoPass, {video}, {wemtest::audioInfo()}, c.kind);
    } catch (const wem::CError& e) {
        FAIL() << e.getMessage() << "\n" << e.getLog();
    }
    ASSERT_TRUE(encoder);
    ASSERT_EQ(encoder->getGraphCount(), twoPass ? 2u : 1u);

    // The graph with the muxer is the last one: index 0 with one pass, index 1 with two, where
    // index 0 is the analysing pass.
    Topology main = wemtest::readTopology(encoder->getGraph(encoder->getGraphCount() - 1));
    // With two passes the first graph has already used number 0 for its source and its status
    // node, so the main graph gets testvideo.1 and juxstatus.1.
    int status = twoPass ? 1 : 0;
    // The expected order of creation is the muxer and its command node, then the picture chain
    // with its command, then the sound chain with its own.
    Strings types = {c.muxer, "staticcommand.read"};
    for (std::string t : kFfmpegVideoTypes) {
        // Only the two numbered names change; the other types are taken over as they are.
        types.push_back(t == "testvideo.0"   ? "testvideo." + std::to_string(status)
                        : t == "juxstatus.0" ? "juxstatus." + std::to_string(status)
                                             : t);
    }
    types.insert(types.end(), {"staticcommand.write", "testtone.0", "ffmpeg05.encoder", "staticcommand.write",
                               "ffmpeg05.audioconvert"});
    EXPECT_EQ(main.nodeTypes, types);
    // The muxer's own command is connected first. For each stream the command link then comes
    // before the data chain, video before audio.
    Strings links =
        concat({{link("command::muxxer.properties", "command::muxxer.properties", c.muxer, c.commandPort),
                 link("command:write", "command:write", c.muxer, c.videoCommand)},
                ffmpegVideoLinks(c.muxer, c.videoData, status, status),
                {link("command:write", "command:write", c.muxer, c.audioCommand)},
                ffmpegAudioLinks(c.muxer, c.audioData)});
    EXPECT_EQ(main.connections, links);

    // The stream count of 2 is one video and one audio entry. The order of the keys is part of the
    // comparison.
    EXPECT_EQ(main.table("command::muxxer.properties"),
              (Strings{"portclass=staticcommand", std::string("format=") + c.format, "mux.streamcount=2",
                       "uri=" + outputText()}));
    // The second pass names the log that the first one wrote, so both tables must carry the same
    // loguri and differ in the pass number.
    std::string passKeys =
        twoPass ? "twopass.loguri=" + tempText("show.avi.video.firstpass") + ",twopass.pass=2," : "";
    // Of the formats here only those with mpeg2.video get B-frame keys, with a count of 1; mpeg1,
    // mpeg4 and h264 get none.
    std::string bframes =
        std::string(c.videoCodec) == "mpeg2.video" ? "usebframes=1,bframe.countpernonbframe=1," : "";
    std::string tolerance = twoPass ? "" : "bitrate.tolerance=500,";
    // Both m2ts kinds carry the mpeg2 profile keys, also the one whose codec is h264.video.
    std::string profile = m2ts ? ",mpeg2.profile=4,mpeg2.profile.level=6" : "";
    // The video bitrate is multiplied by 1024: 1000 becomes 1024000, and the maximum is twice
    // that, 2048000. The optional parts bring their own commas, so an empty one leaves no gap in
    // the list.
    std::string videoTable =
        std::string("contentdescription={portclass=data,mediatype=video,format=") + c.videoCodec +
        ",bitrate=1024000,bitrate.min=0,bitrate.max=2048000,pixelaspectratio=0 1/1,width=320," +
        "height=240,framerate=0 25/1," + bframes + "gopsize=12," + tolerance + passKeys +
        "vbr=1,vbvbuffersize=1835008" + profile + "}";
    // There are two tables named command:write; index 0 belongs to the video stream and index 1 to
    // the audio stream, in the order of creation.
    EXPECT_EQ(main.table("command:write", 0),
              (Strings{videoTable, "uri=" + outputText() + ".video", "mediatype=video"}));
    // The audio bitrate is written as given, 128, without the factor of 1024 that the video
    // bitrate gets. Unlike the video table, this one has no uri entry.
    EXPECT_EQ(
        main.table("command:write", 1),
        (Strings{std::string("contentdescription={portclass=data,mediatype=audio,format=") + c.audioCodec +
                     ",bitrate=128,samplerate=44100,channels=2,pcm.framesperpacket=240,languageiso639=mul}",
                 "mediatype=audio"}));

    // The first pass has neither muxer nor sound: the picture chain ends in a file writer, and its
    // source and status node have number 0.
    if (twoPass) {
        Topology first = wemtest::readTopology(encoder->getGraph(0));
        Strings firstTypes = kFfmpegVideoTypes;
        firstTypes.insert(firstTypes.end(), {"staticcommand.write", "filewriter"});
        EXPECT_EQ(first.nodeTypes, firstTypes);
        EXPECT_EQ(first.connections,
                  concat({{link("command:write", "command:write", "filewriter", "filewriter.commandin")},
                          ffmpegVideoLinks("filewriter", "filewriter.datain", 0, 0)}));
        // The same stream description as in the second pass except for twopass.pass=1. The
        // tolerance is missing here too, although the video entry sets it.
        std::string firstTable = std::string("contentdescription={portclass=data,mediatype=video,format=") +
                                 c.videoCodec +
                                 ",bitrate=1024000,bitrate.min=0,bitrate.max=2048000,pixelaspectratio=0 "
                                 "1/1,width=320,height=240," +
                                 "framerate=0 25/1," + bframes +
                                 "gopsize=12,twopass.loguri=" + tempText("show.avi.video.firstpass") +
                                 ",twopass.pass=1,vbr=1,vbvbuffersize=1835008" + profile + "}";
        // Two temporary names that are easily confused: "show.avi.video.first" is the encoded
        // output of this pass, "show.avi.video.firstpass" is the log handed to the next.
        EXPECT_EQ(first.table("command:write"),
                  (Strings{firstTable, "uri=" + tempText("show.avi.video.first"), "mediatype=video"}));
    }

    auto* base = dynamic_cast<wem::CGraphBuilder*>(builder.get());
    ASSERT_NE(base, nullptr);
    // One status node per pass, so the count also tells the number of passes with pictures.
    EXPECT_EQ(base->getStatusNodeCount(), twoPass ? 2u : 1u);
    Strings temporaries;
    for (const auto& t : base->getTemporaryFiles()) {
        temporaries.push_back(wemtest::uriText(t.get()));
    }
    // The log is listed before the output of the first pass. With one pass there are no temporary
    // files.
    EXPECT_EQ(temporaries,
              twoPass ? (Strings{tempText("show.avi.video.firstpass"), tempText("show.avi.video.first")})
                      : Strings{});
    // The output of the first pass must not appear here: even with two passes there is one output
    // file.
    ASSERT_EQ(base->getOutputFiles().size(), 1u);
    EXPECT_EQ(wemtest::uriText(base->getOutputFiles()[0].get()), outputText());
}

// Combine runs each of the 6 formats with one and with two passes, 12 tests in all. The names,
// such as "aviTwoPass", must be unique and made of letters, digits and underscores, which is why
// the labels contain no dots.
INSTANTIATE_TEST_SUITE_P(Formats, FfmpegTopology,
                         ::testing::Combine(::testing::ValuesIn(kFfmpegCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) ? "TwoPass" : "OnePass");
                         });

TEST_F(BuilderTopology, NoVideoEntryMakesOneGraphWithMuxerAndSound)
{
    // Two passes are requested, but without a video entry there is nothing to analyse, so a single
    // graph is expected.
    P<wem::CFfmpegEncoder> encoder = buildFfmpeg("mux.mpeg2", true, {}, {wemtest::audioInfo()});
    ASSERT_EQ(encoder->getGraphCount(), 1u);
    Topology t = wemtest::readTopology(encoder->getGraph(0));
    EXPECT_EQ(t.nodeTypes, (Strings{"ffmpeg05.muxxer", "staticcommand.read", "testtone.0", "ffmpeg05.encoder",
                                    "staticcommand.write", "ffmpeg05.audioconvert"}));
    // Entry 2 of the muxer's table is the stream count, after the port class and the format.
    EXPECT_EQ(t.table("command::muxxer.properties")[2], "mux.streamcount=1");
    // The source was not even asked for a picture node.
    EXPECT_EQ(source->animationCalls, 0);
}

TEST_F(BuilderTopology, NoAudioEntryMakesNoSoundChain)
{
    P<wem::CFfmpegEncoder> encoder = buildFfmpeg("mux.avi", false, {wemtest::videoInfo(320, 240, 800)}, {});
    Topology t = wemtest::readTopology(encoder->getGraph(0));
    Strings types = {"ffmpeg05.muxxer", "staticcommand.read"};
    // With one pass the numbers are 0, so the list of types can be used unchanged.
    types.insert(types.end(), kFfmpegVideoTypes.begin(), kFfmpegVideoTypes.end());
    types.push_back("staticcommand.write");
    EXPECT_EQ(t.nodeTypes, types);
    EXPECT_EQ(t.table("command::muxxer.properties")[2], "mux.streamcount=1");
    EXPECT_EQ(source->audioCalls, 0);
}

TEST_F(BuilderTopology, TwoVideoEntriesCountBothButBuildTheFirst)
{
    // The stream count covers 2 video and 1 audio entries, hence 3, yet the source is asked for
    // one animation only, and the width of 320 shows that it was for the first entry.
    P<wem::CFfmpegEncoder> encoder = buildFfmpeg(
        "mux.mpeg2", false, {wemtest::videoInfo(320, 240, 800), wemtest::videoInfo(640, 480, 800)},
        {wemtest::audioInfo()});
    Topology t = wemtest::readTopology(encoder->getGraph(0));
    EXPECT_EQ(t.table("command::muxxer.properties")[2], "mux.streamcount=3");
    EXPECT_EQ(source->animationCalls, 1);
    EXPECT_EQ(source->lastShow.width, 320);
    // The muxer waits for a stream that never comes: the first slice fails cleanly.
    EXPECT_THROW(encoder->run(nullptr), wem::CError);
}

TEST_F(BuilderTopology, StreamTableEdgeCases)
{
    wem::VideoEncoderInfo video = wemtest::videoInfo(320, 240, 1000);
    // Values that differ from the defaults, so the table shows which are passed on: 3 B-frames,
    // the buffer size and the 4/3 pixel aspect as given, while a gopSize of 0 turns into 12.
    video.bFrameCount = 3;
    video.gopSize = 0;
    video.vbvBufferSize = 2000000;
    video.pixelAspectNum = 4;
    video.pixelAspectDen = 3;
    P<wem::CFfmpegEncoder> encoder;
    try {
        encoder = buildFfmpeg("mux.mpeg2", false, {video}, {});
    } catch (const wem::CError& e) {
        FAIL() << e.getMessage() << e.getLog();
    }
    Strings table = wemtest::readTopology(encoder->getGraph(0)).table("command:write");
    // Has to stop the test when the table is missing, because the next line takes its first
    // element.
    ASSERT_FALSE(table.empty());
    const std::string& stream = table[0];
    EXPECT_NE(stream.find("pixelaspectratio=0 4/3"), std::string::npos) << stream;
    // The keys are searched as one connected piece ending in the brace. That also shows that with
    // one pass and no tolerance nothing stands between gopsize and vbr, and that no profile
    // follows.
    EXPECT_NE(stream.find("usebframes=1,bframe.countpernonbframe=3,gopsize=12,vbr=1,vbvbuffersize=2000000}"),
              std::string::npos)
        << stream;
}

TEST_F(BuilderTopology, OutputFileUriGoesToTheVideoStream)
{
    // Not done through buildFfmpeg(), because setOutputFileUri() has to be called between creating
    // the builder and building.
    factory->createFfmpegGraphBuilder(builder, false, output.get(), "mux.avi", temp.get(), false);
    P<orvo::IURI> meta = uri("file:///meta%20data.avi");
    builder->setOutputFileUri(meta.get());
    P<wem::IEncoder> encoder;
    builder->build(encoder, {wemtest::videoInfo(320, 240, 800)}, {}, 0);
    auto* ffmpeg = dynamic_cast<wem::CFfmpegEncoder*>(encoder.get());
    Strings table = wemtest::readTopology(ffmpeg->getGraph(0)).table("command:write");
    // The searched text starts with a comma and ends with the brace, so the key must be the last
    // one in the stream's table. The escaped blank must arrive as %20 and not be decoded on the
    // way.
    EXPECT_NE(table[0].find(",muxer.metadatauri=file:///meta%20data.avi}"), std::string::npos) << table[0];
}

TEST_F(BuilderTopology, RecordsHandedToThePlugInSource)
{
    wem::VideoEncoderInfo video = wemtest::videoInfo(320, 240, 800);
    video.filterBaseUri = "file:///filters/";
    video.animationBaseUri = "file:///animations/";
    wem::AudioEncoderInfo audio = wemtest::audioInfo(192, 48000, 2);
    factory->createFfmpegGraphBuilder(builder, false, output.get(), "mux.avi", temp.get(), false);
    P<wem::IEncoder> encoder;
    // The last argument of build() must reach the source as showContext, next to the 7 that the
    // fixture gave to the factory.
    builder->build(encoder, {video}, {audio}, 0x1234);
    EXPECT_EQ(source->lastGraph.passThrough, 7);
    EXPECT_EQ(source->lastGraph.showContext, 0x1234u);
    EXPECT_EQ(source->lastShow.width, 320);
    EXPECT_EQ(source->lastShow.height, 240);
    EXPECT_EQ(source->lastShow.infile, video.infile);
    EXPECT_EQ(source->lastShow.filterBaseUri, video.filterBaseUri);
    EXPECT_EQ(source->lastShow.animationBaseUri, video.animationBaseUri);
    // The theme base was not set in this test; it reaches the source as null and not as an empty
    // text.
    EXPECT_EQ(source->lastShow.themeBaseUri, nullptr);
    EXPECT_EQ(source->lastShow.pixelAspectNum, 1);
    EXPECT_EQ(source->lastSound.sampleRate, 48000);
    EXPECT_EQ(source->lastSound.bitrate, 192);
    EXPECT_EQ(source->lastSound.infile, audio.infile);
    // The node objects live as long as the builder.
    EXPECT_EQ(source->released, 0);
    encoder = nullptr;
    builder = nullptr;
    // The encoder alone does not release the nodes. Once the builder is gone too, both have been
    // released, the one for the picture and the one for the sound.
    EXPECT_EQ(source->released, 2);
}

// ---- Windows Media ----

TEST_F(BuilderTopology, WindowsMediaOnePassWithSound)
{
    factory->createWmfGraphBuilder(builder, false, output.get(), false);
    P<wem::IEncoder> encoder;
    wem::VideoEncoderInfo video = wemtest::videoInfo(320, 240, 1000);
    video.gopSize = 30;
    video.bFrameCount = 2;
    builder->build(encoder, {video}, {wemtest::audioInfo(96, 48000, 1)}, 0);
    auto* wmf = dynamic_cast<wem::CWmfEncoder*>(encoder.get());
    ASSERT_NE(wmf, nullptr);
    Topology t = wemtest::readTopology(wmf->getGraph());
    // Unlike the ffmpeg family, the status node is created after the converters here, and two
    // image converters stand around the frame rate converter.
    EXPECT_EQ(t.nodeTypes, (Strings{"wmf.encoder", "staticcommand.read", "testvideo.0",
                                    "ffmpeg05.imageconverter", "framerateconvert", "ffmpeg05.imageconverter",
                                    "juxstatus.0", "testtone.0", "ffmpeg05.audioconvert"}));
    // These attributes are looked up in the raw XML because the list of node types holds only the
    // type names.
    EXPECT_NE(t.xml.find("type=\"wmf.encoder\" finishedfornow=\"0\" boxed=\"1\""), std::string::npos);
    // The two image converters appear under the same name, so only the position in the list tells
    // them apart: the first is between the frame rate converter and the encoder, the second
    // between the status node and the frame rate converter.
    EXPECT_EQ(
        t.connections,
        (Strings{
            link("command::properties", "command::properties", "wmf.encoder", "wmf.encoder.command.in"),
            link("ffmpeg05.imageconverter", "ffmpeg05.imageconvert.out", "wmf.encoder",
                 "wmf.encoder.video.in"),
            link("framerateconvert", "framerateconvert.out", "ffmpeg05.imageconverter",
                 "ffmpeg05.imageconvert.in"),
            link("ffmpeg05.imageconverter", "ffmpeg05.imageconvert.out", "framerateconvert",
                 "framerateconvert.in"),
            link("juxstatus.0", "juxstatus.0.out", "ffmpeg05.imageconverter", "ffmpeg05.imageconvert.in"),
            link("testvideo.0", "testvideo.0.out", "juxstatus.0", "juxstatus.0.in"),
            link("ffmpeg05.audioconvert", "ffmpeg05.audioconvert.out", "wmf.encoder", "wmf.encoder.audio.in"),
            link("testtone.0", "testtone.0.out", "ffmpeg05.audioconvert", "ffmpeg05.audioconvert.in")}));
    // Only the bitrates of the video entry reach the encoder.
    EXPECT_EQ(t.table("command::properties"),
              (Strings{"bitrate=1024000", "bitrate.max=2048000", "uri=" + outputText(), "bitrate.audio=96",
                       "samplerate=48000", "channels=1"}));
}

TEST_F(BuilderTopology, WindowsMediaTwoPassWithoutSound)
{
    factory->createWmfGraphBuilder(builder, false, output.get(), true);
    P<wem::IEncoder> encoder;
    builder->build(encoder, {wemtest::videoInfo(320, 240, 1000)}, {}, 0);
    auto* wmf = dynamic_cast<wem::CWmfEncoder*>(encoder.get());
    Topology t = wemtest::readTopology(wmf->getGraph());
    // Both passes are in the same graph here: the second chain follows the first, with source and
    // status node numbered 1, and there is one encoder.
    EXPECT_EQ(t.nodeTypes, (Strings{"wmf.encoder", "staticcommand.read", "testvideo.0",
                                    "ffmpeg05.imageconverter", "framerateconvert", "ffmpeg05.imageconverter",
                                    "juxstatus.0", "testvideo.1", "ffmpeg05.imageconverter",
                                    "framerateconvert", "ffmpeg05.imageconverter", "juxstatus.1"}));
    // One command link and two chains of five links each. Indices 1 to 5 are the first pass and 6
    // to 10 the second, so 1 and 6 are the links into the encoder and 10 is the last source.
    ASSERT_EQ(t.connections.size(), 11u);
    EXPECT_EQ(t.connections[1], link("ffmpeg05.imageconverter", "ffmpeg05.imageconvert.out", "wmf.encoder",
                                     "wmf.encoder.video.in"));
    EXPECT_EQ(t.connections[6], link("ffmpeg05.imageconverter", "ffmpeg05.imageconvert.out", "wmf.encoder",
                                     "wmf.encoder.video.in.secondpass"));
    EXPECT_EQ(t.connections[10], link("testvideo.1", "testvideo.1.out", "juxstatus.1", "juxstatus.1.in"));
    // Without an audio entry the sound keys are still written: bitrate 0, with 44100 and 2
    // channels as defaults.
    EXPECT_EQ(t.table("command::properties"),
              (Strings{"bitrate=1024000", "bitrate.max=2048000", "uri=" + outputText(), "bitrate.audio=0",
                       "samplerate=44100", "channels=2"}));
    EXPECT_EQ(wemtest::countOf(t.connections, link("ffmpeg05.audioconvert", "ffmpeg05.audioconvert.out",
                                                   "wmf.encoder", "wmf.encoder.audio.in")),
              0);
    EXPECT_EQ(dynamic_cast<wem::CGraphBuilder*>(builder.get())->getStatusNodeCount(), 2u);
}

// ---- failures while building ----

TEST_F(BuilderTopology, BuildFailuresRaiseCodeOneWithTheirMessage)
{
    // withGraph tells whether the error should carry the XML of the graph, which depends on where
    // in the build it is raised.
    struct Case {
        const char* label;
        std::function<void()> run;
        std::int32_t code;
        const char* message;
        bool withGraph;
    };
    P<wem::IEncoder> encoder;
    // The cases depend on their order. They share one source, and a fail flag set by one case
    // stays set until a later one clears it.
    std::vector<Case> cases = {
        {"animation port 0",
         [&] {
             source->failAnimation = true;
             factory->createFfmpegGraphBuilder(builder, false, output.get(), "mux.avi", temp.get(), false);
             builder->build(encoder, {wemtest::videoInfo(320, 240, 800)}, {}, 0);
         },
         1, "vantel cant create an animation node", false},
        {"audio port 0 (ffmpeg)",
         [&] {
             // Clears the flag of the case before. There is no video entry, so the failure can
             // only come from the sound source, though the ffmpeg builder reports it with the same
             // message as for an animation.
             source->failAnimation = false;
             source->failAudio = true;
             factory->createFfmpegGraphBuilder(builder, false, output.get(), "mux.avi", temp.get(), false);
             builder->build(encoder, {}, {wemtest::audioInfo()}, 0);
         },
         1, "vantel cant create an animation node", false},
        {"audio port 0 (wmf)",
         [&] {
             // The Windows Media builder does not notice the missing sound source until it
             // connects the port, hence another message and an error that includes the graph.
             source->failAudio = true;
             factory->createWmfGraphBuilder(builder, false, output.get(), false);
             builder->build(encoder, {wemtest::videoInfo(320, 240, 800)}, {wemtest::audioInfo()}, 0);
         },
         1, "cant attach audiosource to audioconverter", true},
        {"unknown format at the muxer",
         [&] {
             // Both fail flags are off from here on, so the remaining errors come from the
             // builders and the graph and not from the source.
             source->failAudio = false;
             factory->createFfmpegGraphBuilder(builder, false, output.get(), "mux.nothing", temp.get(),
                                               false);
             builder->build(encoder, {wemtest::videoInfo(320, 240, 800)}, {}, 0);
         },
         1, "cant connect the commandport to ffmpeg05.muxxer.commandin", true},
        {"unknown format's codecs",
         [&] {
             // The codec lookup is called directly on a builder, because a full build with this
             // format already fails at the muxer, as the case above shows. This is the one case
             // with code 4.
             wem::CFfmpegGraphBuilder ffmpeg(context.get(), 0, output.get(), "mux.nothing", temp.get(),
                                             false);
             ffmpeg.newVideoStreamTable(wemtest::videoInfo(320, 240, 800), 0);
         },
         4, "Could not get video codec for format: mux.nothing", false},
        {"unknown node type",
         [&] {
             // createNode() is called on its own with a graph made for it, since the builders have
             // no input that would lead to an unknown type.
             wem::CWmfGraphBuilder wmf(context.get(), 0, output.get(), false);
             juxtest::Held<JUXGraph> graph(jux_newGraph(context, JUX_GRAPH_ENCODING));
             wmf.createNode(graph, "no.such.node", false);
         },
         1, "Could not find no.such.node node", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.run();
            // Reached only if the case raised nothing, which counts as a failure without stopping
            // the remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const wem::IError& e) {
            EXPECT_EQ(e.getCode(), c.code);
            EXPECT_STREQ(e.getMessage(), c.message);
            // Both sides are negated: the XML must be empty exactly when the case expects no
            // graph.
            EXPECT_EQ(std::string(e.getGraphXml()).empty(), !c.withGraph);
        }
        // The builder has to go before the next case. While it lives it may still hold the
        // juxstatus.0 plug-in, and the next build in the same context would fail on the taken
        // name.
        builder = nullptr;
    }
}

TEST_F(BuilderTopology, ASecondBuilderAliveInTheContextCannotAddItsStatusNode)
{
    P<wem::IGraphBuilder> first;
    // Both builders number their status nodes from 0, so the first one occupies the name
    // juxstatus.0 in the shared context for as long as it lives.
    factory->createWmfGraphBuilder(first, false, output.get(), false);
    P<wem::IEncoder> firstEncoder;
    first->build(firstEncoder, {wemtest::videoInfo(320, 240, 800)}, {}, 0);

    factory->createWmfGraphBuilder(builder, false, output.get(), false);
    EXPECT_NE(builder.get(), first.get());
    P<wem::IEncoder> encoder;
    wem::VideoEncoderInfo video = wemtest::videoInfo(320, 240, 800);
    // The show text is broken on purpose; the reported error must still be the one about the
    // status node.
    video.infile = "<infile><videotracklist";
    try {
        builder->build(encoder, {video}, {}, 0);
        ADD_FAILURE() << "no error";
    } catch (const wem::CError& e) {
        EXPECT_EQ(e.getCode(), 1);
        EXPECT_STREQ(e.getMessage(), "Could not add statusnode");
    }
    // The failed builder leaves the first one's plug-in in place.
    builder = nullptr;
    juxtest::Held<JUXPlugin> plugin(jux_findPluginWithName(context, "juxstatus.0"));
    EXPECT_TRUE(plugin.get());
    firstEncoder = nullptr;
    // The plug-in found above is still held at this point. Even so, the lookup by name must fail
    // once the builder that registered it is gone.
    first = nullptr;
    juxtest::Held<JUXPlugin> gone(jux_findPluginWithName(context, "juxstatus.0"));
    EXPECT_FALSE(gone.get());

    // A new builder starts again at 0.
    factory->createWmfGraphBuilder(builder, false, output.get(), true);
    builder->build(encoder, {wemtest::videoInfo(320, 240, 800)}, {}, 0);
    // Two passes register juxstatus.0 and juxstatus.1, which works only because the name 0 has
    // become free again.
    EXPECT_EQ(dynamic_cast<wem::CGraphBuilder*>(builder.get())->getStatusNodeCount(), 2u);
}

TEST_F(BuilderTopology, TheFocusWindowReachesTheSource)
{
    // The factory hands the window on at once; no builder has to exist for it.
    factory->setFocusWindow(42);
    EXPECT_EQ(source->focusWindow, 42u);
}

// The default source is the plug-in binding: a show text that does not parse
// gets no node from it, so the build fails with the builders' message.
TEST(DefaultPlugInSource, ThePlugInsAnswerReachesTheBuilder)
{
    // There is no ScopedSource in this test, unlike in the fixture, so the factory works with its
    // default source.
    testsupport::TempDir dir;
    juxtest::Context context;
    P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context.get(), 0);
    P<wem::IGraphBuilder> builder;
    P<orvo::IURI> output = uri(juxtest::fileUri(dir.file("x.wmv")));
    factory->createWmfGraphBuilder(builder, false, output.get(), false);
    P<wem::IEncoder> encoder;
    wem::VideoEncoderInfo video = wemtest::videoInfo(320, 240, 800);
    // The text breaks off inside a tag, so it cannot be parsed as XML.
    video.infile = "<infile><videotracklist";
    try {
        builder->build(encoder, {video}, {}, 0);
        ADD_FAILURE() << "no error";
    } catch (const wem::CError& e) {
        EXPECT_EQ(e.getCode(), 1);
        // The same message as when the test source refuses an animation: the builder does not pass
        // on why it got no node.
        EXPECT_STREQ(e.getMessage(), "vantel cant create an animation node");
    }
}

} // namespace
