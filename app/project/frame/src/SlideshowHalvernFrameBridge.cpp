// The frame between the track list, the editor panel and the preview: the
// position (showTime), the listener operations of the three, the mirroring
// of graphic-editor operations into the subtitle row, the editor overlay
// (text and safe-zone frames) and the preview's movie.

#include "halv/BrindeckFrame.h"

#include "halv/AppHelpers.h"
#include "halv/DialogResources.h"
#include "halv/ErrorReports.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsEffects.h"
#include "halv/KenBurnsParams.h"
#include "halv/PluginItem.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/Theme.h"
#include "halv/ThemeOperationStack.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxRows.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"

#include "graphics/EffectDC.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/TransformMatrix.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/View.h"
#include "orvo/Exceptions.h"
#include "wxutil/GuiThread.h"
#include "wxutil/WxUtil.h"

#include <wx/menu.h>
#include <wx/timer.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>

namespace halv {

using projectdialogs::localized;

namespace {

// The width of the frame the default motions are computed for.
constexpr std::int32_t kMotionFrameWidth = 512;
constexpr double kShortestItemLength = 1.0;
// Goes out as the maximum in onResizeUpdate. No item can have a negative length, so it stands for
// no upper limit.
constexpr double kNoLongestItemLength = -1.0;
// Used in seconds of show time when the setting for the element duration is 0.
constexpr double kDefaultElementDuration = 10.0;
constexpr std::int32_t kThemedSubtitleUse = 1;
constexpr int kOverlayTextAlpha = 150;
constexpr int kOverlayTextPoints = 20;

// The band between the outer and the inner rectangle as four rectangles: the
// top and the bottom across the whole width, left and right between the
// inner top and bottom edges. Degenerate rectangles are left out.
void drawSafeZoneFrames(graphics::TEffectGraphicsContext& context, const graphics::CDoubleRect& outer,
                        const graphics::CDoubleRect& inner)
{
    const double outerRight = outer.x + outer.width;
    const double outerBottom = outer.y + outer.height;
    const double innerRight = inner.x + inner.width;
    const double innerBottom = inner.y + inner.height;
    graphics::fillRectangleBetween(context, outer.x, outer.y, outerRight, inner.y);
    graphics::fillRectangleBetween(context, outer.x, innerBottom, outerRight, outerBottom);
    // The side pieces stop at the inner edges so that no corner is filled twice; with a
    // translucent brush an overlap would show as a darker patch.
    graphics::fillRectangleBetween(context, outer.x, inner.y, inner.x, innerBottom);
    graphics::fillRectangleBetween(context, innerRight, inner.y, outerRight, innerBottom);
}

// The share of the rectangle's width and height, centred in it.
graphics::CDoubleRect centredShare(const graphics::CDoubleRect& rect, double share)
{
    // A share of 0.8 of a 200 by 100 rectangle at (0, 0) gives 160 by 80 at (20, 10).
    const double width = rect.width * share;
    const double height = rect.height * share;
    return {rect.x + (rect.width - width) / 2, rect.y + (rect.height - height) / 2, width, height};
}

// The red and the yellow band over a graphics DC on the memory bitmap below
// the editor view's drawing context.
void paintSafeZone(wxDC& target, const graphics::CDoubleRect& area)
{
    // The context may be wrapped in an effect DC, so the type is tested on the one beneath. When
    // that is no memory DC, nothing is painted.
    wxDC& plain = graphics::CEffectDC::unwrap(target);
    if (!dynamic_cast<wxMemoryDC*>(&plain)) {
        return;
    }
    graphics::CMemoryGCEffectDC dc(target);
    const orvo::P<graphics::TEffectGraphicsContext> context = graphics::TEffectGraphicsContext::create(dc);
    // Without this each filled rectangle would also get an outline.
    context->setPen(*wxTRANSPARENT_PEN);
    // Red fills the band from the full area to 90 percent, yellow the one from 90 to 80 percent.
    // On an area 1000 wide each band is 50 wide on either side.
    const graphics::CDoubleRect r90 = centredShare(area, 0.9);
    const graphics::CDoubleRect r80 = centredShare(area, 0.8);
    context->setBrush(wxBrush(wxColour(255, 0, 0, 100)));
    drawSafeZoneFrames(*context, area, r90);
    context->setBrush(wxBrush(wxColour(255, 255, 0, 100)));
    drawSafeZoneFrames(*context, r90, r80);
    // Drawing may still be buffered; it has to reach the bitmap before the context and the DC go
    // out of scope.
    context->getGraphicsContext()->Flush();
}

// The subtitle item an element of a subtitle carries as its owner.
CTrackListBoxSubtitleItem* ownerOf(graphics::CGraphicElement* element)
{
    // An element without an owner raises the same exception type as one with a wrong owner, so a
    // caller has one case to handle.
    orvo::IBase* owner = element->getUserObject();
    if (!owner) {
        throw orvo::CCastError(element, typeid(CTrackListBoxSubtitleItem));
    }
    return orvo::checkedCast<CTrackListBoxSubtitleItem>(owner);
}

} // namespace

// --- Position

void CSlideshowHalvernFrame::showTime(double time, bool select)
{
    // Everything that depends on the position is brought into line here: the editor panel with its
    // overlay, the marker, the selection and the status bar. Without a track list there is nothing
    // to show.
    if (!m_trackList) {
        return;
    }
    const double total = m_trackList->getTotalLength();
    // Holds the time inside the show. With a total of 12.0, a time of 15.0 becomes 11.99, just
    // before the end, so that the last item is still found; a negative time becomes 0.
    double t = time < 0 ? 0 : time;
    if (t > total - 0.01) {
        t = total - 0.01;
    }
    const CTrackListBox::VideoItemList items = m_trackList->getItemsAtTime(t);
    const CSlideshowTrackListBox::CreditsList credits = m_trackList->getCreditsAt(t);
    const orvo::P<CTrackListBoxVideoTransitionItem> transition = m_trackList->getTransitionItemAt(t);
    if (m_editorPanel) {
        const wxBitmap* icon = nullptr;
        // A transition item may have no transition chosen yet: the icon is then null while the
        // value below is still 1.
        if (transition) {
            if (const orvo::P<CAnimationItem> plugin = transition->getTransition()) {
                icon = plugin->getIcon();
            }
        }
        m_editorPanel->setTransitionIcon(icon);
        m_editorPanel->setTransitionValue(transition ? 1 : 0);
        // Video items come first and credits after them in the list the panel gets.
        EditorPanelItemList current(items.begin(), items.end());
        current.insert(current.end(), credits.begin(), credits.end());
        m_editorPanel->setCurrentItems(current);
        m_editorPanel->setPosition(std::min(t, total));

        const CTrackListBox::SubtitleList subtitles = m_trackList->getSubtitlesAt(t);
        if (!subtitles.empty()) {
            // The elements of all subtitles at this time are gathered into one temporary document,
            // in the order of the subtitles. A subtitle without a document adds nothing.
            const orvo::P<graphics::CGraphicDocument> overlay = graphics::CGraphicDocument::create();
            overlay->setContentBox(m_app->getPreviewRectangle());
            for (const auto& subtitle : subtitles) {
                graphics::CGraphicDocument* document = subtitle->peekDocument();
                for (std::int32_t i = 0, n = document ? document->getElementCount() : 0; i < n; ++i) {
                    overlay->addElement(document->getElement(i));
                }
            }
            m_editorPanel->showDocument(overlay.get());
        } else {
            m_editorPanel->showDocument(nullptr);
        }
    }
    // Marker 1 is the position in the show, and needsMovie starts the preview from it. Marker 0
    // belongs to the running preview, see onPosition.
    m_trackList->setMarkerTime(1, t);

    // With select false this list stays empty, so setSelection clears what was selected.
    CDynamicRowListBox::ItemList selection;
    if (select) {
        selection.assign(items.begin(), items.end());
    }
    // A transition at this time takes the place of the other items, and it is selected even when
    // select is false.
    if (transition) {
        selection.clear();
        selection.emplace_back(transition.get());
    }
    m_trackList->setSelection(selection);
    // Comes after setPosition, since the status text reads the position back from the editor
    // panel.
    updatePositionStatus();
}

// Prepares what the base is about to show: the background settings go to the editor panel, and
// pictures without a motion get the default one. The base then does the showing, and the screen
// buttons are set to match the items.
void CBrindeckFrame::showTime(double time, bool select)
{
    if (m_editorPanel && m_slideDuration) {
        m_editorPanel->setBackgroundEnabled(m_slideDuration->isBackgroundEnabled());
        m_editorPanel->setCastShadows(m_slideDuration->getBackgroundCastShadows());
        m_editorPanel->setBackgroundColour(m_slideDuration->isBackgroundAutomaticColor(),
                                           m_slideDuration->getBackgroundColor());
    }
    CTrackListBox::VideoItemList items;
    if (m_trackList) {
        // The items where the base shows the show: a time past the end
        // shows the last picture.
        const double total = m_trackList->getTotalLength();
        // The limits must match those of the base, or the motions would be prepared for other
        // items than the ones shown.
        items = m_trackList->getItemsAtTime(std::max(0.0, std::min(time, total - 0.01)));
        const std::int32_t type = m_slideDuration ? m_slideDuration->getKenBurnsEffectType() : 0;
        // The height follows from the show's aspect ratio: a ratio of 4:3 gives 384 for the width
        // of 512, and 16:9 gives 288.
        const auto frameHeight = std::int32_t(kMotionFrameWidth / m_app->getAspectRatioValue());
        for (const auto& item : items) {
            auto* picture = orvo::dynamicCast<CTrackListBoxPictureItem>(item.get());
            // A motion that is already there is left alone, whether it was chosen or computed by
            // an earlier call.
            if (!picture || picture->getKenBurnsParams()) {
                continue;
            }
            // Only once the picture's size is known, as the writers keep it.
            const wxSize size = picture->getPictureSize();
            // Nothing is stored for such a picture, so a later call tries again.
            if (size.x <= 0 || size.y <= 0) {
                continue;
            }
            // The call fills these by reference: x, y and z of the start, then of the end of the
            // motion.
            double sx = 0, sy = 0, sz = 0, ex = 0, ey = 0, ez = 0;
            computeKenBurnsRectangles(kMotionFrameWidth, frameHeight, size.x, size.y, type, sx, sy, sz, ex,
                                      ey, ez);
            const orvo::P<CKenBurnsParams> motion = CKenBurnsParams::create(type);
            motion->setStart(sx, sy, sz);
            motion->setEnd(ex, ey, ez);
            picture->setKenBurnsParams(motion.get());
        }
    }
    // Runs after the loop, so the items reach the editor panel with their motions in place.
    CSlideshowHalvernFrame::showTime(time, select);
    if (m_editorPanel) {
        // The screen controls work on one picture. Where two items overlap, or the item is no
        // picture, they are hidden.
        const bool singlePicture =
            items.size() == 1 && orvo::dynamicCast<CTrackListBoxPictureItem>(items.front().get());
        m_editorPanel->showScreenButtons(singlePicture);
        m_editorPanel->showThirdScreenControl(singlePicture);
    }
}

// --- Track list listeners

void CSlideshowHalvernFrame::onSelectTime(CDynamicRowListBox* box, double time, int)
{
    // An empty list has no show to move in: its click adds files.
    if (!m_trackList || !m_trackList->hasItems()) {
        return;
    }
    // A double click moves the position wherever it lands; a single click does so only over the
    // item row.
    if ((box && box->isInDoubleClick()) || (m_trackList && m_trackList->isMouseOverItemRow())) {
        showTime(time, true);
    }
    // A double click on a transition item chooses its transition, once the
    // click is over.
    if (box && box == m_trackList && box->isInDoubleClick()) {
        // The hit test is done at once, while the mouse is still where the click was; just the
        // choosing waits.
        const wxPoint point = box->ScreenToClient(wxGetMousePosition());
        int dx = 0, dy = 0, index = 0;
        const orvo::P<CDynamicRowListBoxRowItem> hit = box->itemAtPoint(point.x, point.y, dx, dy, index);
        if (auto* transition = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(hit.get())) {
            // The lambda holds its own reference, so the item is still alive when the call runs,
            // even if it has left the list meanwhile.
            CallAfter([this, item = orvo::P<CTrackListBoxVideoTransitionItem>(transition)] {
                chooseTransitionForItem(item.get());
            });
        }
    }
}

// Carries a selection in the track list over to the editor; onEditorSelectionChanged does the
// opposite. Items other than subtitles have no elements to select there and are ignored.
void CSlideshowHalvernFrame::onSelectionChanged(CDynamicRowListBox*, CDynamicRowListBoxRowItem* item)
{
    auto* subtitle = orvo::dynamicCast<CTrackListBoxSubtitleItem>(item);
    if (!subtitle || !m_editorPanel) {
        return;
    }
    m_trackList->refreshSubtitles();
    // Cleared first, so that afterwards just the elements of this subtitle are selected.
    m_editorPanel->clearSelection();
    m_editorPanel->selectSubtitle(subtitle);
    markSelectedSubtitles();
    m_trackList->Refresh();
}

void CSlideshowHalvernFrame::onItemsChanged(CDynamicRowListBox* box, CDynamicRowListBoxRowItem* item)
{
    // The preview plays a movie built from the earlier list, so it is stopped even during a bulk
    // update; the remaining steps are skipped then.
    if (m_previewPanel) {
        m_previewPanel->stop();
    }
    if (box && box->isUpdating()) {
        return;
    }
    // A changed list is an edit: the close question and the backup follow it.
    setModified();
    updateItemCount();
    // A changed video item can make the show shorter and leave the position past its end.
    if (orvo::dynamicCast<CTrackListBoxVideoItem>(item)) {
        clampPositionToDuration(true);
    }
}

// The begin and move calls need no reaction: the work is done once, in onDragEnd.
void CSlideshowHalvernFrame::onDragBegin(CDynamicRowListBox*, int, int) {}

void CSlideshowHalvernFrame::onDragMove(CDynamicRowListBox*, int, int) {}

void CSlideshowHalvernFrame::onDragEnd(CDynamicRowListBox*, int, int, int)
{
    // False clears the selection instead of selecting the items at the current position, as a
    // resize does. A transition at that position is selected all the same.
    afterTimelineEdit(false);
}

void CSlideshowHalvernFrame::onResizeBegin(CDynamicRowListBox*, int, int) {}

// Both limits are results: an item can be dragged down to 1.0 and has no upper limit.
void CBrindeckFrame::onResizeUpdate(CDynamicRowListBox*, int, int, double& minimum, double& maximum)
{
    minimum = kShortestItemLength;
    maximum = kNoLongestItemLength;
}

void CSlideshowHalvernFrame::onResizeEnd(CDynamicRowListBox*, int, int, int)
{
    afterTimelineEdit(true);
}

// Shared end of a drag and a resize. The position itself is not changed by the caller, but
// showTime runs again so that its limits, the overlay, the selection and the status follow the
// edited list.
void CSlideshowHalvernFrame::afterTimelineEdit(bool select)
{
    if (m_previewPanel) {
        m_previewPanel->stop();
    }
    setModified();
    if (m_editorPanel) {
        m_editorPanel->Refresh();
    }
    Refresh();
    showTime(m_editorPanel ? m_editorPanel->getPosition() : 0, select);
}

// --- Editor panel bridge

std::int32_t CSlideshowHalvernFrame::markSelectedSubtitles()
{
    // Called from wx handlers: an element owned by anything but a subtitle
    // must not reach wx's loop.
    try {
        // Gives the number of marked subtitles. After a failed cast it is 0, which callers take as
        // nothing selected.
        return m_editorPanel->markSelectedSubtitles();
    } catch (const orvo::CCastError&) {
        m_app->logError("a selected element belongs to no subtitle");
        return 0;
    }
}

// Carries a selection in the editor over to the track list. The lanes are assigned before the
// refresh, so that the subtitles are redrawn in their places.
void CSlideshowHalvernFrame::onEditorSelectionChanged()
{
    if (!m_trackList || !m_editorPanel) {
        return;
    }
    m_trackList->getSubtitleRow()->assignLanes();
    m_trackList->refreshSubtitles();
    if (markSelectedSubtitles() > 0) {
        // An element of another owner throws here too; it selects nothing.
        try {
            // Several subtitles may be marked, but just the first one is selected in the list.
            if (const orvo::P<CTrackListBoxSubtitleItem> owner = m_editorPanel->getSelectedSubtitle(0)) {
                m_trackList->selectItem(owner.get(), false);
            }
        } catch (const orvo::CCastError&) {
            m_app->logError("the selected element belongs to no subtitle");
        }
    }
    m_trackList->Refresh();
}

void CSlideshowHalvernFrame::addElementMenuItems(wxMenu* menu)
{
    auto* item =
        new wxMenuItem(menu, kSubtitleDurationId,
                       localized("halv.CSlideshowHalvernFrame.editelementmenu", "Change display duration"));
    const wxBitmap icon = projectdialogs::skinBitmap("16x16_edit_graphical_element.png");
    // The bitmap is set before Append, because wx does not promise to show one that is set later.
    // The menu owns the item from then on.
    if (icon.IsOk()) {
        item->SetBitmap(icon);
    }
    menu->Append(item);
    menu->AppendSeparator();
}

void CSlideshowHalvernFrame::onSubtitleDuration(wxCommandEvent&)
{
    if (!m_editorPanel || !m_trackList) {
        return;
    }
    graphics::components::CEditor* editor = m_editorPanel->getEditor();
    // Each owner is collected once: three selected elements, two of them from the same subtitle,
    // give two owners. onEdit then works on the list's selection, so that has to be set first.
    CDynamicRowListBox::ItemList owners;
    for (std::int32_t i = 0, n = editor->getSelectionCount(); i < n; ++i) {
        orvo::IBase* owner = editor->getSelectedElement(i)->getUserObject();
        auto* subtitle = orvo::checkedCast<CTrackListBoxSubtitleItem>(owner);
        const auto known = [subtitle](const auto& item) { return item.get() == subtitle; };
        if (subtitle && std::none_of(owners.begin(), owners.end(), known)) {
            owners.emplace_back(subtitle);
        }
    }
    if (!owners.empty()) {
        m_trackList->setSelection(owners);
    }
    onEdit();
}

// An operation starts without a theme; one comes in only when a theme stack is met on the way
// down.
bool CSlideshowHalvernFrame::onEditorOperation(graphics::components::COperation* operation, bool undoing,
                                               bool redoing)
{
    applyEditorOperation(operation, undoing, redoing, nullptr);
    return true;
}

// Repeats an editor operation in the subtitle row. Stacks are taken apart by recursion, new and
// deleted elements add or remove subtitles, and a change of order moves them. Other operations
// leave the track list as it is.
void CSlideshowHalvernFrame::applyEditorOperation(graphics::components::COperation* operation, bool undoing,
                                                  bool redoing, theme::CTheme* theme)
{
    using graphics::components::COperationElement;
    if (!operation || !m_trackList) {
        return;
    }
    switch (operation->getType()) {
    case graphics::components::kOperationStack: {
        // A theme stack reports the same type as a plain stack, so it has to be recognised first;
        // otherwise its theme would be lost to the operations inside.
        if (auto* themed = orvo::dynamicCast<CThemeOperationStack>(operation)) {
            const orvo::P<theme::CTheme> stackTheme = themed->getTheme();
            for (std::int32_t i = 0; i < themed->getOperationCount(); ++i) {
                applyEditorOperation(themed->getOperation(i).get(), undoing, redoing, stackTheme.get());
            }
            return;
        }
        auto* stack = orvo::checkedCast<graphics::components::COperationStack>(operation);
        for (std::int32_t i = 0; i < stack->getOperationCount(); ++i) {
            // The theme is passed on, so a plain stack inside a theme stack still uses it.
            applyEditorOperation(stack->getOperation(i).get(), undoing, redoing, theme);
        }
        return;
    }
    case graphics::components::kOperationNewElement:
    case graphics::components::kOperationDeleteElement: {
        auto* elements = orvo::checkedCast<COperationElement>(operation);
        setModified();
        // Adding and deleting mirror each other: undoing one has the effect of redoing the other.
        // The flags therefore sort four cases into giving back and taking away, with the first run
        // of an addition between them.
        const bool added = operation->getType() == graphics::components::kOperationNewElement;
        // Giving the elements back: a redone addition or an undone delete.
        if (added ? redoing : undoing) {
            for (std::int32_t i = 0; i < elements->getElementCount(); ++i) {
                const orvo::P<graphics::CGraphicElement> element = elements->getElement(i);
                CTrackListBoxSubtitleItem* owner = ownerOf(element.get());
                // A subtitle leaves the list with its last element, so an empty owner has to go
                // back in first. For two elements the first one brings the owner back, and the
                // second finds it there.
                if (owner->getElementCount() == 0) {
                    m_trackList->addSubtitleItem(owner);
                }
                owner->addElement(element.get());
            }
            break;
        }
        if (added && !undoing) {
            // First run of an addition: the new elements together become one subtitle, with the
            // length and fade taken from the settings unless a theme gives its own.
            double duration = m_app->getGlobalElementDuration();
            if (duration == 0) {
                duration = kDefaultElementDuration;
            }
            double fade = m_app->getGlobalFadeInOutDuration();
            std::vector<orvo::P<graphics::CGraphicElement>> list;
            bool themedElements = false;
            for (std::int32_t i = 0; i < elements->getElementCount(); ++i) {
                list.push_back(elements->getElement(i));
                // One tagged element is enough to treat the whole operation as themed.
                themedElements = themedElements || list.back()->hasTag(kThemeElementTag);
            }
            // Tagged elements that arrive without a theme keep the values from the settings, but
            // are still marked as themed below.
            if (themedElements && theme) {
                duration = theme->getDuration();
                fade = theme->getFadeDuration();
            }
            const double start = m_editorPanel ? m_editorPanel->getPosition() : 0;
            const orvo::P<CTrackListBoxSubtitleItem> item = m_trackList->addSubtitle(list, start, duration);
            const double total = m_trackList->getTotalLength();
            // The subtitle must not outlast the show: a start of 8, a duration of 10 and a total
            // of 12 would end at 18 and are cut to 12.
            if (item->getEnd() > total) {
                item->setEnd(total);
            }
            // The operation keeps hold of the item, so that it can come back by redo after an undo
            // has taken it out of the list.
            operation->holdObject(item.get());
            item->setFadeDuration(fade);
            if (themedElements) {
                item->setSpecialUse(kThemedSubtitleUse);
            }
            for (const auto& element : list) {
                // This link is what ownerOf follows when the elements are later deleted, given
                // back or reordered.
                element->setUserObject(item.get());
            }
            break;
        }
        // An undone addition, or a delete run or redone.
        for (std::int32_t i = 0; i < elements->getElementCount(); ++i) {
            // The local reference keeps the element alive while its owner lets go of it.
            const orvo::P<graphics::CGraphicElement> element = elements->getElement(i);
            CTrackListBoxSubtitleItem* owner = ownerOf(element.get());
            owner->removeElement(element.get());
            if (owner->getElementCount() == 0) {
                // Held on the first run of a delete. A redone delete was already held then, and an
                // undone addition has held its item since it was added.
                if (!added && !redoing) {
                    operation->holdObject(owner);
                }
                m_trackList->removeSubtitleItem(owner);
            }
        }
        break;
    }
    case graphics::components::kOperationFrontBack: {
        auto* order = orvo::checkedCast<graphics::components::COperationFrontBack>(operation);
        setModified();
        bool front = order->isToFront();
        // An undo makes the opposite move; a first run and a redo use the direction of the
        // operation.
        if (undoing && !redoing) {
            front = !front;
        }
        for (std::int32_t i = 0; i < order->getElementCount(); ++i) {
            const orvo::P<graphics::CGraphicElement> element = order->getElement(i);
            CTrackListBoxSubtitleItem* owner = ownerOf(element.get());
            // Front in the editor corresponds to the back in the track list's calls, and the other
            // way round.
            if (front) {
                m_trackList->moveSubtitleToBack(owner);
            } else {
                m_trackList->moveSubtitleToFront(owner);
            }
        }
        break;
    }
    default:
        return;
    }
    // Reached after a change to elements or their order. Stacks return earlier, since the
    // operations inside them have refreshed the list themselves.
    m_trackList->Refresh();
}

// Draws the message text centred in the visible part, then the safe-zone bands over the document.
// The text needs no document and no items, so it comes before those checks.
void CSlideshowHalvernFrame::paintEditorOverlay(graphics::components::IView* view,
                                                graphics::CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    const graphics::CDoubleRect& visible = context.visibleRect;
    if (!m_overlayText.empty()) {
        wxFont font = *wxNORMAL_FONT;
        font.SetPointSize(kOverlayTextPoints);
        const wxBitmap text = wxutil::createTextBitmap(font, kOverlayTextAlpha, m_overlayText);
        if (text.IsOk()) {
            // A text 100 wide in a visible part 400 wide starts 150 from its left edge. The last
            // argument draws it with its transparency.
            context.dc->DrawBitmap(text, int(visible.x + (visible.width - text.GetWidth()) / 2),
                                   int(visible.y + (visible.height - text.GetHeight()) / 2), true);
        }
    }
    if (!m_app->getDisplaySafeZone() || !view || !view->getDocument() || !m_trackList ||
        !m_trackList->hasItems()) {
        return;
    }
    // The content box is in document coordinates; the paint matrix turns it into view coordinates,
    // so the bands follow zoom and scrolling.
    const graphics::CDoubleRect area =
        graphics::CTransformMatrix::transformRect(context.matrix, view->getDocument()->getContentBox());
    paintSafeZone(*context.dc, area);
}

// The panel's screen buttons: the new element is the editor's; the frame
// drops its reference at once.
void CSlideshowHalvernFrame::onNewElementButton(wxCommandEvent& event)
{
    if (!m_editorPanel) {
        return;
    }
    switch (event.GetId()) {
    case kNewTextId:
        m_editorPanel->newText();
        break;
    case kNewImageId:
        m_editorPanel->newImage();
        break;
    case kNewShapeId:
        m_editorPanel->newShape();
        break;
    default:
        // Commands with other ids are passed on to further handlers.
        event.Skip();
        break;
    }
}

// --- Preview

void CSlideshowHalvernFrame::onPosition(vantel::wx::preview::CwxPreviewPanel* panel, double position, double)
{
    if (!m_trackList) {
        return;
    }
    // A paused preview still has a place to mark. In any other state but playing, -1 is set
    // instead of a position.
    const bool running = panel && (panel->isPlaying() || panel->isPaused());
    m_trackList->setMarkerTime(0, running ? position : -1);
}

// Builds the movie for a player from the current track list and tells whether it was loaded.
// Failures are reported here and do not reach the caller as exceptions.
bool CSlideshowHalvernFrame::needsMovie(vantel::wx::preview::CwxPreviewPanel* panel)
{
    // No backup should start while the movie is being built. Every way out of this method starts
    // the timer again.
    m_autosaveTimer->Stop();
    // A caller's own panel is preferred; without one the frame's preview is used.
    vantel::wx::preview::CwxPreviewPanel* player = panel ? panel : m_previewPanel;
    if (!m_trackList || !m_trackList->hasItems() || !player) {
        restartAutosaveTimer();
        return false;
    }
    // Keeps the user from editing the list while its texts are collected and loaded. Both handlers
    // below swallow the exception, so Enable is reached in any case.
    Disable();
    bool loaded = false;
    try {
        // Setting 1 renders at 16:9, any other at 4:3.
        const wxSize renderSize = m_app->getAspectRatio() == 1 ? wxSize(320, 180) : wxSize(320, 240);
        wxString videoText;
        wxString audioText;
        getInfileTexts(videoText, audioText);
        const wxString animations = filePathToStoredText(m_app->getAnimationsFolder().GetFullPath());
        const wxString filters = filePathToStoredText(m_app->getFilterFolder().GetFullPath());
        // Marker 1 was set by showTime, so the preview begins at the position shown in the editor.
        const double start = m_trackList->getMarkerTime(1);
        player->loadFromInfileXml(videoText, audioText, renderSize, filters, animations, wxString(), start);
        loaded = true;
    } catch (const orvo::CError& e) {
        reportOrvoError(e);
    } catch (...) {
        reportException(std::current_exception());
    }
    if (!loaded) {
        m_app->logError("the preview movie could not be built");
    }
    // Also after a failure: the backup must not stop with a broken preview.
    Enable();
    restartAutosaveTimer();
    return loaded;
}

void CSlideshowHalvernFrame::onCutDetectionFinished(double time)
{
    // A search that ends on a worker is taken up on the GUI thread.
    if (wxutil::handOverToGuiThread(*this,
                                    [this, time] { CSlideshowHalvernFrame::onCutDetectionFinished(time); })) {
        return;
    }
    // The marker follows the position the panel has now; the time passed in is needed just for the
    // hand-over.
    if (m_trackList && m_editorPanel) {
        m_trackList->setMarkerTime(1, m_editorPanel->getPosition());
    }
    // The text has to be gone before the refresh, because paintEditorOverlay draws whatever it
    // still holds.
    m_overlayText.clear();
    if (m_editorPanel) {
        m_editorPanel->Refresh();
    }
    // Backups go on with a full interval counted from the end of the search.
    restartAutosaveTimer();
}

} // namespace halv
