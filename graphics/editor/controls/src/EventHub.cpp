/*
 * Wraps a graphic object in a wx event and creates the notification hub.
 */
#include "graphics/components/EventHub.h"

namespace graphics::components {

CNotifyEvent::CNotifyEvent(int id, graphics::CGraphicBase* notified)
    : wxEvent(id, wxEVT_NULL), object(notified)
{
}

// wxWidgets clones events to queue them; the caller owns the copy.
wxEvent* CNotifyEvent::Clone() const
{
    return new CNotifyEvent(*this);
}

orvo::P<CNotifyEventHub> createNotifyEventHub()
{
    return orvo::createObject<CNotifyEventHub>();
}

} // namespace graphics::components
