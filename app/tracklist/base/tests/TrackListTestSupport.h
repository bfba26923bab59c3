#pragma once

// What the track list box's window tests share: the application object over
// the built data tree in a private environment, and a list box whose show
// the tests fill by hand (the slideshow layout is not part of it).

#include "halv/TrackListBox.h"

#include <string>

namespace halv {
class CTrackListBoxPictureItem;
class CTrackListBoxSubtitleItem;
class CTrackListBoxVideoClipItem;
class CTrackListBoxVideoTransitionItem;
} // namespace halv

namespace tracklisttest {

class TestTrackListBox : public halv::CTrackListBox {
public:
    explicit TestTrackListBox(wxWindow* parent) : CTrackListBox(parent, nullptr) {}

    void writeTo(halv::ITracklistWriter*) override {}
    using CTrackListBox::setContextItem;
    // Counts the removals that go through the editing layer's override.
    void removeItem(halv::CDynamicRowListBoxRowItem* item) override;

    orvo::P<halv::CTrackListBoxPictureItem> addPicture(const std::string& path, double start, double end);
    orvo::P<halv::CTrackListBoxVideoTransitionItem> addTransition(double start, double end);
    orvo::P<halv::CTrackListBoxVideoClipItem> addClip(const std::string& path, double start, double end);
    // A subtitle of one text element.
    orvo::P<halv::CTrackListBoxSubtitleItem> addText(const wxString& text, double start, double end);

    int layouts = 0;
};

} // namespace tracklisttest
