// Video and audio encoders and the output file, shared by the encoder, muxer
// and WMV encoder nodes.
#pragma once

#include "Media.h"

namespace jux {

struct VideoSettings {
    std::string codec; // "mpeg2.video"
    int width = 0;
    int height = 0;
    AVRational frameRate{25, 1};
    AVRational pixelAspect{1, 1};
    int64_t bitrate = 0; // bits per second
    int64_t minRate = 0;
    int64_t maxRate = 0;
    int64_t vbvBufferSize = 0; // bits
    int64_t tolerance = 0;
    int gopSize = 12;
    int bFrames = 0;
    int pass = 0;          // 0 single, 1 first, 2 second
    std::string statsPath; // two-pass log; empty: kept in memory
    std::string statsText; // second pass without a log file: the first pass's stats()
    int mpeg2Profile = -1;
};

// Reads a stream table ("format", "bitrate", "width", ... "twopass.pass").
VideoSettings videoSettingsFromTable(const JUXTable& t);

class VideoEncoder {
public:
    ~VideoEncoder();
    // Opens the codec; throws NodeError (the codec cannot open, bad settings).
    void open(const VideoSettings& s);
    bool isOpen() const { return bool(m_ctx); }
    AVPixelFormat pixelFormat() const { return m_ctx->pix_fmt; }
    // The matrix the players of this codec assume, and whether the stream says so.
    Matrix matrix() const { return m_matrix; }
    // Writes the input a converter must deliver into a description.
    void describeInput(JUXTable& d) const;
    // Encodes one picture at time (seconds); null flushes. Packets collect in packets().
    void send(const AVFrame* picture, double time);
    void finish();
    std::vector<PacketPtr>& packets() { return m_packets; }
    std::shared_ptr<StreamInfo> streamInfo() const;
    AVRational timeBase() const { return m_ctx->time_base; }
    int64_t framesEncoded() const { return m_frames; }
    // The first pass's statistics (for encoders that keep them in memory).
    const std::string& stats() const { return m_stats; }

private:
    void drain();
    CodecPtr m_ctx;
    VideoSettings m_settings;
    Matrix m_matrix = Matrix::BT601;
    std::vector<PacketPtr> m_packets;
    std::string m_stats;
    char* m_statsIn = nullptr;
    int64_t m_lastPts = INT64_MIN;
    int64_t m_frames = 0;
    int64_t m_statsEntries = -1; // pictures the first pass saw; -1 when not known
    bool m_finished = false;
};

struct AudioSettings {
    std::string codec;   // "mp2.audio"
    int64_t bitrate = 0; // kbit/s below 10000, else bit/s
    int sampleRate = 44100;
    int channels = 2;
    int framesPerPacket = 0;
};

AudioSettings audioSettingsFromTable(const JUXTable& t);

class AudioEncoder {
public:
    void open(const AudioSettings& s);
    bool isOpen() const { return bool(m_ctx); }
    void describeInput(JUXTable& d) const;
    // Takes sound in the encoder's format; null flushes.
    void send(const AVFrame* sound, double time);
    std::vector<PacketPtr>& packets() { return m_packets; }
    std::shared_ptr<StreamInfo> streamInfo() const;
    AVRational timeBase() const { return m_ctx->time_base; }

private:
    void encodeFrame(int samples);
    void drain();
    CodecPtr m_ctx;
    FifoPtr m_fifo;
    int m_frameSize = 1024;
    int64_t m_nextPts = AV_NOPTS_VALUE;
    std::vector<PacketPtr> m_packets;
    bool m_finished = false;
};

// A media file being written. It is written under a temporary name beside
// the target, created exclusively, and renamed over the target by finish();
// until then the target is untouched, and an unfinished file is removed.
class OutputFile {
public:
    OutputFile(std::string path, const std::string& container);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int addStream(const StreamInfo& info);
    // Creates the file and writes the header; throws NodeError.
    void open();
    bool isOpen() const { return m_open; }
    void write(int stream, AVPacket* packet, AVRational timeBase);
    void finish();
    const std::string& path() const { return m_path; }
    // The temporary name while the file is being written, else empty.
    const std::string& temporaryPath() const { return m_tempPath; }

private:
    void createTemporary();
    void writeNow(int stream, AVPacket* packet);
    void writePictureFromStartCode(int stream, AVPacket* packet);
    static int writePacket(void* opaque, uint8_t* data, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);
    std::string m_path;
    std::string m_tempPath;
    std::string m_container;
    AVFormatContext* m_oc = nullptr;
    int m_fd = -1;
    bool m_open = false;
    bool m_finished = false;
    // The MPEG video stream of a program stream (else -1) and its picture
    // held back until the next one shows where it ends.
    int m_startCodeStream = -1;
    PacketPtr m_heldPicture;
};

// A table carrying an encoded packet.
Ref<JUXTable> packetTable(const AVPacket* packet, const std::shared_ptr<StreamInfo>& info);

} // namespace jux
