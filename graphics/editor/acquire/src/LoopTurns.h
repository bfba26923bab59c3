#pragma once

// The toolkit's loop one turn at a time for work that waits on the GUI
// thread (a scan, a download): the active loop, or one of its own when none
// runs (also when the active one was only made current for a toolkit wait,
// such as the clipboard's, and is not running), so timers, windows and a
// quit request go on.

#include "graphics/components/DialogRunner.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <memory>

namespace graphics::components {

class CLoopTurns {
public:
    CLoopTurns() : m_loop(wxEventLoopBase::GetActive())
    {
        if (!isLoopRunning(m_loop)) {
            m_own = std::make_unique<wxGUIEventLoop>();
            m_activate = std::make_unique<wxEventLoopActivator>(m_own.get());
            m_loop = m_own.get();
        }
    }

    // Dispatches what comes within the time and the pending events; false
    // once the running loop was asked to end.
    bool turn(int millis)
    {
        if (m_loop->DispatchTimeout(millis) == 0 && !m_own) {
            return false;
        }
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
        }
        return true;
    }

private:
    wxEventLoopBase* m_loop;
    std::unique_ptr<wxGUIEventLoop> m_own;
    // Ends before the loop it activated.
    std::unique_ptr<wxEventLoopActivator> m_activate;
};

} // namespace graphics::components
