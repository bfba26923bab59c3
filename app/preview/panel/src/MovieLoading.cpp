// A movie reaches the panel as infile XML or as one sound file: the
// renderer's two extractors are made for it, the audio analyzer stands in
// for missing pictures and a silent track for missing sound.
#include "vantel/wx/preview/PreviewPanel.h"

#include "orvo/IURI.h"
#include "orvo/media/IAudioOutDevice.h"
#include "vantel/Animation.h"
#include "vantel/AudioExtractor.h"
#include "vantel/infilexml/InfileXml.h"
#include "vantel/vantel.h"
#include "vantel/wx/preview/AudioAnalyzerAnimationExtractor.h"
#include "vantel/wx/preview/BufferedExtractorListener.h"
#include "vantel/wx/preview/PreviewError.h"
#include "vantel/wx/preview/TickCount.h"
#include "vantel/wx/preview/VantelHandler.h"
#include "wxutil/WxString.h"

#include <algorithm>

namespace vantel::wx::preview {

namespace {

namespace ix = vantel::infilexml;

// Goes into each record built below, for pictures and sound alike.
constexpr const char* kWorkFolder = "C:\\";
// Stands in for the device's rate when there is no device or it names no best format.
constexpr std::int32_t kSampleRateWithoutFormats = 44100;

// The infile printer's own bytes: one byte a character, with the file
// references in UTF-8, as the renderer reads them. A conversion to UTF-8
// would encode those twice.
std::string printedBytes(const orvo::String& text)
{
    // The byte object is held in a local so that its data outlives the copy below, which takes the
    // stated size and does not rely on a terminator.
    const orvo::String bytes = text.toCodePage();
    return std::string(static_cast<const char*>(bytes->getData()), std::size_t(bytes->getDataSize()));
}

std::string utf8(const wxString& text)
{
    // The temporary UTF-8 buffer lives until the end of this statement, so the bytes are copied
    // out in time. An empty text gives an empty string, never a null pointer for the records.
    return std::string(text.utf8_str().data());
}

} // namespace

void CwxPreviewPanel::loadMovie(const wxString& videoTracklist, const wxString& audioTracklist,
                                const wxSize& renderSize, const wxString& folder1, const wxString& folder2,
                                const wxString& folder3)
{
    loadFromInfileXml(videoTracklist, audioTracklist, renderSize, folder1, folder2, folder3, 0);
}

void CwxPreviewPanel::loadFromInfileXml(const wxString& videoTracklist, const wxString& audioTracklist,
                                        const wxSize& renderSize, const wxString& folder1,
                                        const wxString& folder2, const wxString& folder3, double start)
{
    // Both texts are read into one infile, which createExtractors prints again; the renderer
    // therefore gets the model's own output and not the caller's text.
    const orvo::P<ix::CInfile> infile = ix::newInfile();
    infile->readVideoTracklistText(wxutil::fromWxString(videoTracklist));
    infile->readAudioTracklistText(wxutil::fromWxString(audioTracklist));
    m_renderSize = renderSize;
    m_startPosition = start;
    createExtractors(infile.get(), nullptr, nullptr, renderSize, folder1, folder2, folder3, start, true);
}

// Wraps the file in an infile with a single audio track and has the renderer open that. The
// finished extractor then goes to createExtractors without an infile or pictures, which is what
// brings in the analyzer.
void CwxPreviewPanel::loadFromInfileNode(const orvo::IURI& soundFile, double duration)
{
    m_videoText.clear();
    const orvo::String name = soundFile.getFileName();
    const orvo::String suffix = soundFile.getExtension();
    const wxString shown = name->isNull() ? wxString() : wxutil::toWxString(name);
    // Cuts as many characters off the end as the extension has: a name of 8 with an extension of 4
    // keeps its first 4. The min keeps the unsigned subtraction from wrapping when the extension
    // is the longer of the two.
    m_statusText = shown.Left(
        shown.length() - std::min(shown.length(), suffix->isNull() ? 0 : std::size_t(suffix->getLength())));

    const orvo::P<ix::CInfile> infile = ix::newInfile();
    // Track and item both span 0 to the caller's duration; the sound file itself is not measured
    // here.
    const orvo::P<ix::CTrack> track = ix::newTrack(0, 0, duration);
    track->setItem(ix::newAudio(0, duration, soundFile.toASCIIString()).get());
    infile->getAudioTracklist()->addTrack(track.get());
    m_audioText = printedBytes(infile->writeAudioText());

    const VantelSoundRecord request{
        getPreferredAudioFormat()->getSampleRate(), 0, m_audioText.c_str(), kWorkFolder, "", "", ""};
    const orvo::P<vantel::IAudioExtractor> audio = m_handler->getAudioExtractor(&request, nullptr, 0);
    if (!audio)
        throw CwxPreviewError(m_handler->getLastError().get(), "Could not create AudioExtractor");
    createExtractors(nullptr, nullptr, audio.get(), wxSize(-1, -1), wxString(), wxString(), wxString(), 0,
                     false);
}

void CwxPreviewPanel::createExtractors(ix::CInfile* infile, vantel::IAnimationExtractor* video,
                                       vantel::IAudioExtractor* audio, const wxSize& renderSize,
                                       const wxString& folder1, const wxString& folder2,
                                       const wxString& folder3, double start, bool listenerEnabled)
{
    // The old run ends before anything of the new one is asked for (and
    // before the flags it reads change).
    stop();
    m_idleTimer.Stop();
    // stop leaves a restarted thread behind to draw the background, so that one has to be joined
    // as well. Only then may fields the player thread uses, such as m_kept, be reset without the
    // player lock.
    endPlayerThread();
    m_frameDropRatio = 0;
    m_noAudio = false;
    m_analyzerActive = false;
    m_lastQualityChange = getTickCount();
    m_kept = Picture();
    m_previousFrameTime = 0;

    m_videoText = infile ? printedBytes(infile->writeVideoText()) : std::string();
    m_audioText = infile ? printedBytes(infile->writeAudioText()) : std::string();
    m_folders[0] = utf8(folder1);
    m_folders[1] = utf8(folder2);
    m_folders[2] = utf8(folder3);
    m_bufferListener->setEnabled(listenerEnabled);

    const orvo::P<orvo::media::CAudioFormat> best = m_device ? m_device->getBestFormat() : nullptr;
    const std::int32_t sampleRate = best ? best->getSampleRate() : kSampleRateWithoutFormats;
    // Reads the handler's last error at the moment it is called, so use it straight after the call
    // that failed.
    const auto pluginError = [this](const char* message) {
        return CwxPreviewError(m_handler->getLastError().get(), message);
    };
    if (infile) {
        // The records point into the member strings, which is why those are filled first. The
        // height comes before the width here.
        const VantelShowRecord pictures{
            renderSize.y,         renderSize.x,         m_videoText.c_str(),  kWorkFolder, 25, 1,
            m_folders[0].c_str(), m_folders[1].c_str(), m_folders[2].c_str(), 0,           0};
        const VantelSoundRecord sound{sampleRate,           0,
                                      m_audioText.c_str(),  kWorkFolder,
                                      m_folders[0].c_str(), m_folders[1].c_str(),
                                      m_folders[2].c_str()};
        // The infile model keeps no parameters of its own, so the context
        // is handed none.
        const orvo::P<vantel::IContext> context = m_handler->createContext();
        if (infile->getVideoTracklist() && infile->getVideoTracklist()->getTrackCount() > 0) {
            m_video =
                m_handler->getAnimationExtractor(&pictures, m_bufferListener.get(), context.get(), 1, 0);
            if (!m_video)
                throw pluginError("Could not create VideoExtractor");
        } else {
            // Drops the previous movie's pictures; otherwise the check for a missing picture below
            // would not see that this one has none.
            m_video = nullptr;
        }
        if (infile->getAudioTracklist() && infile->getAudioTracklist()->getTrackCount() > 0) {
            m_audio = m_handler->getAudioExtractor(&sound, nullptr, 0);
            if (!m_audio)
                throw pluginError("Could not create AudioExtractor");
        } else {
            m_audio = nullptr;
        }
    } else {
        m_video = video;
        m_audio = audio;
    }
    // Nothing to play: the panel stays without a thread, and play is not called.
    if (!m_video && !m_audio)
        return;

    // At most one of the two is missing from here on, so each branch can take its length from the
    // other.
    if (!m_video) {
        // Sound alone: its spectrum is the picture.
        const wxSize client = GetClientSize();
        // The border goes off both sides: a client width of 300 with border 8 gives 284, while a
        // width of 10 would give -6 and is raised to 1.
        const wxSize size(std::max(1, client.x - 2 * m_borderWidth),
                          std::max(1, client.y - 2 * m_borderWidth));
        const orvo::P<CAudioAnalyzerAnimationExtractor> analyzer =
            orvo::createObject<CAudioAnalyzerAnimationExtractor>(m_audio->getDuration(), size.x, size.y);
        // The analyzer is made without this listener, so its pictures send no buffer reports.
        m_bufferListener->setEnabled(false);
        analyzer->setBottomMargin(m_analyzerMargin);
        m_video = analyzer;
        m_analyzerActive = true;
    }
    if (!m_audio) {
        // Pictures alone: silence as long as they are.
        const double length = m_video->getDuration();
        const orvo::P<ix::CInfile> silent = ix::newInfile();
        const orvo::P<ix::CTrack> track = ix::newTrack(0, 0, length);
        track->setItem(ix::newSilentAudio(length).get());
        silent->getAudioTracklist()->addTrack(track.get());
        silent->getAudioTracklist()->setDuration(length);
        // Replaces the text printed from the infile, which had no audio track, and must stay in
        // place for the record below.
        m_audioText = printedBytes(silent->writeAudioText());
        const VantelSoundRecord sound{sampleRate,           0,
                                      m_audioText.c_str(),  kWorkFolder,
                                      m_folders[0].c_str(), m_folders[1].c_str(),
                                      m_folders[2].c_str()};
        m_audio = m_handler->getAudioExtractor(&sound, nullptr, 0);
        if (!m_audio)
            throw pluginError("Could not create AudioExtractor");
    }

    m_videoWidth = m_video->getWidth();
    m_videoHeight = m_video->getHeight();
    m_frameDropRatio = 0;
    m_lastQualityChange = getTickCount();
    if (m_frameDropAllowed)
        m_video->setFrameDrop(0);
    const double videoDuration = m_video->getDuration();
    const double audioDuration = m_audio->getDuration();
    // With pictures of 60 s and sound of 58.5 s the show lasts 58.5 s, so neither stream is asked
    // for more than it has.
    m_duration = videoDuration > audioDuration ? audioDuration : videoDuration;
    // Both extractors are started before play, whose new player thread pulls from them.
    m_video->start();
    m_audio->start();
    if (m_frameDropAllowed)
        m_video->setFrameDrop(m_frameDropRatio);
    play();
    // Comes after play because seek acts only while playing. A start of 0, or one at or past the
    // end, is ignored and the show runs from the beginning. With a duration of 60, a start of 59
    // passes this test and seek then clamps it to 58.
    if (start > 0 && start < m_duration)
        seek(start);
}

} // namespace vantel::wx::preview
