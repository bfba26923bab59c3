#pragma once

// Stand-in of the rich-text editor frame until the element dialogs come: a
// modal frame with a caption, a rich-text control on a copy of the buffer,
// OK and Cancel. Made by its caller, ended with Destroy. GUI thread only.

#include "graphics/components/ModalFrame.h"

class wxRichTextBuffer;
class wxRichTextCtrl;
class wxStaticText;
class wxXmlResource;

namespace graphics::components {

class CEditTextDialog : public CModalFrame {
public:
    // The resource object may be null; the two switches are kept for the
    // full editor (its toolbar and its style list).
    CEditTextDialog(wxXmlResource* resource, wxWindow* parent, long style, bool withToolBar, bool withStyles);

    void setTitleText(const wxString& text);
    // Edits a copy of the buffer modally; on OK the copy goes back into the
    // buffer and the answer is true.
    bool showModalFor(std::int32_t option, wxRichTextBuffer* buffer);

    wxRichTextCtrl* getTextControl() const { return m_text; }
    wxString getTitleText() const;

private:
    wxRichTextCtrl* m_text = nullptr;
    wxStaticText* m_caption = nullptr;
};

} // namespace graphics::components
