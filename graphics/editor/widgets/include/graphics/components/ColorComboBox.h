#pragma once

// A read-only drop-down of colour swatches without texts, the colour picker
// of the element dialogs. Selection events repaint the box and go on to the
// parent. GUI thread only.

#include <wx/clntdata.h>
#include <wx/colour.h>
#include <wx/odcombo.h>

namespace graphics::components {

// The colour of one entry; owned by the box's entry.
class CColorClientData : public wxClientData {
public:
    explicit CColorClientData(const wxColour& colour) : m_colour(colour) {}
    wxColour getColour() const { return m_colour; }

private:
    wxColour m_colour;
};

class CColorComboBox : public wxOwnerDrawnComboBox {
public:
    // Holds the 28 standard colours; nothing is selected.
    CColorComboBox(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);

    // The new entry's index.
    int appendColour(const wxColour& colour);
    // Selects the first entry equal in red, green, blue and alpha and answers
    // true; otherwise appends the colour, selects it and answers false.
    bool setColour(const wxColour& colour);
    // The selected colour; (0, 0, 0, 0) without a selection.
    wxColour getColour() const;

    // Stored and repainted; the shown selection stays.
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_label; }

    // Every channel × 1.1, truncated; above 255 it wraps to result − 255.
    static wxColour getOutlineColour(const wxColour& colour);

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;
    wxCoord OnMeasureItemWidth(size_t item) const override;

private:
    void onSelection(wxCommandEvent& event);

    wxString m_label;
};

} // namespace graphics::components
