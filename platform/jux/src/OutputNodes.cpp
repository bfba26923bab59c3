// The encoder node, the two muxer nodes and the file writer.
#include "Encoding.h"
#include "NodeFactories.h"

#include "posix/Retry.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace jux {

namespace {

// Encodes pictures or sound; configured by the stream table of the port its
// output is connected to (a muxer stream or a file writer).
class EncoderNode : public StreamNode {
public:
    explicit EncoderNode(JUXNode* n) : StreamNode(n, "ffmpeg05.encoder.in", "ffmpeg05.encoder.out") {}

    // Runs the configuration when the output is connected: the peer port's description selects and
    // opens one encoder. That encoder then describes both ports, the input with what it wants to
    // be fed and the output with the peer's entries plus "stream". Connecting the input port needs
    // nothing here.
    bool onConnect(JUXPort* port, JUXPortConnector* c) override
    {
        if (port != m_out)
            return true;
        const JUXTable* d = c->peer->descriptionTable();
        if (!d)
            fail("the port '" + c->peer->name + "' describes no stream to encode");
        // An encoder serves one output connection, so a second one is refused rather than opening
        // over the running encoder.
        if (m_video.isOpen() || m_audio.isOpen())
            fail("the encoder is already configured");
        std::string media = d->getString("mediatype");
        auto input = newTable();
        if (media == "video") {
            VideoSettings settings = videoSettingsFromTable(*d);
            if (settings.pass == 2) {
                // The graphs of both passes are built before the first runs:
                // the second pass reads the statistics when its first picture
                // comes. Until then a single-pass encoder of the same settings
                // describes the input and the stream.
                m_secondPass = settings;
                m_pendingSecondPass = true;
                settings.pass = 0;
                settings.statsPath.clear();
            }
            m_video.open(settings);
            m_video.describeInput(*input);
            m_info = m_video.streamInfo();
        } else if (media == "audio") {
            m_audio.open(audioSettingsFromTable(*d));
            m_audio.describeInput(*input);
            m_info = m_audio.streamInfo();
        } else {
            fail("the port '" + c->peer->name + "' describes no audio or video stream");
        }
        // The output gets its own clone, so adding "stream" leaves the peer's table as it was.
        // MuxerNode::start() later finds the entry through its data port's connector.
        m_in->description = Ref<JUXValue>(std::move(input));
        Ref<JUXTable> out = d->clone();
        out->set("stream", StreamInfoRef(m_info));
        m_out->description = Ref<JUXValue>(std::move(out));
        return true;
    }

    void process(Ref<JUXTable> t) override
    {
        if (!m_info)
            fail("the encoder output is not connected");
        // A table without a presentation time is encoded as time 0.
        double time = t->getDouble("presentationtime", 0.0);
        if (m_video.isOpen()) {
            startSecondPass();
            FramePtr pic = pictureFromTable(*t);
            m_video.send(pic.get(), time);
            emitPackets(m_video.packets());
        } else {
            FramePtr snd = soundFromTable(*t);
            m_audio.send(snd.get(), time);
            emitPackets(m_audio.packets());
        }
    }

    // Also covers a second pass that got no picture: its encoder is opened here before it is
    // finished. With neither encoder open there is nothing to emit.
    void flush() override
    {
        if (m_video.isOpen()) {
            startSecondPass();
            m_video.finish();
            emitPackets(m_video.packets());
        } else if (m_audio.isOpen()) {
            // A null frame is FFmpeg's signal to drain; the packets still held back are emitted
            // next.
            m_audio.send(nullptr, 0);
            emitPackets(m_audio.packets());
        }
    }

private:
    // Opens the second pass's encoder in place of the stand-in; the stream
    // description shared with the muxer takes its parameters.
    void startSecondPass()
    {
        if (!m_pendingSecondPass)
            return;
        // Cleared first, so if open() throws, a later call does not try again.
        m_pendingSecondPass = false;
        // The assignment that follows writes into the existing StreamInfo instead of replacing the
        // pointer, because the output description and the packets already emitted refer to that
        // object.
        m_video.open(m_secondPass);
        *m_info = *m_video.streamInfo();
    }

    void emitPackets(std::vector<PacketPtr>& packets)
    {
        for (auto& p : packets)
            emit(packetTable(p.get(), m_info));
        // Empties the vector it was given, so the next round does not emit the same packets again.
        packets.clear();
    }

    VideoEncoder m_video;
    AudioEncoder m_audio;
    std::shared_ptr<StreamInfo> m_info;
    VideoSettings m_secondPass;
    bool m_pendingSecondPass = false;
};

// Writes the encoded streams into one file. The "ffmpeg05.muxxer" counts
// video and audio streams apart ("...video.0...", "...audio.0..."), the
// "m2tsmux" counts them together ("...stream.0...", "...stream.1...").
class MuxerNode : public NodeBehaviour {
public:
    // Only the command port exists at first. The stream ports are added by configure() when that
    // port is connected, so the connecting order is: muxer command, stream command, stream data.
    MuxerNode(JUXNode* n, bool m2ts) : m_m2ts(m2ts)
    {
        node = n;
        m_command = n->addPort(JUX_PORT_IN, m2ts ? "m2tsmux.commandin" : "ffmpeg05.muxxer.commandin");
    }

    bool onConnect(JUXPort* port, JUXPortConnector* c) override
    {
        const JUXTable* d = c->peer->descriptionTable();
        if (port == m_command)
            return configure(d);
        for (auto& s : m_streams) {
            if (port == s.command) {
                const JUXTable* content = d ? d->getTable("contentdescription") : nullptr;
                if (!content)
                    fail("the stream command '" + c->peer->name + "' has no \"contentdescription\"");
                std::string media = content->getString("mediatype");
                // Only the "ffmpeg05.muxxer" ports are tied to a kind: an audio description at a
                // "video" port fails here. For the "m2tsmux" the kind is empty and either medium
                // passes.
                if (!m_m2ts && media != s.kind)
                    fail("the port '" + port->name + "' takes a " + s.kind + " stream, not " + media);
                if (media != "video" && media != "audio")
                    fail("the stream description has no media type");
                // This is the description EncoderNode::onConnect reads from its peer when the
                // encoder's output is joined to the data port.
                s.data->description = Ref<JUXValue>(content->clone());
                return true;
            }
            if (port == s.data) {
                if (!s.data->description)
                    fail("connect the command port of '" + port->name + "' first");
                return true;
            }
        }
        return true;
    }

    // Merges the streams by decode time. Each active stream offers at most one waiting packet, its
    // head, and the earliest head is written, up to eight per call. Heads left over stay for the
    // next call.
    bool work() override
    {
        // Started on the first call and not while connecting, since start() needs every encoder's
        // stream description in place.
        if (!m_file)
            start();
        for (int round = 0; round < 8; ++round) {
            Stream* next = nullptr;
            for (auto* s : m_active) {
                if (s->ended)
                    continue;
                if (!s->head) {
                    Ref<JUXTable> t = takeTable(s->data);
                    // The end marker never becomes a head, and an empty queue leaves the head
                    // null.
                    if (t && isEndOfStream(*t))
                        s->ended = true;
                    else
                        s->head = std::move(t);
                }
                // Tested again because the marker may have been taken just above.
                if (s->ended)
                    continue;
                if (!s->head) { // wait for this stream to keep the file interleaved
                    next = nullptr;
                    break;
                }
                // The comparison is strict, so on equal times the stream earlier in m_active wins.
                // With video at 0.04 and audio at 0.02 the audio packet goes first; with both at
                // 0.04 the one listed first does. A missing decode time counts as 0.
                if (!next || s->head->getDouble("decodetime", 0) < next->head->getDouble("decodetime", 0))
                    next = s;
            }
            // Reached when a stream has nothing queued yet or when all have ended.
            if (!next)
                break;
            writeHead(*next);
        }
        bool all = true;
        for (auto* s : m_active)
            all = all && s->ended;
        // No packet is lost here: a stream can only end while its head is empty, so every head has
        // been written. m_active is not empty either, as start() insists on at least one stream.
        if (all) {
            m_file->finish();
            node->finishedForNow = true;
        }
        return true;
    }

    void describeState(JUXTable& state) const override
    {
        state.set("format", m_format);
        state.set("streams.expected", int64_t(m_streamCount));
        state.set("packets.written", int64_t(m_written));
        if (m_file)
            state.set("file", m_file->path());
    }

private:
    struct Stream {
        std::string kind; // "video", "audio" or "" (either)
        JUXPort* command = nullptr;
        JUXPort* data = nullptr;
        StreamInfoRef info;
        // Set by start() to the number the output file gave the stream.
        int index = -1;
        // The next packet to write, kept across calls of work() while another stream is awaited.
        Ref<JUXTable> head;
        bool ended = false;
    };

    // The checks come before any port is added, so a rejected table leaves m_streams empty and a
    // corrected one can still be connected.
    bool configure(const JUXTable* d)
    {
        if (!m_streams.empty())
            fail("the muxer is already configured");
        if (!d)
            fail("no muxer properties");
        m_format = d->getString("format");
        const FormatInfo* f = findFormat(m_format);
        if (!f || std::string(f->module) != (m_m2ts ? "kvo_m2tsmux" : "kvo_ffmpeg05"))
            fail("this muxer cannot write the format '" + m_format + "'");
        m_container = f->container;
        m_path = uriToPath(d->getString("uri"));
        m_streamCount = int(d->getInt("mux.streamcount", 0));
        if (m_streamCount < 1 || m_streamCount > 16)
            fail("invalid stream count " + std::to_string(m_streamCount));
        // The longest name, "ffmpeg05.muxxer.video.15.commandin", has 34 characters.
        char name[96];
        // The count is the total, but it does not tell how many streams are video. The
        // "ffmpeg05.muxxer" therefore offers that many of each kind: a count of 2 gives video.0,
        // audio.0, video.1 and audio.1, and start() checks that exactly two are used.
        for (int i = 0; i < m_streamCount; ++i) {
            if (m_m2ts) {
                Stream s;
                std::snprintf(name, sizeof name, "m2tsmux.muxer.stream.%d.commandin", i);
                s.command = node->addPort(JUX_PORT_IN, name);
                std::snprintf(name, sizeof name, "m2tsmux.muxer.stream.%d.data", i);
                s.data = node->addPort(JUX_PORT_IN, name);
                m_streams.push_back(std::move(s));
            } else {
                for (const char* kind : {"video", "audio"}) {
                    Stream s;
                    s.kind = kind;
                    std::snprintf(name, sizeof name, "ffmpeg05.muxxer.%s.%d.commandin", kind, i);
                    s.command = node->addPort(JUX_PORT_IN, name);
                    std::snprintf(name, sizeof name, "ffmpeg05.muxxer.%s.%d.in", kind, i);
                    s.data = node->addPort(JUX_PORT_IN, name);
                    m_streams.push_back(std::move(s));
                }
            }
        }
        // The sort is stable, so the numbering within a kind survives: video.0, audio.0, video.1,
        // audio.1 becomes video.0, video.1, audio.0, audio.1. This order also decides the order of
        // the streams in the file.
        if (!m_m2ts) // video streams first, then audio
            std::stable_sort(m_streams.begin(), m_streams.end(), [](const Stream& a, const Stream& b) {
                return a.kind == "video" && b.kind != "video";
            });
        return true;
    }

    void start()
    {
        if (m_streams.empty())
            fail("the muxer has no properties (connect its command port)");
        auto file = std::make_unique<OutputFile>(m_path, m_container);
        for (auto& s : m_streams) {
            // Slots nobody connected are normal for the "ffmpeg05.muxxer" and are left out.
            if (s.data->connectors.empty())
                continue;
            const JUXTable* d = s.data->connectors.front()->peer->descriptionTable();
            StreamInfoRef info = d ? d->getStreamInfo("stream") : nullptr;
            if (!info)
                fail("the stream at '" + s.data->name + "' does not come from an encoder");
            s.info = info;
            s.index = file->addStream(*info);
            // Points into m_streams, which must not grow or be sorted from now on. configure()
            // keeps to this by refusing a second run.
            m_active.push_back(&s);
        }
        if (int(m_active.size()) != m_streamCount)
            fail("the muxer expects " + std::to_string(m_streamCount) + " streams, " +
                 std::to_string(m_active.size()) + " are connected");
        file->open();
        // Handed over only after open() has returned, so a set m_file means an open file to work()
        // and describeState().
        m_file = std::move(file);
    }

    void writeHead(Stream& s)
    {
        // Moving the head out empties it, which makes the next round fetch a new table; t keeps
        // the packet alive until it is written.
        Ref<JUXTable> t = std::move(s.head);
        DataRef data = t->getData("data");
        if (!data || !data->packet)
            fail("the stream at '" + s.data->name + "' sent something that is no encoded packet");
        // The clone shares the payload but has its own timestamps and other fields, so work on it
        // for this file does not touch the packet other holders of the table see.
        PacketPtr p(av_packet_clone(data->packet));
        if (!p)
            throw std::bad_alloc();
        m_file->write(s.index, p.get(), s.info->timeBase);
        ++m_written;
    }

    bool m_m2ts;
    JUXPort* m_command;
    std::vector<Stream> m_streams;
    std::vector<Stream*> m_active;
    std::string m_format;
    std::string m_container;
    std::string m_path;
    int m_streamCount = 0;
    std::unique_ptr<OutputFile> m_file;
    uint64_t m_written = 0;
};

// Writes one encoded stream as it comes (the first pass of a two-pass encode).
class FileWriter : public NodeBehaviour {
public:
    explicit FileWriter(JUXNode* n)
    {
        node = n;
        m_command = n->addPort(JUX_PORT_IN, "filewriter.commandin");
        m_data = n->addPort(JUX_PORT_IN, "filewriter.datain");
    }

    // The descriptor is still open only if the end marker never came, so the partial file is
    // removed. A finished file has m_fd at -1 and stays.
    ~FileWriter() override
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(m_path.c_str()); // unfinished
        }
    }

    bool onConnect(JUXPort* port, JUXPortConnector* c) override
    {
        const JUXTable* d = c->peer->descriptionTable();
        if (port == m_command) {
            const JUXTable* content = d ? d->getTable("contentdescription") : nullptr;
            if (!content)
                fail("the file writer needs a \"contentdescription\"");
            // d cannot be null here, since content was found in it.
            m_path = uriToPath(d->getString("uri"));
            // As in the muxer, the encoder connected to the data port configures itself from this
            // copy.
            m_data->description = Ref<JUXValue>(content->clone());
        } else if (port == m_data && m_path.empty()) {
            fail("connect the command port of the file writer first");
        }
        return true;
    }

    bool work() override
    {
        for (Ref<JUXTable> t = takeTable(m_data); t; t = takeTable(m_data)) {
            // Opened before the marker is looked at, so a stream without packets still leaves an
            // empty file.
            open();
            if (isEndOfStream(*t)) {
                // m_fd is -1 before the result is known, so the destructor does not close the same
                // descriptor again, even after a failure.
                if (::close(std::exchange(m_fd, -1)) != 0)
                    fail("cannot finish '" + m_path + "'");
                node->finishedForNow = true;
                return true;
            }
            DataRef d = t->getData("data");
            if (d) {
                std::size_t written = 0;
                const bool ok = posix::writeAll(m_fd, d->data, d->size, &written);
                // Added before the result is checked, so the reported bytes include those of a
                // write that failed halfway.
                m_bytes += uint64_t(written);
                if (!ok)
                    fail("cannot write to '" + m_path + "'");
            }
        }
        return true;
    }

    void describeState(JUXTable& state) const override
    {
        state.set("file", m_path);
        state.set("bytes.written", int64_t(m_bytes));
    }

private:
    void open()
    {
        // m_opened stays true after the file is closed, which keeps a late table from reopening
        // and truncating the finished file.
        if (m_fd >= 0 || m_opened)
            return;
        // An existing file is overwritten, but a symbolic link as the last part of the path makes
        // the call fail. Programs started by this process do not inherit the descriptor.
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (m_fd < 0)
            fail("cannot create the file '" + m_path + "'");
        m_opened = true;
    }

    JUXPort* m_command;
    JUXPort* m_data;
    std::string m_path;
    int m_fd = -1;
    bool m_opened = false;
    uint64_t m_bytes = 0;
};

} // namespace

std::unique_ptr<NodeBehaviour> makeEncoder(JUXNode* n)
{
    return std::make_unique<EncoderNode>(n);
}

// The flag selects the port names, the module whose formats are accepted, and whether streams are
// counted by kind or together.
std::unique_ptr<NodeBehaviour> makeFfmpegMuxer(JUXNode* n)
{
    return std::make_unique<MuxerNode>(n, false);
}

std::unique_ptr<NodeBehaviour> makeM2tsMuxer(JUXNode* n)
{
    return std::make_unique<MuxerNode>(n, true);
}

std::unique_ptr<NodeBehaviour> makeFileWriter(JUXNode* n)
{
    return std::make_unique<FileWriter>(n);
}

} // namespace jux
