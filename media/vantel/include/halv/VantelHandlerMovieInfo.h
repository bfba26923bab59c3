#pragma once

// The media information of one file, read from the plug-in's "media-info"
// text, with its thumbnail.

#include "orvo/Object.h"

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>

struct VantelImage;

namespace halv {

class CWXVantelImage;

class CVantelHandlerMovieInfo : public orvo::CObject {
public:
    // Reads `text` (UTF-8; every field stays at its default for an empty text,
    // one that does not parse or another root). A size of 0 in width or
    // height takes the request's. The thumbnail is the picture at its own
    // size, or black at the size when there is none.
    CVantelHandlerMovieInfo(const char* text, const VantelImage* picture, std::int32_t requestWidth,
                            std::int32_t requestHeight);
    ~CVantelHandlerMovieInfo() override;
    CVantelHandlerMovieInfo(const CVantelHandlerMovieInfo&) = delete;
    CVantelHandlerMovieInfo& operator=(const CVantelHandlerMovieInfo&) = delete;

    wxSize getSize() const { return wxSize(m_width, m_height); }
    wxSize getDecodeSize() const { return wxSize(m_decodeWidth, m_decodeHeight); }
    // Seconds.
    double getVideoDuration() const { return m_videoDuration; }
    double getAudioDuration() const { return m_audioDuration; }
    // The video's duration, else the sound's.
    double getDuration() const { return m_videoDuration > 0 ? m_videoDuration : m_audioDuration; }
    bool isVideoLicenseFree() const { return m_videoLicenseFree; }
    bool isAudioLicenseFree() const { return m_audioLicenseFree; }
    // The "dmoused" flag of a "customds.decoder" sound decoder.
    bool hasPoorAudioDecoder() const { return m_dmoUsed; }
    bool isSeekable() const { return m_seekable; }
    const wxString& getVideoDecoderName() const { return m_videoDecoder; }
    const wxString& getVideoDecoderLibrary() const { return m_videoDecoderLibrary; }
    const wxString& getAudioDecoderName() const { return m_audioDecoder; }
    const wxString& getAudioDecoderLibrary() const { return m_audioDecoderLibrary; }
    const wxString& getAspectRatio() const { return m_aspectRatio; }
    const wxImage& getThumbnail() const;

private:
    void read(const char* text);

    std::int32_t m_width = 0, m_height = 0;
    std::int32_t m_decodeWidth = 0, m_decodeHeight = 0;
    double m_audioDuration = 0, m_videoDuration = 0;
    bool m_videoLicenseFree = false, m_audioLicenseFree = false, m_dmoUsed = false, m_seekable = false;
    wxString m_videoDecoder, m_videoDecoderLibrary, m_audioDecoder, m_audioDecoderLibrary, m_aspectRatio;
    std::unique_ptr<CWXVantelImage> m_thumbnail;
};

} // namespace halv
