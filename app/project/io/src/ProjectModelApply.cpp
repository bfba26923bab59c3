/*
 * Carries a read project into the editor in a set order: track items first, then subtitles,
 * credits and music. Each track item goes by its variant type to a helper that makes the list item
 * and then sets the properties its creation call does not take. Unusable clips and music files are
 * collected in the returned failures, while an uninstalled transition, a subtitle without a
 * document or an empty credits entry is passed over without a report. Subtitle documents must
 * therefore be made before this runs.
 */
#include "halv/ProjectModelApply.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "halv/CreditsWizardResult.h"
#include "halv/KenBurnsParams.h"
#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/ProjectModel.h"
#include "halv/ProjectShowSettings.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"

#include <wx/filename.h>

#include <exception>
#include <type_traits>

namespace halv {

namespace {

void addPicture(const ProjectPicture& picture, CSlideshowTrackListBox& trackList)
{
    const orvo::P<CTrackListBoxPictureItem> item = trackList.addPicture(picture.path, picture.duration, -1);
    // A picture that is not there stays, to be saved back as it was.
    item->setKeptWhenUnreadable(true);
    item->setRotation(picture.rotation);
    item->setAutoResizable(picture.autoResizable);
    if (picture.kenBurns) {
        const ProjectKenBurns& motion = *picture.kenBurns;
        // The type must be the custom one: CXmlTracklistWriter::addPicture stores motion of no
        // other type, so the user's start and end values would be lost at the next save.
        const orvo::P<CKenBurnsParams> params = CKenBurnsParams::create(kKenBurnsCustom);
        params->setStart(motion.startX, motion.startY, motion.startZ);
        params->setEnd(motion.endX, motion.endY, motion.endZ);
        item->setKenBurnsParams(params.get());
    }
}

// False when the file is no usable clip; errors of the media information
// count as that, so one clip cannot stop the load halfway.
bool addVideo(const ProjectVideo& video, CSlideshowTrackListBox& trackList,
              vantel::IDecoderProgress* progress)
{
    orvo::P<CTrackListBoxVideoClipItem> item;
    try {
        item = trackList.addVideoClip(video.path, video.startTime, video.duration, progress);
    } catch (const std::exception&) {
        return false;
    }
    // A null item and a thrown std::exception both come back as false, so the caller has one case
    // to report.
    if (!item) {
        return false;
    }
    item->setCuts(video.cuts);
    return true;
}

void addTransition(const ProjectTransition& transition, const CPluginManager& plugins,
                   CSlideshowTrackListBox& trackList)
{
    // A transition that is not installed leaves no item behind, so the items before and after it
    // become neighbours in the list.
    const orvo::P<CAnimationItem> plugin = findTransition(plugins, transition.textId);
    if (!plugin) {
        return;
    }
    const orvo::P<CTrackListBoxVideoTransitionItem> item =
        trackList.addTransitionItem(plugin.get(), transition.duration);
    item->setAutoResizable(transition.autoResizable);
    item->setManualTransition(transition.manual);
}

void addSubtitle(const ProjectSubtitle& subtitle, CSlideshowTrackListBox& trackList)
{
    if (!subtitle.document) {
        return;
    }
    graphics::CGraphicDocument& document = *subtitle.document;
    orvo::P<CTrackListBoxSubtitleItem> item;
    // One element goes in by itself; two or more, and also none, go in as a list, so a document
    // with two texts stays one subtitle with two elements.
    if (document.getElementCount() == 1) {
        item = trackList.addSubtitleFromDocument(document.getElement(0).get(), subtitle.start,
                                                 subtitle.duration);
    } else {
        std::vector<orvo::P<graphics::CGraphicElement>> elements;
        for (std::int32_t i = 0; i < document.getElementCount(); ++i) {
            elements.push_back(document.getElement(i));
        }
        item = trackList.addSubtitle(elements, subtitle.start, subtitle.duration);
    }
    item->setFadeDuration(subtitle.fadeDuration);
    item->setSpecialUse(subtitle.specialUse);
}

} // namespace

ProjectApplyFailures applyProjectModel(const ProjectModel& model, const CPluginManager& plugins,
                                       CSlideshowTrackListBox& trackList, CMusicManager& music,
                                       vantel::IDecoderProgress* progress)
{
    ProjectApplyFailures failures;
    for (const ProjectTrackItem& track : model.tracks) {
        std::visit(
            [&](const auto& item) {
                using Item = std::decay_t<decltype(item)>;
                // The last branch takes whatever is neither picture nor clip, so a new track type
                // needs its own branch before it.
                if constexpr (std::is_same_v<Item, ProjectPicture>) {
                    addPicture(item, trackList);
                } else if constexpr (std::is_same_v<Item, ProjectVideo>) {
                    if (!addVideo(item, trackList, progress)) {
                        failures.clips.Add(wxFileName(item.path).GetFullName());
                    }
                } else {
                    addTransition(item, plugins, trackList);
                }
            },
            track);
    }
    for (const ProjectSubtitle& subtitle : model.subtitles) {
        addSubtitle(subtitle, trackList);
    }
    if (!model.credits.empty()) {
        trackList.beginUpdate();
        for (const ProjectCredits& entry : model.credits) {
            if (entry.credits) {
                trackList.insertItemAt(entry.credits.get(), entry.credits->getDuration());
            }
        }
        trackList.endUpdate();
    }
    wxArrayString paths;
    for (const ProjectMusic& entry : model.music) {
        paths.Add(entry.path);
    }
    if (!paths.empty()) {
        // All paths go in one call, so one message covers the whole list; without music the call
        // is left out and the text stays empty. The lengths stored in the project are not passed
        // on.
        music.addFiles(nullptr, paths, false, failures.musicErrorText);
    }
    return failures;
}

} // namespace halv
