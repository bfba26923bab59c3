#pragma once

// The wx application object of the program, its traits and the renderer
// that draws splitter sashes as the skin's 4-pixel bar.
//
// No exception may unwind through GTK's C frames: one that escapes an event
// handler is stored by wx (OnExceptionInMainLoop rethrows it into wx's
// StoreCurrentException) and one that escapes a framework timer or action is
// stored through storeException; the active event loop then ends and the
// exception is thrown again once control is back in our code (at the end of
// the loop's Run, or rethrowStoredException).

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/renderer.h>

#include <exception>

namespace wxutil {

// The empty base of the program's wx application objects.
class CAppBase {};

} // namespace wxutil

namespace halv {

class CWxApp : public wxutil::CAppBase, public wxApp {
public:
    ~CWxApp() override;

    // wx's base OnInit; true whatever it says.
    bool OnInit() override;
    wxAppTraits* CreateTraits() override;
    // Rethrows, so the exception leaves the main loop.
    bool OnExceptionInMainLoop() override;
    bool StoreCurrentException() override;
    void RethrowStoredException() override;

    // Keeps the exception (the first one, when several come) and ends the
    // event loop that runs, if any. GUI thread.
    void storeException(std::exception_ptr error);
    void rethrowStoredException() { RethrowStoredException(); }

    // A window that must stop the program with a message leaves it here and
    // ends the main loop; the program shows it at the end.
    const wxString& getErrorText() const { return m_errorText; }
    void setErrorText(const wxString& text) { m_errorText = text; }

private:
    wxString m_errorText;
    std::exception_ptr m_stored;
};

class CwxGUIAppTraits : public wxGUIAppTraits {
public:
    // Wraps the toolkit's default renderer (not wxRendererNative::Get, which
    // would ask these traits again); null when memory runs out.
    wxRendererNative* CreateRenderer() override;
};

class CwxHalvernRenderer : public wxDelegateRendererNative {
public:
    static constexpr int kSashWidth = 4;
    static constexpr int kSashColourIndex = 28;

    explicit CwxHalvernRenderer(wxRendererNative& native);

    // A bar of kSashWidth pixels in the skin's sash colour, without outline.
    void DrawSplitterSash(wxWindow* window, wxDC& dc, const wxSize& size, wxCoord position,
                          wxOrientation orientation, int flags = 0) override;
    wxSplitterRenderParams GetSplitterParams(const wxWindow* window) override;
};

} // namespace halv
