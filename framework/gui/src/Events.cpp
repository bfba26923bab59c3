/*
 * Collects dropped files in an array made with the event; a null first file leaves it empty.
 */
#include "orvo/gui/Events.h"

namespace orvo::gui {

CFileDropEvent::CFileDropEvent(IBase* source, CPoint position, IURI* firstFile)
    : CEventBase(source), m_position(position), m_files(createArray())
{
    if (firstFile) {
        addFile(firstFile);
    }
}

void CFileDropEvent::addFile(IURI* file)
{
    m_files->add(file);
}

} // namespace orvo::gui
