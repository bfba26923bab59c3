#pragma once

// An owner-drawn push button: a picture (normal, hover, pressed; a darkened
// one when disabled) with an optional wrapped label under it. The hover
// picture can fade in and out, driven by a small worker thread that only
// asks the GUI thread for repaints.

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/thread.h>

namespace graphics::components {

class CBitmapButton : public wxControl {
public:
    // Steps the fade level towards the direction the mouse last took.
    class CButtonAnimator : public wxThread {
    public:
        explicit CButtonAnimator(CBitmapButton* button);
        double getLevel() const;
        void setStep(double step);
        // One step of the fade; true when the level changed.
        bool advance();

    protected:
        ExitCode Entry() override;

    private:
        CBitmapButton* m_button;
        mutable wxCriticalSection m_lock;
        double m_step = 0;
        double m_level = 0;
    };

    CBitmapButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxBitmap& normal,
                  const wxBitmap& hover, const wxBitmap& pressed, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0,
                  const wxValidator& validator = wxDefaultValidator, const wxString& name = "CBitmapButton");
    ~CBitmapButton() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxBitmap& normal,
                const wxBitmap& hover, const wxBitmap& pressed, const wxPoint& pos, const wxSize& size,
                long style, const wxValidator& validator, const wxString& name);

    // Starts or ends the fade thread; the thread error code.
    wxThreadError setAnimated(bool on);
    void setCenterPicture(bool on) { m_centerPicture = on; }
    // Kept for callers that set it; a push button either way.
    void setToggleMode(bool on) { m_toggleMode = on; }
    bool Enable(bool enable = true) override;

    const wxBitmap& getDisabledBitmap() const { return m_disabled; }
    CButtonAnimator* getAnimator() const { return m_animator; }
    int getPressCount() const { return m_pressCount; }
    bool isHover() const { return m_hover; }
    // The label as painted, lines split at the wrap width.
    wxString wrapLabel(int width) const;
    // The hover picture with its alpha limited to trunc(level * 255).
    wxBitmap fadedHover(double level) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void layout();
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onSize(wxSizeEvent& event);
    void emitClick();

    wxString m_label;
    bool m_hover = false;
    wxSize m_margins = wxSize(4, 4);
    wxSize m_spacing = wxSize(2, 2);
    int m_pressCount = 0;
    bool m_centerPicture = false;
    bool m_toggleMode = false;
    CButtonAnimator* m_animator = nullptr;
    wxBitmap m_disabled;
    wxBitmap m_normal;
    wxBitmap m_hoverBitmap;
    wxBitmap m_pressed;
    wxPoint m_textPosition;
    int m_textHeight = 0;
};

} // namespace graphics::components
