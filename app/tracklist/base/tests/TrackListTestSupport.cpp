/*
 * Fills a track list box by hand for window tests and registers, during static initialization, the
 * application environment those windows run in. The picture, transition and clip methods create an
 * item, put it in the box's item row and bring the row order, the has-items state, the scrollbar
 * and the display up to date, so a test may add items in any order. Text goes through the box's
 * own subtitle path instead.
 */
#include "TrackListTestSupport.h"

#include "graphics/GraphicText.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "testsupport/AppEnvironment.h"

#include <gtest/gtest.h>

namespace tracklisttest {

namespace {

// The application object over the built data tree in private user folders,
// its skin manager on the application's skin folder.
[[maybe_unused]] testsupport::AppEnvironment* const environment =
    testsupport::addAppEnvironment({.skin = true});

} // namespace

void TestTrackListBox::removeItem(halv::CDynamicRowListBoxRowItem* item)
{
    // Goes up before the base class removes the item and is not reset here, so a test compares the
    // values before and after an action.
    ++layouts;
    CTrackListBox::removeItem(item);
}

orvo::P<halv::CTrackListBoxPictureItem> TestTrackListBox::addPicture(const std::string& path, double start,
                                                                     double end)
{
    const auto item = orvo::createObject<halv::CTrackListBoxPictureItem>(
        this, getItemRow(), wxFileName(wxString::FromUTF8(path)), start, end);
    getItemRow()->addItem(item.get());
    // The new item was added without regard to its start time; sorting puts it in its place among
    // the earlier ones.
    getItemRow()->sortItems();
    setHasItems(true);
    updateScrollbar();
    Refresh();
    return item;
}

orvo::P<halv::CTrackListBoxVideoTransitionItem> TestTrackListBox::addTransition(double start, double end)
{
    const auto item = orvo::createObject<halv::CTrackListBoxVideoTransitionItem>(getItemRow(), start, end);
    getItemRow()->addItem(item.get());
    getItemRow()->sortItems();
    setHasItems(true);
    updateScrollbar();
    Refresh();
    return item;
}

orvo::P<halv::CTrackListBoxVideoClipItem> TestTrackListBox::addClip(const std::string& path, double start,
                                                                    double end)
{
    const auto item = orvo::createObject<halv::CTrackListBoxVideoClipItem>(
        this, getItemRow(), wxFileName(wxString::FromUTF8(path)), start, end);
    getItemRow()->addItem(item.get());
    getItemRow()->sortItems();
    setHasItems(true);
    updateScrollbar();
    Refresh();
    return item;
}

orvo::P<halv::CTrackListBoxSubtitleItem> TestTrackListBox::addText(const wxString& text, double start,
                                                                   double end)
{
    orvo::P<graphics::CGraphicElement> element = graphics::CGraphicText::create();
    orvo::dynamicCast<graphics::CGraphicText>(element.get())->setText(text, false);
    // The last argument is a length, not an end time: start 2 and end 5 pass 3.
    return addSubtitle({element}, start, end - start);
}

} // namespace tracklisttest
