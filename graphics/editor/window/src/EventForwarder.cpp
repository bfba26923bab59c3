/*
 * Passes chosen wxWidgets events on to another handler and keeps them from running in circles. A
 * map of event types decides what may pass, unless the caller forces it. While one event is being
 * processed, a nested one with the same id or type is refused, even when forced.
 */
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
    if (!force) {
        auto found = m_forwardedTypes.find(type);
        if (found == m_forwardedTypes.end() || !found->second) {
            return false;
        }
    }
    // Only an event that is on its way at this moment refuses relatives; an
    // idle forwarder passes every id, 0 included.
    if (m_forwarding && (event.GetId() == m_forwardingId || type == m_forwardingType)) {
        return false;
    }
    const bool wasForwarding = m_forwarding;
    const int previousType = m_forwardingType;
    const int previousId = m_forwardingId;
    m_forwarding = true;
    m_forwardingType = type;
    m_forwardingId = event.GetId();
    // Puts the outer event's values back when ProcessEvent() returns or throws. If B is forwarded
    // while A is running, A's type and id guard again once B has ended.
    struct Restore {
        CEventForwarder& self;
        bool forwarding;
        int type;
        int id;
        ~Restore()
        {
            self.m_forwarding = forwarding;
            self.m_forwardingType = type;
            self.m_forwardingId = id;
        }
    } restore{*this, wasForwarding, previousType, previousId};
    return target->ProcessEvent(event);
}

} // namespace graphics::components
