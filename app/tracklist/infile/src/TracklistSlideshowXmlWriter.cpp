/*
 * Turns a slideshow's pictures into video tracks of an infile, one filter track per picture, with
 * an optional fade at the start and end of the show. Clips are ignored. Pictures extend the total
 * duration held in the base, and the closing fade is placed from that total. The text or root node
 * is therefore asked for once, after the last item: the request first appends the closing fade and
 * then lets the base finish and print.
 */
#include "halv/TracklistSlideshowXmlWriter.h"

#include "halv/ExtraParams.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsEffects.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "vantel/infilexml/InfileFilters.h"
#include "vantel/infilexml/InfileXml.h"

#include <algorithm>

namespace halv {

namespace ix = vantel::infilexml;

CTracklistSlideshowXmlWriter::CTracklistSlideshowXmlWriter(bool useOwnColour, const wxColour& colour,
                                                           bool globalFade)
    : m_globalFade(globalFade), m_randomMotion(orvo::createObject<CKenBurnsRandomParams>()),
      m_useOwnColour(useOwnColour), m_colour(colour)
{
}

CTracklistSlideshowXmlWriter::~CTracklistSlideshowXmlWriter() = default;

void CTracklistSlideshowXmlWriter::addVideo(const wxFileName&, const Cuts&, double, double, double, double,
                                            bool, IExtraParams*)
{
}

void CTracklistSlideshowXmlWriter::addPicture(const wxFileName& file, double, double start, double length,
                                              double rotation, const wxColour& colour, bool kenBurns,
                                              bool enableShadow, bool, IExtraParams* motion)
{
    extendTotalDuration(start + length);
    // The test is on the picture's own colour, so a black picture gets no shadow even when
    // m_useOwnColour makes another colour the one written.
    if (colour.Red() == 0 && colour.Green() == 0 && colour.Blue() == 0)
        enableShadow = false;
    const orvo::P<ix::CTrack> track = newTrack(m_pictureTrackIndex++, start, length);
    const orvo::P<CPluginManager> plugins = getApp()->getPluginManager();
    const orvo::P<CPluginItem> animation =
        kenBurns ? plugins->getAlternativeAnimation() : plugins->getSpecialAnimation();
    const orvo::P<ix::CFilter> filter = newFilter(length, getPluginFileRelative(*animation));
    const orvo::P<CExtraParamsImpl> values = orvo::createObject<CExtraParamsImpl>();
    values->addValue(orvo::createObject<CExtraParamsBooleanValue>("enableshadow", enableShadow).get());
    values->addValue(orvo::createObject<CExtraParamsFloatValue>("rotation", rotation).get());
    const wxColour& shown = m_useOwnColour ? m_colour : colour;
    values->addValue(
        orvo::createObject<CExtraParamsStringValue>("color", shown.GetAsString(wxC2S_HTML_SYNTAX)).get());
    values->addValue(orvo::createObject<CExtraParamsURIValue>("first", file).get());
    values->exportValues(filter.get());
    // Motion given by the caller is written even when kenBurns is false; the random one steps in
    // only when kenBurns is true and none was given. Either follows the four values exported
    // above.
    if (kenBurns || motion)
        (motion ? motion : m_randomMotion.get())->appendTo(filter.get());
    track->setItem(filter.get());
    addVideoTrack(track.get());
    // A first picture of 0.6 s gets a fade of 0.6 s, one of 4 s a fade of 1 s.
    if (m_fadeInPending && m_globalFade) {
        addFade(true, start, std::min(length, 1.0));
        m_fadeInPending = false;
    }
}

void CTracklistSlideshowXmlWriter::addFadeOut()
{
    // A show of 19 s fades out from 18 to 19 s.
    if (m_globalFade)
        addFade(false, m_totalDuration - 1.0, 1.0);
}

wxString CTracklistSlideshowXmlWriter::getDocumentText()
{
    addFadeOut();
    return CVantelWriterBase::getDocumentText();
}

wxString CTracklistSlideshowXmlWriter::getInfileText()
{
    addFadeOut();
    return CVantelWriterBase::getInfileText();
}

wxXmlNode* CTracklistSlideshowXmlWriter::getInfileRootNode()
{
    addFadeOut();
    return CVantelWriterBase::getInfileRootNode();
}

} // namespace halv
