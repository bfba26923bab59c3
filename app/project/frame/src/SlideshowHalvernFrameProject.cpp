// The frame's project side: new, load, save, close, title, lengths and the
// command states that depend on the project.
//
// A load reads the file into the reader's own model on the load thread and
// replaces the open project only when the whole file was read; a refusal
// leaves the open project, its file and its modified flag as they were. A
// save walks the track list once on the GUI thread and has the save thread
// write what it recorded; the file is replaced crash-safely and the project
// counts as saved only after that succeeded. While a worker runs the frame is
// disabled and busy, and the project commands return at once.

#include "halv/BrindeckFrame.h"

#include "halv/DialogResources.h"

#include "graphics/components/Editor.h"
#include "halv/AppHelpers.h"
#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/MusicManager.h"
#include "halv/NewProjectWizard.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/ProjectFrameTexts.h"
#include "halv/ProjectModelApply.h"
#include "halv/ProjectShowSettings.h"
#include "halv/ProjectThreads.h"
#include "halv/ProjectTrackWriters.h"
#include "halv/SafeFileWriter.h"
#include "halv/SettingsReader.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/StateResultSignal.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/TrackListBoxVideoTransitionItem.h"
#include "halv/TracklistSlideshowXmlWriter.h"
#include "halv/TracklistWriter.h"
#include "halv/VantelHandler.h"
#include "halv/VantelStatusFrame.h"
#include "halv/VantelWriterBase.h"
#include "halv/VideoEditorPanel.h"
#include "halv/XmlWriter.h"
#include "orvo/Exceptions.h"
#include "wxutil/StringLocalizer.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/event.h>
#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>

namespace halv {

using projectdialogs::localized;

namespace {

// A CError without text gives an empty string here, because a null char pointer must not reach
// FromUTF8.
wxString errorText(const CError& error)
{
    return wxString::FromUTF8(error.getString() ? error.getString() : "");
}

// The frame is disabled and marked busy for the scope; the automatic
// backup's timer pauses with it, so no tick starts a second worker.
class CBusyScope {
public:
    // The frame is marked busy before it is disabled, and its earlier enabled state is remembered,
    // so a frame that was already disabled stays disabled when the scope ends. The timer's
    // interval is stored only if it was running.
    CBusyScope(wxWindow* frame, wxTimer* autosave, std::function<void(bool)> mark)
        : m_frame(frame), m_autosave(autosave), m_mark(std::move(mark))
    {
        m_mark(true);
        m_wasEnabled = m_frame->IsEnabled();
        m_frame->Disable();
        if (m_autosave && m_autosave->IsRunning()) {
            m_interval = m_autosave->GetInterval();
            m_autosave->Stop();
        }
    }
    ~CBusyScope()
    {
        // An interval of 0 means that the timer was absent or stopped on entry, so it is not
        // started now. Otherwise it begins a full new interval: a 60000 ms timer stopped after
        // 50000 ms fires 60000 ms from here, not 10000.
        if (m_interval > 0) {
            m_autosave->Start(m_interval);
        }
        m_frame->Enable(m_wasEnabled);
        m_mark(false);
    }
    // A copy would enable the frame, clear the busy mark and restart the timer a second time, the
    // first of them while the work is still running.
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    wxWindow* m_frame;
    wxTimer* m_autosave;
    std::function<void(bool)> m_mark;
    bool m_wasEnabled = true;
    int m_interval = 0;
};

// The progress window of a load or a save, gone with the scope.
class CStatusWindow {
public:
    CStatusWindow(wxWindow* parent, const wxString& title)
    {
        m_frame = new CVantelStatusFrame(parent);
        m_frame->setStatusTitle(title);
        m_frame->setStatusText2(wxString());
    }
    // Destroy() is used rather than delete, because wxWidgets may still have events queued for a
    // top-level window and puts off the actual deletion until they are handled.
    ~CStatusWindow() { m_frame->Destroy(); }
    CStatusWindow(const CStatusWindow&) = delete;
    CStatusWindow& operator=(const CStatusWindow&) = delete;
    CVantelStatusFrame* get() const { return m_frame; }

private:
    CVantelStatusFrame* m_frame;
};

// The plugin manager's animation list can hold other plugin kinds, so only entries that cast to
// CAnimationItem contribute their id. loadProject hands the result to the reader before it gets
// the project text.
wxArrayString installedTransitionIds(const CPluginManager& plugins)
{
    wxArrayString ids;
    for (int i = 0; i < plugins.getAnimationCount(); ++i) {
        const orvo::P<CPluginItem> item = plugins.getAnimation(i);
        if (orvo::dynamicCast<CAnimationItem>(item.get())) {
            ids.Add(item->getTextId());
        }
    }
    return ids;
}

void showError(wxWindow* parent, const wxString& text)
{
    wxMessageBox(text, localized("halv.error.error", "Error"), wxOK | wxICON_ERROR, parent);
}

} // namespace

// --- CSlideshowHalvernFrame

void CSlideshowHalvernFrame::getInfileTexts(wxString& videoText, wxString& audioText)
{
    const orvo::P<ITracklistWriter> video = createTrackListWriter();
    m_trackList->writeTo(video.get());
    video->resetAudioTracklist(true);
    videoText = video->getInfileText();
    const orvo::P<ITracklistWriter> audio = createTrackListWriter();
    m_trackList->writeTo(audio.get());
    audio->resetVideoTracklist(true);
    m_musicManager->writeMusicItems(*audio);
    audioText = audio->getInfileText();
}

// Drops the open project without asking about unsaved changes; onNew asks before it calls this.
// The resolver is cancelled and the preview stopped before the items are removed, so that neither
// goes on working for items that are leaving the list.
void CSlideshowHalvernFrame::newProject()
{
    m_projectFileName.Clear();
    m_trackList->getResolver()->cancelAll();
    if (m_previewPanel) {
        m_previewPanel->stop();
    }
    m_app->getVantelHandler()->queryDisplayInfo();
    if (m_editorPanel) {
        m_editorPanel->setCurrentItems({});
        m_editorPanel->showDocument(nullptr);
    }
    refillThemeLists();
    m_trackList->removeAllItems();
    showTime(0, true);
    m_musicManager->clear();
    updateItemCount();
    // The flags are reset only after the lists were emptied and the time display set, so a
    // modified mark left by those steps does not stick to the new project.
    m_modified = false;
    m_autosavePending = false;
    updateWindowTitle();
    showAddPictureHint();
    const int answer =
        wxMessageBox(getNewProjectQuestion(),
                     localized("halv.CSlideshowHalvernFrame.newproject.message.title", "Add files"),
                     wxYES_NO | wxICON_QUESTION, this);
    if (answer == wxYES) {
        if (wxWindow* add = findNamed("MovieAddButton")) {
            // The click on the add button is queued rather than sent directly, so its handler runs
            // from the event loop after this method and its caller have returned.
            wxCommandEvent click(wxEVT_BUTTON, add->GetId());
            click.SetEventObject(add);
            GetEventHandler()->AddPendingEvent(click);
        }
    }
}

// Marks the project as changed for both the close question and the automatic backup, then
// repaints, since the title and the drawn state may depend on the flag.
void CSlideshowHalvernFrame::setModified()
{
    m_modified = true;
    m_autosavePending = true;
    updateWindowTitle();
    if (m_editorPanel) {
        m_editorPanel->Refresh();
    }
    Refresh();
}

// The title is not refreshed here, so a caller has to follow with updateWindowTitle(), as
// writeProjectFile and loadProject do.
void CSlideshowHalvernFrame::clearModified()
{
    m_modified = false;
}

wxArrayString CSlideshowHalvernFrame::getProjectFileFilter() const
{
    wxArrayString filters;
    filters.Add("*" + getProjectExtension());
    return filters;
}

wxString CSlideshowHalvernFrame::buildFileFilter() const
{
    return formatProjectFileFilter(getProjectTypeText(), getProjectExtension());
}

// Returns an empty string on success and a reason otherwise. An empty file counts as read and
// leaves bytes empty; whether it is a project is decided later by the reader.
wxString CSlideshowHalvernFrame::readProjectBytes(const wxString& path, std::string& bytes)
{
    // Silences wxWidgets' own log messages for this scope, so the user sees only the one message
    // the caller shows.
    wxLogNull quiet;
    wxFFile in(path, "rb");
    const wxFileOffset length = in.IsOpened() ? in.Length() : -1;
    if (length < 0) {
        return "the file cannot be read";
    }
    // The size is checked before the buffer is allocated. UTF-8 needs at most 4 bytes for a
    // character, so a file longer than four times the character limit cannot fit whatever it
    // holds. The cast is sound because negative lengths were returned above.
    if (std::uint64_t(length) > CSettingsReader::kMaxProjectCharacters * 4) {
        return "the file is too long for a project";
    }
    bytes.assign(std::size_t(length), '\0');
    if (length > 0 && in.Read(bytes.data(), bytes.size()) != bytes.size()) {
        return "the file cannot be read";
    }
    return wxString();
}

// Reads the file, passes its text to the virtual loadProject and takes over the file name only if
// that reports through m_lastLoadApplied that the project was replaced. loadProject itself returns
// nothing and shows its own errors.
void CSlideshowHalvernFrame::loadProjectFile(const wxString& fileName, bool showStatus)
{
    if (isBusy()) {
        return;
    }
    const wxFileName file(fileName);
    const wxString path = file.GetFullPath();
    std::string bytes;
    if (!readProjectBytes(path, bytes).empty()) {
        showError(this, localized("halv.CSlideshowHalvernFrame.projectfileerror",
                                  "could not read the project xml") +
                            ": \"" + path + "\"");
        updateWindowTitle();
        return;
    }
    // FromUTF8 gives an empty string when the bytes are not valid UTF-8, so such a file reaches
    // the reader as empty text.
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // Cleared before the call, so an early return in loadProject cannot be mistaken for success
    // because of an earlier load.
    m_lastLoadApplied = false;
    loadProject(text, showStatus);
    if (m_lastLoadApplied) {
        // The loaded file is the project's file even when it holds no item:
        // a later save must not go to the file of the project it replaced.
        if (m_trackList->hasItems()) {
            m_trackList->setEmptyHint(wxString());
        }
        m_projectFileName = file;
        m_projectFileName.MakeAbsolute();
    }
    updateWindowTitle();
}

// Builds the project text first and touches the disk only when that succeeded. The file name and
// the modified flag change last, so after a failure the project still belongs to its former file
// and still counts as changed.
void CSlideshowHalvernFrame::writeProjectFile(const wxString& fileName)
{
    if (isBusy()) {
        return;
    }
    wxFileName file(fileName);
    file.MakeAbsolute();
    const wxString path = file.GetFullPath();
    const wxString failure =
        localized("halv.CSlideshowHalvernFrame.savefileerror", "Could not save the project");
    wxString text;
    try {
        saveProject(text, true);
    } catch (const CError& error) {
        showError(this, failure + " \"" + path + "\": " + errorText(error));
        return;
    } catch (const std::exception& error) {
        showError(this, failure + " \"" + path + "\": " + wxString::FromUTF8(error.what()));
        return;
    }
    // The byte length is taken from the converted buffer, not from the wxString, because
    // characters outside ASCII need more than one byte in UTF-8.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    wxString reason;
    if (!writeFileSafely(path, std::string(utf8.data(), utf8.length()), reason)) {
        showError(this, failure + " \"" + path + "\": " + reason);
        updateWindowTitle();
        return;
    }
    m_projectFileName = file;
    clearModified();
    updateWindowTitle();
}

// Keeps the shown time inside the show after its length changed: at position 42 with a total of 30
// it moves to 30, while position 12 stays. With no items or a total of 0 there is nothing to show,
// so the editor is emptied, both markers are set to -1 and the hint returns.
void CSlideshowHalvernFrame::clampPositionToDuration(bool reselect)
{
    const double total = m_trackList->getTotalLength();
    if (m_trackList->hasItems() && total != 0) {
        const double position = m_editorPanel ? m_editorPanel->getPosition() : 0;
        showTime(std::min(position, total), true);
        if (reselect) {
            m_trackList->relayoutCredits();
        }
        return;
    }
    m_trackList->relayoutCredits();
    if (m_editorPanel) {
        m_editorPanel->setCurrentItems({});
        m_editorPanel->showDocument(nullptr);
    }
    m_trackList->setMarkerTime(0, -1);
    m_trackList->setMarkerTime(1, -1);
    showAddPictureHint();
}

// Returns true when the caller may go on: either nothing was changed or the user agreed to lose
// the changes. It offers no saving and does not clear the flag.
bool CSlideshowHalvernFrame::askToDiscardChanges()
{
    if (!m_modified) {
        return true;
    }
    return wxMessageBox(localized("halv.CSlideshowHalvernFrame.closemodified.message",
                                  "All changes are lost after closing. Do you want to continue?"),
                        localized("halv.CSlideshowHalvernFrame.closemodified.title", "Close window?"),
                        wxYES_NO | wxICON_QUESTION, this) == wxYES;
}

void CSlideshowHalvernFrame::onLoadProject(wxCommandEvent&)
{
    // The busy check comes first, so no question pops up while a worker is running.
    if (isBusy() || !askToDiscardChanges()) {
        return;
    }
    const wxArrayString files = m_app->showOpenFileDialog(
        this, localized("halv.CSlideshowHalvernFrame.loadprojecttitle", "Load project"), wxString(),
        buildFileFilter(), false, 0, "loadProject");
    if (!files.empty()) {
        loadProjectFile(files[0], true);
    }
    updateWindowTitle();
}

void CSlideshowHalvernFrame::onSaveProject(wxCommandEvent& event)
{
    if (isBusy()) {
        return;
    }
    // Saving goes straight to the known file only while it still exists. A project that was never
    // saved, or whose file was moved or deleted meanwhile, goes through the dialog instead.
    if (m_projectFileName.IsOk() && m_projectFileName.FileExists()) {
        writeProjectFile(m_projectFileName.GetFullPath());
        return;
    }
    onSaveProjectAs(event);
}

void CSlideshowHalvernFrame::onSaveProjectAs(wxCommandEvent&)
{
    if (isBusy()) {
        return;
    }
    const wxArrayString filters = getProjectFileFilter();
    wxFileName chosen;
    if (m_app->showSaveFileDialog(
            this, localized("halv.CSlideshowHalvernFrame.saveprojecttitle", "Save project"),
            localized("halv.CSlideshowHalvernFrame.defaultfilename", "MyProject"), wxString(),
            formatProjectSaveWildcard(getProjectTypeText(), getProjectExtension()), int(filters.size()),
            chosen)) {
        writeProjectFile(chosen.GetFullPath());
    }
}

void CSlideshowHalvernFrame::onNew(wxCommandEvent&)
{
    if (isBusy() || !askToDiscardChanges()) {
        return;
    }
    newProject();
}

// Two ways lead out. An interactive close asks about changes and cancels the pending resolver
// work; the other way waits until that work is done. Where the close goes ahead, event.Skip() lets
// wxWidgets' default handling destroy the window.
void CSlideshowHalvernFrame::onCloseWindow(wxCloseEvent& event)
{
    // A worker still holds the track list: the window stays.
    if (isBusy() && event.CanVeto()) {
        event.Veto();
        return;
    }
    if (m_previewPanel) {
        m_previewPanel->stop();
    }
    CTrackListBoxVideoItemResolver* resolver = m_trackList ? m_trackList->getResolver().get() : nullptr;
    if (m_interactiveClose) {
        // Without CanVeto() the close cannot be refused, so the question is left out rather than
        // asked with no effect.
        if (event.CanVeto() && !askToDiscardChanges()) {
            event.Veto();
            return;
        }
        if (resolver) {
            resolver->cancelAll();
        }
        event.Skip();
        return;
    }

    // The footer's OK ended editing: the waiting thumbnails and picture data
    // are finished first.
    if (!resolver) {
        event.Skip();
        return;
    }
    resolver->startWorker();
    // The wait below dispatches events, so the frame is disabled to keep the user from editing the
    // list meanwhile. It stays disabled when the close goes through and is enabled again only
    // after an abort.
    Disable();
    const std::int32_t total = resolver->getPendingCount();
    if (total > 0) {
        CStatusWindow status(
            this, localized("halv.CSlideshowHalvernFrame.ImageProcessingFinish.text1", "Finishing task"));
        status.get()->Show();
        while (resolver->getPendingCount() > 0) {
            wxString line = localized("halv.CSlideshowHalvernFrame.ImageProcessingFinish.checkstatus",
                                      "Checking %FILENAME%");
            line.Replace("%FILENAME%", resolver->getCurrentFile());
            status.get()->setStatusText2(line);
            // The progress is what has left the queue since the start: with 8 pending at first and
            // 3 left it shows 5 of 8.
            status.get()->setProgress(total - resolver->getPendingCount(), total);
            // Five naps of 10 ms refresh the status text about every 50 ms, while events are
            // dispatched after each nap so that the abort button reacts. The inner check ends the
            // round early once the queue is empty.
            for (int i = 0; i < 5 && resolver->getPendingCount() > 0; ++i) {
                wxMilliSleep(10);
                dispatchPendingEvents();
            }
            // An abort counts only if the close can be vetoed; otherwise the loop goes on until
            // nothing is pending.
            if (status.get()->isAborted() && event.CanVeto()) {
                event.Veto();
                Enable();
                return;
            }
        }
    }
    event.Skip();
}

void CSlideshowHalvernFrame::onUpdateHasItems(wxUpdateUIEvent& event)
{
    event.Enable(!isBusy() && m_trackList && m_trackList->hasItems());
}

void CSlideshowHalvernFrame::onUpdateClipButtons(wxUpdateUIEvent& event)
{
    event.Enable(!isBusy() && m_trackList && m_trackList->isSingleVideoClipSelected());
}

void CSlideshowHalvernFrame::onUpdateVideoPanel(wxUpdateUIEvent& event)
{
    if (m_editorPanel && m_editorPanel->getEditor() && m_trackList) {
        // The editor is locked while the track list is empty. The event is skipped so that other
        // handlers still see it.
        m_editorPanel->getEditor()->setLocked(!m_trackList->hasItems());
    }
    event.Skip();
}

// --- CBrindeckFrame

void CBrindeckFrame::loadProject(const wxString& projectXml, bool showStatus)
{
    m_lastLoadApplied = false;
    if (isBusy()) {
        return;
    }
    const orvo::P<CHalvernApp> app = m_app;
    const orvo::P<CPluginManager> plugins = app->getPluginManager();
    const orvo::P<CSettingsReader> reader = orvo::createObject<CSettingsReader>();
    reader->setTransitionNames(installedTransitionIds(*plugins));
    reader->setProjectXml(projectXml);

    wxString refusal;
    {
        // The busy scope is declared before the progress window, so it ends after it: the window
        // is gone before the frame is enabled again. Both end before an error is shown.
        CBusyScope busy(this, m_autosaveTimer.get(), [this](bool on) { setBusy(on); });
        std::unique_ptr<CStatusWindow> status;
        if (showStatus) {
            status = std::make_unique<CStatusWindow>(
                this, localized("halv.CBrindeckFrame.progresstitle", "Loading project"));
            status->get()->Show();
        }
        CStatusReporter reporter(status ? status->get() : nullptr);
        reader->setStatusFrame(&reporter);
        const orvo::P<CStateResultSignal> result = orvo::createObject<CStateResultSignal>();
        if (!startWorker(new CLoadStateThread(orvo::P<ISettingsReader>(reader.get()), result))) {
            refusal =
                localized("halv.CSlideshowHalvernFrame.projectfileerror", "could not read the project xml");
        } else {
            // Events are still handled during this wait, which keeps the progress window alive.
            // Handlers can therefore run in the middle of a load, and the busy mark is what makes
            // the project commands return.
            waitDispatchingEvents(result->getDoneSignal());
            refusal = result->getText();
        }
        // The reporter lives only in this block while the reader is used until the end of the
        // method, so the pointer must be taken back before it dangles.
        reader->setStatusFrame(nullptr);
        // The documents hold bitmaps: they are made here, on the GUI thread,
        // before anything of the open project is touched.
        if (refusal.empty() && !reader->readDocuments()) {
            refusal =
                localized("halv.CSlideshowHalvernFrame.projectfileerror", "could not read the project xml") +
                ": " + reader->getErrorText();
        }
    }
    if (!refusal.empty()) {
        showError(this, refusal);
        return;
    }

    ProjectApplyFailures failures;
    {
        CBusyScope busy(this, m_autosaveTimer.get(), [this](bool on) { setBusy(on); });
        // Pending resolver work is cancelled before its items are removed. The filling is
        // bracketed by beginUpdate and endUpdate, so the list is treated as one change instead of
        // one for each item.
        m_trackList->getResolver()->cancelAll();
        m_trackList->beginUpdate();
        m_trackList->removeAllItems();
        m_musicManager->clear();
        failures = applyProjectModel(reader->getModel(), *plugins, *m_trackList, *m_musicManager, nullptr);
        m_trackList->endUpdate();
    }
    // Set even if some clips or music could not be opened: the old project is gone by now, so the
    // load counts as applied and the failures are only reported.
    m_lastLoadApplied = true;

    wxString notOpened = failures.musicErrorText;
    if (!failures.clips.empty()) {
        // The general heading is added only when there is no music error text. Otherwise the clip
        // names are appended to that text, and the user gets one message for both.
        if (notOpened.empty()) {
            notOpened =
                localized("halv.openfiles.error.message",
                          "Folowing files couldn't be opened. Either no codec is installed or the file is "
                          "erroneous.\n\n");
        }
        for (const wxString& name : failures.clips) {
            notOpened << name << "\n";
        }
    }
    if (!notOpened.empty()) {
        wxMessageBox(notOpened, localized("halv.openfiles.error.title", "Error while opening"),
                     wxOK | wxICON_INFORMATION, this);
    }

    reader->applyDisplaySystem();
    app->getVantelHandler()->queryDisplayInfo();
    // The settings must be in m_slideDuration before the relayout, because computePictureDuration
    // and computeTransitionDuration read them from there. In the other order the new items would
    // be laid out with the previous project's lengths.
    applyProjectSettings(*reader);
    m_trackList->relayout(m_slideDuration->getTransition().get(), computePictureDuration(),
                          computeTransitionDuration(), false, true);
    showTime(0, true);
    if (m_trackList->hasItems()) {
        m_overlayText.clear();
    }
    updateItemCount();
    // Comes after filling and layout, so a modified mark left by those steps does not make a
    // freshly loaded project look changed.
    clearModified();
    updateWindowTitle();
}

void CBrindeckFrame::applyProjectSettings(CSettingsReader& reader)
{
    applyShowSettings(reader.getModel(), *m_app->getPluginManager(), *m_slideDuration);
}

// Returns the project text through projectXml and reports failure by throwing. It writes no file
// and leaves the modified flag alone; both are up to writeProjectFile.
void CBrindeckFrame::saveProject(wxString& projectXml, bool showStatus)
{
    if (isBusy()) {
        // Throws instead of returning quietly, because a caller would otherwise take the unfilled
        // text for a finished project and write it.
        throw CError(CError::kInternalError, "the project is busy with another task");
    }
    const orvo::P<CXmlWriter> writer = orvo::createObject<CXmlWriter>(true, 2);
    writeShowSettings(*m_slideDuration, computePictureDuration(), computeTransitionDuration(),
                      m_app->getAspectRatio(), m_app->getDisplayNorm(), *writer);
    const orvo::P<ITracklistWriter> trackWriter = createTrackListWriter();
    if (!orvo::dynamicCast<CVantelWriterBase>(trackWriter.get())) {
        throw orvo::CCastError(trackWriter.get(), typeid(CVantelWriterBase));
    }

    // The track list is walked here; the save thread only replays.
    const orvo::P<CRecordedShow> show = orvo::createObject<CRecordedShow>();
    m_trackList->writeTo(show.get());
    const orvo::P<CRecordedShow> music = orvo::createObject<CRecordedShow>();
    m_musicManager->writeMusicItems(*music);
    const orvo::P<CXmlTracklistWriter> projectWriter = orvo::createObject<CXmlTracklistWriter>(*writer);

    const orvo::P<CStateResultSignal> result = orvo::createObject<CStateResultSignal>();
    {
        CBusyScope busy(this, m_autosaveTimer.get(), [this](bool on) { setBusy(on); });
        CStatusWindow status(this, localized("halv.CBrindeckFrame.savestate", "Saving project"));
        status.get()->setProgressLabelHidden(true);
        status.get()->setProgress(-1, -1);
        if (showStatus) {
            status.get()->Show();
        }
        std::vector<std::function<void()>> steps;
        // The lambdas hold the recordings and writers by value as counted pointers, so the objects
        // stay alive for as long as the thread keeps the steps.
        steps.push_back([show, projectWriter] { show->replay(*projectWriter); });
        steps.push_back([music, projectWriter] { music->replay(*projectWriter); });
        steps.push_back([show, trackWriter] { show->replay(*trackWriter); });
        steps.push_back([music, trackWriter] { music->replay(*trackWriter); });
        // This must stay the last step: the infile node is taken from trackWriter, which is
        // complete only after both the show and the music were replayed into it.
        steps.push_back([writer, trackWriter] { writer->setInfileNode(trackWriter->getInfileRootNode()); });
        if (!startWorker(new CSaveStateThread(
                std::move(steps), [projectWriter] { return projectWriter->getDocumentText(); },
                CStatusReporter(status.get()), result))) {
            // The exception unwinds the block, which removes the status window and enables the
            // frame again before the caller shows its message.
            throw CError(CError::kInternalError, "the save thread could not start");
        }
        waitDispatchingEvents(result->getDoneSignal());
    }
    // The worker's error is carried over in the signal and thrown here on the GUI thread, once the
    // frame is usable again.
    if (result->hasError()) {
        throw result->getError();
    }
    updateWindowTitle();
    if (m_trackList->hasItems()) {
        m_trackList->setEmptyHint(wxString());
    }
    projectXml = result->getText();
}

wxString CBrindeckFrame::getProjectTypeText() const
{
    return localized("halv.CBrindeckFrame.projectfile", "Brindeck project");
}

wxString CBrindeckFrame::getProjectExtension() const
{
    return ".bdkprj";
}

// Automatic lengths are switched off before the base method runs, since that one ends in a modal
// question and would otherwise show it with the old setting still active.
void CBrindeckFrame::newProject()
{
    m_slideDuration->setAutoLengthEnabled(false);
    CSlideshowHalvernFrame::newProject();
}

// Each call makes a fresh writer that takes the background and fade settings as they are now, so a
// writer must not be kept across a settings change.
orvo::P<ITracklistWriter> CBrindeckFrame::createTrackListWriter()
{
    return orvo::createObject<CTracklistSlideshowXmlWriter>(!m_slideDuration->isBackgroundAutomaticColor(),
                                                            m_slideDuration->getBackgroundColor(),
                                                            m_slideDuration->isGlobalFadeInOut());
}

CNewProjectWizardSlideshow* CBrindeckFrame::createNewProjectWizard(const wxArrayString& filters,
                                                                   const wxString& wildcard)
{
    return new CNewProjectWizardSlideshow(this, filters, wildcard);
}

namespace {

// The counts and the music length that automatic lengths share out: items
// with their own length leave them.
void lengthInputs(CSlideshowTrackListBox& trackList, CMusicManager& music, const CSlideDuration& settings,
                  std::int32_t& pictures, std::int32_t& transitions, double& musicLength)
{
    pictures = trackList.getPictureCount();
    transitions = pictures - 1;
    musicLength = music.getTotalDuration();
    if (!settings.isAutoLengthEnabled()) {
        return;
    }
    double total = musicLength;
    double length = 0;
    std::int32_t manualPictures = 0;
    std::int32_t manualTransitions = 0;
    for (const auto& item : trackList.getManualPictures()) {
        length += item->getEnd() - item->getStart();
        ++manualPictures;
    }
    for (const auto& item : trackList.getManualTransitions()) {
        length += item->getEnd() - item->getStart();
        ++manualTransitions;
    }
    total -= length;
    // When the manual items use up all the music, nothing remains to share out, and the outputs
    // keep the full values set at the top.
    if (total <= 0) {
        return;
    }
    musicLength = total;
    pictures -= manualPictures;
    transitions -= manualTransitions;
}

} // namespace

namespace {

// The picture and transition lengths the settings give the current show.
std::pair<double, double> showLengths(CSlideshowTrackListBox& trackList, CMusicManager& music,
                                      CSlideDuration& settings)
{
    std::int32_t pictures = 0;
    std::int32_t transitions = 0;
    double musicLength = 0;
    lengthInputs(trackList, music, settings, pictures, transitions, musicLength);
    double picture = 0;
    double transition = 0;
    double total = 0;
    settings.computeDurations(pictures, transitions, musicLength, picture, transition, total);
    return {picture, transition};
}

} // namespace

// Nothing is cached: each call counts the items and music again, so the result follows the current
// list. Picture and transition length come from the same computation, of which each method returns
// one half.
double CBrindeckFrame::computePictureDuration()
{
    return showLengths(*m_trackList, *m_musicManager, *m_slideDuration).first;
}

double CBrindeckFrame::computeTransitionDuration()
{
    return showLengths(*m_trackList, *m_musicManager, *m_slideDuration).second;
}

bool CBrindeckFrame::isGlobalFadeInOut() const
{
    return m_slideDuration->isGlobalFadeInOut();
}

void CBrindeckFrame::showAddPictureHint()
{
    m_trackList->setEmptyHint(localized("halv.CBrindeckFrame.addpicturehint", "Please add pictures"));
}

wxString CBrindeckFrame::getNewProjectQuestion() const
{
    return localized("halv.CBrindeckFrame.newproject.message.message",
                     "Currently there are no pictures in the tracklist. Do you like to add any files?");
}

// Applies changed length settings to the items already in the list, without reloading them or
// moving the shown time.
void CBrindeckFrame::retimeTrackList()
{
    m_trackList->relayout(m_slideDuration->getTransition().get(), computePictureDuration(),
                          computeTransitionDuration(), false, false);
    updateItemCount();
}

void CBrindeckFrame::updateWindowTitle()
{
    // A path is shown only while the file exists on disk; a new project, or one whose file has
    // vanished, gets a title without a path.
    const wxString path = m_projectFileName.IsOk() && m_projectFileName.FileExists()
                              ? m_projectFileName.GetFullPath()
                              : wxString();
    SetTitle(formatProjectWindowTitle(getProjectTypeText(), path, m_modified));
}

void CBrindeckFrame::onUpdateRotate(wxUpdateUIEvent& event)
{
    bool enable = false;
    if (!isBusy() && m_editorPanel) {
        const auto items = m_editorPanel->getCurrentItems();
        // Rotating needs exactly one current item that is not a transition. With none or several
        // selected the command stays disabled, and items[0] is read only after the size check.
        enable = items.size() == 1 && !orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(items[0].get());
    }
    event.Enable(enable);
}

} // namespace halv
