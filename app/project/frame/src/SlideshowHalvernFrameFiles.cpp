// Adding pictures (and, where the frame allows them, clips): the open-file
// dialog, drops on the frame and on the track list, the file-order dialog and
// the file-add worker.
//
// The worker walks the ordered files and reports its progress; every file it
// takes is handed to the GUI thread, which adds it to the track list in the
// order given while it waits for the worker. No window is touched off the GUI
// thread.

#include "halv/BrindeckFrame.h"

#include "freeimage/PictureProbe.h"
#include "halv/DialogResources.h"

#include "halv/FileCollector.h"
#include "halv/HalvernApp.h"
#include "halv/PluginItem.h"
#include "halv/ProjectThreads.h"
#include "halv/SelectFileOrderDialog.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/StateResultSignal.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/VantelHandler.h"
#include "halv/VantelStatusFrame.h"
#include "halv/VideoEditorPanel.h"
#include "wxutil/StringLocalizer.h"

#include <wx/dnd.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <deque>
#include <memory>
#include <mutex>

namespace halv {

using projectdialogs::localized;

namespace {

// Builds a new array and leaves the argument as it is. getAddExtensions() runs both lists through
// it, so the filters and patterns made from them show one spelling.
wxArrayString lowerCase(const wxArrayString& extensions)
{
    wxArrayString lower;
    for (const wxString& extension : extensions) {
        lower.Add(extension.Lower());
    }
    return lower;
}

// "*.a;*.b" of the extensions.
wxString patternText(const wxArrayString& extensions)
{
    // The separator goes in front of an entry once the text has content, so there is none at
    // either end: ".a" and ".b" give "*.a;*.b", and an empty list gives an empty text.
    wxString text;
    for (const wxString& extension : extensions) {
        if (!text.empty()) {
            text += ";";
        }
        text += "*" + extension;
    }
    return text;
}

// The worker's side of adding: every file it is given is queued for the GUI
// thread in order, and the GUI thread adds the queued files through the
// frame whenever it dispatches (and once more after the wait). Files the
// frame refuses or that throw are kept as failed.
class CFileAddHandOff : public IFileAdder, public std::enable_shared_from_this<CFileAddHandOff> {
public:
    // The frame is held by reference and the progress object by bare pointer, so both must live
    // until the last apply() has run. The append choice is fixed for the whole run.
    CFileAddHandOff(CSlideshowHalvernFrame& frame, bool append, vantel::IDecoderProgress* progress)
        : m_frame(frame), m_append(append), m_progress(progress)
    {
    }

    // Worker thread.
    bool addFile(const wxString& file, const wxArrayString& pictureExtensions,
                 const wxArrayString& videoExtensions, double pictureDuration, double startTime,
                 vantel::IDecoderProgress*) override
    {
        // Decided under the lock but acted on after it is released, so the lock is not held while
        // the event is posted.
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // One worker feeds a hand-off: its lists are the same for every file.
            if (!m_haveExtensions) {
                m_pictureExtensions = pictureExtensions;
                m_videoExtensions = videoExtensions;
                m_haveExtensions = true;
            }
            // Appending files keep appending, however many there are.
            m_queue.push_back({file, pictureDuration, m_append ? -1.0 : startTime});
            // Posts when no call is pending. If three files are queued before the GUI thread
            // dispatches, one call is posted and its apply() takes all three.
            post = !m_posted;
            m_posted = true;
        }
        if (post) {
            // The event may still be pending when insertFiles() has let go of the hand-off. The
            // weak pointer then fails to lock and the call does nothing. This needs an object
            // owned by a shared_ptr, hence the make_shared there.
            std::weak_ptr<CFileAddHandOff> self = weak_from_this();
            m_frame.CallAfter([self] {
                if (auto handOff = self.lock()) {
                    handOff->apply();
                }
            });
        }
        // True means queued, not added. Whether the frame took the file is known after apply(),
        // which counts it or notes its name.
        return true;
    }

    // GUI thread.
    void apply()
    {
        // The queue is swapped out under the lock and worked through without it, so the worker can
        // go on queueing while the frame adds pictures or opens clips.
        std::deque<Request> requests;
        wxArrayString pictureExtensions;
        wxArrayString videoExtensions;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            requests.swap(m_queue);
            // Cleared in the same locked step that empties the queue: a file queued from here on
            // posts a new call instead of relying on this one.
            m_posted = false;
            pictureExtensions = m_pictureExtensions;
            videoExtensions = m_videoExtensions;
        }
        for (const Request& request : requests) {
            const wxFileName file(request.file);
            bool added = false;
            // One file that throws must not stop the rest of the batch or let the exception out
            // into the event loop, so it is counted as refused.
            try {
                added = m_frame.addFile(file, pictureExtensions, videoExtensions, request.pictureDuration,
                                        request.start, m_progress);
            } catch (...) {
                added = false;
            }
            if (added) {
                ++m_added;
            } else {
                // The name without its folder goes into the list that insertFiles() later reports.
                m_failed.Add(file.GetFullName());
            }
        }
    }

    // Both results are complete once the final apply() has returned; insertFiles() reads them
    // after that call, on the GUI thread.
    int getAddedCount() const { return m_added; }
    const wxArrayString& getFailedFiles() const { return m_failed; }

private:
    struct Request {
        wxString file;
        double pictureDuration;
        // -1 appends; otherwise this is the start time the worker passed in.
        double start;
    };

    CSlideshowHalvernFrame& m_frame;
    const bool m_append;
    vantel::IDecoderProgress* m_progress;
    // Guards the queue, the two extension lists and the two flags below, which both threads use.
    // The count and the failed names need no lock.
    std::mutex m_lock;
    std::deque<Request> m_queue;
    wxArrayString m_pictureExtensions;
    wxArrayString m_videoExtensions;
    bool m_haveExtensions = false;
    // True from the moment a call is due until apply() has taken the queue.
    bool m_posted = false;
    // GUI thread only.
    int m_added = 0;
    wxArrayString m_failed;
};

// Drops on the track list: the time under the drop point. The files are
// added once the drop has ended (dialogs do not run inside it).
class CTrackListFileDropTarget : public wxFileDropTarget {
public:
    CTrackListFileDropTarget(CSlideshowHalvernFrame* frame, CSlideshowTrackListBox* list)
        : m_frame(frame), m_list(list)
    {
    }

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override
    {
        // The position is turned into a time at once, while the list still looks as it did under
        // the drop point. The delayed call gets that time and its own copy of the names.
        const double time = m_list->timeAtPosition(x, y);
        // A local copy, so the lambda captures the frame and not this drop target, which the
        // pending call then does not need.
        CSlideshowHalvernFrame* frame = m_frame;
        frame->CallAfter([frame, names, time] { frame->dropFiles(names, time); });
        return true;
    }

private:
    CSlideshowHalvernFrame* m_frame;
    CSlideshowTrackListBox* m_list;
};

} // namespace

// Compares the end of the name without regard to case, so ".jpg" fits "Photo.JPG". The extensions
// must bring their dot, since nothing is added here. Empty ones are skipped because every name
// ends with an empty text.
bool CSlideshowHalvernFrame::hasExtension(const wxArrayString& extensions, const wxString& fileName)
{
    const wxString name = fileName.Lower();
    for (const wxString& extension : extensions) {
        if (!extension.empty() && name.EndsWith(extension.Lower())) {
            return true;
        }
    }
    return false;
}

// Stops at the first match and is false for an empty list. The callers use it to ask for a picture
// duration just when a picture is among the files.
bool CSlideshowHalvernFrame::anyHasExtension(const wxArrayString& files, const wxArrayString& extensions)
{
    for (const wxString& file : files) {
        if (hasExtension(extensions, file)) {
            return true;
        }
    }
    return false;
}

void CSlideshowHalvernFrame::getAddExtensions(wxArrayString& pictureExtensions,
                                              wxArrayString& videoExtensions) const
{
    bool videos = false;
    bool pictures = false;
    getAllowedFileKinds(videos, pictures);
    // Cleared before the handler is looked up, so a caller gets two empty lists when there is
    // none, not leftovers of its own.
    pictureExtensions.clear();
    videoExtensions.clear();
    const orvo::P<CVantelHandler> handler = m_app->getVantelHandler();
    if (!handler) {
        return;
    }
    std::int32_t defaults = 0;
    // Kind 1 fills the clip list and kind 2 the picture list. A kind this frame does not allow
    // keeps an empty list, which later makes hasExtension() refuse it.
    if (videos) {
        handler->getFileTypes(1, defaults, videoExtensions);
    }
    if (pictures) {
        handler->getFileTypes(2, defaults, pictureExtensions);
    }
    videoExtensions = lowerCase(videoExtensions);
    pictureExtensions = lowerCase(pictureExtensions);
}

std::unique_ptr<CFileCollector> CSlideshowHalvernFrame::createFileCollector()
{
    return std::make_unique<CFileCollector>(this, true);
}

// wxWidgets takes ownership of the drop target, so nobody deletes it here. It keeps bare pointers
// to the frame and the list.
void CSlideshowHalvernFrame::installTrackListDropTarget()
{
    if (m_trackList) {
        m_trackList->SetDropTarget(new CTrackListFileDropTarget(this, m_trackList));
    }
}

// Builds the file dialog's filters, lets the user choose, works out a picture duration if one is
// needed and passes everything to insertFiles(). A negative time appends. Cancelling at any step
// leaves the list unchanged.
void CSlideshowHalvernFrame::addFiles(double time)
{
    if (isBusy()) {
        return;
    }
    bool videos = false;
    bool pictures = false;
    getAllowedFileKinds(videos, pictures);
    wxArrayString pictureExtensions;
    wxArrayString videoExtensions;
    getAddExtensions(pictureExtensions, videoExtensions);

    // wxWidgets wants pairs of description and patterns joined by bars. With ".avi" and ".jpg" and
    // the default texts, typeFilters becomes "Video files|*.avi|Image files |*.jpg" and
    // allPatterns "*.avi;*.jpg".
    wxString typeFilters;
    wxString allPatterns;
    if (videos) {
        const wxString patterns = patternText(videoExtensions);
        typeFilters += wxString::Format("%s|%s", localized("halv.filetypes.video", "Video files"), patterns);
        allPatterns += patterns;
    }
    if (pictures) {
        const wxString patterns = patternText(pictureExtensions);
        if (videos) {
            typeFilters += "|";
            allPatterns += ";";
        }
        typeFilters +=
            wxString::Format("%s |%s", localized("halv.filetypes.picture", "Image files"), patterns);
        allPatterns += patterns;
    }
    // The pair with all supported patterns comes first, then the pairs for each kind, then all
    // files.
    const wxString wildcard = wxString::Format(
        wxString("%s |%s|%s|") + localized("halv.filetypes.allFiles", "All files") + " (*.*)|*.*",
        localized("halv.filetypes.all", "All supported files"), allPatterns, typeFilters);
    wxArrayString filters = videoExtensions;
    for (const wxString& extension : pictureExtensions) {
        filters.Add(extension);
    }

    const wxArrayString chosen =
        m_app->showOpenFileDialog(this, localized("halv.choosefile", "Choose a file"), wxJoin(filters, ';'),
                                  wildcard, true, 0, "addFile");
    if (chosen.empty()) {
        return;
    }
    // Clips alone go on with 0, as their length does not depend on it.
    double pictureDuration = 0;
    if (anyHasExtension(chosen, pictureExtensions)) {
        pictureDuration = computePictureDuration();
        // Written as a negation so that NaN is turned away along with zero and negative values,
        // before anything has been changed.
        if (!(pictureDuration > 0)) {
            return;
        }
    }
    insertFiles(chosen, pictureExtensions, videoExtensions, pictureDuration, time);
}

void CSlideshowHalvernFrame::dropFiles(const wxArrayString& paths, double time)
{
    if (isBusy() || paths.empty()) {
        return;
    }
    wxArrayString pictureExtensions;
    wxArrayString videoExtensions;
    getAddExtensions(pictureExtensions, videoExtensions);
    // The collector searches for both kinds through one joined list. The separate lists are kept,
    // because adding a file later has to tell a picture from a clip.
    wxArrayString searched = videoExtensions;
    for (const wxString& extension : pictureExtensions) {
        searched.Add(extension);
    }
    wxArrayString collected;
    const std::unique_ptr<CFileCollector> collector = createFileCollector();
    if (!collector->collect(paths, searched, collected) || collected.empty()) {
        return;
    }
    const double pictureDuration =
        anyHasExtension(collected, pictureExtensions) ? computePictureDuration() : 0;
    insertFiles(collected, pictureExtensions, videoExtensions, pictureDuration, time);
}

void CSlideshowHalvernFrame::onDropFiles(wxDropFilesEvent& event)
{
    // The names are copied out of the event; the loop condition also covers a null array.
    wxArrayString paths;
    const wxString* files = event.GetFiles();
    for (int i = 0; files && i < event.GetNumberOfFiles(); ++i) {
        paths.Add(files[i]);
    }
    // Outside the track list the files go after the last item.
    dropFiles(paths, -1);
}

// Runs on the GUI thread and returns after the last file has been handled. Events are dispatched
// during the wait, so the busy flag is what keeps a second addFiles(), dropFiles() or
// insertFiles() from starting in between.
void CSlideshowHalvernFrame::insertFiles(const wxArrayString& files, const wxArrayString& pictureExtensions,
                                         const wxArrayString& videoExtensions, double pictureDuration,
                                         double time)
{
    if (isBusy() || files.empty() || !m_trackList) {
        return;
    }
    // A copy, because the order dialog rearranges the list in place. A single file has no order to
    // choose and skips the dialog.
    wxArrayString ordered = files;
    if (ordered.size() >= 2) {
        auto* dialog = new CSelectFileOrderDialog(this);
        const bool confirmed = dialog->run(ordered);
        dialog->Destroy();
        if (!confirmed) {
            return;
        }
    }

    wxArrayString failed;
    int added = 0;
    {
        // The autosave timer stops first, so no backup is started from a half-filled list. The
        // disabler blocks the other top-level windows until the block ends; the status window is
        // created after it and stays enabled.
        stopAutosaveTimer();
        setBusy(true);
        const wxWindowDisabler others(this);
        wxBeginBusyCursor();
        const orvo::P<CTrackListBoxVideoItemResolver> resolver = m_trackList->getResolver();
        // Suspended until startWorker() below, so thumbnails are not fetched for items whose place
        // still changes.
        resolver->suspend();

        auto* status = new CVantelStatusFrame(this);
        status->setStatusTitle(localized("halv.openfiles.statustext", "Opening files..."));
        status->setStatusText2(wxString());
        status->Show();
        m_trackList->beginUpdate();

        // A negative time makes every request an append: with -1 each file gets -1.0, with 12.5
        // the worker's own start times are passed on.
        const auto handOff = std::make_shared<CFileAddHandOff>(*this, time < 0, status);
        const orvo::P<CFileAddResult> result = orvo::createObject<CFileAddResult>();
        if (startWorker(new CFileAddThread(*handOff, CStatusReporter(status), status, pictureExtensions,
                                           videoExtensions, pictureDuration, ordered, time, result))) {
            // The posted apply() calls run inside this wait. The worker's failed files are read
            // after the done signal, when it no longer writes them.
            waitDispatchingEvents(result->getDoneSignal());
            failed = result->getFailedFiles();
        } else {
            // No worker ran, so the whole batch counts as failed.
            failed = ordered;
        }
        // The done signal can be seen before the last posted call is dispatched. This call takes
        // what is left in the queue; a posted call that comes later finds no hand-off to work on.
        handOff->apply();
        for (const wxString& name : handOff->getFailedFiles()) {
            failed.Add(name);
        }
        added = handOff->getAddedCount();
        m_trackList->endUpdate();

        // Asks for items, not for added ones, so the empty hint and the overlay text also go when
        // the list was already filled and this batch failed.
        if (m_trackList->hasItems()) {
            if (m_previewPanel) {
                m_previewPanel->stop();
            }
            m_trackList->setEmptyHint(wxString());
            m_overlayText.clear();
        }
        // If no file was taken, the show keeps its timing and is not marked as modified.
        if (added > 0) {
            retimeTrackList();
            // Carries the list's present size, so its resize handler runs although nothing was
            // resized.
            wxSizeEvent resized(m_trackList->GetSize(), m_trackList->GetId());
            m_trackList->onResize(resized);
            setModified();
            Refresh();
            clampPositionToDuration(true);
        }
        // Thumbnails once the list has its layout.
        resolver->startWorker();
        wxEndBusyCursor();
        // The hand-off still has a bare pointer to this window, but its last apply() is behind us
        // and no events are dispatched before the block ends.
        status->Destroy();
        setBusy(false);
        restartAutosaveTimer();
    }
    // Reported after the block, when the other windows are enabled again and the busy flag is
    // down.
    showFileAddFailures(this, failed);
}

// The extension alone decides the kind: a name outside the picture list is tried as a clip. A
// picture counts as added once handed over, a clip when addVideoClip() returns an item.
bool CSlideshowHalvernFrame::addFile(const wxFileName& file, const wxArrayString& pictureExtensions,
                                     const wxArrayString&, double pictureDuration, double start,
                                     vantel::IDecoderProgress* progress)
{
    if (hasExtension(pictureExtensions, file.GetFullName())) {
        m_trackList->addPicture(file, pictureDuration, start);
        return true;
    }
    return bool(m_trackList->addVideoClip(file, -1, -1, progress));
}

void CSlideshowHalvernFrame::onMovieAdd(wxCommandEvent&)
{
    addFiles(-1);
}

void CSlideshowHalvernFrame::onEmptyClick(CTrackListBox*)
{
    addFiles(-1);
}

// --- CBrindeckFrame

void CBrindeckFrame::addFiles(double time)
{
    // The base method returns nothing, so the picture count tells whether something was added.
    // After a cancel or a batch of failures the layout is left alone.
    const int before = m_trackList->getPictureCount();
    CSlideshowHalvernFrame::addFiles(time);
    if (m_trackList->getPictureCount() != before) {
        m_trackList->relayout(m_slideDuration->getTransition().get(), computePictureDuration(),
                              computeTransitionDuration(), false, false);
    }
}

bool CBrindeckFrame::addFile(const wxFileName& file, const wxArrayString& pictureExtensions,
                             const wxArrayString&, double pictureDuration, double start,
                             vantel::IDecoderProgress*)
{
    // This frame takes no clips, and a file that is no picture is refused
    // here with the other failures, before it becomes an item to remove.
    if (!hasExtension(pictureExtensions, file.GetFullName()) ||
        !freeimage::looksLikePicture(std::string(file.GetFullPath().utf8_str()))) {
        // The hand-off notes the name as failed. The extension is tested first, so the probe runs
        // just for names that could be pictures.
        return false;
    }
    m_trackList->addPicture(file, pictureDuration, start);
    return true;
}

} // namespace halv
