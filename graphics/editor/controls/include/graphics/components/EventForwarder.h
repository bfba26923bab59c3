#pragma once

// Passes menu, update-UI, key and check-box events from a frame on to
// another handler (typically the editor) without ping-pong: while an event is
// being forwarded, any event with its id or its type is refused, so a target
// that hands the event back to its parent does not reach the target again.
// The idle forwarder holds type 0 and id 0, so an event with id 0 is never
// forwarded. GUI thread only.

#include <map>

class wxEvent;
class wxEvtHandler;

namespace graphics::components {

class CEventForwarder {
public:
    // Forwards menu, update-UI, key-down, key-up and check-box events.
    CEventForwarder();

    // True when the target processed the event. No target, a type that is not
    // forwarded (unless force) and an event with the id or the type of the
    // one being forwarded (0 and 0 when idle) give false without calling the
    // target. A nested forward of another event gives the outer one back its
    // guard when it returns.
    bool forward(wxEvent& event, wxEvtHandler* target, bool force = false);
    void setForwardedType(int eventType, bool forwarded);
    bool isForwarding() const { return m_forwardingType != 0 || m_forwardingId != 0; }

private:
    int m_forwardingType = 0;
    int m_forwardingId = 0;
    std::map<int, bool> m_forwardedTypes;
};

} // namespace graphics::components
