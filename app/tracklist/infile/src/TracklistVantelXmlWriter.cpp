/*
 * Writes pictures and clips as pairs of a video and an audio track that share one index, start and
 * length. A clip is split at its cuts into segments laid end to end; a picture becomes a filter
 * track with silence beside it. m_videoTrackIndex moves on after each pair, and m_lastAudio
 * follows the newest sound so that the base can set its closing fade.
 */
#include "halv/TracklistVantelXmlWriter.h"

#include "halv/AppHelpers.h"
#include "halv/ExtraParams.h"
#include "halv/HalvernApp.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "vantel/infilexml/InfileFilters.h"
#include "vantel/infilexml/InfileXml.h"
#include "wxutil/WxString.h"

#include <cmath>

namespace halv {

namespace ix = vantel::infilexml;

namespace {

bool isNone(double fade)
{
    return std::fabs(fade) < 0.0001;
}

} // namespace

CTracklistVantelXmlWriter::CTracklistVantelXmlWriter() = default;

CTracklistVantelXmlWriter::~CTracklistVantelXmlWriter() = default;

void CTracklistVantelXmlWriter::addVideo(const wxFileName& file, const Cuts& cuts, double position,
                                         double sourceStart, double duration, double audioFade, bool useAudio,
                                         IExtraParams*)
{
    // A clip brings its own sound track, so finishAudio must not add a silence over the whole
    // show.
    m_noVideo = false;
    double source = sourceStart;
    double at = position;
    double used = 0;
    // Cuts are source times in rising order, and duration is the length left after cutting. With
    // cuts 4 to 5 and 7 to 9, source start 1, position 3 and duration 6, the segments are 3 s from
    // 1, 2 s from 5 and the last 1 s from 9, placed at 3, 6 and 8.
    for (const auto& [from, to] : cuts) {
        const double length = from - source;
        writeVideoSegment(file, at, source, length, 0, useAudio);
        source = to;
        at += length;
        used += length;
    }
    writeVideoSegment(file, at, source, duration - used, audioFade, useAudio);
}

void CTracklistVantelXmlWriter::writeVideoSegment(const wxFileName& file, double position, double sourceStart,
                                                  double length, double audioFade, bool useAudio)
{
    extendTotalDuration(position + length);
    const std::int32_t index = m_videoTrackIndex;
    const orvo::String src = wxutil::fromWxString(filePathToStoredText(file.GetFullPath()));
    const orvo::P<ix::CTrack> video = newTrack(index, position, length);
    video->setItem(ix::newVideo(sourceStart, length, src).get());
    const orvo::P<ix::CTrack> sound = newTrack(index, position, length);
    const orvo::P<ix::CAudio> audio =
        useAudio ? newAudio(sourceStart, length, src) : orvo::P<ix::CAudio>(newSilentAudio(length));
    // Only the last segment of a clip receives the clip's audioFade; the others pass 0 and get 1 s
    // at both ends. The first clip segment of the show fades in over 1 s whatever its audioFade.
    audio->setFadeIn(m_firstAudio || isNone(audioFade) ? 1.0 : audioFade);
    audio->setFadeOut(isNone(audioFade) ? 1.0 : audioFade);
    sound->setItem(audio.get());
    m_lastAudio = audio;
    addVideoTrack(video.get());
    addAudioTrack(sound.get());
    ++m_videoTrackIndex;
    m_firstAudio = false;
}

void CTracklistVantelXmlWriter::addPicture(const wxFileName& file, double, double start, double length,
                                           double rotation, const wxColour&, bool, bool, bool, IExtraParams*)
{
    extendTotalDuration(start + length);
    const std::int32_t index = m_videoTrackIndex;
    const orvo::P<ix::CTrack> picture = newTrack(index, start, length);
    const orvo::P<ix::CFilter> filter =
        newFilter(length, getPluginFileRelative(*getApp()->getPluginManager()->getSpecialAnimation()));
    const orvo::P<CExtraParamsImpl> values = orvo::createObject<CExtraParamsImpl>();
    values->addValue(orvo::createObject<CExtraParamsURIValue>("first", file).get());
    values->addValue(orvo::createObject<CExtraParamsFloatValue>("rotation", rotation).get());
    values->exportValues(filter.get());
    picture->setItem(filter.get());
    const orvo::P<ix::CTrack> sound = newTrack(index, start, length);
    const orvo::P<ix::CSilentAudio> silence = newSilentAudio(length);
    sound->setItem(silence.get());
    m_lastAudio = silence;
    addVideoTrack(picture.get());
    addAudioTrack(sound.get());
    ++m_videoTrackIndex;
}

} // namespace halv
