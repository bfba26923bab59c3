#pragma once

// The builders of multiplexed files: AVI, MPEG-1 and MPEG-2 through the
// ffmpeg muxer, Blu-ray M2TS through the M2TS muxer. With two passes a first
// graph encodes the pictures alone into the temporary folder (stream and
// two-pass log); the second graph makes the final file.

#include "wem/GraphBuilder.h"

#include <string>

struct JUXTable;

namespace wem {

class CFfmpegEncoder;

class CFfmpegGraphBuilder : public CGraphBuilder {
public:
    CFfmpegGraphBuilder(JUXContext* context, std::int32_t passThrough, const orvo::IURI* outputFile,
                        const char* formatName, const orvo::IURI* tempFolder, bool twoPass);

    orvo::P<IEncoder>& build(orvo::P<IEncoder>& encoder, const std::vector<VideoEncoderInfo>& videos,
                             const std::vector<AudioEncoderInfo>& audios,
                             std::uintptr_t showContext) override;

    virtual const char* getMuxerCommandPortName() const;
    virtual const char* getMuxerNodeType() const;
    virtual const char* getVideoCommandPortFormat() const;
    virtual const char* getVideoDataPortFormat() const;
    virtual const char* getAudioCommandPortFormat() const;
    virtual const char* getAudioDataPortFormat() const;
    // A new table (the caller releases it).
    virtual JUXTable* newVideoStreamTable(const VideoEncoderInfo& video, int pass);

    const std::string& getFormatName() const { return m_formatName; }

protected:
    // The stream index of the audio entry at the muxer.
    virtual int getAudioStreamIndex() const { return 0; }

private:
    JUXGraph* buildVideoChain(const VideoEncoderInfo& video, int pass, JUXGraph* graph, std::uint64_t muxer,
                              int streamIndex, std::uintptr_t showContext);
    void buildAudioChain(const AudioEncoderInfo& audio, JUXGraph* graph, std::uint64_t muxer, int streamIndex,
                         std::uintptr_t showContext);
    void addMuxerCommandNode(JUXGraph* graph, std::uint64_t muxer, int streamCount);
    std::uint64_t connectVideoCommand(JUXGraph* graph, std::uint64_t muxer, const VideoEncoderInfo& video,
                                      int streamIndex, int pass);
    std::uint64_t connectAudioCommand(JUXGraph* graph, std::uint64_t muxer, const AudioEncoderInfo& audio,
                                      int streamIndex);
    std::uint64_t addVideoContentDescription(JUXGraph* graph, const VideoEncoderInfo& video, int pass);
    std::uint64_t addAudioContentDescription(JUXGraph* graph, const AudioEncoderInfo& audio);
    std::uint64_t addFileWriter(JUXGraph* graph, const VideoEncoderInfo& video, int pass);
    JUXTable* newAudioStreamTable(const AudioEncoderInfo& audio);
    std::string getVideoCodecForFormat() const;
    std::string getAudioCodecForFormat() const;
    // B: the output's file name in the temporary folder in pass 1, else the
    // output URI; escaped text.
    std::string streamBase(int pass) const;
    std::uint64_t addContentDescription(JUXGraph* graph, JUXTable* streamTable, const char* mediaType,
                                        const std::string* uri);

    orvo::P<orvo::IURI> m_outputFile;
    orvo::P<orvo::IURI> m_tempFolder;
    std::string m_formatName;
    bool m_twoPass;
};

class CBlurayM2TSGraphBuilder : public CFfmpegGraphBuilder {
public:
    CBlurayM2TSGraphBuilder(JUXContext* context, std::int32_t passThrough, const orvo::IURI* outputFile,
                            const orvo::IURI* tempFolder, bool twoPass,
                            const char* formatName = "mux.m2ts.mpeg2.lpcm");

    const char* getMuxerCommandPortName() const override;
    const char* getMuxerNodeType() const override;
    const char* getVideoCommandPortFormat() const override;
    const char* getVideoDataPortFormat() const override;
    const char* getAudioCommandPortFormat() const override;
    const char* getAudioDataPortFormat() const override;
    JUXTable* newVideoStreamTable(const VideoEncoderInfo& video, int pass) override;

protected:
    int getAudioStreamIndex() const override { return 1; }
};

class CBlurayM2TSH264GraphBuilder : public CBlurayM2TSGraphBuilder {
public:
    CBlurayM2TSH264GraphBuilder(JUXContext* context, std::int32_t passThrough, const orvo::IURI* outputFile,
                                const orvo::IURI* tempFolder, bool twoPass);
};

} // namespace wem
