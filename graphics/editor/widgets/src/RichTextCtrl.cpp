/*
 * A rich text control whose whole content can be replaced or copied out, and which paints through
 * an effect DC. Content comes in by a direct buffer copy and goes out as XML written to memory and
 * read back by loadBufferXml. Both ways clear the receiving buffer's commands before the copy and
 * mark it invalid afterwards, so that it is laid out anew.
 */
#include "graphics/components/RichTextCtrl.h"

#include "graphics/EffectDC.h"

#include <wx/caret.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextxml.h>

namespace graphics::components {

CRichTextCtrl::CRichTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position,
                             const wxSize& size, long style, const wxValidator& validator,
                             const wxString& name)
    : wxRichTextCtrl(parent, id, value, position, size, style, validator, name)
{
    // Dynamically bound handlers run before the base class's event table, and onPaint does not
    // skip the event, so it replaces the base painting.
    Bind(wxEVT_PAINT, &CRichTextCtrl::onPaint, this);
}

bool CRichTextCtrl::setBuffer(const wxRichTextBuffer& source)
{
    // wx 3.2 keeps the buffer's command processor: clearing its commands
    // drops the earlier undo history.
    wxRichTextBuffer& buffer = GetBuffer();
    buffer.ResetAndClearCommands();
    buffer.Copy(source);
    buffer.SetRichTextCtrl(this);
    buffer.Invalidate(wxRICHTEXT_ALL);
    // The new content counts as unmodified. Layout has to come before the caret and the
    // scrollbars, as both are placed from its result.
    DiscardEdits();
    SetInsertionPoint(0);
    LayoutContent(false);
    PositionCaret();
    SetupScrollbars(true);
    Refresh(false);
    return true;
}

bool CRichTextCtrl::copyBuffer(wxRichTextBuffer& target)
{
    wxRichTextXMLHandler handler("XML", "xml", wxRICHTEXT_TYPE_XML);
    wxMemoryOutputStream out;
    if (!handler.SaveFile(&GetBuffer(), out)) {
        return false;
    }
    const wxStreamBuffer* bytes = out.GetOutputStreamBuffer();
    // The length is asked for only if the buffer holds something; a size of 0 makes loadBufferXml
    // return false.
    return loadBufferXml(bytes->GetBufferStart(), bytes->GetBufferSize() ? out.GetLength() : 0, target);
}

bool CRichTextCtrl::loadBufferXml(const void* data, std::size_t size, wxRichTextBuffer& target)
{
    // Loaded into a scratch buffer first: a failed load leaves the target
    // as it was.
    wxRichTextXMLHandler handler("XML", "xml", wxRICHTEXT_TYPE_XML);
    wxRichTextBuffer loaded;
    wxMemoryInputStream in(data, size);
    // The answer tells; no log window for untrusted text.
    const wxLogNull quiet;
    if (size == 0 || !handler.LoadFile(&loaded, in)) {
        return false;
    }
    // Kept across the copy and put back, so that the target stays with its own style sheet and
    // control rather than those of the scratch buffer.
    wxRichTextStyleSheet* sheet = target.GetStyleSheet();
    wxRichTextCtrl* control = target.GetRichTextCtrl();
    target.ResetAndClearCommands();
    target.Copy(loaded);
    target.SetStyleSheet(sheet);
    target.SetRichTextCtrl(control);
    target.Invalidate(wxRICHTEXT_ALL);
    return true;
}

void CRichTextCtrl::onPaint(wxPaintEvent&)
{
    // The caret is hidden while the text is drawn and shown again after the inner scope has
    // destroyed the DC, so the two do not draw over each other.
    if (GetCaret() && GetCaret()->IsVisible()) {
        GetCaret()->Hide();
    }
    {
        graphics::CPaintEffectDC dc(this);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        PrepareDC(dc);
        dc.SetFont(GetFont());
        PaintBackground(dc);
        wxRect drawingArea(GetUpdateRegion().GetBox());
        // The update region is in window coordinates, while the buffer draws in scrolled ones, so
        // the position is converted.
        drawingArea.SetPosition(GetLogicalPoint(drawingArea.GetPosition()));
        const wxRect availableSpace(GetClientSize());
        wxRichTextDrawingContext context(&GetBuffer());
        // Layout is costly and runs only after a change. The width is fixed to the client area and
        // the height grows with the text, hence the new scrollbars.
        if (GetBuffer().IsDirty()) {
            GetBuffer().Layout(dc, context, availableSpace, availableSpace,
                               wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
            GetBuffer().Invalidate(wxRICHTEXT_NONE);
            SetupScrollbars(false);
        }
        GetBuffer().Draw(dc, context, GetBuffer().GetOwnRange(), GetSelection(), drawingArea, 0, 0);
    }
    if (GetCaret() && !GetCaret()->IsVisible()) {
        GetCaret()->Show();
    }
    PositionCaret();
}

} // namespace graphics::components
