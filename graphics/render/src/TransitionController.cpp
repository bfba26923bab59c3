/*
 * Holds the two bitmaps of a transition and owns them: they are deleted on destruction or when
 * start() replaces them.
 */
#include "graphics/TransitionController.h"

#include <wx/bitmap.h>

namespace graphics {

CTransitionController::~CTransitionController()
{
    delete m_from;
    delete m_to;
}

void CTransitionController::start(wxBitmap* from, wxBitmap* to)
{
    if (from != m_from) {
        delete m_from;
    }
    if (to != m_to) {
        delete m_to;
    }
    m_from = from;
    m_to = to;
    m_started = true;
}

} // namespace graphics
