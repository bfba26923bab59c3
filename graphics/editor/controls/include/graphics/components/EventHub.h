#pragma once

// Synchronous notifications of the editor and the view to the panels that
// host them: a hub keeps handler connections in order and calls the matching
// ones at once when its owner fires it, on the caller's thread, without the
// wx event queue. There is no disconnect: a host connects only handlers that
// outlive the hub's owner. GUI thread only.

#include "orvo/SmartPointers.h"

#include <wx/event.h>

#include <vector>

namespace graphics {
class CGraphicBase;
}

namespace graphics::components {

// A notification: the id is 0, or the command id of the editor's control
// notification; the object is the new element or the control it is about
// (not owned, alive for the call), else null.
class CNotifyEvent : public wxEvent {
public:
    explicit CNotifyEvent(int id = 0, graphics::CGraphicBase* object = nullptr);
    wxEvent* Clone() const override;

    graphics::CGraphicBase* object;
};

template <class Handler, class Event> class CEventHubBase : public orvo::CObject {
public:
    struct Connection {
        Handler method;
        wxEvtHandler* object;
        int id; // -1: any id
    };

    // Appends the connection with the current connection id; the object is
    // not owned.
    void connect(wxEvtHandler* object, Handler method)
    {
        m_connections.push_back({method, object, m_connectionId});
    }
    // The same for a member of a class derived from wxEvtHandler.
    template <class T, class E> void connect(T* object, void (T::*method)(E&))
    {
        connect(static_cast<wxEvtHandler*>(object), static_cast<Handler>(method));
    }
    // The id that later connections accept; -1 (the start value) any.
    void setConnectionId(int id) { m_connectionId = id; }
    int getConnectionId() const { return m_connectionId; }
    std::size_t getConnectionCount() const { return m_connections.size(); }

    // Calls, in connection order, every connection with a method whose id is
    // the event's or -1. Connections made during the call get this event
    // only from the next fire.
    void fireEvent(Event& event)
    {
        // The owner may let go of the hub inside a handler.
        orvo::P<CEventHubBase> keep(this);
        const std::size_t count = m_connections.size();
        for (std::size_t i = 0; i < count; ++i) {
            const Connection connection = m_connections[i];
            if (connection.method && connection.object &&
                (connection.id == -1 || connection.id == event.GetId())) {
                (connection.object->*connection.method)(event);
            }
        }
    }

private:
    std::vector<Connection> m_connections;
    int m_connectionId = -1;
};

template <class Handler, class Event> class CEventHub : public CEventHubBase<Handler, Event> {
};

// The kind of hub the editor and the view create.
template <class Handler, class Event> class CCustomEventHub : public CEventHub<Handler, Event> {
};

using NotifyMethod = void (wxEvtHandler::*)(CNotifyEvent&);
using CNotifyEventHub = CCustomEventHub<NotifyMethod, CNotifyEvent>;

orvo::P<CNotifyEventHub> createNotifyEventHub();

} // namespace graphics::components
