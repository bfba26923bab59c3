#pragma once

// The main frame's status bar (XRC subclass "CFrameStatusBar"). A changed
// field is repainted with the next paint, not at once: the generic status
// bar forces a synchronous repaint of the whole top-level window on GTK 3,
// which with a long track list costs more than the work it reports on.
// GUI thread only.

#include <wx/statusbr.h>

namespace halv {

class CFrameStatusBar : public wxStatusBar {
public:
    CFrameStatusBar() = default;

protected:
    void DoUpdateStatusText(int number) override;

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CFrameStatusBar);
};

} // namespace halv
