// The automatic backup and the start-up choice of the project.
//
// A backup is not a save: it writes the project text into "autosave.tmp"
// through the crash-safe writer and leaves modified, the title and the
// project's file alone, so the close question still asks. A failed backup is
// logged and stays pending for the next tick.
//
// At start a recent backup is read like any project into the reader's model
// first; only a backup that reads completely is offered. One that does not
// is kept beside itself as "autosave.tmp.broken" with one message, and the
// start goes on. A recovered project has no file name and counts as
// modified, so Save asks where to write.

#include "halv/BrindeckFrame.h"

#include "halv/DialogResources.h"

#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/NewProjectWizard.h"
#include "halv/SafeFileWriter.h"
#include "halv/SettingsReader.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/VantelHandler.h"
#include "wxutil/GuiThread.h"
#include "wxutil/StringLocalizer.h"

#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

namespace halv {

using projectdialogs::localized;

namespace {

// The file's bytes as UTF-8 text; false (with the reason) for a file that
// cannot be read, is too long for a project or is no UTF-8 text.
bool readProjectText(const wxString& path, wxString& text, wxString& reason)
{
    std::string bytes;
    reason = CSlideshowHalvernFrame::readProjectBytes(path, bytes);
    if (!reason.empty()) {
        return false;
    }
    text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty()) {
        reason = "the file is no text";
        return false;
    }
    return true;
}

} // namespace

void CSlideshowHalvernFrame::restartAutosaveTimer()
{
    // The timer is the GUI thread's: a call from elsewhere is handed over.
    if (wxutil::handOverToGuiThread(*this, [this] { restartAutosaveTimer(); }) || !m_autosaveTimer) {
        return;
    }
    const std::int32_t minutes = m_app->getAutosaveInterval();
    if (minutes < 1) {
        m_autosaveTimer->Stop();
        return;
    }
    m_autosaveTimer->Start(minutes * 60 * 1000, wxTIMER_CONTINUOUS);
}

void CSlideshowHalvernFrame::stopAutosaveTimer()
{
    if (m_autosaveTimer) {
        m_autosaveTimer->Stop();
    }
}

void CSlideshowHalvernFrame::onAutosaveTimer(wxTimerEvent&)
{
    writeAutosave();
}

bool CSlideshowHalvernFrame::writeAutosave()
{
    // While a worker runs the edit stays pending for a later tick.
    if (!m_autosavePending || isBusy() || !m_trackList) {
        return true;
    }
    m_autosavePending = false;
    const wxString path = m_app->getAutosaveFilePath().GetFullPath();
    m_app->logInfo("doing autosave");
    const bool wasEnabled = IsEnabled();
    Disable();
    bool written = false;
    wxString reason;
    try {
        wxString text;
        saveProject(text, false);
        const wxScopedCharBuffer utf8 = text.utf8_str();
        written = writeFileSafely(path, std::string(utf8.data(), utf8.length()), reason);
    } catch (const CError& error) {
        reason = wxString::FromUTF8(error.getString() ? error.getString() : "");
    } catch (const std::exception& error) {
        reason = wxString::FromUTF8(error.what());
    } catch (...) {
        reason = "unknown error";
    }
    Enable(wasEnabled);
    if (!written) {
        m_autosavePending = true;
        m_app->logError("autosave failed: " + reason);
    }
    return written;
}

bool CSlideshowHalvernFrame::readAutosave(const wxFileName& backup, wxString& projectXml)
{
    const wxString path = backup.GetFullPath();
    wxString reason;
    bool usable = readProjectText(path, projectXml, reason);
    if (usable) {
        CSettingsReader reader;
        // The check reads no media; the load does.
        reader.setMediaBinding(nullptr);
        reader.setProjectXml(projectXml);
        reason = readProjectReportingFailure(reader);
        if (reason.empty() && !reader.readDocuments()) {
            reason = reader.getErrorText();
        }
        usable = reason.empty();
    }
    if (usable) {
        return true;
    }
    const wxString kept = path + ".broken";
    m_app->logError("the automatic backup \"" + path + "\" cannot be read: " + reason);
    // rename replaces an older one in one step; when it fails the file stays
    // where it is (nothing of the user's is deleted) and is not loaded.
    const bool renamed = std::rename(path.utf8_str(), kept.utf8_str()) == 0;
    if (!renamed) {
        m_app->logError("the automatic backup could not be kept as \"" + kept + "\"");
    }
    wxString message = localized("halv.CSlideshowHalvernFrame.autosavebroken.message",
                                 "The automatic backup could not be read and was not loaded.\n"
                                 "It was kept as \"%FILENAME%\".");
    message.Replace("%FILENAME%", renamed ? kept : path);
    wxMessageBox(message + "\n\n" + reason,
                 localized("halv.CSlideshowHalvernFrame.autosavebroken.caption", "Unreadable autosave file"),
                 wxOK | wxICON_WARNING | wxCENTRE, this);
    return false;
}

void CSlideshowHalvernFrame::restoreAutosave(const wxString& projectXml)
{
    m_lastLoadApplied = false;
    loadProject(projectXml, false);
    if (!m_lastLoadApplied) {
        return;
    }
    // Never the backup itself: Save asks where to write.
    m_projectFileName.Clear();
    if (m_trackList->hasItems()) {
        m_trackList->setEmptyHint(wxString());
    }
    m_modified = true;
    updateWindowTitle();
}

bool CSlideshowHalvernFrame::startProject(bool offerBackup, bool startOnAspectPage, const wxString& path)
{
    const wxArrayString filters = getProjectFileFilter();
    const wxString wildcard = buildFileFilter();

    const wxFileName backup = m_app->getAutosaveFilePath();
    wxDateTime modified;
    if (offerBackup && backup.FileExists() && backup.GetTimes(nullptr, &modified, nullptr) &&
        modified.IsValid() && (wxDateTime::Now() - modified).GetHours() < kAutosaveMaxAgeHours) {
        wxString projectXml;
        if (readAutosave(backup, projectXml)) {
            const int answer = wxMessageBox(
                localized("halv.CSlideshowHalvernFrame.autosaveload.message",
                          "An autosavefile was found.\nDo you want to load this file?"),
                localized("halv.CSlideshowHalvernFrame.autosaveload.caption", "Found an autosave file"),
                wxYES_NO | wxICON_QUESTION | wxCENTRE, this);
            if (answer == wxYES) {
                restoreAutosave(projectXml);
                if (m_lastLoadApplied) {
                    restartAutosaveTimer();
                    return true;
                }
            } else {
                wxRemoveFile(backup.GetFullPath());
            }
        }
    }

    int choice = CNewProjectWizard::kNothing;
    int aspect = CNewProjectWizard::kAspect4x3;
    wxString chosen;
    if (!path.empty() && wxFileName::FileExists(path) && path.EndsWith(getProjectExtension())) {
        choice = CNewProjectWizard::kOpenProject;
        chosen = path;
    } else {
        // The wizard belongs to wx like every window: it goes with Destroy.
        CNewProjectWizardSlideshow* wizard = createNewProjectWizard(filters, wildcard);
        try {
            wizard->createPages();
            choice = wizard->run(offerBackup, startOnAspectPage);
        } catch (...) {
            wizard->Destroy();
            throw;
        }
        aspect = wizard->getAspectRatio();
        chosen = wizard->getProjectPath();
        wizard->Destroy();
    }

    if (choice == CNewProjectWizard::kCreateProject) {
        m_app->setAspectRatio(aspect);
        newProject();
    } else if (choice == CNewProjectWizard::kOpenProject && !chosen.empty()) {
        loadProjectFile(chosen, !offerBackup);
    }
    restartAutosaveTimer();
    return offerBackup || choice != CNewProjectWizard::kNothing;
}

// --- CBrindeckFrame

void CBrindeckFrame::onNew(wxCommandEvent&)
{
    if (isBusy() || !askToDiscardChanges()) {
        return;
    }
    startProject(false, true, wxString());
}

} // namespace halv
