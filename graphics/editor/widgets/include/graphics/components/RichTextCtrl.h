#pragma once

// The text editor's editing area: a wxRichTextCtrl that edits a copy of a
// rich-text buffer, hands its content back through the rich-text XML format
// and paints straight through an effect drawing context (no back buffer;
// layout only when the buffer is dirty). GUI thread only.

#include <wx/richtext/richtextctrl.h>

namespace graphics::components {

class CRichTextCtrl : public wxRichTextCtrl {
public:
    CRichTextCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& value = wxString(),
                  const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxRE_MULTILINE, const wxValidator& validator = wxDefaultValidator,
                  const wxString& name = wxASCII_STR(wxTextCtrlNameStr));

    // Edits a copy of the source: earlier undo history gone, not modified,
    // insertion point 0, laid out. Always true.
    bool setBuffer(const wxRichTextBuffer& source);
    // Replaces the target's content, paragraph and character styles by the
    // control's (never its undo history), through the rich-text XML format;
    // its style sheet and control stay. When saving or loading fails the
    // target is unchanged and the answer is false.
    bool copyBuffer(wxRichTextBuffer& target);
    // Replaces the target's content by rich-text XML as copyBuffer does; XML
    // that does not load leaves the target unchanged and answers false.
    static bool loadBufferXml(const void* data, std::size_t size, wxRichTextBuffer& target);

private:
    void onPaint(wxPaintEvent& event);
};

} // namespace graphics::components
