// Writing the show: every item of the item and subtitle rows in time order,
// pictures widened by the transitions around them so that neighbours overlap
// by exactly the transition between them.

#include "halv/SlideshowTrackListBox.h"

#include "graphics/GraphicContainer.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsEffects.h"
#include "halv/KenBurnsParams.h"
#include "halv/PluginItem.h"
#include "halv/SlideDuration.h"
#include "halv/TrackListBoxCreditsItem.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "halv/TracklistWriter.h"

#include <wx/filename.h>

#include <algorithm>

namespace halv {

namespace {

// The frame the default motions are computed for: 512 pixels wide.
constexpr std::int32_t kMotionFrameWidth = 512;

using ItemList = std::vector<orvo::P<CDynamicRowListBoxRowItem>>;

// The length of the first transition at or after `from`, or `fallback`.
double nextTransitionLength(const ItemList& items, std::size_t from, double fallback)
{
    for (std::size_t i = from; i < items.size(); ++i) {
        if (orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(items[i].get())) {
            return items[i]->getDuration();
        }
    }
    return fallback;
}

} // namespace

// Both rows are left as they are: the work is done on a copy of the item list. The one lasting
// change is that a default motion may be stored on a picture. Items of a kind without a branch
// below are passed over.
void CSlideshowTrackListBox::writeTo(ITracklistWriter* writer)
{
    // A copy, because the subtitles are appended and the whole is sorted; the row keeps its own
    // order.
    ItemList items = getItemRow()->items();
    const ItemList& subtitles = getSubtitleRow()->items();
    items.insert(items.end(), subtitles.begin(), subtitles.end());
    // A stable sort keeps row items ahead of subtitles that start at the same time, since the
    // subtitles were appended behind them.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a->getStart() < b->getStart(); });

    // The last picture or clip: a subtitle after it leaves it the last.
    std::size_t last = items.size();
    // Counting down with `i-- > 0` is sound for an unsigned index and for an empty list. If
    // nothing is found, `last` stays at the list size, which no index in the loop below reaches.
    for (std::size_t i = items.size(); i-- > 0;) {
        if (orvo::dynamicCast<CTrackListBoxVideoItem>(items[i].get())) {
            last = i;
            break;
        }
    }

    // `previous` is the length of the transition most recently passed and `next` that of the one
    // ahead. Both begin with usable values, so a lone picture of 5 s with a remembered transition
    // of 2 s is written 7 s long.
    double previous = m_transitionDuration;
    double next = nextTransitionLength(items, 0, m_transitionDuration);
    bool first = true;
    const orvo::P<CHalvernApp>& app = getApp();
    // The cast drops the fraction; an aspect ratio of 2 gives a height of 256.
    const auto frameHeight = std::int32_t(kMotionFrameWidth / app->getAspectRatioValue());
    for (std::size_t i = 0; i < items.size(); ++i) {
        CDynamicRowListBoxRowItem* item = items[i].get();
        if (auto* picture = orvo::dynamicCast<CTrackListBoxPictureItem>(item)) {
            orvo::P<CKenBurnsParams> motion = picture->getKenBurnsParams();
            if (!motion) {
                const std::int32_t type = m_settings ? m_settings->getKenBurnsEffectType() : 0;
                const wxSize size = picture->getPictureSize();
                double sx = 0, sy = 0, sz = 0, ex = 0, ey = 0, ez = 0;
                computeKenBurnsRectangles(kMotionFrameWidth, frameHeight, size.x, size.y, type, sx, sy, sz,
                                          ex, ey, ez);
                motion = CKenBurnsParams::create(type);
                motion->setStart(sx, sy, sz);
                motion->setEnd(ex, ey, ez);
                // Kept, so that preview, production and later saves show
                // one motion; only once the picture's size is known.
                if (size.x > 0 && size.y > 0) {
                    picture->setKenBurnsParams(motion.get());
                }
            }
            wxColour colour = *wxBLACK;
            if (m_settings && m_settings->isBackgroundEnabled()) {
                colour = m_settings->isBackgroundAutomaticColor() ? picture->getBackgroundColour()
                                                                  : m_settings->getBackgroundColor();
            }
            const double length = picture->getDuration();
            // The picture has to be there while the transition before it runs. With transitions of
            // 2 s, a picture at 7 to 12 is written from 5 with a span of 5 + 2 + 2 = 9.
            double start = picture->getStart() - previous;
            double span = length + previous + next;
            // Tested before `last`, so a picture that is both first and last keeps its own start
            // and still gets `next` added.
            if (first) {
                start = picture->getStart();
                span = length + next;
            } else if (i == last) {
                span = length + previous;
            }
            first = false;
            writer->addPicture(picture->getFileName(), length, start, span, picture->getRotation(), colour,
                               true, m_settings && m_settings->getBackgroundCastShadows(),
                               picture->isAutoResizable(), motion.get());
        } else if (auto* clip = orvo::dynamicCast<CTrackListBoxVideoClipItem>(item)) {
            // A clip goes out at its own start and length, not widened as pictures are.
            writer->addVideo(clip->getFileName(), clip->getCuts(), clip->getStart(), clip->getStartTime(),
                             clip->getDuration(), 0.0, true, nullptr);
        } else if (auto* transition = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(item)) {
            // Without a plug-in no transition is written, but its length still counts for the
            // pictures around it.
            if (const orvo::P<CAnimationItem> plugin = transition->getTransition()) {
                writer->addTransition(plugin.get(), transition->getStart(), transition->getDuration(),
                                      transition->isAutoResizable(), transition->isManualTransition(), 0);
            }
            // These change after the transition is handled, so they hold for the next picture.
            // Behind the last transition `next` keeps its value.
            previous = transition->getDuration();
            next = nextTransitionLength(items, i + 1, next);
        } else if (auto* subtitle = orvo::dynamicCast<CTrackListBoxSubtitleItem>(item)) {
            if (const orvo::P<graphics::CGraphicDocument> document = subtitle->getDocument()) {
                writer->addSubtitle(subtitle->getSpecialUse(), *document, subtitle->getStart(),
                                    subtitle->getDuration(), subtitle->getFadeDuration());
            }
        } else if (auto* credits = orvo::dynamicCast<CTrackListBoxCreditsItem>(item)) {
            writer->addCredits(credits->peekCredits(), credits->getStart(), credits->getDuration());
        }
    }
}

} // namespace halv
