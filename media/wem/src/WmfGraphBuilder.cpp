/*
 * Builds the encoding graph for one Windows Media file and hands it over as an encoder. build()
 * creates the encoder node first, sets its bitrates, output URI and audio format through a command
 * node, then joins one video chain per pass and an optional audio chain to the encoder's input
 * ports. A failure that build() itself finds is thrown as kCouldNotBuildGraph, and the caller's
 * encoder is assigned only once the graph is complete.
 */
#include "wem/WmfGraphBuilder.h"

#include "Text.h"
#include "wem/Encoders.h"
#include "wem/Error.h"
#include "wem/JuxHandle.h"

namespace wem {

// The URI is cloned, so the builder has its own copy. A null URI stays null, and build() then sets
// "uri" to an empty text.
CWmfGraphBuilder::CWmfGraphBuilder(JUXContext* context, std::int32_t passThrough,
                                   const orvo::IURI* outputFile, bool twoPass)
    : CGraphBuilder(context, passThrough), m_outputFile(outputFile ? outputFile->clone() : nullptr),
      m_twoPass(twoPass)
{
}

orvo::P<IEncoder>& CWmfGraphBuilder::build(orvo::P<IEncoder>& encoder,
                                           const std::vector<VideoEncoderInfo>& videos,
                                           const std::vector<AudioEncoderInfo>& audios,
                                           std::uintptr_t showContext)
{
    // front() below needs at least one entry. Further video entries are not used.
    if (videos.empty()) {
        throw CError(CError::kCouldNotBuildGraph, "the Windows Media encode needs a video entry");
    }
    const VideoEncoderInfo& video = videos.front();
    JuxHandle<JUXGraph> graph(jux_newGraph(m_context, JUX_GRAPH_ENCODING));
    std::uint64_t encoderNode = createNode(graph, "wmf.encoder", true);
    std::uint64_t commandPort = jux_graphFindNodePort(graph, encoderNode, "wmf.encoder.command.in");

    // Without an audio entry these values still go to the encoder: bitrate 0, 44100 and 2.
    std::int32_t audioBitrate = 0;
    std::int32_t sampleRate = 44100;
    std::int32_t channels = 2;
    if (!audios.empty()) {
        audioBitrate = audios.front().bitrate;
        sampleRate = audios.front().sampleRate;
        channels = audios.front().channelCount;
    }
    JuxHandle<JUXTable> table(jux_newTable(m_context));
    std::string uri = escapedText(m_outputFile.get());
    addOutputFile(m_outputFile.get());
    // The chain stops at the first setter that fails, and a null table is caught before a setter
    // gets it.
    if (!table || !jux_tableSetInt(table, "bitrate", video.bitrate) ||
        !jux_tableSetInt(table, "bitrate.max", video.maxBitrate) ||
        !jux_tableSetString(table, "uri", uri.c_str()) ||
        !jux_tableSetInt(table, "bitrate.audio", audioBitrate) ||
        !jux_tableSetInt(table, "samplerate", sampleRate) || !jux_tableSetInt(table, "channels", channels)) {
        throw CError(CError::kCouldNotBuildGraph, "could not set all command.in node properties");
    }
    const char* commandFailure = "could not connect commandport to encoder";
    if (!jux_graphAddNewStaticCommandNode(graph, "read", table, "command::properties", nullptr)) {
        throw CError(CError::kCouldNotBuildGraph, commandFailure, graph);
    }
    std::uint64_t propertiesNode = jux_graphFindNode(graph, "command::properties");
    std::uint64_t propertiesPort = jux_graphFindNodePort(graph, propertiesNode, "command::properties");
    connect(graph, commandPort, propertiesPort, commandFailure);
    table.reset();

    std::uint64_t videoIn = jux_graphFindNodePort(graph, encoderNode, "wmf.encoder.video.in");
    std::uint64_t secondPassIn = jux_graphFindNodePort(graph, encoderNode, "wmf.encoder.video.in.secondpass");
    std::uint64_t audioIn = jux_graphFindNodePort(graph, encoderNode, "wmf.encoder.audio.in");

    int passes = m_twoPass ? 2 : 1;
    // Two passes need the whole chain twice, each with its own animation node: pass 0 feeds
    // videoIn, pass 1 feeds secondPassIn. Frames run from the animation through the status node,
    // an image converter, the frame rate converter and a second image converter into the encoder.
    // The connections are made from the encoder end backwards.
    for (int pass = 0; pass < passes; ++pass) {
        std::uint64_t animation = addAnimationNode(graph, video, showContext);
        if (!animation) {
            throw CError(CError::kCouldNotBuildGraph, "vantel cant create an animation node");
        }
        std::uint64_t aIn = 0, aOut = 0, rateIn = 0, rateOut = 0, bIn = 0, bOut = 0, statusIn = 0,
                      statusOut = 0;
        addImageConverter(graph, aIn, aOut);
        addFrameRateConverter(graph, rateIn, rateOut);
        addImageConverter(graph, bIn, bOut);
        addStatusNode(graph, video.listener.get(), statusIn, statusOut);
        connect(graph, bOut, pass == 0 ? videoIn : secondPassIn,
                "cant attach wmf.videoencoderport1 to statusport");
        connect(graph, rateOut, bIn, "cant attach imageconverter to framerateconverter");
        connect(graph, aOut, rateIn, "cant attach framerateconverter to imageconverter");
        connect(graph, statusOut, aIn, "cant attach imageconverterplugin to vantel animationport");
        connect(graph, animation, statusIn, "cant attach imageconverterplugin to vantel animationport");
    }

    // Only the first audio entry is used; without one the encoder's audio port stays unconnected.
    if (!audios.empty()) {
        std::uint64_t source = addAudioNode(graph, audios.front(), showContext);
        std::uint64_t converterIn = 0, converterOut = 0;
        addAudioConverter(graph, converterIn, converterOut);
        connect(graph, audioIn, converterOut, "cant attach audioconverter to encoderaudioin");
        connect(graph, converterIn, source, "cant attach audiosource to audioconverter");
    }

    // detach() gives the graph away, so this must stay the last use of the handle.
    encoder = orvo::createObject<CWmfEncoder>(graph.detach());
    return encoder;
}

} // namespace wem
