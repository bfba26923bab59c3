/*
 * Fills an owner-drawn combo box with colour swatches. The entries have empty texts; the colour
 * lives in each entry's client object, which searching, reading the selection and drawing all go
 * through. Colours outside the table are appended when first set, so the list can grow during use.
 */
#include "graphics/components/ColorComboBox.h"

#include <wx/dc.h>

namespace graphics::components {

namespace {

constexpr unsigned char kColours[][3] = {
    {0, 0, 0},     {255, 255, 255}, {128, 128, 128}, {192, 192, 192}, {128, 0, 0},    {255, 0, 0},
    {128, 128, 0}, {255, 255, 0},   {0, 128, 0},     {0, 255, 0},     {0, 128, 128},  {0, 255, 255},
    {0, 0, 128},   {0, 0, 255},     {128, 0, 128},   {123, 123, 123}, {128, 128, 64}, {255, 255, 128},
    {0, 64, 64},   {0, 255, 128},   {0, 128, 255},   {128, 255, 255}, {0, 64, 128},   {128, 128, 255},
    {128, 0, 255}, {255, 0, 128},   {128, 64, 0},    {255, 128, 64},
};

// 200 gives 220. 232 gives 255, the last value that fits; 233 gives 256, which wraps to 1, and 255
// gives 280, which wraps to 25.
unsigned char outlineChannel(unsigned char channel)
{
    int value = int(channel * 1.1);
    if (value > 255) {
        value = ((value - 256) % 255) + 1;
    }
    return static_cast<unsigned char>(value);
}

bool sameColour(const wxColour& a, const wxColour& b)
{
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue() && a.Alpha() == b.Alpha();
}

} // namespace

CColorComboBox::CColorComboBox(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxString(), position, size, 0, nullptr, wxCB_READONLY | wxCB_DROPDOWN)
{
    m_label = "Colorcombo";
    // The entries keep the table's order, so index 5 is (255, 0, 0). These colours are opaque:
    // setting the same red with alpha 128 finds no match and appends a new entry.
    for (const auto& rgb : kColours) {
        appendColour(wxColour(rgb[0], rgb[1], rgb[2]));
    }
    Bind(wxEVT_COMBOBOX, &CColorComboBox::onSelection, this);
}

int CColorComboBox::appendColour(const wxColour& colour)
{
    return Append(wxString(), new CColorClientData(colour));
}

bool CColorComboBox::setColour(const wxColour& colour)
{
    const unsigned count = GetCount();
    for (unsigned i = 0; i < count; ++i) {
        const auto* data = static_cast<const CColorClientData*>(GetClientObject(i));
        if (data && sameColour(data->getColour(), colour)) {
            if (GetSelection() != int(i)) {
                SetSelection(int(i));
            }
            return true;
        }
    }
    // SetSelection sends no selection event, so a colour set by code does not reach the parent as
    // a user's choice would.
    SetSelection(appendColour(colour));
    return false;
}

wxColour CColorComboBox::getColour() const
{
    const int selection = GetSelection();
    if (selection == wxNOT_FOUND) {
        return wxColour(0, 0, 0, 0);
    }
    const auto* data = static_cast<const CColorClientData*>(GetClientObject(unsigned(selection)));
    return data ? data->getColour() : wxColour(0, 0, 0, 0);
}

void CColorComboBox::SetLabel(const wxString& label)
{
    m_label = label;
    Refresh(true);
}

wxColour CColorComboBox::getOutlineColour(const wxColour& colour)
{
    return wxColour(outlineChannel(colour.Red()), outlineChannel(colour.Green()),
                    outlineChannel(colour.Blue()), colour.Alpha());
}

void CColorComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int) const
{
    // Without a selection the box itself is drawn with wxNOT_FOUND, which has no client object to
    // ask for. A disabled box shows no swatches.
    if (item == wxNOT_FOUND || !IsEnabled()) {
        return;
    }
    const auto* data = static_cast<const CColorClientData*>(GetClientObject(unsigned(item)));
    if (!data) {
        return;
    }
    const wxColour colour = data->getColour();
    // A 100 × 20 row at (0, 0) gets a 96 × 16 swatch at (1, 2). It is filled without a pen first,
    // then framed with a transparent brush so that the fill stays visible.
    const wxRect swatch(rect.x + 1, rect.y + 2, rect.width - 4, rect.height - 4);
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(swatch);
    dc.SetPen(wxPen(getOutlineColour(colour), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(swatch);
}

wxCoord CColorComboBox::OnMeasureItem(size_t) const
{
    // -1 asks wxWidgets for its default height; the width below works the same way.
    return -1;
}

wxCoord CColorComboBox::OnMeasureItemWidth(size_t) const
{
    return -1;
}

void CColorComboBox::onSelection(wxCommandEvent& event)
{
    Refresh(false);
    event.Skip();
}

} // namespace graphics::components
