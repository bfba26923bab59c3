/*
 * Keeps the item row of a slideshow gapless: edits go to the base class first, and then the whole
 * row is placed again from 0 s. The central path is relayout, which saves the subtitle positions,
 * lets layoutItems place credits, pictures and transitions, shortens long overlay credits, puts
 * the subtitles back and queues an event for the parent. The default transition and the two
 * durations are remembered between runs, and computeAutomaticLengths may replace the durations, so
 * it has to run before the relayout that should use them. The add methods only append to the row
 * and leave the layout to their caller.
 */
#include "halv/SlideshowTrackListBox.h"

#include "graphics/SkinManager.h"
#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsParams.h"
#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SkinManager.h"
#include "halv/SlideDuration.h"
#include "halv/SubtitlePosition.h"
#include "halv/TrackListBoxCreditsItem.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "halv/VantelHandler.h"
#include "halv/VantelHandlerMovieInfo.h"
#include "orvo/Exceptions.h"
#include "orvo/Random.h"
#include "wxutil/StringLocalizer.h"

#include <wx/filename.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace halv {

wxDEFINE_EVENT(HALV_EVT_TRACKLIST_RELAYOUT, wxCommandEvent);

namespace {

wxString localized(const char* key, const char* english)
{
    return wxutil::localizeToWxString(orvo::String(key), orvo::String(english));
}

// The bitmap is set before the entry is appended, since some wxWidgets ports ignore one set later.
// The menu owns the entry from Append on. A null or invalid bitmap gives an entry with text only.
void appendEntry(wxMenu& menu, int id, const wxString& text, const wxBitmap* bitmap)
{
    auto* entry = new wxMenuItem(&menu, id, text);
    if (bitmap && bitmap->IsOk()) {
        entry->SetBitmap(*bitmap);
    }
    menu.Append(entry);
}

// Null when the skin has no such bitmap, which appendEntry takes as an entry without a picture.
const wxBitmap* skinBitmap(const char* name)
{
    const orvo::P<CSkinManagerBitmap> bitmap = getSkinManager()->getBitmap(name);
    return bitmap ? bitmap->getBitmap() : nullptr;
}

// Null matches nothing, not even another null, so a transition item without an effect counts as
// not listed in layoutItems and can be given a random one.
bool sameTextId(const CPluginItem* a, const CPluginItem* b)
{
    return a && b && a->getTextId() == b->getTextId();
}

// Stable, so items with the same start keep their row order and repeated layouts do not swap them.
void sortByStart(std::vector<orvo::P<CDynamicRowListBoxRowItem>>& items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a->getStart() < b->getStart(); });
}

} // namespace

CSlideshowTrackListBox::CSlideshowTrackListBox(wxWindow* parent, ITracklistBoxMenuListener* menuListener,
                                               CSlideDuration* settings, CMusicManager* music)
    : CTrackListBox(parent, menuListener), m_transitionDuration(getApp()->getSingleTransitionDuration()),
      m_pictureDuration(getApp()->getGlobalPictureDuration()), m_settings(settings), m_music(music),
      m_menuListener(menuListener)
{
    setZoom(kInitialZoom);
    setWrapped(true);
    // Both edit entries end in the same handler; they have separate ids because the menu shows
    // them for different kinds of item.
    Bind(wxEVT_MENU, &CSlideshowTrackListBox::onAddMenu, this, kAddMenuId);
    Bind(wxEVT_MENU, &CSlideshowTrackListBox::onEditMenu, this, kEditSubtitleMenuId);
    Bind(wxEVT_MENU, &CSlideshowTrackListBox::onEditMenu, this, kEditTransitionMenuId);
}

CSlideshowTrackListBox::~CSlideshowTrackListBox() = default;

orvo::P<CAnimationItem> CSlideshowTrackListBox::getDefaultTransition() const
{
    return m_defaultTransition;
}

// Layout.

void CSlideshowTrackListBox::layoutItems(CAnimationItem* transition, double pictureDuration,
                                         double transitionDuration)
{
    // Works in three steps: split the row into groups, fit the number of transitions to the
    // sequence, then walk the sequence with a cursor that holds the next free time. Old start
    // times decide the order, so a dragged item lands where it was dropped.
    CDynamicRowListBoxRowImpl* row = getItemRow();
    const CSlideDuration::Transitions randomTransitions =
        m_settings ? m_settings->getRandomTransitions() : CSlideDuration::Transitions();
    orvo::CMersenneTwisterRandomNumberGenerator& random = *getApp()->getRandomNumberGenerator();
    // The count is a divisor and must not be 0; each use below tests for an empty choice first.
    const auto randomEntry = [&](std::size_t count) { return std::size_t(random.next() / 2) % count; };

    TransitionList transitions;
    std::vector<orvo::P<CDynamicRowListBoxRowItem>> sequence;
    std::vector<orvo::P<CTrackListBoxCreditsItem>> beginCredits;
    std::vector<orvo::P<CTrackListBoxCreditsItem>> endCredits;
    for (const auto& item : row->items()) {
        // Credits entries are common items too, so they have to be tested before the general case
        // further down, or they would all join the sequence.
        if (auto* credits = orvo::dynamicCast<CTrackListBoxCreditsItem>(item.get())) {
            switch (credits->getPosition()) {
            case CCreditsWizardResult::kEnd:
                endCredits.emplace_back(credits);
                break;
            // An entry inside the show joins the sequence: it takes its own time there and gets
            // transitions beside it like a picture.
            case CCreditsWizardResult::kTimestamp:
                sequence.push_back(item);
                break;
            default:
                beginCredits.emplace_back(credits);
                break;
            }
        } else if (auto* t = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(item.get())) {
            if (!randomTransitions.empty()) {
                const orvo::P<CAnimationItem> own = t->getTransition();
                const bool listed = std::any_of(
                    randomTransitions.begin(), randomTransitions.end(),
                    [&](const orvo::P<CAnimationItem>& entry) { return sameTextId(entry.get(), own.get()); });
                // An effect that is already in the random set stays, so a relayout does not
                // shuffle the show again. Only effects outside the set are replaced, and the
                // user's choice is left alone.
                if (!listed && !t->isManualTransition()) {
                    t->setTransition(randomTransitions[randomEntry(randomTransitions.size())].get());
                }
            }
            transitions.emplace_back(t);
        } else if (orvo::dynamicCast<CTrackListBoxCommonItem>(item.get())) {
            sequence.push_back(item);
        } else {
            // The second pass casts the sequence items without a check, so an item of another kind
            // has to stop the layout here.
            throw orvo::CCastError(item.get(), typeid(CTrackListBoxCommonItem));
        }
    }

    // Opaque entries follow each other, overlay entries start at 0 and leave the cursor alone.
    // With 5 s opaque, 3 s overlay and 4 s opaque, the entries lie at 0-5, 0-3 and 5-9, and the
    // first picture starts at 9.
    double cursor = 0;
    for (const auto& credits : beginCredits) {
        const double length = credits->getDuration();
        credits->setStart(credits->isOverlay() ? 0.0 : cursor);
        credits->setEnd(credits->getStart() + length);
        if (!credits->isOverlay()) {
            cursor = credits->getEnd();
        }
    }

    // Without a sequence there are no neighbours to join, so all transitions go. The index is
    // looked up for each removal because earlier removals shift the positions.
    if (sequence.empty()) {
        for (auto it = transitions.rbegin(); it != transitions.rend(); ++it) {
            row->removeItemAt(row->indexOf(it->get()));
        }
        placeEndCredits(endCredits, cursor);
        row->sortItems();
        return;
    }

    std::stable_sort(transitions.begin(), transitions.end(),
                     [](const auto& a, const auto& b) { return a->getStart() < b->getStart(); });
    sortByStart(sequence);

    const orvo::P<CPluginManager> plugins = getApp()->getPluginManager();
    // A sequence of n items needs n - 1 transitions. With 4 items and 1 transition, two are added
    // here; they stand at the back of the list and so fill the last gaps.
    while (transitions.size() + 1 < sequence.size()) {
        orvo::P<CAnimationItem> plugin;
        if (!randomTransitions.empty()) {
            plugin = randomTransitions[randomEntry(randomTransitions.size())];
        } else if (plugins && plugins->getAnimationCount() > 0) {
            plugin = orvo::dynamicCast<CAnimationItem>(
                plugins->getAnimation(int(randomEntry(std::size_t(plugins->getAnimationCount())))).get());
        }
        if (!plugin) {
            // Nothing offered: the pictures follow each other without one.
            break;
        }
        // The start of 0 is a placeholder, since the walk below sets the real place. The new item
        // also has to enter the row, because the local list only orders the transitions.
        const auto item = orvo::createObject<CTrackListBoxVideoTransitionItem>(row, 0.0, 1.0);
        item->setTransition(plugin.get());
        transitions.push_back(item);
        row->addItem(item.get());
    }
    // Surplus transitions go from the end of the show: with 3 items and 5 transitions, the last 3
    // are removed and 2 stay.
    while (!transitions.empty() && sequence.size() <= transitions.size()) {
        row->removeItemAt(row->indexOf(transitions.back().get()));
        transitions.pop_back();
    }

    // With 5 s pictures and 2 s transitions, three pictures lie at 0-5, 7-12 and 14-19 with the
    // transitions at 5-7 and 12-14. Nothing overlaps, because each item starts where the one
    // before it ended.
    std::size_t next = 0;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        auto* item = static_cast<CTrackListBoxCommonItem*>(sequence[i].get());
        // Both values are read before setStart moves the item, since the old length and end are
        // needed afterwards.
        const double oldLength = item->getDuration();
        const double oldEnd = item->getEnd();
        item->setStart(cursor);
        if (item->isAutoResizable()) {
            // This compares the old end with the new one. An item at 5-10 that moves to start at 6
            // with a length of 5 s gives (10 - 6) - 5 = -1, so its cache is dropped although its
            // length is the same. Differences below the tolerance count as rounding.
            if (std::abs((oldEnd - cursor) - pictureDuration) >= kTimeTolerance) {
                item->invalidateCache();
            }
            item->setEnd(cursor + pictureDuration);
        } else {
            item->setEnd(cursor + oldLength);
        }
        cursor = item->getEnd();
        // The second test matters when no effect could be found above: the remaining items then
        // follow each other directly. The last item never gets a transition after it.
        if (i + 1 < sequence.size() && next < transitions.size()) {
            CTrackListBoxVideoTransitionItem* t = transitions[next++].get();
            const double oldTransitionLength = t->getDuration();
            t->setStart(cursor);
            // Length and effect are kept apart: isAutoResizable decides whether the length follows
            // the default, isManualTransition whether the effect may be replaced. A transition can
            // have a fixed length and still take the default effect.
            t->setEnd(cursor + (t->isAutoResizable() ? transitionDuration : oldTransitionLength));
            cursor += t->getDuration();
            // A given default effect also replaces the random ones picked earlier in this call.
            if (transition && !t->isManualTransition()) {
                t->setTransition(transition);
            }
            t->invalidateCache();
        }
    }
    placeEndCredits(endCredits, cursor);
    // The starts have changed, and getItemsAtTime finds neighbours by their index, so the row must
    // be in time order again.
    row->sortItems();
}

// Takes the end of the pictures and returns nothing about the new total. With showEnd at 30,
// entries of 5 s opaque, 4 s overlay and 3 s opaque lie at 30-35, 26-30 and 35-38.
void CSlideshowTrackListBox::placeEndCredits(const std::vector<orvo::P<CTrackListBoxCreditsItem>>& entries,
                                             double showEnd)
{
    double cursor = showEnd;
    for (const auto& credits : entries) {
        const double length = credits->getDuration();
        if (credits->isOverlay()) {
            // Ends with the show, over its last pictures; one longer than
            // the show is shortened by the placement pass.
            credits->setStart(showEnd - length);
            credits->setEnd(showEnd);
        } else {
            credits->setStart(cursor);
            credits->setEnd(cursor + length);
            cursor = credits->getEnd();
        }
    }
}

void CSlideshowTrackListBox::relayout(CAnimationItem* transition, double pictureDuration,
                                      double transitionDuration, bool keepLength, bool skipSubtitles)
{
    // While the update is open, removeItemAt does not start a relayout of its own, which would
    // otherwise nest inside this one.
    beginUpdate();
    m_defaultTransition = transition;
    m_pictureDuration = pictureDuration;
    m_transitionDuration = transitionDuration;
    std::vector<orvo::P<CSubtitlePosition>> positions;
    if (!skipSubtitles) {
        // Has to be read before the layout, because the positions describe where the subtitles lie
        // relative to the old places of the items.
        positions = getSubtitlePositions();
    }
    layoutItems(m_defaultTransition.get(), pictureDuration, transitionDuration);
    // Comes after layoutItems, because the length it measures depends on the new places.
    relayoutCredits();
    if (!skipSubtitles) {
        applySubtitlePositions(positions, keepLength);
    }
    endUpdate();
    // The window keeps its size, so wxWidgets sends no size event; the handler is called directly
    // to take up the new row.
    wxSizeEvent size(GetSize());
    onResize(size);
    postRelayoutEvent();
}

void CSlideshowTrackListBox::relayoutFromLast(double pictureDuration, double transitionDuration,
                                              bool keepLength, bool skipSubtitles)
{
    relayout(m_defaultTransition.get(), pictureDuration, transitionDuration, keepLength, skipSubtitles);
}

void CSlideshowTrackListBox::postRelayoutEvent()
{
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent event(HALV_EVT_TRACKLIST_RELAYOUT, kRelayoutEventId);
        event.SetEventObject(this);
        // The event is copied into the queue and handled later from the event loop, so the parent
        // sees the finished layout. Several relayouts in a row queue several events.
        parent->GetEventHandler()->AddPendingEvent(event);
    }
}

// Subtracts everything with a fixed length from the music and shares the rest among the free
// items. With 60 s of music, 10 pictures of which 2 are fixed at 5 s, 9 free transitions and a 4 s
// opaque credits entry, 46 s are left for 8 pictures and 9 transitions.
void CSlideshowTrackListBox::computeAutomaticLengths()
{
    if (!m_settings || !m_settings->isAutoLengthEnabled()) {
        return;
    }
    std::int32_t pictures = getPictureCount();
    std::int32_t transitions = pictures - 1;
    double length = m_music ? m_music->getTotalDuration() : 0.0;
    const PictureList manualPictures = getManualPictures();
    const TransitionList manualTransitions = getManualTransitions();
    std::int32_t freePictures = pictures - std::int32_t(manualPictures.size());
    std::int32_t freeTransitions = transitions - std::int32_t(manualTransitions.size());
    double freeLength = length;
    for (const auto& picture : manualPictures) {
        freeLength -= picture->getDuration();
    }
    for (const auto& transition : manualTransitions) {
        freeLength -= transition->getDuration();
    }
    for (const auto& item : getItemRow()->items()) {
        auto* credits = orvo::dynamicCast<CTrackListBoxCreditsItem>(item.get());
        // Overlay entries lie over the pictures and take no time of their own.
        if (credits && !credits->isOverlay()) {
            freeLength -= credits->getDuration();
        }
    }
    // When the fixed items use up the music or there is none, the full counts and the full music
    // length go in, as if nothing were fixed. Fixed items of 65 s against 60 s of music leave -5 s
    // and end up here.
    if (freeLength > 0) {
        pictures = freePictures;
        transitions = freeTransitions;
        length = freeLength;
    }
    double total = 0;
    // The two members are handed over to receive the new durations; they take effect only with the
    // next relayout. The total is not used.
    m_settings->computeDurations(pictures, transitions, length, m_pictureDuration, m_transitionDuration,
                                 total);
}

// Uses the durations as they stand. deleteSelection, removeItemAt and endResize call
// computeAutomaticLengths first, because they change the number of items or the fixed lengths.
void CSlideshowTrackListBox::relayoutWithRemembered(bool keepLength, bool skipSubtitles)
{
    relayout(m_defaultTransition.get(), m_pictureDuration, m_transitionDuration, keepLength, skipSubtitles);
}

// Overrides.

void CSlideshowTrackListBox::deleteSelection()
{
    CTrackListBox::deleteSelection();
    // Follows the removal, so that the music is spread over the items that are left.
    computeAutomaticLengths();
    relayoutWithRemembered(false, false);
    Refresh();
}

void CSlideshowTrackListBox::removeItemAt(int row, int index)
{
    CTrackListBox::removeItemAt(row, index);
    // Other rows do not influence the sequence. During an open update the layout is left to the
    // code that opened it, so a batch of removals does not lay out the row after each one.
    if (row == kItemRowIndex && !isUpdating()) {
        computeAutomaticLengths();
        relayoutWithRemembered(false, false);
        Refresh();
    }
}

void CSlideshowTrackListBox::endDrag(bool cancelled)
{
    // Taken before the base class ends the drag, as are the subtitle positions below, which must
    // show the state before the drop.
    const ItemList dragged = getDraggedItems();
    if (dragged.empty()) {
        return;
    }
    const bool inItemRow = std::any_of(dragged.begin(), dragged.end(), [&](const auto& item) {
        return item->getRow() == static_cast<IDynamicRowListBoxRow*>(getItemRow());
    });
    std::vector<orvo::P<CSubtitlePosition>> positions;
    if (inItemRow) {
        positions = getSubtitlePositions();
    }
    CTrackListBox::endDrag(cancelled);
    if (inItemRow && !cancelled) {
        // The automatic lengths are not computed again, since a drag changes the order but not the
        // number of items.
        relayoutWithRemembered(true, false);
        // The relayout reads its own positions after the drop; these older ones are applied last
        // so that they win.
        applySubtitlePositions(positions, true);
    }
}

void CSlideshowTrackListBox::endResize(bool cancelled)
{
    // The handle is taken before the base class ends the resize, and it keeps the item available
    // for the steps after that.
    const orvo::P<CDynamicRowListBoxRowItem> item = getResizing().item;
    CTrackListBox::endResize(cancelled);
    if (cancelled || !item || item->getRow() != static_cast<IDynamicRowListBoxRow*>(getItemRow())) {
        return;
    }
    // From now on the length is the user's. It has to be marked before the automatic lengths are
    // computed, so that the item counts as fixed, and before the layout, which would otherwise set
    // the default length again.
    if (auto* common = orvo::dynamicCast<CTrackListBoxCommonItem>(item.get())) {
        common->setAutoResizable(false);
    }
    if (auto* video = orvo::dynamicCast<CTrackListBoxVideoItem>(item.get())) {
        // layoutItems drops the cache only for items that follow the default length, so a fixed
        // one has to do it here.
        video->invalidateCache();
    }
    computeAutomaticLengths();
    relayoutWithRemembered(false, false);
}

void CSlideshowTrackListBox::pasteOnto(CDynamicRowListBoxRowItem* item)
{
    CTrackListBox::pasteOnto(item);
    relayoutWithRemembered(false, false);
}

orvo::P<CDynamicRowListBoxRowItem> CSlideshowTrackListBox::insertItemAt(orvo::IBase* object, double length)
{
    // The relayout runs before the return, so the caller sees the item at its final place and not
    // where the base class put it.
    orvo::P<CDynamicRowListBoxRowItem> answer = CTrackListBox::insertItemAt(object, length);
    relayoutWithRemembered(false, false);
    return answer;
}

CTrackListBox::VideoItemList CSlideshowTrackListBox::getItemsAtTime(double time)
{
    VideoItemList found;
    const auto& items = getItemRow()->items();
    const auto videoAt = [&](std::size_t index) -> CTrackListBoxVideoItem* {
        return index < items.size() ? orvo::dynamicCast<CTrackListBoxVideoItem>(items[index].get()) : nullptr;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        // Both ends count. With pictures at 0-5 and 7-12 and a transition at 5-7, time 6 gives
        // both pictures, while time 5 gives the first picture twice and then the second.
        if (item->getStart() > time || time > item->getEnd()) {
            continue;
        }
        if (CTrackListBoxVideoItem* video = videoAt(i)) {
            found.emplace_back(video);
        } else if (orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(item.get())) {
            // Overlaying credits entries may start between the neighbours.
            std::size_t before = i;
            while (before > 0 && orvo::dynamicCast<CTrackListBoxCreditsItem>(items[before - 1].get())) {
                --before;
            }
            std::size_t after = i + 1;
            while (after < items.size() && orvo::dynamicCast<CTrackListBoxCreditsItem>(items[after].get())) {
                ++after;
            }
            // If another transition lies beyond the skipped entries, videoAt gives null and that
            // side adds nothing.
            if (CTrackListBoxVideoItem* video = before > 0 ? videoAt(before - 1) : nullptr) {
                found.emplace_back(video);
            }
            if (CTrackListBoxVideoItem* video = videoAt(after)) {
                found.emplace_back(video);
            }
        }
    }
    return found;
}

// Context menu.

void CSlideshowTrackListBox::showContextMenu(CDynamicRowListBoxRowItem* item, wxMenu& menu, bool& show)
{
    // Saved now because the Add command arrives later, when the mouse has moved on to the menu
    // entry.
    m_menuPosition = getMenuPoint();
    appendEntry(menu, kAddMenuId, localized("halv.CHalvernTracklistBox.addmenuitem", "Add"),
                skinBitmap("16x16_video_add.png"));
    setContextItem(item);
    if (item) {
        const wxString copy = localized("halv.CHalvernTracklistBox.copymenuitem", "Copy");
        const wxString paste = localized("halv.CHalvernTracklistBox.pastemenuitem", "Paste");
        const wxString edit = localized("halv.CHalvernTracklistBox.editmenuitem", "Edit");
        const wxBitmap* settings = skinBitmap("16x16_transition_settings.png");
        const bool credits = orvo::dynamicCast<CTrackListBoxCreditsItem>(item) != nullptr;
        const bool subtitle = orvo::dynamicCast<CTrackListBoxSubtitleItem>(item) != nullptr;
        // Subtitles get Edit and Delete, credits only Edit, transitions Copy, Paste and Edit,
        // other items Copy, Paste and Delete. A transition has no Delete, since the next layout
        // would fill its gap again.
        if (credits || subtitle) {
            menu.AppendSeparator();
            appendEntry(menu, kEditSubtitleMenuId, edit, skinBitmap("16x16_video_beginend.png"));
        }
        if (credits) {
            // Edit only: the Delete button deletes it.
        } else if (orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(item)) {
            menu.AppendSeparator();
            appendEntry(menu, kCopyMenuId, copy, settings);
            if (canPasteOnto(item)) {
                appendEntry(menu, kPasteMenuId, paste, settings);
            }
            menu.AppendSeparator();
            appendEntry(menu, kEditTransitionMenuId, edit, settings);
        } else {
            menu.AppendSeparator();
            if (!subtitle) {
                appendEntry(menu, kCopyMenuId, copy, settings);
                if (canPasteOnto(item)) {
                    appendEntry(menu, kPasteMenuId, paste, settings);
                }
                menu.AppendSeparator();
            }
            appendEntry(
                menu, kDeleteMenuId, localized("halv.CHalvernTracklistBox.deletemenuitem", "Delete"),
                graphics::CSkinManager::getInstance()->getArtBitmap("16x16_Remove (Delete).png", true));
        }
    }
    // Holds for a click on empty space too, because Add is offered there.
    show = true;
}

void CSlideshowTrackListBox::onAddMenu(wxCommandEvent&)
{
    if (m_menuListener) {
        m_menuListener->onAdd(timeAtPosition(m_menuPosition.x, m_menuPosition.y));
    }
}

void CSlideshowTrackListBox::onEditMenu(wxCommandEvent&)
{
    if (m_menuListener) {
        m_menuListener->onEdit();
    }
}

// Queries.

double CSlideshowTrackListBox::getCreditsFreeLength()
{
    // The last end of the pictures, clips and transitions less the opaque
    // entries that come before it.
    double end = 0;
    for (const auto& item : getItemRow()->items()) {
        if (!orvo::dynamicCast<CTrackListBoxCreditsItem>(item.get())) {
            end = std::max(end, item->getEnd());
        }
    }
    double taken = 0;
    for (const auto& item : getItemRow()->items()) {
        auto* credits = orvo::dynamicCast<CTrackListBoxCreditsItem>(item.get());
        // Entries at the end start exactly where the pictures stop; the tolerance keeps rounding
        // from counting them. With opaque credits at 0-5, pictures up to 30 and opaque credits at
        // 30-36, the result is 30 - 5 = 25.
        if (credits && !credits->isOverlay() && credits->getStart() < end - kTimeTolerance) {
            taken += credits->getDuration();
        }
    }
    return std::max(0.0, end - taken);
}

CSlideshowTrackListBox::PictureList CSlideshowTrackListBox::getManualPictures()
{
    PictureList found;
    for (const auto& item : getItemRow()->items()) {
        auto* picture = orvo::dynamicCast<CTrackListBoxPictureItem>(item.get());
        if (picture && !picture->isAutoResizable()) {
            found.emplace_back(picture);
        }
    }
    return found;
}

CSlideshowTrackListBox::TransitionList CSlideshowTrackListBox::getManualTransitions()
{
    TransitionList found;
    for (const auto& item : getItemRow()->items()) {
        auto* transition = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(item.get());
        // Asks about the length only; a transition with a chosen effect but the default length is
        // not included.
        if (transition && !transition->isAutoResizable()) {
            found.emplace_back(transition);
        }
    }
    return found;
}

CSlideshowTrackListBox::CreditsList CSlideshowTrackListBox::getCreditsAt(double time)
{
    CreditsList found;
    for (const auto& item : getItemRow()->items()) {
        // Both ends count, so entries at 0-5 and 5-9 are both found at time 5.
        if (orvo::dynamicCast<CTrackListBoxCreditsItem>(item.get()) && item->getStart() <= time &&
            time <= item->getEnd()) {
            found.push_back(item);
        }
    }
    return found;
}

CSlideshowTrackListBox::CreditsList CSlideshowTrackListBox::getCreditsWithPosition(std::int32_t position)
{
    CreditsList found;
    for (const auto& item : getItemRow()->items()) {
        auto* credits = orvo::dynamicCast<CTrackListBoxCreditsItem>(item.get());
        if (credits && credits->getPosition() == position) {
            found.push_back(item);
        }
    }
    return found;
}

void CSlideshowTrackListBox::relayoutCredits()
{
    // Measured once for all entries: overlay entries are not part of this length, so shortening
    // them does not change it.
    const double show = getCreditsFreeLength();
    bool changed = false;
    for (const auto& item : getItemRow()->items()) {
        auto* credits = orvo::dynamicCast<CTrackListBoxCreditsItem>(item.get());
        if (!credits || !credits->isOverlay() || credits->getDuration() <= show + kTimeTolerance) {
            continue;
        }
        switch (credits->getPosition()) {
        case CCreditsWizardResult::kEnd:
            // The end stays fixed. After 6 s of opaque opening credits and a show of 20 s, an
            // entry ending at 26 gets its start at 6.
            credits->setStart(credits->getEnd() - show);
            break;
        case CCreditsWizardResult::kTimestamp:
            if (credits->getEnd() > show) {
                credits->setEnd(show);
            }
            break;
        default:
            credits->setEnd(credits->getStart() + show);
            break;
        }
        changed = true;
    }
    if (changed) {
        getItemRow()->sortItems();
        Refresh();
    }
}

// Filling and resetting.

orvo::P<CTrackListBoxPictureItem> CSlideshowTrackListBox::addPicture(const wxFileName& file, double length,
                                                                     double start)
{
    CDynamicRowListBoxRowImpl* row = getItemRow();
    // A start of 0 or more is kept, and the next layout sorts the picture into the sequence by it.
    if (start < 0) {
        start = row->getLength();
    }
    const auto item = orvo::createObject<CTrackListBoxPictureItem>(this, row, file, start, start + length);
    row->addItem(item.get());
    item->requestThumbnail();
    setHasItems(true);
    dropLineCache();
    return item;
}

orvo::P<CTrackListBoxVideoClipItem> CSlideshowTrackListBox::addVideoClip(const wxFileName& file,
                                                                         double startOffset, double length,
                                                                         vantel::IDecoderProgress* progress)
{
    const orvo::P<CVantelHandler> handler = getApp()->getVantelHandler();
    if (!handler) {
        return nullptr;
    }
    const wxString fullPath = file.GetFullPath();
    // Both the string and the buffer need names: the buffer may point into the string, and the
    // path pointer has to stay valid during the call.
    const wxScopedCharBuffer path = fullPath.utf8_str();
    const orvo::P<CVantelHandlerMovieInfo> info =
        handler->readMediaInfoEx(path.data(), 64, 64, 0.0, 1, progress);
    // Written as a negated comparison so that a duration that is not a number is rejected as well.
    if (!info || info->getVideoDecoderName().empty() || !(info->getVideoDuration() > 0)) {
        return nullptr;
    }
    // For a 12 s file, a length of 8 gives 8 s, while 20 and 0 both give 12 s.
    const double duration =
        length > 0 ? std::min(info->getVideoDuration(), length) : info->getVideoDuration();
    CDynamicRowListBoxRowImpl* row = getItemRow();
    const double start = row->getLength();
    const auto item =
        orvo::createObject<CTrackListBoxVideoClipItem>(this, row, file, start, start + duration);
    if (startOffset > 0) {
        item->setStartTime(startOffset);
    }
    row->addItem(item.get());
    updateScrollbar();
    Refresh();
    setHasItems(true);
    return item;
}

// Appended at the end of the row. layoutItems gives the transitions to the gaps in order of their
// start, so the order of the calls decides which pictures a transition joins.
orvo::P<CTrackListBoxVideoTransitionItem>
CSlideshowTrackListBox::addTransitionItem(CAnimationItem* transition, double length)
{
    CDynamicRowListBoxRowImpl* row = getItemRow();
    const double start = row->getLength();
    const auto item = orvo::createObject<CTrackListBoxVideoTransitionItem>(row, start, start + length);
    item->setTransition(transition);
    row->addItem(item.get());
    dropLineCache();
    return item;
}

void CSlideshowTrackListBox::dropLineCache()
{
    // Made again when next asked for; a fill of many items stays linear.
    CDynamicRowListBoxGeometry& lines = geometry();
    // A count of -1 marks the lines as unknown; the ranges belong to the same layout and are
    // dropped with it.
    lines.lineCount = -1;
    lines.lineRanges.clear();
}

void CSlideshowTrackListBox::resetKenBurnsParams()
{
    for (const auto& item : getItemRow()->items()) {
        auto* picture = orvo::dynamicCast<CTrackListBoxPictureItem>(item.get());
        if (!picture) {
            continue;
        }
        const orvo::P<CKenBurnsParams> params = picture->getKenBurnsParams();
        // Pictures without parameters are skipped, and the user's own motion survives the reset.
        if (params && params->getEffectType() != kKenBurnsCustom) {
            picture->setKenBurnsParams(nullptr);
        }
    }
}

void CSlideshowTrackListBox::removeAllTransitions()
{
    CDynamicRowListBoxRowImpl* row = getItemRow();
    // Runs backwards, because a removal shifts the indices of the items behind it. The pictures
    // keep their times, so the gaps stay until the caller lays out the row, which also creates new
    // transitions.
    for (int i = row->getItemCount() - 1; i >= 0; --i) {
        if (orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(row->getItem(i).get())) {
            row->removeItemAt(i);
        }
    }
}

} // namespace halv
