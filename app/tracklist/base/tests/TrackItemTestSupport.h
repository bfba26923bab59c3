// What the track item tests share: the application object over the built
// data tree (skin, language packs, the disc plug-in), a fake list box with a
// recording resolver, and paint contexts.
#pragma once

#include "halv/DynamicRowListBoxRow.h"
#include "halv/TrackListBoxItem.h"

#include <wx/event.h>
#include <wx/window.h>

#include <string>
#include <utility>
#include <vector>

namespace itemtest {

// Records what items ask for.
class RecordingResolver : public orvo::CObject, public halv::ITrackListBoxVideoItemResolver {
public:
    void requestItem(halv::CTrackListBoxVideoItem* item, const std::vector<double>& times) override
    {
        requests.emplace_back(item, times);
    }
    void removeItem(halv::CTrackListBoxVideoItem* item) override { removals.push_back(item); }
    void promote(halv::CTrackListBoxVideoItem* item) override { promotions.push_back(item); }

    std::vector<std::pair<const void*, std::vector<double>>> requests;
    std::vector<const void*> removals;
    std::vector<const void*> promotions;
};

class FakeListBox : public halv::ITrackListBoxItemOwner {
public:
    FakeListBox() : resolver(orvo::createObject<RecordingResolver>()) {}
    wxWindow* getItemWindow() override { return window; }
    orvo::P<halv::ITrackListBoxVideoItemResolver> getVideoItemResolver() override
    {
        return orvo::P<halv::ITrackListBoxVideoItemResolver>(resolver.get());
    }

    orvo::P<RecordingResolver> resolver;
    wxWindow* window = nullptr;
};

// A row of a fixed height.
class Row : public halv::CDynamicRowListBoxRowImpl {
public:
    explicit Row(int height) { setHeight(height); }
};

// x = pixelsPerSecond * t + offset, rows from y = 0; visible range [0, 1000].
halv::CDynamicRowListBoxPaintContext context(double pixelsPerSecond, double offset);

// A JPEG of the size in the run's folder.
std::string writeJpeg(const std::string& name, int width, int height);
// A short clip made with the FFmpeg tool, or empty when it cannot be made.
std::string makeClip(const std::string& name);

} // namespace itemtest
