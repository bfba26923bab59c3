/*
 * Carries the show from the track list and the music to a project file in two stages. The recorder
 * turns an add call into a closure that holds copies of the values and references to the objects,
 * and replay runs the closures in order against another writer. The file writer then passes on
 * what a project stores and drops the rest, such as a clip's position in the show. Recording has
 * to be finished before replay starts, since nothing here locks the list of calls.
 */
#include "halv/ProjectTrackWriters.h"

#include "graphics/GraphicContainer.h"
#include "halv/CreditsWizardResult.h"
#include "halv/ExtraParams.h"
#include "halv/KenBurnsParams.h"
#include "halv/PluginItem.h"
#include "halv/ProjectModel.h"
#include "halv/XmlWriter.h"

#include <wx/colour.h>
#include <wx/filename.h>

namespace halv {

CRecordedShow::CRecordedShow() = default;

CRecordedShow::~CRecordedShow() = default;

void CRecordedShow::replay(ITracklistWriter& writer) const
{
    // Running a closure changes nothing in it, so the same recording can go to several writers in
    // turn.
    for (const auto& call : m_calls) {
        call(writer);
    }
}

void CRecordedShow::addVideo(const wxFileName& file, const Cuts& cuts, double position, double sourceStart,
                             double duration, double audioFade, bool useAudio, IExtraParams* effects)
{
    // file and cuts refer to the caller's objects; naming them in the capture list copies them, so
    // the closure can outlive this call. The P keeps the effects alive and may be null.
    m_calls.emplace_back([file, cuts, position, sourceStart, duration, audioFade, useAudio,
                          effects = orvo::P<IExtraParams>(effects)](ITracklistWriter& writer) {
        writer.addVideo(file, cuts, position, sourceStart, duration, audioFade, useAudio, effects.get());
    });
}

void CRecordedShow::addPicture(const wxFileName& file, double duration, double start, double length,
                               double rotation, const wxColour& colour, bool kenBurns, bool enableShadow,
                               bool autoResizable, IExtraParams* motion)
{
    m_calls.emplace_back([file, duration, start, length, rotation, colour, kenBurns, enableShadow,
                          autoResizable, motion = orvo::P<IExtraParams>(motion)](ITracklistWriter& writer) {
        writer.addPicture(file, duration, start, length, rotation, colour, kenBurns, enableShadow,
                          autoResizable, motion.get());
    });
}

void CRecordedShow::addTransition(CPluginItem* plugin, double start, double duration, bool autoResizable,
                                  bool manual, std::int32_t trackIndex)
{
    // A null plug-in is recorded as well; the receiving writer deals with it, and
    // CXmlTracklistWriter skips it.
    m_calls.emplace_back([plugin = orvo::P<CPluginItem>(plugin), start, duration, autoResizable, manual,
                          trackIndex](ITracklistWriter& writer) {
        writer.addTransition(plugin.get(), start, duration, autoResizable, manual, trackIndex);
    });
}

void CRecordedShow::addMusic(const wxFileName& file, double duration)
{
    m_calls.emplace_back([file, duration](ITracklistWriter& writer) { writer.addMusic(file, duration); });
}

void CRecordedShow::addSubtitle(std::int32_t specialUse, graphics::CGraphicDocument& document, double start,
                                double duration, double fadeDuration)
{
    m_calls.emplace_back([specialUse, document = orvo::P<graphics::CGraphicDocument>(&document), start,
                          duration, fadeDuration](ITracklistWriter& writer) {
        writer.addSubtitle(specialUse, *document, start, duration, fadeDuration);
    });
}

void CRecordedShow::addCredits(CCreditsWizardResult* credits, double start, double duration)
{
    // Cloning needs an object, so null is dropped here and does not count in getCallCount.
    if (!credits) {
        return;
    }
    // A copy: the entry may change on the GUI thread while the save runs.
    m_calls.emplace_back(
        [credits = CCreditsWizardResult::clone(*credits), start, duration](ITracklistWriter& writer) {
            writer.addCredits(credits.get(), start, duration);
        });
}

CXmlTracklistWriter::CXmlTracklistWriter(CXmlWriter& writer) : m_writer(&writer) {}

// Defined here, where CXmlWriter is a complete type; the header merely declares it, and destroying
// the P may need the full class.
CXmlTracklistWriter::~CXmlTracklistWriter() = default;

void CXmlTracklistWriter::addVideo(const wxFileName& file, const Cuts& cuts, double, double sourceStart,
                                   double duration, double, bool, IExtraParams*)
{
    m_writer->addVideo(file.GetFullPath(), sourceStart, duration, cuts);
}

void CXmlTracklistWriter::addPicture(const wxFileName& file, double duration, double, double, double rotation,
                                     const wxColour&, bool kenBurns, bool, bool autoResizable,
                                     IExtraParams* motion)
{
    // Only the user's own motion is stored; the others are made again.
    ProjectKenBurns custom;
    // Null stands for a picture without stored motion. custom is declared outside the if because
    // this pointer still refers to it in the addPicture call below.
    const ProjectKenBurns* stored = nullptr;
    auto* params = kenBurns && motion ? orvo::dynamicCast<CKenBurnsParams>(motion) : nullptr;
    if (params && params->getEffectType() == kKenBurnsCustom) {
        custom = {params->getStartX(), params->getStartY(), params->getStartZ(),
                  params->getEndX(),   params->getEndY(),   params->getEndZ()};
        stored = &custom;
    }
    m_writer->addPicture(file.GetFullPath(), duration, rotation, autoResizable, stored);
}

void CXmlTracklistWriter::addTransition(CPluginItem* plugin, double, double duration, bool autoResizable,
                                        bool manual, std::int32_t)
{
    if (plugin) {
        m_writer->addTransition(plugin->getTextId(), duration, autoResizable, manual);
    }
}

void CXmlTracklistWriter::addMusic(const wxFileName& file, double duration)
{
    m_writer->addMusic(file.GetFullPath(), duration);
}

void CXmlTracklistWriter::addCredits(CCreditsWizardResult* credits, double, double)
{
    // The start and duration of the call are dropped: the description has its own length, which
    // applyProjectModel reads back.
    if (credits) {
        m_writer->addCredits(*credits);
    }
}

void CXmlTracklistWriter::addSubtitle(std::int32_t specialUse, graphics::CGraphicDocument& document,
                                      double start, double duration, double fadeDuration)
{
    // The order changes here: specialUse comes first in the visitor call but fourth in the project
    // writer's.
    m_writer->addSubtitle(start, duration, fadeDuration, specialUse, document);
}

wxString CXmlTracklistWriter::getDocumentText()
{
    // The text also has what was put into the project writer directly, such as the show settings,
    // so it is asked for after the last call.
    return m_writer->getDocumentText();
}

} // namespace halv
