#pragma once

// The main frame as far as the start-up needs it: a plain frame, hidden at
// first, with a File menu (Quit, Ctrl+Q), the stored window layout (size,
// position, maximized state; written back to the settings when it closes)
// and the start hook. The slideshow editor's frame replaces this one.

#include <wx/frame.h>

namespace halv {

class CSlideshowHalvernFrame : public wxFrame {
public:
    explicit CSlideshowHalvernFrame(wxWindow* parent);

    // The menu bar; the frame then shrinks by one pixel each way so that
    // its layout is made again.
    void initMenuBar();
    // Size, position and maximized state from the settings; values never
    // stored leave the frame's own size, centred on the screen.
    void restoreWindowLayout();
    // At start-up: no automatic backup is offered and no project loaded yet.
    // Returns the start-up flag.
    bool offerAutosaveRecovery(bool startup, int wizard, const wxString& projectPath);

private:
    void onClose(wxCloseEvent& event);
    void onQuit(wxCommandEvent& event);
};

class CBrindeckFrame : public CSlideshowHalvernFrame {
public:
    explicit CBrindeckFrame(wxWindow* parent);
};

} // namespace halv
