#include "graphics/components/EventForwarder.h"

#include <wx/event.h>

namespace graphics::components {

CEventForwarder::CEventForwarder()
{
    const wxEventType types[] = {wxEVT_COMMAND_MENU_SELECTED, wxEVT_UPDATE_UI, wxEVT_KEY_UP, wxEVT_KEY_DOWN,
                                 wxEVT_COMMAND_CHECKBOX_CLICKED};
    for (wxEventType type : types) {
        m_forwardedTypes[int(type)] = true;
    }
}

void CEventForwarder::setForwardedType(int eventType, bool forwarded)
{
    m_forwardedTypes[eventType] = forwarded;
}

bool CEventForwarder::forward(wxEvent& event, wxEvtHandler* target, bool force)
{
    if (!target) {
        return false;
    }
    const int type = int(event.GetEventType());
    // Looking a type up records it as not forwarded.
    if (!force && !m_forwardedTypes[type]) {
        return false;
    }
    if (event.GetId() == m_forwardingId || type == m_forwardingType) {
        return false;
    }
    // Restored rather than cleared: a nested forward of another event must
    // not lift the outer event's guard.
    struct Restore {
        CEventForwarder& self;
        int type;
        int id;
        ~Restore()
        {
            self.m_forwardingType = type;
            self.m_forwardingId = id;
        }
    } restore{*this, m_forwardingType, m_forwardingId};
    m_forwardingType = type;
    m_forwardingId = event.GetId();
    return target->ProcessEvent(event);
}

} // namespace graphics::components
