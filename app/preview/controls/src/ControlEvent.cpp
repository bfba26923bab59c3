/*
 * Defines the wx event that carries a control and its code; Clone lets wxWidgets queue a copy for
 * later handling.
 */
#include "vantel/wx/preview/ControlEvent.h"

#include "vantel/wx/preview/Control.h"

namespace vantel::wx::preview {

wxDEFINE_EVENT(EVT_PREVIEW_CONTROL, CwxControlEvent);

CwxControlEvent::CwxControlEvent(IControl* source, std::int32_t code)
    : wxEvent(kId, EVT_PREVIEW_CONTROL), m_source(source), m_code(code)
{
}

wxEvent* CwxControlEvent::Clone() const
{
    return new CwxControlEvent(*this);
}

} // namespace vantel::wx::preview
