// The WMV encoder node ("wmf.encoder"): WMV2 video and WMA2 sound in an ASF file
// that the node writes itself. With both video inputs connected it encodes in
// two passes and takes the first-pass input to its end before it takes any
// picture of the second-pass input.
#include "Encoding.h"
#include "NodeFactories.h"

namespace jux {

namespace {

// Runs as a small state machine that work() steps: Start goes to First when the second-pass input
// is connected and otherwise straight to Final, and Final ends in Done. The first pass leaves
// nothing behind but m_stats. The final pass opens the file at its first picture and interleaves
// pictures and sound by m_videoTime and m_audioTime.
class WmfEncoderNode : public NodeBehaviour {
public:
    explicit WmfEncoderNode(JUXNode* n)
    {
        node = n;
        m_command = n->addPort(JUX_PORT_IN, "wmf.encoder.command.in");
        m_firstVideo = n->addPort(JUX_PORT_IN, "wmf.encoder.video.in");
        m_secondVideo = n->addPort(JUX_PORT_IN, "wmf.encoder.video.in.secondpass");
        m_audioIn = n->addPort(JUX_PORT_IN, "wmf.encoder.audio.in");
        for (JUXPort* p : {m_firstVideo, m_secondVideo}) {
            auto d = newTable();
            d->set("mediatype", std::string("video"));
            describePixelFormat(*d, AV_PIX_FMT_YUV420P);
            d->set("colormatrix", std::string("bt601")); // WMV2 carries no colour label
            d->set("colorrange", std::string("limited"));
            p->description = Ref<JUXValue>(std::move(d));
        }
        auto a = newTable();
        a->set("mediatype", std::string("audio"));
        m_audioIn->description = Ref<JUXValue>(std::move(a));
    }

    bool onConnect(JUXPort* port, JUXPortConnector* c) override
    {
        if (port == m_secondVideo) {
            // Two passes: the second-pass chain and the sound rest until the
            // first pass has come to its end.
            m_secondVideo->blocked = true;
            m_audioIn->blocked = true;
            return true;
        }
        if (port != m_command)
            return true;
        // The properties are read from the peer's description at the moment of connecting; work()
        // takes nothing from m_command later.
        const JUXTable* d = c->peer->descriptionTable();
        if (!d)
            fail("no encoder properties");
        if (!m_path.empty())
            fail("the encoder is already configured");
        m_bitrate = d->getInt("bitrate", 0);
        // May stay 0: settingsFor raises the maximum to at least the bitrate, so 1000 with no
        // maximum gives 1000 for both.
        m_maxBitrate = d->getInt("bitrate.max", 0);
        if (m_bitrate <= 0)
            fail("invalid video bitrate " + std::to_string(m_bitrate));
        std::string path = uriToPath(d->getString("uri"));
        AudioSettings a;
        a.codec = "wma2.audio";
        a.bitrate = d->getInt("bitrate.audio", 0);
        a.sampleRate = int(d->getInt("samplerate", 44100));
        a.channels = int(d->getInt("channels", 2));
        // Opened even if no sound gets connected, because the encoder itself supplies the
        // description that replaces the bare "audio" one from the constructor.
        m_audio.open(a);
        auto desc = newTable();
        m_audio.describeInput(*desc);
        m_audioIn->description = Ref<JUXValue>(std::move(desc));
        // Set last, since a non-empty path is also the mark of a configured node, tested above and
        // in work().
        m_path = path;
        return true;
    }

    bool work() override
    {
        if (m_path.empty())
            fail("the encoder has no properties (connect \"wmf.encoder.command.in\")");
        if (m_firstVideo->connectors.empty())
            fail("\"wmf.encoder.video.in\" is not connected");
        // Decided at the first slice and not in onConnect, so the inputs may be connected in any
        // order before that.
        if (m_phase == Phase::Start)
            m_phase = m_secondVideo->connectors.empty() ? Phase::Final : Phase::First;
        if (m_phase == Phase::First)
            workFirstPass();
        else if (m_phase == Phase::Final)
            workFinalPass();
        // The slice that ends the first pass leaves this false, so the graph goes on and the final
        // pass starts at the next call.
        node->finishedForNow = m_phase == Phase::Done;
        return true;
    }

    void describeState(JUXTable& state) const override
    {
        // Indexed by the value of Phase, so the order here must follow the enum.
        static const char* names[] = {"start", "first pass", "final pass", "done"};
        state.set("phase", std::string(names[int(m_phase)]));
        state.set("file", m_path);
        state.set("frames.firstpass", int64_t(m_firstPassFrames));
        state.set("frames.final", int64_t(m_finalFrames));
    }

private:
    enum class Phase { Start, First, Final, Done };

    // Size and frame rate come from the picture's own table. A missing, zero, negative or too
    // large rate leaves the default of VideoSettings in place.
    VideoSettings settingsFor(const JUXTable& frame, int pass) const
    {
        VideoSettings s;
        s.codec = "wmv2.video";
        s.width = int(frame.getInt("width", 0));
        s.height = int(frame.getInt("height", 0));
        Fract f;
        if (frame.getFract("framerate", f) && f.num > 0 && f.den > 0 && f.num < INT32_MAX &&
            f.den < INT32_MAX)
            s.frameRate = {int(f.num), int(f.den)};
        s.bitrate = m_bitrate;
        s.maxRate = std::max(m_maxBitrate, m_bitrate);
        // In whole frames: 25/1 gives 50, 30000/1001 gives 59, and 1/10 gives 0, which is raised
        // to 1.
        s.gopSize =
            std::max(1, 2 * s.frameRate.num / std::max(1, s.frameRate.den)); // a key frame every two seconds
        s.pass = pass;
        return s;
    }

    // Takes at most one table per slice. If the input ends before any picture, m_stats stays empty
    // and the final pass encodes as a plain single pass.
    void workFirstPass()
    {
        Ref<JUXTable> t = takeTable(m_firstVideo);
        if (!t)
            return;
        if (isEndOfStream(*t)) {
            if (m_pass1) {
                // The statistics are fetched after finish() and copied to m_stats before the
                // encoder that holds them is destroyed.
                m_pass1->finish();
                m_stats = m_pass1->stats();
                m_pass1.reset();
            }
            m_phase = Phase::Final;
            // Undoes the blocking from onConnect; the final pass takes its pictures and sound from
            // these two ports.
            m_secondVideo->blocked = false;
            m_audioIn->blocked = false;
            return;
        }
        FramePtr pic = pictureFromTable(*t);
        if (!m_pass1) {
            m_pass1 = std::make_unique<VideoEncoder>();
            m_pass1->open(settingsFor(*t, 1));
        }
        m_pass1->send(pic.get(), t->getDouble("presentationtime", 0.0));
        // Only the statistics of this pass count. Dropping the packets at once keeps them from
        // piling up over the whole input.
        m_pass1->packets().clear();
        ++m_firstPassFrames;
    }

    JUXPort* finalVideoPort() const
    {
        return m_secondVideo->connectors.empty() ? m_firstVideo : m_secondVideo;
    }

    // Handles up to eight sound tables in a slice, but stops after one picture. An input with
    // nothing to give ends the slice too, and the next one asks the same input again.
    void workFinalPass()
    {
        bool withAudio = !m_audioIn->connectors.empty();
        for (int round = 0; round < 8; ++round) {
            // Sound goes while it is not ahead of the pictures. With a picture at 0.04 s, sound
            // that reaches 0.023 s is followed by more sound, and sound that reaches 0.046 s by
            // the next picture. Once the pictures have ended, the rest of the sound is taken
            // whatever its time.
            bool takeAudio = withAudio && !m_audioEnded && (m_videoEnded || m_audioTime <= m_videoTime);
            JUXPort* port = takeAudio ? m_audioIn : finalVideoPort();
            if (!takeAudio && m_videoEnded)
                break;
            Ref<JUXTable> t = takeTable(port);
            if (!t)
                break; // wait for this input to keep the file interleaved
            if (takeAudio)
                takeSound(*t);
            else
                takePicture(*t);
            if (!takeAudio)
                break; // one picture per slice
        }
        if (m_videoEnded && (!withAudio || m_audioEnded)) {
            // Only a picture opens the file, so sound alone ends up here once it has ended as
            // well.
            if (!m_file)
                fail("the video input ended before any picture came");
            m_file->finish();
            m_phase = Phase::Done;
        }
    }

    void takePicture(const JUXTable& t)
    {
        if (isEndOfStream(t)) {
            m_videoEnded = true;
            if (m_video) {
                m_video->finish();
                // finish() can release packets the encoder still held back; they must be in the
                // file before workFinalPass closes it.
                writePackets(m_video->packets(), m_videoIndex, m_video->timeBase());
            }
            return;
        }
        FramePtr pic = pictureFromTable(t);
        if (!m_video) {
            // The first picture fixes the settings for the whole file. Pass 2 is asked for only if
            // the first pass left statistics, otherwise 0.
            VideoSettings s = settingsFor(t, m_stats.empty() ? 0 : 2);
            s.statsText = m_stats;
            m_video = std::make_unique<VideoEncoder>();
            m_video->open(s);
            openFile();
        }
        m_videoTime = t.getDouble("presentationtime", 0.0);
        m_video->send(pic.get(), m_videoTime);
        writePackets(m_video->packets(), m_videoIndex, m_video->timeBase());
        ++m_finalFrames;
    }

    void takeSound(const JUXTable& t)
    {
        if (isEndOfStream(t)) {
            m_audioEnded = true;
            // The null frame marks the end of the sound, and the packets that brings out are
            // written below.
            m_audio.send(nullptr, 0);
        } else {
            FramePtr snd = soundFromTable(t);
            double time = t.getDouble("presentationtime", 0.0);
            m_audio.send(snd.get(), time);
            // This is the end of the block, not its start: 1024 samples at 44100 Hz from 0 give
            // about 0.023 s.
            m_audioTime = time + double(snd->nb_samples) / std::max(1, snd->sample_rate);
        }
        // Before the first picture there is no file, and the packets wait in m_audio until
        // openFile writes them.
        if (m_file)
            writePackets(m_audio.packets(), m_audioIndex, m_audio.timeBase());
    }

    // Needs m_video to be open already, for its stream information. Both streams are added before
    // the file is opened, and m_file is set only once that has worked.
    void openFile()
    {
        auto file = std::make_unique<OutputFile>(m_path, "asf");
        m_videoIndex = file->addStream(*m_video->streamInfo());
        if (!m_audioIn->connectors.empty())
            m_audioIndex = file->addStream(*m_audio.streamInfo());
        file->open();
        m_file = std::move(file);
        if (m_audioIndex >= 0) // sound that came before the first picture
            writePackets(m_audio.packets(), m_audioIndex, m_audio.timeBase());
    }

    void writePackets(std::vector<PacketPtr>& packets, int index, AVRational tb)
    {
        // Returns without clearing the list, which is what keeps early sound for later.
        if (!m_file || index < 0)
            return;
        for (auto& p : packets)
            m_file->write(index, p.get(), tb);
        packets.clear();
    }

    JUXPort* m_command;
    JUXPort* m_firstVideo;
    JUXPort* m_secondVideo;
    JUXPort* m_audioIn;
    std::string m_path;
    int64_t m_bitrate = 0;
    int64_t m_maxBitrate = 0;
    Phase m_phase = Phase::Start;
    std::unique_ptr<VideoEncoder> m_pass1;
    std::string m_stats;
    std::unique_ptr<VideoEncoder> m_video;
    AudioEncoder m_audio;
    std::unique_ptr<OutputFile> m_file;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    // Both times start equal and before any real time, so the first table asked for is sound, if
    // it is connected.
    double m_videoTime = -1e300;
    double m_audioTime = -1e300;
    bool m_videoEnded = false;
    bool m_audioEnded = false;
    uint64_t m_firstPassFrames = 0;
    uint64_t m_finalFrames = 0;
};

} // namespace

std::unique_ptr<NodeBehaviour> makeWmfEncoder(JUXNode* n)
{
    return std::make_unique<WmfEncoderNode>(n);
}

} // namespace jux
