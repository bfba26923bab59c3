// Construction, window tree, status bar and the stored window layout.

#include "halv/SlideshowHalvernFrame.h"

#include "halv/HalvernApp.h"
#include "halv/MusicManager.h"
#include "halv/SlideDuration.h"

#include <wx/timer.h>

namespace halv {

// The size given here is what remains when restoreWindowLayout finds no usable stored size. m_app
// is a plain pointer that the destructor still uses, so the application object must outlive the
// frame.
CSlideshowHalvernFrame::CSlideshowHalvernFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "Corvanta Velmora", wxDefaultPosition, wxSize(1100, 760))
{
    m_app = getApp();
}

// Stores the layout that restoreWindowLayout reads back. In a destructor body the wxFrame part
// still exists, so these queries are still valid.
CSlideshowHalvernFrame::~CSlideshowHalvernFrame()
{
    m_app->setWindowMaximized(IsMaximized());
    m_app->setLastWindowSize(GetSize());
    m_app->setLastWindowPosition(GetPosition());
}

void CSlideshowHalvernFrame::restoreWindowLayout()
{
    const wxSize size = m_app->getLastWindowSize();
    // A width or height of zero or less counts as nothing stored and keeps the present size.
    if (size.GetWidth() > 0 && size.GetHeight() > 0)
        SetSize(size);
    const wxPoint position = m_app->getLastWindowPosition();
    // Both coordinates must be above 0: (120, 80) is applied, while (0, 80) leaves the window
    // where it is.
    if (position.x > 0 && position.y > 0)
        Move(position);
    // Comes last, so the size and position set above are the ones the window returns to when it is
    // restored.
    if (m_app->isWindowMaximized())
        Maximize();
}

void CSlideshowHalvernFrame::updateItemCount() {}

void CSlideshowHalvernFrame::updatePositionStatus() {}

void CSlideshowHalvernFrame::createPreviewPanel() {}

void CSlideshowHalvernFrame::createThemePanel() {}

// Searches the window tree by name; null when no window matches, so callers must test the result.
wxWindow* CSlideshowHalvernFrame::findNamed(const wxString& name) const
{
    return FindWindow(name);
}

// A path that is empty or names no existing file starts a new project instead. The result is true
// either way, and the two flags have no influence.
bool CSlideshowHalvernFrame::startProject(bool, bool, const wxString& path)
{
    if (!path.empty() && wxFileName::FileExists(path))
        loadProjectFile(path, true);
    else
        newProject();
    return true;
}

void CSlideshowHalvernFrame::showTime(double, bool) {}

void CSlideshowHalvernFrame::addCredits() {}

void CSlideshowHalvernFrame::addFiles(double) {}

bool CSlideshowHalvernFrame::addFile(const wxFileName&, const wxArrayString&, const wxArrayString&, double,
                                     double, vantel::IDecoderProgress*)
{
    return false;
}

void CSlideshowHalvernFrame::onSelectTime(CDynamicRowListBox*, double, int) {}
void CSlideshowHalvernFrame::onDragBegin(CDynamicRowListBox*, int, int) {}
void CSlideshowHalvernFrame::onDragMove(CDynamicRowListBox*, int, int) {}
void CSlideshowHalvernFrame::onDragEnd(CDynamicRowListBox*, int, int, int) {}
void CSlideshowHalvernFrame::onEdit() {}
void CSlideshowHalvernFrame::onSelectionChanged(CDynamicRowListBox*, CDynamicRowListBoxRowItem*) {}
void CSlideshowHalvernFrame::onItemsChanged(CDynamicRowListBox*, CDynamicRowListBoxRowItem*) {}
void CSlideshowHalvernFrame::onResizeBegin(CDynamicRowListBox*, int, int) {}
void CSlideshowHalvernFrame::onResizeEnd(CDynamicRowListBox*, int, int, int) {}

void CSlideshowHalvernFrame::onEmptyClick(CTrackListBox*)
{
    addFiles(-1);
}

} // namespace halv
