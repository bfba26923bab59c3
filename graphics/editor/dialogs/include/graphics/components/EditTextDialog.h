#pragma once

// "Text Editor": a modal frame that edits a copy of one rich text with Edit,
// Format and Insert menus, a tool bar with a text-colour combo, the rich-text
// control (its content panel from the program's XRC resource), OK, Cancel
// and Help (only with a help handler). On OK the edit goes back into the
// caller's buffer with all its formatting. Made by its caller, ended with
// Destroy. GUI thread only.

#include "graphics/components/EventForwarder.h"
#include "graphics/components/HelpHandler.h"
#include "graphics/components/ModalFrame.h"
#include "graphics/components/RichTextCtrl.h"
#include "orvo/SmartPointers.h"

class wxRichTextBuffer;

namespace graphics::components {

class CColorComboBox;

class CEditTextDialog : public CModalFrame {
public:
    enum {
        ID_BOLD = 1200,
        ID_ITALIC = 1201,
        ID_UNDERLINE = 1202,
        ID_FONT = 1203,
        ID_SYMBOL = 1206,
        ID_URL = 1207,
        ID_ALIGN_LEFT = 1208,
        ID_ALIGN_CENTRE = 1209,
        ID_ALIGN_RIGHT = 1210,
        ID_INDENT_MORE = 1211,
        ID_INDENT_LESS = 1212,
        ID_SPACING_MORE = 1213,
        ID_SPACING_LESS = 1214,
        ID_LINE_SPACING_HALF = 1215,
        ID_LINE_SPACING_DOUBLE = 1216,
        ID_LINE_SPACING_NORMAL = 1217,
        ID_TEXT = 1231,
        ID_OK = 1234,
        ID_HELP = 1235,
        ID_COLOUR = 1236,
    };

    // The content panel "graphics.EditTextDialog" must be in the resources
    // (wxutil::CWXError otherwise); Help only with a handler (held).
    CEditTextDialog(IHelpHandler* helpHandler, wxWindow* parent, long style, bool withMenus,
                    bool withToolBar);
    ~CEditTextDialog() override;

    // The frame's title.
    void setTitleText(const wxString& text);
    wxString getTitleText() const { return GetTitle(); }

    // Centred on the parent; the option is kept for the callers and unused.
    bool showModalFor(std::int32_t option, wxRichTextBuffer* buffer);
    // Edits a copy of the buffer modally with the editing area over the
    // screen rectangle (at least 450 × 50, 4 pixels up and left of it; an
    // empty one centres the frame); the initial event (a key press) goes to
    // the text first. On OK the copy goes back into the buffer, which is
    // marked dirty, and the answer is true.
    bool showModalAt(wxRichTextBuffer* buffer, const wxRect& screenRect, wxEvent* initialEvent);

    // Command events go first to the focused window (the rich-text control
    // answers the standard edit commands and their update-UI).
    bool ProcessEvent(wxEvent& event) override;

    CRichTextCtrl* getTextControl() const { return m_text; }
    // None without a tool bar.
    CColorComboBox* getColourCombo() const { return m_colour; }

private:
    void createControls(bool withMenus, bool withToolBar);
    void createMenus();
    void createToolBar();
    void bindCommands();

    void onStyleToggle(wxCommandEvent& event);
    void onStyleUpdate(wxUpdateUIEvent& event);
    void onParagraph(wxCommandEvent& event);
    void onColourSelected(wxCommandEvent& event);
    void onFontUpdate(wxUpdateUIEvent& event);
    void onKeyCommand(wxCommandEvent& event);
    void showFontDialog();
    void insertSymbol();
    void insertUrl();

    CRichTextCtrl* m_text = nullptr;
    CColorComboBox* m_colour = nullptr;
    orvo::P<IHelpHandler> m_helpHandler;
    CEventForwarder m_forwarder;
    bool m_updatingColour = false;
};

} // namespace graphics::components
