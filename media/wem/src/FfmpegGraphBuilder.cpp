/*
 * Builds the graphs that render an animation and its sound, encode them and write them through a
 * muxer node. A build creates the muxer with its properties, then hangs a video and an audio chain
 * on it; each chain gets its stream settings from a table that a static command node delivers. A
 * two-pass build puts a separate graph in front, whose video goes to a temporary file instead of
 * the muxer. Both passes share one statistics log URI, which is how they are tied together. The
 * Blu-ray builders reuse all this with other node and port names, another format name and extra
 * video settings.
 */
#include "wem/FfmpegGraphBuilder.h"

#include "Text.h"
#include "wem/Encoders.h"
#include "wem/Error.h"
#include "wem/JuxHandle.h"

#include "orvo/URI.h"

namespace wem {

namespace {

// Callers pass a whole chain of table calls joined with &&, so one false result ends the chain and
// throws. The text names the table, as in "could not set the muxer properties", not the entry that
// failed.
void setOrThrow(bool ok, const char* what)
{
    if (!ok) {
        throw CError(CError::kCouldNotBuildGraph, std::string("could not set ") + what);
    }
}

} // namespace

// The URIs are cloned, so the caller may drop its own after the call. A null URI stays null and a
// null format name becomes an empty one.
CFfmpegGraphBuilder::CFfmpegGraphBuilder(JUXContext* context, std::int32_t passThrough,
                                         const orvo::IURI* outputFile, const char* formatName,
                                         const orvo::IURI* tempFolder, bool twoPass)
    : CGraphBuilder(context, passThrough), m_outputFile(outputFile ? outputFile->clone() : nullptr),
      m_tempFolder(tempFolder ? tempFolder->clone() : nullptr), m_formatName(formatName ? formatName : ""),
      m_twoPass(twoPass)
{
}

const char* CFfmpegGraphBuilder::getMuxerCommandPortName() const
{
    return "ffmpeg05.muxxer.commandin";
}
const char* CFfmpegGraphBuilder::getMuxerNodeType() const
{
    return "ffmpeg05.muxxer";
}
// The %d takes the stream index: index 0 gives "ffmpeg05.muxxer.video.0.commandin". Replacements
// of these format strings must keep exactly one %d, since one int is passed for it.
const char* CFfmpegGraphBuilder::getVideoCommandPortFormat() const
{
    return "ffmpeg05.muxxer.video.%d.commandin";
}
const char* CFfmpegGraphBuilder::getVideoDataPortFormat() const
{
    return "ffmpeg05.muxxer.video.%d.in";
}
const char* CFfmpegGraphBuilder::getAudioCommandPortFormat() const
{
    return "ffmpeg05.muxxer.audio.%d.commandin";
}
const char* CFfmpegGraphBuilder::getAudioDataPortFormat() const
{
    return "ffmpeg05.muxxer.audio.%d.in";
}

// The encoder argument is assigned only at the end, so a failed build leaves it as it was. Graphs
// are added in the order they must run, the first pass before the muxing graph.
orvo::P<IEncoder>& CFfmpegGraphBuilder::build(orvo::P<IEncoder>& encoder,
                                              const std::vector<VideoEncoderInfo>& videos,
                                              const std::vector<AudioEncoderInfo>& audios,
                                              std::uintptr_t showContext)
{
    auto ffmpegEncoder = orvo::createObject<CFfmpegEncoder>();
    int pass = 0;
    // Two passes need a video; with audio alone the setting has no effect and only the muxing
    // graph is built.
    if (m_twoPass && !videos.empty()) {
        // The null graph makes the chain create one of its own, and muxer 0 is not used in pass 1.
        // The handle takes the returned reference and drops it at the end of the block, while
        // addGraph keeps another.
        JuxHandle<JUXGraph> first(buildVideoChain(videos.front(), 1, nullptr, 0, 0, showContext));
        ffmpegEncoder->addGraph(first);
        pass = 2;
    }
    JuxHandle<JUXGraph> graph(jux_newGraph(m_context, JUX_GRAPH_ENCODING));
    std::uint64_t muxer = createNode(graph, getMuxerNodeType(), false);
    // The count covers both kinds of stream: one video and one audio give 2.
    addMuxerCommandNode(graph, muxer, int(videos.size() + audios.size()));
    if (!videos.empty()) {
        // The chain is added to the given graph, so there is no returned graph to keep here.
        buildVideoChain(videos.front(), pass, graph, muxer, 0, showContext);
    }
    if (!audios.empty()) {
        buildAudioChain(audios.front(), graph, muxer, getAudioStreamIndex(), showContext);
    }
    ffmpegEncoder->addGraph(graph);
    encoder = ffmpegEncoder;
    return encoder;
}

// Pictures flow from the animation through status node, image converter, resizer and frame rate
// converter to the encoder, then to the sink. With a given graph the nodes are added there and
// null is returned; without one the caller receives a new graph and must release it.
JUXGraph* CFfmpegGraphBuilder::buildVideoChain(const VideoEncoderInfo& video, int pass, JUXGraph* given,
                                               std::uint64_t muxer, int streamIndex,
                                               std::uintptr_t showContext)
{
    // Holds only a graph created here, so that an exception in a later step releases it. A given
    // graph stays the caller's.
    JuxHandle<JUXGraph> own;
    JUXGraph* graph = given;
    if (!graph) {
        own.reset(jux_newGraph(m_context, JUX_GRAPH_ENCODING));
        graph = own;
    }
    std::uint64_t animation = addAnimationNode(graph, video, showContext);
    if (!animation) {
        throw CError(CError::kCouldNotBuildGraph, "vantel cant create an animation node");
    }
    std::uint64_t statusIn = 0, statusOut = 0, resizerIn = 0, resizerOut = 0, converterIn = 0,
                  converterOut = 0, rateIn = 0, rateOut = 0;
    addStatusNode(graph, video.listener.get(), statusIn, statusOut);
    addImageResizer(graph, resizerIn, resizerOut);
    addImageConverter(graph, converterIn, converterOut);
    addFrameRateConverter(graph, rateIn, rateOut);
    std::uint64_t encoderNode = createNode(graph, "ffmpeg05.encoder", false);
    std::uint64_t encoderIn = jux_graphFindNodePort(graph, encoderNode, "ffmpeg05.encoder.in");
    std::uint64_t encoderOut = jux_graphFindNodePort(graph, encoderNode, "ffmpeg05.encoder.out");
    // The sink is the port that takes the encoded data: a file writer's in pass 1, otherwise the
    // muxer's data port (pass 0 for a single run, 2 for the second). Either call also sends the
    // stream's settings to that node.
    std::uint64_t sink = pass == 1 ? addFileWriter(graph, video, 1)
                                   : connectVideoCommand(graph, muxer, video, streamIndex, pass);
    // Links are made from the sink back to the source. Each call names the receiving port first
    // and the delivering port second, so a new node in the chain means changing the two links
    // around it.
    connect(graph, sink, encoderOut, "could not connect the writerinport to the encoder outport");
    connect(graph, encoderIn, rateOut, "could not connect the encoderinport to the frameratconverter");
    connect(graph, rateIn, resizerOut, "could not connect the framerateconverter to the imageresizer");
    connect(graph, resizerIn, converterOut, "could not connect the imageresizer to the imageconverter");
    connect(graph, converterIn, statusOut, "could not connect the imageconverter to the statusnode");
    connect(graph, statusIn, animation, "could not connect the statusnode to the animationport");
    return own.detach();
}

// Sound flows from the source through the audio converter and the encoder into the muxer. It has
// no pass argument, because audio is encoded only in the muxing graph.
void CFfmpegGraphBuilder::buildAudioChain(const AudioEncoderInfo& audio, JUXGraph* graph, std::uint64_t muxer,
                                          int streamIndex, std::uintptr_t showContext)
{
    std::uint64_t source = addAudioNode(graph, audio, showContext);
    if (!source) {
        throw CError(CError::kCouldNotBuildGraph, "vantel cant create an animation node");
    }
    std::uint64_t encoderNode = createNode(graph, "ffmpeg05.encoder", false);
    std::uint64_t encoderIn = jux_graphFindNodePort(graph, encoderNode, "ffmpeg05.encoder.in");
    std::uint64_t encoderOut = jux_graphFindNodePort(graph, encoderNode, "ffmpeg05.encoder.out");
    std::uint64_t muxerIn = connectAudioCommand(graph, muxer, audio, streamIndex);
    std::uint64_t converterIn = 0, converterOut = 0;
    addAudioConverter(graph, converterIn, converterOut);
    connect(graph, muxerIn, encoderOut, "could not connect the audiowriter to the encodernode");
    connect(graph, encoderIn, converterOut, "could not connect the encodernode to the audioconverter");
    connect(graph, converterIn, source, "could not connect the audioconverter to the audioextractornode");
}

// The muxer gets its format, stream count and output URI as a table. A static command node holds
// the table and is connected to the muxer's command port.
void CFfmpegGraphBuilder::addMuxerCommandNode(JUXGraph* graph, std::uint64_t muxer, int streamCount)
{
    JuxHandle<JUXTable> table(jux_newTable(m_context));
    std::string uri = escapedText(m_outputFile.get());
    setOrThrow(table && jux_tableSetString(table, "portclass", "staticcommand") &&
                   jux_tableSetString(table, "format", m_formatName.c_str()) &&
                   jux_tableSetInt(table, "mux.streamcount", streamCount) &&
                   jux_tableSetString(table, "uri", uri.c_str()),
               "the muxer properties");
    // One text serves both ways to fail, adding the node and connecting it. Passing the graph to
    // the error also records its XML and log.
    const char* failure = "cant connect the commandport to ffmpeg05.muxxer.commandin";
    std::uint64_t node = 0;
    if (!jux_graphAddNewStaticCommandNode(graph, "read", table, "command::muxxer.properties", &node)) {
        throw CError(CError::kCouldNotBuildGraph, failure, graph);
    }
    std::uint64_t port = jux_graphFindNodePort(graph, node, "command::muxxer.properties");
    std::uint64_t muxerPort = jux_graphFindNodePort(graph, muxer, getMuxerCommandPortName());
    connect(graph, port, muxerPort, failure);
}

// Sends the stream's settings to the muxer's command port for this index and returns the matching
// data port, which the caller connects to the encoder. A missing port, reported as 0, throws with
// its full name.
std::uint64_t CFfmpegGraphBuilder::connectVideoCommand(JUXGraph* graph, std::uint64_t muxer,
                                                       const VideoEncoderInfo& video, int streamIndex,
                                                       int pass)
{
    std::string commandName = format(getVideoCommandPortFormat(), streamIndex);
    std::uint64_t command = jux_graphFindNodePort(graph, muxer, commandName.c_str());
    if (!command) {
        throw CError(CError::kCouldNotBuildGraph,
                     format("could not find port %s on ffmpeg muxxer", commandName.c_str()), graph);
    }
    std::uint64_t description = addVideoContentDescription(graph, video, pass);
    connect(graph, command, description,
            format("could not connect the commandnode \"%s\" to the muxxer", commandName.c_str()).c_str());
    std::string dataName = format(getVideoDataPortFormat(), streamIndex);
    std::uint64_t data = jux_graphFindNodePort(graph, muxer, dataName.c_str());
    if (!data) {
        throw CError(CError::kCouldNotBuildGraph,
                     format("could not find port %s on ffmpeg muxxer", dataName.c_str()), graph);
    }
    return data;
}

// Works as for video, but the settings carry no URI and do not depend on a pass.
std::uint64_t CFfmpegGraphBuilder::connectAudioCommand(JUXGraph* graph, std::uint64_t muxer,
                                                       const AudioEncoderInfo& audio, int streamIndex)
{
    std::string commandName = format(getAudioCommandPortFormat(), streamIndex);
    std::uint64_t command = jux_graphFindNodePort(graph, muxer, commandName.c_str());
    if (!command) {
        throw CError(CError::kCouldNotBuildGraph,
                     format("could not find port %s on ffmpeg muxxer", commandName.c_str()), graph);
    }
    std::uint64_t description = addAudioContentDescription(graph, audio);
    connect(graph, command, description,
            format("could not connect the commandnode \"%s\" to the muxxer", commandName.c_str()).c_str());
    std::string dataName = format(getAudioDataPortFormat(), streamIndex);
    std::uint64_t data = jux_graphFindNodePort(graph, muxer, dataName.c_str());
    if (!data) {
        throw CError(CError::kCouldNotBuildGraph,
                     format("could not find port %s on ffmpeg muxxer", dataName.c_str()), graph);
    }
    return data;
}

// The URI text to which the stream suffixes are added. For an output file clip.mpg, pass 1 gives
// clip.mpg in the temporary folder, while passes 0 and 2 give the output URI itself.
std::string CFfmpegGraphBuilder::streamBase(int pass) const
{
    if (pass != 1) {
        return escapedText(m_outputFile.get());
    }
    orvo::String name = m_outputFile ? m_outputFile->getFileName() : orvo::String();
    // The plain file name must be escaped before it is used as a URI reference, or special
    // characters in it could be read as URI syntax. A null name becomes an empty one.
    orvo::CURI reference(orvo::CURI::escape(name->isNull() ? orvo::String() : name));
    orvo::CURI inTemp(m_tempFolder.get(), &reference);
    return escapedText(&inTemp);
}

// Wraps a stream table in a command node and returns the port that delivers it. The caller keeps
// its reference to the stream table; a null table, as well as a failed entry, throws.
std::uint64_t CFfmpegGraphBuilder::addContentDescription(JUXGraph* graph, JUXTable* streamTable,
                                                         const char* mediaType, const std::string* uri)
{
    JuxHandle<JUXTable> table(jux_newTable(m_context));
    JuxHandle<JUXValue> content(streamTable ? jux_asValue(streamTable) : nullptr);
    // A null uri counts as success and leaves the entry out, which audio relies on.
    setOrThrow(table && content && jux_tableSet(table, "contentdescription", content) &&
                   (!uri || jux_tableSetString(table, "uri", uri->c_str())) &&
                   jux_tableSetString(table, "mediatype", mediaType),
               "the content description");
    std::uint64_t node = 0;
    if (!jux_graphAddNewStaticCommandNode(graph, "write", table, "command:write", &node)) {
        throw CError(CError::kCouldNotBuildGraph, "could not add the content description", graph);
    }
    return jux_graphFindNodePort(graph, node, "command:write");
}

// With the output clip.mpg, pass 1 names the stream clip.mpg.video.first in the temporary folder
// and registers it as a temporary file. The other passes register the real output file and name
// the stream clip.mpg.video.
std::uint64_t CFfmpegGraphBuilder::addVideoContentDescription(JUXGraph* graph, const VideoEncoderInfo& video,
                                                              int pass)
{
    JuxHandle<JUXTable> streamTable(newVideoStreamTable(video, pass));
    std::string base = streamBase(pass);
    std::string uri;
    if (pass == 1) {
        uri = base + ".video.first";
        addTemporaryFile(uriOf(uri).get());
    } else {
        addOutputFile(m_outputFile.get());
        uri = base + ".video";
    }
    return addContentDescription(graph, streamTable, "video", &uri);
}

std::uint64_t CFfmpegGraphBuilder::addAudioContentDescription(JUXGraph* graph, const AudioEncoderInfo& audio)
{
    JuxHandle<JUXTable> streamTable(newAudioStreamTable(audio));
    return addContentDescription(graph, streamTable, "audio", nullptr);
}

// Stands in for the muxer in the first pass: the writer receives the same kind of content
// description on its command port, and its data port is returned as the sink.
std::uint64_t CFfmpegGraphBuilder::addFileWriter(JUXGraph* graph, const VideoEncoderInfo& video, int pass)
{
    std::uint64_t description = addVideoContentDescription(graph, video, pass);
    std::uint64_t writer = jux_graphDirectCreateNode(graph, "filewriter", nullptr);
    std::uint64_t command = writer ? jux_graphFindNodePort(graph, writer, "filewriter.commandin") : 0;
    connect(graph, command, description, "could not connect the filewritercommandport to the writer");
    return jux_graphFindNodePort(graph, writer, "filewriter.datain");
}

// Collects the encoder settings for one pass; the caller must release the table. After a failed
// entry, ok stays false and the later steps are skipped, so the single check at the end covers
// them all.
JUXTable* CFfmpegGraphBuilder::newVideoStreamTable(const VideoEncoderInfo& video, int pass)
{
    std::string codec = getVideoCodecForFormat();
    JuxHandle<JUXTable> t(jux_newTable(m_context));
    bool ok = t && jux_tableSetString(t, "portclass", "data") &&
              jux_tableSetString(t, "mediatype", "video") && jux_tableSetString(t, "format", codec.c_str()) &&
              jux_tableSetInt(t, "bitrate", video.bitrate) && jux_tableSetInt(t, "bitrate.min", 0) &&
              jux_tableSetInt(t, "bitrate.max", video.maxBitrate) &&
              jux_tableSetFract(t, "pixelaspectratio", 0, video.pixelAspectNum,
                                video.pixelAspectDen != 0 ? video.pixelAspectDen : 1) &&
              jux_tableSetInt(t, "width", video.width) && jux_tableSetInt(t, "height", video.height) &&
              jux_tableSetFract(t, "framerate", 0, video.frameRateNum,
                                video.frameRateDen != 0 ? video.frameRateDen : 1);
    // MPEG-2 starts with one B-frame per other frame. A positive bFrameCount overwrites that
    // further down, so 2 ends up as 2; this order matters. Other codecs get no B-frame entries
    // unless a count is given.
    if (ok && codec == "mpeg2.video") {
        ok = jux_tableSetInt(t, "usebframes", 1) && jux_tableSetInt(t, "bframe.countpernonbframe", 1);
    }
    ok = ok && jux_tableSetInt(t, "gopsize", video.gopSize > 0 ? video.gopSize : 12);
    // The tolerance is passed on only in a single run, not in either pass of a two-pass encode.
    if (ok && video.bitrateTolerance > 0 && pass == 0) {
        ok = jux_tableSetInt(t, "bitrate.tolerance", video.bitrateTolerance);
    }
    if (ok && video.bFrameCount > 0) {
        ok = jux_tableSetInt(t, "usebframes", 1) &&
             jux_tableSetInt(t, "bframe.countpernonbframe", video.bFrameCount);
    }
    if (ok && pass != 0) {
        // Uses pass 1 for the base whatever the current pass is, so that both passes name the same
        // log in the temporary folder. With the current pass, the second would look beside the
        // output file instead.
        std::string log = streamBase(1) + ".video.firstpass";
        ok = jux_tableSetString(t, "twopass.loguri", log.c_str()) && jux_tableSetInt(t, "twopass.pass", pass);
        addTemporaryFile(uriOf(log).get());
    }
    ok = ok && jux_tableSetInt(t, "vbr", 1) &&
         jux_tableSetInt(t, "vbvbuffersize", video.vbvBufferSize > 0 ? video.vbvBufferSize : 1835008);
    if (ok && m_setOutputFileUri) {
        ok = jux_tableSetString(t, "muxer.metadatauri", escapedText(m_setOutputFileUri.get()).c_str());
    }
    setOrThrow(ok, "the video stream table");
    return t.detach();
}

// The sample rate, channel count and packet size come from the caller unchanged, with no defaults
// for zero. The language is fixed to "mul", the ISO 639 code for multiple languages. The caller
// must release the table.
JUXTable* CFfmpegGraphBuilder::newAudioStreamTable(const AudioEncoderInfo& audio)
{
    std::string codec = getAudioCodecForFormat();
    JuxHandle<JUXTable> t(jux_newTable(m_context));
    setOrThrow(
        t && jux_tableSetString(t, "portclass", "data") && jux_tableSetString(t, "mediatype", "audio") &&
            jux_tableSetString(t, "format", codec.c_str()) && jux_tableSetInt(t, "bitrate", audio.bitrate) &&
            jux_tableSetInt(t, "samplerate", audio.sampleRate) &&
            jux_tableSetInt(t, "channels", audio.channelCount) &&
            jux_tableSetInt(t, "pcm.framesperpacket", audio.pcmFramesPerPacket) &&
            jux_tableSetString(t, "languageiso639", "mul"),
        "the audio stream table");
    return t.detach();
}

// The lookup delivers both codecs, but only a missing video codec is an error here, so a format
// without audio still works for video.
std::string CFfmpegGraphBuilder::getVideoCodecForFormat() const
{
    const char* video = nullptr;
    const char* audio = nullptr;
    if (!jux_formatGetCodecs(m_formatName.c_str(), &video, &audio) || !video) {
        throw CError(CError::kUnknownFormat,
                     format("Could not get video codec for format: %s", m_formatName.c_str()));
    }
    return video;
}

// The counterpart for sound: a format without a video codec is accepted as long as it names an
// audio codec.
std::string CFfmpegGraphBuilder::getAudioCodecForFormat() const
{
    const char* video = nullptr;
    const char* audio = nullptr;
    if (!jux_formatGetCodecs(m_formatName.c_str(), &video, &audio) || !audio) {
        throw CError(CError::kUnknownFormat,
                     format("Could not get audio codec for format: %s", m_formatName.c_str()));
    }
    return audio;
}

// The format name is a parameter so that a derived builder can choose other codecs, which are
// looked up by that name.
CBlurayM2TSGraphBuilder::CBlurayM2TSGraphBuilder(JUXContext* context, std::int32_t passThrough,
                                                 const orvo::IURI* outputFile, const orvo::IURI* tempFolder,
                                                 bool twoPass, const char* formatName)
    : CFfmpegGraphBuilder(context, passThrough, outputFile, formatName, tempFolder, twoPass)
{
}

const char* CBlurayM2TSGraphBuilder::getMuxerCommandPortName() const
{
    return "m2tsmux.commandin";
}
const char* CBlurayM2TSGraphBuilder::getMuxerNodeType() const
{
    return "m2tsmux";
}
const char* CBlurayM2TSGraphBuilder::getVideoCommandPortFormat() const
{
    return "m2tsmux.muxer.stream.%d.commandin";
}
const char* CBlurayM2TSGraphBuilder::getVideoDataPortFormat() const
{
    return "m2tsmux.muxer.stream.%d.data";
}
// Same pattern as for video, because this muxer numbers all streams together. Video takes index 0,
// so the audio index must be a different one or both would ask for the same ports.
const char* CBlurayM2TSGraphBuilder::getAudioCommandPortFormat() const
{
    return "m2tsmux.muxer.stream.%d.commandin";
}
const char* CBlurayM2TSGraphBuilder::getAudioDataPortFormat() const
{
    return "m2tsmux.muxer.stream.%d.data";
}

JUXTable* CBlurayM2TSGraphBuilder::newVideoStreamTable(const VideoEncoderInfo& video, int pass)
{
    // The general settings come first and the profile entries are added to the same table. The
    // handle releases it if one of them fails.
    JuxHandle<JUXTable> t(CFfmpegGraphBuilder::newVideoStreamTable(video, pass));
    setOrThrow(jux_tableSetInt(t, "mpeg2.profile", 4) && jux_tableSetInt(t, "mpeg2.profile.level", 6),
               "the video stream table");
    return t.detach();
}

// Differs from its base only in the format name, through which the codec lookups and the muxer's
// format entry change.
CBlurayM2TSH264GraphBuilder::CBlurayM2TSH264GraphBuilder(JUXContext* context, std::int32_t passThrough,
                                                         const orvo::IURI* outputFile,
                                                         const orvo::IURI* tempFolder, bool twoPass)
    : CBlurayM2TSGraphBuilder(context, passThrough, outputFile, tempFolder, twoPass, "mux.m2ts.h264.lpcm")
{
}

} // namespace wem
