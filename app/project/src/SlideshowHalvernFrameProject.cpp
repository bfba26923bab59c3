// The frame's project side: new, load, save, close, title, lengths and the
// command states that depend on the project.

#include "halv/BrindeckFrame.h"

#include "halv/NewProjectWizard.h"
#include "halv/TracklistWriter.h"

#include <wx/event.h>

namespace halv {

// --- CSlideshowHalvernFrame

void CSlideshowHalvernFrame::getInfileTexts(wxString& videoText, wxString& audioText)
{
    // Both are output parameters, cleared so that no text from an earlier use stays in them.
    videoText.clear();
    audioText.clear();
}

void CSlideshowHalvernFrame::newProject() {}

// Marks the project as changed and asks for an autosave. The title is updated last, after both
// flags have their new values.
void CSlideshowHalvernFrame::setModified()
{
    m_modified = true;
    m_autosavePending = true;
    updateWindowTitle();
}

// Resets the modified mark only; the pending autosave and the window title stay as they are.
void CSlideshowHalvernFrame::clearModified()
{
    m_modified = false;
}

wxArrayString CSlideshowHalvernFrame::getProjectFileFilter() const
{
    wxArrayString filters;
    // The extension brings its own dot, so CBrindeckFrame's ".bdkprj" gives "*.bdkprj".
    filters.Add("*" + getProjectExtension());
    return filters;
}

wxString CSlideshowHalvernFrame::buildFileFilter() const
{
    return wxString();
}

void CSlideshowHalvernFrame::loadProjectFile(const wxString&, bool) {}

void CSlideshowHalvernFrame::writeProjectFile(const wxString&) {}

void CSlideshowHalvernFrame::clampPositionToDuration(bool) {}

bool CSlideshowHalvernFrame::askToDiscardChanges()
{
    return true;
}

void CSlideshowHalvernFrame::onLoadProject(wxCommandEvent&) {}

void CSlideshowHalvernFrame::onSaveProject(wxCommandEvent&) {}

void CSlideshowHalvernFrame::onSaveProjectAs(wxCommandEvent&) {}

void CSlideshowHalvernFrame::onNew(wxCommandEvent&)
{
    newProject();
}

// Skip hands the event to the default handler of wx, which destroys the frame; the destructor then
// stores the window layout. Without Skip the window would stay open.
void CSlideshowHalvernFrame::onCloseWindow(wxCloseEvent& event)
{
    event.Skip();
}

void CSlideshowHalvernFrame::onUpdateHasItems(wxUpdateUIEvent&) {}

void CSlideshowHalvernFrame::onUpdateClipButtons(wxUpdateUIEvent&) {}

void CSlideshowHalvernFrame::onUpdateVideoPanel(wxUpdateUIEvent&) {}

// --- CBrindeckFrame

void CBrindeckFrame::loadProject(const wxString&, bool) {}

void CBrindeckFrame::saveProject(wxString& projectXml, bool)
{
    projectXml.clear();
}

wxString CBrindeckFrame::getProjectTypeText() const
{
    return "Brindeck project";
}

// The leading dot is part of the value: getProjectFileFilter puts only "*" in front.
wxString CBrindeckFrame::getProjectExtension() const
{
    return ".bdkprj";
}

void CBrindeckFrame::newProject()
{
    CSlideshowHalvernFrame::newProject();
}

orvo::P<ITracklistWriter> CBrindeckFrame::createTrackListWriter()
{
    // An empty pointer, so a caller must test it before use.
    return {};
}

CNewProjectWizardSlideshow* CBrindeckFrame::createNewProjectWizard(const wxArrayString&, const wxString&)
{
    return nullptr;
}

double CBrindeckFrame::computePictureDuration()
{
    // A constant of its own: computeTransitionDuration's 2.5 is half of it but does not follow
    // when this value changes.
    return 5.0;
}

double CBrindeckFrame::computeTransitionDuration()
{
    return 2.5;
}

bool CBrindeckFrame::isGlobalFadeInOut() const
{
    return false;
}

void CBrindeckFrame::showAddPictureHint() {}

wxString CBrindeckFrame::getNewProjectQuestion() const
{
    return wxString();
}

void CBrindeckFrame::retimeTrackList() {}

void CBrindeckFrame::updateWindowTitle() {}

void CBrindeckFrame::applyProjectSettings(CSettingsReader&) {}

// wx searches the event table of CBrindeckFrame before that of its base class, so kNewId arrives
// here and not in the base class's onNew.
void CBrindeckFrame::onNew(wxCommandEvent&)
{
    newProject();
}

void CBrindeckFrame::onUpdateRotate(wxUpdateUIEvent&) {}

} // namespace halv
