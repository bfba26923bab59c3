#pragma once

// A title or subtitle drawn over the show, holding a graphic document.

#include "halv/TrackListBoxItem.h"

#include <wx/bitmap.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace graphics {
class CGraphicDocument;
class CGraphicElement;
} // namespace graphics

namespace halv {

class CTrackListBoxSubtitleItem : public CTrackListBoxCommonItem, public ITrackListBoxCachedItem {
public:
    // Lane height in the subtitle row, pixels.
    static constexpr int kLaneHeight = 16;

    // The document may be null. The list box is not kept; the two
    // backgrounds come from the skin ("subtitle.png" tinted with colours 20
    // and 21).
    CTrackListBoxSubtitleItem(ITrackListBoxItemOwner* listBox, IDynamicRowListBoxRow* row,
                              graphics::CGraphicDocument* document, double start, double end);
    ~CTrackListBoxSubtitleItem() override;

    // Enabled, visible, meeting the visible range, strictly inside
    // getItemRect.
    bool hitTest(int x, int y, const CDynamicRowListBoxPaintContext& context) override;
    // 1 right, -1 left, 0 none: within 8 pixels of an end of getItemRect
    // (cut at the row area's left), whatever the margin and resize edges.
    int hitTestEdge(int x, int y, int margin, const CDynamicRowListBoxPaintContext& context) override;
    void draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context) override;
    void drawSelection(wxDC& dc, const CDynamicRowListBoxPaintContext& context) override;
    void invalidateCache() override;

    // The item's pixel rectangle moved down by its lane, 16 high, at least
    // 3 wide.
    wxRect getItemRect(const CDynamicRowListBoxPaintContext& context) const;

    orvo::P<graphics::CGraphicDocument> getDocument() const;
    graphics::CGraphicDocument* peekDocument() const;
    std::int32_t getLane() const { return m_lane; }
    void setLane(std::int32_t lane) { m_lane = lane; }
    double getFadeDuration() const { return m_fadeDuration; }
    void setFadeDuration(double seconds) { m_fadeDuration = seconds; }
    std::int32_t getSpecialUse() const { return m_specialUse; }
    void setSpecialUse(std::int32_t use) { m_specialUse = use; }
    bool isEditorSelected() const { return m_editorSelected; }
    void setEditorSelected(bool on);
    void addElement(graphics::CGraphicElement* element);
    bool removeElement(graphics::CGraphicElement* element);
    int getElementCount() const;
    // Label and caption from the plain text of the first text element.
    void updateTitle();
    wxString getLabel() const { return m_label; }

    const wxBitmap& getBackground() const { return m_background; }
    const wxBitmap& getSpecialBackground() const { return m_specialBackground; }
    const wxBitmap* getComposedBitmap() const { return m_composed.get(); }
    void setComposedBitmap(std::unique_ptr<wxBitmap> bitmap) { m_composed = std::move(bitmap); }

private:
    orvo::P<graphics::CGraphicDocument> m_document;
    wxBitmap m_background;
    wxBitmap m_specialBackground;
    std::unique_ptr<wxBitmap> m_composed;
    std::int32_t m_specialUse = 0;
    bool m_editorSelected = false;
    double m_fadeDuration = -1;
    wxString m_label;
    std::int32_t m_lane = 0;
};

} // namespace halv
