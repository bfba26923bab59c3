/*
 * Builds a slideshow track list on CTrackListBox: deleting, removing, pasting and ending a drag or
 * resize go on to the base class with their arguments unchanged. The other operations leave the
 * list as it is and return null pointers, empty lists or 0, apart from the default transition,
 * which is read from its member. The constructor keeps the settings, music and menu listener
 * pointers and starts both durations at 0.
 */
#include "halv/SlideshowTrackListBox.h"

#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/SlideDuration.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"

#include <wx/filename.h>
#include <wx/menu.h>

namespace halv {

// Defines the event type object, whose number wxWidgets assigns at run time, so handlers must bind
// to this symbol and not to a constant. A second definition in another source file would break the
// link.
wxDEFINE_EVENT(HALV_EVT_TRACKLIST_RELAYOUT, wxCommandEvent);

// Interface only for now: the operations do nothing yet.

CSlideshowTrackListBox::CSlideshowTrackListBox(wxWindow* parent, ITracklistBoxMenuListener* menuListener,
                                               CSlideDuration* settings, CMusicManager* music)
    : CTrackListBox(parent, menuListener), m_transitionDuration(0), m_pictureDuration(0),
      m_settings(settings), m_music(music), m_menuListener(menuListener)
{
}

CSlideshowTrackListBox::~CSlideshowTrackListBox() = default;

// The base class name is needed in the call: a plain deleteSelection() would call this same method
// without end.
void CSlideshowTrackListBox::deleteSelection()
{
    CTrackListBox::deleteSelection();
}
void CSlideshowTrackListBox::removeItemAt(int row, int index)
{
    CTrackListBox::removeItemAt(row, index);
}
void CSlideshowTrackListBox::endDrag(bool cancelled)
{
    CTrackListBox::endDrag(cancelled);
}
void CSlideshowTrackListBox::endResize(bool cancelled)
{
    CTrackListBox::endResize(cancelled);
}
// The flag comes back false whatever it held on entry; the menu stays as received and the base is
// not asked.
void CSlideshowTrackListBox::showContextMenu(CDynamicRowListBoxRowItem*, wxMenu&, bool& show)
{
    show = false;
}
orvo::P<CDynamicRowListBoxRowItem> CSlideshowTrackListBox::insertItemAt(orvo::IBase*, double)
{
    return {};
}
CTrackListBox::VideoItemList CSlideshowTrackListBox::getItemsAtTime(double)
{
    return {};
}
void CSlideshowTrackListBox::writeTo(ITracklistWriter*) {}
void CSlideshowTrackListBox::pasteOnto(CDynamicRowListBoxRowItem* item)
{
    CTrackListBox::pasteOnto(item);
}
void CSlideshowTrackListBox::layoutItems(CAnimationItem*, double, double) {}
void CSlideshowTrackListBox::relayout(CAnimationItem*, double, double, bool, bool) {}
void CSlideshowTrackListBox::relayoutFromLast(double, double, bool, bool) {}
void CSlideshowTrackListBox::computeAutomaticLengths() {}
double CSlideshowTrackListBox::getCreditsFreeLength()
{
    return 0;
}
CSlideshowTrackListBox::PictureList CSlideshowTrackListBox::getManualPictures()
{
    return {};
}
CSlideshowTrackListBox::TransitionList CSlideshowTrackListBox::getManualTransitions()
{
    return {};
}
CSlideshowTrackListBox::CreditsList CSlideshowTrackListBox::getCreditsAt(double)
{
    return {};
}
CSlideshowTrackListBox::CreditsList CSlideshowTrackListBox::getCreditsWithPosition(std::int32_t)
{
    return {};
}
// Null comes back without the file being opened, so a caller must test the result before using the
// item. addVideoClip and addTransitionItem do likewise.
orvo::P<CTrackListBoxPictureItem> CSlideshowTrackListBox::addPicture(const wxFileName&, double, double)
{
    return {};
}
orvo::P<CTrackListBoxVideoClipItem> CSlideshowTrackListBox::addVideoClip(const wxFileName&, double, double,
                                                                         vantel::IDecoderProgress*)
{
    return {};
}
orvo::P<CTrackListBoxVideoTransitionItem> CSlideshowTrackListBox::addTransitionItem(CAnimationItem*, double)
{
    return {};
}
void CSlideshowTrackListBox::resetKenBurnsParams() {}
void CSlideshowTrackListBox::removeAllTransitions() {}
// Copies the pointer, not the transition, so changes made through the result also show in the
// list's default.
orvo::P<CAnimationItem> CSlideshowTrackListBox::getDefaultTransition() const
{
    return m_defaultTransition;
}
void CSlideshowTrackListBox::onAddMenu(wxCommandEvent&) {}
void CSlideshowTrackListBox::onEditMenu(wxCommandEvent&) {}
void CSlideshowTrackListBox::postRelayoutEvent() {}
void CSlideshowTrackListBox::relayoutWithRemembered(bool, bool) {}

} // namespace halv
