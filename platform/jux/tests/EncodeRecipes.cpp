/*
 * Builds encoding graphs node by node through the jux C interface and runs them to their end.
 * runEncode picks the recipe: "wmf" makes one graph around the wmf.encoder node, while other
 * formats go through the ffmpeg05 nodes and a muxer, with a separate graph run beforehand for a
 * first pass. The helpers of Builder throw when a node, port or connection cannot be had, and
 * runEncode turns that into a failed result. A graph that fails while running is reported by run()
 * without an exception. The stream tables come from two free functions and are used up by
 * contentDescription.
 */
#include "EncodeRecipes.h"

#include <cstdio>
#include <stdexcept>

namespace juxtest {

namespace {

// Stands for a graph that could not be built. Its text names the step, and runEncode adds the last
// error of the context.
struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Serves one job. It keeps a reference to the job, which must outlive it, and counts the status
// nodes over all graphs it builds. The graphs are locals of ffmpeg() and wmf(), so they go out of
// scope before the destructor removes the status plugins.
class Builder {
public:
    Builder(JUXContext* ctx, const EncodeJob& job) : m_ctx(ctx), m_job(job) {}
    ~Builder() { removeStatusPlugins(m_ctx, m_statusCount); }

    // Source and status node; returns the status node's output port.
    uint64_t pictures(JUXGraph* g, const char* sourceName)
    {
        uint64_t src = addVideoSource(g, m_job.source, sourceName);
        // Counted before the node is added, so the destructor's count includes an attempt that
        // failed. The index runs on from graph to graph: a two-pass job uses juxstatus.0 and
        // juxstatus.1.
        int index = m_statusCount++;
        // Without a log from the job the node reports into the builder's own, which lives as long
        // as the builder.
        uint64_t status = addStatusNode(m_ctx, g, index, m_job.status ? m_job.status : &m_ownLog);
        if (!status)
            throw BuildError("Could not add statusnode");
        std::string name = "juxstatus." + std::to_string(index);
        connect(g, port(g, status, name + ".in"), src,
                "could not connect the statusnode to the animationport");
        return port(g, status, name + ".out");
    }

    // Returns the id of the new node; an id of 0 means failure and becomes an exception, so
    // callers can use the result unchecked.
    uint64_t node(JUXGraph* g, const char* type, bool boxed = false)
    {
        uint64_t id = boxed ? jux_graphDirectCreateNodeInBox(g, type, nullptr)
                            : jux_graphDirectCreateNode(g, type, nullptr);
        if (!id)
            throw BuildError(std::string("Could not find ") + type + " node");
        return id;
    }

    // Ports are found by their full name within the node, and 0 means there is none. A misspelt
    // name therefore stops the build here, with the name in the message.
    uint64_t port(JUXGraph* g, uint64_t node, const std::string& name)
    {
        uint64_t id = jux_graphFindNodePort(g, node, name.c_str());
        if (!id)
            throw BuildError("could not find port " + name);
        return id;
    }

    // The callers pass the two ends in either order: videoChain gives the input first, wmf() often
    // the output.
    void connect(JUXGraph* g, uint64_t a, uint64_t b, const char* what)
    {
        if (!jux_graphCreateConnection(g, a, b))
            throw BuildError(what);
    }

    // The converter chain of the ffmpeg builders: source, image converter,
    // resizer, frame-rate converter, encoder; returns the encoder output.
    void videoChain(JUXGraph* g, uint64_t sinkPort, const char* sourceName)
    {
        uint64_t src = pictures(g, sourceName);
        // Port names are not always the node type plus a suffix: "ffmpeg05.imageconverter" has
        // "ffmpeg05.imageconvert.in", and "ffmpeg05.imageresizer" has "ffmpeg05.imageresize.in".
        uint64_t conv = node(g, "ffmpeg05.imageconverter");
        uint64_t resize = node(g, "ffmpeg05.imageresizer");
        uint64_t fps = node(g, "framerateconvert");
        uint64_t enc = node(g, "ffmpeg05.encoder");
        connect(g, sinkPort, port(g, enc, "ffmpeg05.encoder.out"),
                "could not connect the writerinport to the encoder outport");
        connect(g, port(g, enc, "ffmpeg05.encoder.in"), port(g, fps, "framerateconvert.out"),
                "could not connect the encoderinport to the frameratconverter");
        connect(g, port(g, fps, "framerateconvert.in"), port(g, resize, "ffmpeg05.imageresize.out"),
                "could not connect the framerateconverter to the imageresizer");
        connect(g, port(g, resize, "ffmpeg05.imageresize.in"), port(g, conv, "ffmpeg05.imageconvert.out"),
                "could not connect the imageresizer to the imageconverter");
        connect(g, port(g, conv, "ffmpeg05.imageconvert.in"), src,
                "could not connect the imageconverter to the source");
    }

    // Wraps the stream table in a command table, adds a command node holding it and returns that
    // node's port. It takes over the caller's reference to `stream`, so a table fresh from
    // videoStreamTable can be passed directly and must not be used afterwards.
    uint64_t contentDescription(JUXGraph* g, JUXTable* stream, const char* media, const std::string& uri)
    {
        Held<JUXTable> t(jux_newTable(m_ctx));
        Held<JUXValue> v(jux_asValue(stream));
        jux_tableSet(t, "contentdescription", v);
        // An empty uri leaves the key out, as for the sound stream.
        if (!uri.empty())
            jux_tableSetString(t, "uri", uri.c_str());
        jux_tableSetString(t, "mediatype", media);
        jux_release(stream);
        uint64_t id = 0;
        // The id is taken from the call and not looked up by name, because a graph with sound gets
        // two nodes called "command:write".
        if (!jux_graphAddNewStaticCommandNode(g, "write", t, "command:write", &id))
            throw BuildError("could not add a content description");
        return port(g, id, "command:write");
    }

    // Works the graph slice by slice until it reports that it is finished. There is no limit on
    // the slices, and the count includes one that fails.
    EncodeResult run(JUXGraph* g)
    {
        EncodeResult r;
        while (!jux_graphGetFinishedForNow(g)) {
            ++r.slices;
            if (!jux_graphWork(g)) {
                Held<JUXError> e(jux_getLastError(m_ctx));
                // Returns without setting r.ok; the text is the context's last error, or a fixed
                // one if there is none.
                r.error = e ? jux_errorGetMessage(e) : "graph error";
                return r;
            }
        }
        r.ok = true;
        return r;
    }

    // With two passes the first graph must run to its end before the second is built, since both
    // are given the same log URI. A failed first pass is returned as the result; after a good one,
    // the result describes the second graph only, slices included.
    EncodeResult ffmpeg()
    {
        const char* vcodec = nullptr;
        const char* acodec = nullptr;
        if (!jux_formatGetCodecs(m_job.format.c_str(), &vcodec, &acodec))
            throw BuildError("Could not get video codec for format: " + m_job.format);
        // A prefix test, so longer format names that start with "mux.m2ts" count too.
        bool m2ts = m_job.format.rfind("mux.m2ts", 0) == 0;
        // "/tmp/a/out.mpg" gives "out.mpg". Without a slash, npos + 1 wraps to 0 and the whole
        // string is kept.
        std::string name = m_job.output.substr(m_job.output.find_last_of('/') + 1);
        std::string tempBase = m_job.tempDir + "/" + name;
        std::string logUri = fileUri(tempBase + ".video.firstpass");
        // 0 means a single pass and makes videoStreamTable leave out the two-pass keys; the second
        // graph of a two-pass job gets 2.
        int pass = 0;
        if (m_job.twoPass) {
            // The first pass has video only, and a plain file writer takes the place of the muxer.
            // Its output goes to a name of its own in the temporary directory, away from the real
            // output.
            Held<JUXGraph> first(jux_newGraph(m_ctx, JUX_GRAPH_ENCODING));
            uint64_t cd = contentDescription(first, videoStreamTable(m_job, vcodec, 1, logUri), "video",
                                             fileUri(tempBase + ".video.first"));
            uint64_t writer = node(first, "filewriter");
            connect(first, port(first, writer, "filewriter.commandin"), cd,
                    "could not connect the filewritercommandport to the writer");
            videoChain(first, port(first, writer, "filewriter.datain"), "testvideo.0");
            EncodeResult r = run(first);
            if (!r.ok)
                return r;
            pass = 2;
        }
        Held<JUXGraph> g(jux_newGraph(m_ctx, JUX_GRAPH_ENCODING));
        uint64_t mux = node(g, m2ts ? "m2tsmux" : "ffmpeg05.muxxer");
        {
            Held<JUXTable> t(jux_newTable(m_ctx));
            jux_tableSetString(t, "portclass", "staticcommand");
            jux_tableSetString(t, "format", m_job.format.c_str());
            // Must agree with the streams connected below: the video and, if the job has it, the
            // sound.
            jux_tableSetInt(t, "mux.streamcount", m_job.audio ? 2 : 1);
            jux_tableSetString(t, "uri", fileUri(m_job.output).c_str());
            if (!jux_graphAddNewStaticCommandNode(g, "read", t, "command::muxxer.properties", nullptr))
                throw BuildError("could not add the muxer properties");
            uint64_t cmd = jux_graphFindNode(g, "command::muxxer.properties");
            connect(g, port(g, cmd, "command::muxxer.properties"),
                    port(g, mux, m2ts ? "m2tsmux.commandin" : "ffmpeg05.muxxer.commandin"),
                    "cant connect the commandport to ffmpeg05.muxxer.commandin");
        }
        char buf[96];
        // The two muxers number their inputs differently. m2tsmux has one series, so video is
        // stream.0 and sound stream.1; ffmpeg05.muxxer counts each kind by itself, so they are
        // video.0 and audio.0.
        std::snprintf(buf, sizeof buf, m2ts ? "m2tsmux.muxer.stream.%d" : "ffmpeg05.muxxer.video.%d", 0);
        std::string prefix = buf;
        uint64_t cd = contentDescription(g, videoStreamTable(m_job, vcodec, pass, logUri), "video",
                                         fileUri(m_job.output + ".video"));
        connect(g, port(g, mux, prefix + ".commandin"), cd,
                "could not connect the commandnode to the muxxer");
        videoChain(g, port(g, mux, prefix + (m2ts ? ".data" : ".in")), "testvideo.1");
        if (m_job.audio) {
            std::snprintf(buf, sizeof buf, m2ts ? "m2tsmux.muxer.stream.%d" : "ffmpeg05.muxxer.audio.%d",
                          m2ts ? 1 : 0);
            prefix = buf;
            uint64_t tone = addToneSource(g, m_job.tone);
            uint64_t enc = node(g, "ffmpeg05.encoder");
            uint64_t acd = contentDescription(g, audioStreamTable(m_job, acodec), "audio", "");
            connect(g, port(g, mux, prefix + ".commandin"), acd,
                    "could not connect the commandnode to the muxxer");
            uint64_t conv = node(g, "ffmpeg05.audioconvert");
            // The data port is named differently as well: ".data" on m2tsmux, ".in" on
            // ffmpeg05.muxxer.
            connect(g, port(g, mux, prefix + (m2ts ? ".data" : ".in")), port(g, enc, "ffmpeg05.encoder.out"),
                    "could not connect the audiowriter to the encodernode");
            connect(g, port(g, enc, "ffmpeg05.encoder.in"), port(g, conv, "ffmpeg05.audioconvert.out"),
                    "could not connect the encodernode to the audioconverter");
            connect(g, port(g, conv, "ffmpeg05.audioconvert.in"), tone,
                    "could not connect the audioconverter to the audioextractornode");
        }
        return run(g);
    }

    // Two passes need only one graph here, because the encoder node runs them itself. Each pass
    // has its own source and converters, connected to its own input of the encoder.
    EncodeResult wmf()
    {
        Held<JUXGraph> g(jux_newGraph(m_ctx, JUX_GRAPH_ENCODING));
        uint64_t enc = node(g, "wmf.encoder", true);
        {
            Held<JUXTable> t(jux_newTable(m_ctx));
            jux_tableSetInt(t, "bitrate", m_job.bitrate);
            jux_tableSetInt(t, "bitrate.max", m_job.bitrate * 2);
            jux_tableSetString(t, "uri", fileUri(m_job.output).c_str());
            jux_tableSetInt(t, "bitrate.audio", m_job.audio ? 128 : 0);
            // Without sound the rate and channel count are the same values the encoder node falls
            // back on.
            jux_tableSetInt(t, "samplerate", m_job.audio ? m_job.tone.sampleRate : 44100);
            jux_tableSetInt(t, "channels", m_job.audio ? m_job.tone.channels : 2);
            if (!jux_graphAddNewStaticCommandNode(g, "read", t, "command::properties", nullptr))
                throw BuildError("could not set all command.in node properties");
            uint64_t cmd = jux_graphFindNode(g, "command::properties");
            // The table must be complete by now, as the encoder reads it in its onConnect. That
            // also gives the sound input its full description, ahead of the sound chain connected
            // below.
            connect(g, port(g, enc, "wmf.encoder.command.in"), port(g, cmd, "command::properties"),
                    "could not connect commandport to encoder");
        }
        // Connecting the second-pass input is what makes the encoder work in two passes; no
        // property says so.
        for (int pass = 0; pass < (m_job.twoPass ? 2 : 1); ++pass) {
            uint64_t src = pictures(g, pass ? "testvideo.1" : "testvideo.0");
            // Pictures are converted on both sides of the frame-rate converter, `a` before it and
            // `b` after it. Unlike videoChain, there is no resizer.
            uint64_t a = node(g, "ffmpeg05.imageconverter");
            uint64_t fps = node(g, "framerateconvert");
            uint64_t b = node(g, "ffmpeg05.imageconverter");
            connect(g, port(g, b, "ffmpeg05.imageconvert.out"),
                    port(g, enc, pass ? "wmf.encoder.video.in.secondpass" : "wmf.encoder.video.in"),
                    "cant attach wmf.videoencoderport1 to statusport");
            connect(g, port(g, fps, "framerateconvert.out"), port(g, b, "ffmpeg05.imageconvert.in"),
                    "cant attach imageconverter to framerateconverter");
            connect(g, port(g, a, "ffmpeg05.imageconvert.out"), port(g, fps, "framerateconvert.in"),
                    "cant attach framerateconverter to imageconverter");
            connect(g, src, port(g, a, "ffmpeg05.imageconvert.in"),
                    "cant attach imageconverterplugin to source");
        }
        if (m_job.audio) {
            uint64_t tone = addToneSource(g, m_job.tone);
            uint64_t conv = node(g, "ffmpeg05.audioconvert");
            connect(g, port(g, enc, "wmf.encoder.audio.in"), port(g, conv, "ffmpeg05.audioconvert.out"),
                    "cant attach audioconverter to encoderaudioin");
            connect(g, port(g, conv, "ffmpeg05.audioconvert.in"), tone,
                    "cant attach audiosource to audioconverter");
        }
        return run(g);
    }

private:
    JUXContext* m_ctx;
    const EncodeJob& m_job;
    int m_statusCount = 0;
    StatusLog m_ownLog;
};

} // namespace

// The new table belongs to the caller, who here hands it to contentDescription to be released. The
// frame rate is fixed at 25/1, and the peak bitrate is twice the job's: 4000 gives 8000.
JUXTable* videoStreamTable(const EncodeJob& job, const char* codec, int pass, const std::string& logUri)
{
    JUXTable* t = jux_newTable(nullptr);
    jux_tableSetString(t, "portclass", "data");
    jux_tableSetString(t, "mediatype", "video");
    jux_tableSetString(t, "format", codec);
    jux_tableSetInt(t, "bitrate", job.bitrate);
    jux_tableSetInt(t, "bitrate.min", 0);
    jux_tableSetInt(t, "bitrate.max", job.bitrate * 2);
    jux_tableSetFract(t, "pixelaspectratio", 0, 1, 1);
    jux_tableSetInt(t, "width", job.width);
    jux_tableSetInt(t, "height", job.height);
    jux_tableSetFract(t, "framerate", 0, 25, 1);
    // B pictures are asked for with this codec only; for others both keys stay unset.
    if (std::string(codec) == "mpeg2.video") {
        jux_tableSetInt(t, "usebframes", 1);
        jux_tableSetInt(t, "bframe.countpernonbframe", 1);
    }
    jux_tableSetInt(t, "gopsize", job.gopSize);
    // A pass of 0 leaves out both keys, and logUri is then ignored.
    if (pass) {
        jux_tableSetString(t, "twopass.loguri", logUri.c_str());
        jux_tableSetInt(t, "twopass.pass", pass);
    }
    jux_tableSetInt(t, "vbr", 1);
    jux_tableSetInt(t, "vbvbuffersize", 1835008);
    if (job.format.rfind("mux.m2ts", 0) == 0) {
        jux_tableSetInt(t, "mpeg2.profile", 4);
        jux_tableSetInt(t, "mpeg2.profile.level", 6);
    }
    return t;
}

// Rate and channels are those of the test tone, so the description matches the source. The bitrate
// is fixed and does not follow the job. As with the video table, the caller owns the result.
JUXTable* audioStreamTable(const EncodeJob& job, const char* codec)
{
    JUXTable* t = jux_newTable(nullptr);
    jux_tableSetString(t, "portclass", "data");
    jux_tableSetString(t, "mediatype", "audio");
    jux_tableSetString(t, "format", codec);
    jux_tableSetInt(t, "bitrate", 192);
    jux_tableSetInt(t, "samplerate", job.tone.sampleRate);
    jux_tableSetInt(t, "channels", job.tone.channels);
    jux_tableSetInt(t, "pcm.framesperpacket", 240);
    jux_tableSetString(t, "languageiso639", "mul");
    return t;
}

EncodeResult runEncode(JUXContext* context, const EncodeJob& job)
{
    // Declared outside the try block, so the handler reads the last error before the builder's
    // destructor makes further calls on the context.
    Builder b(context, job);
    try {
        // Only the exact name "wmf" goes to wmf(). An unknown format fails in ffmpeg(), where no
        // codecs are found for it.
        return job.format == "wmf" ? b.wmf() : b.ffmpeg();
    } catch (const BuildError& e) {
        EncodeResult r;
        Held<JUXError> err(jux_getLastError(context));
        // Gives "could not find port x: reason", or just the first part if the context holds no
        // error.
        r.error = std::string(e.what()) + (err ? std::string(": ") + jux_errorGetMessage(err) : "");
        return r;
    }
}

} // namespace juxtest
