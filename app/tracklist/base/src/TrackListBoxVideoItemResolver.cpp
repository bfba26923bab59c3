/*
 * Loads thumbnails in the background, one request at a time, on a worker thread that starts on
 * demand and ends when the queue is empty or suspended. The request being read stays at the front
 * of the queue, marked active, until it is finished. Results are checked against that front entry
 * before they are queued as events to the owner, so work for a removed or renewed request is
 * dropped. The queue lock guards the queue, index and flags, and the Locked methods expect it to
 * be held. A worker holds a reference to its resolver until finish().
 */
#include "halv/TrackListBoxVideoItemResolver.h"

#include "halv/AppHelpers.h"
#include "halv/Error.h"
#include "halv/HalvernApp.h"
#include "halv/JUXVideo.h"
#include "halv/TrackListBoxItemEvents.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxVideoItem.h"
#include "halv/VantelHandler.h"
#include "orvo/Signal.h"
#include "wxutil/GuiThread.h"

#include <wx/app.h>
#include <wx/bitmap.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace halv {

namespace {

using Kind = CTrackListBoxVideoItemResolver::CCachedItem::Kind;

// Items own bitmaps: in a GUI application a worker's last reference is
// dropped on the GUI thread.
template <class T> void releaseOnGuiThread(orvo::P<T>& object)
{
    if (!object) {
        return;
    }
    // The console base: wxTheApp would cast a console application to wxApp.
    wxAppConsole* app = wxAppConsole::GetInstance();
    // On the GUI thread, or in a console application, the reference is dropped right here.
    if (app && app->IsGUI() && !wxutil::isGuiThread()) {
        orvo::P<T> held = std::move(object);
        app->CallAfter([held]() mutable { held.release(); });
    }
    object.release();
}

// Ties the open video to the object's lifetime: opened on construction, closed on destruction,
// also when reading a frame throws.
class CJUXClipReader : public CTrackListBoxVideoItemResolver::IClipReader {
public:
    explicit CJUXClipReader(const wxFileName& file) : m_video(orvo::createObject<CJUXVideo>(file, 2))
    {
        m_video->open();
    }
    ~CJUXClipReader() override { m_video->close(); }

    wxImage getFrameAt(double seconds) override { return m_video->getFrameImageAt(seconds); }

private:
    orvo::P<CJUXVideo> m_video;
};

class CDefaultReader : public CTrackListBoxVideoItemResolver::IReader {
public:
    ImageWithDate readPicture(const wxFileName& file, int rotationDegrees, int boxWidth,
                              double aspect) override
    {
        return loadPictureThumbnailImageWithDate(file, rotationDegrees, boxWidth, aspect);
    }

    std::unique_ptr<CTrackListBoxVideoItemResolver::IClipReader> openClip(const wxFileName& file) override
    {
        return std::make_unique<CJUXClipReader>(file);
    }

    double getDisplayAspect() override
    {
        return getApp()->getVantelHandler()->queryDisplayInfo()->getDisplayAspect();
    }
};

// Counts workers of all resolvers in the process; m_aliveWorkers counts those of a single
// resolver.
std::mutex runningMutex;
std::condition_variable runningChanged;
int runningWorkers = 0;

} // namespace

// -------------------------------------------------------------- resolver

std::shared_ptr<CTrackListBoxVideoItemResolver::IReader> CTrackListBoxVideoItemResolver::createDefaultReader()
{
    return std::make_shared<CDefaultReader>();
}

CTrackListBoxVideoItemResolver::CCachedItem::CCachedItem(const orvo::P<CTrackListBoxVideoItem>& requested,
                                                         std::vector<double> wanted)
    : times(std::move(wanted)), item(requested)
{
}

CTrackListBoxVideoItemResolver::CCachedItem::~CCachedItem() = default;

// A reader passed in replaces the file access; null selects the default one.
CTrackListBoxVideoItemResolver::CTrackListBoxVideoItemResolver(wxEvtHandler* owner,
                                                               std::shared_ptr<IReader> reader)
    : m_owner(owner), m_cancel(orvo::createSignal()),
      m_reader(reader ? std::move(reader) : createDefaultReader())
{
}

CTrackListBoxVideoItemResolver::~CTrackListBoxVideoItemResolver()
{
    // Empties the queue first, so that no request outlives the resolver.
    cancelAll();
    if (m_worker && wxThread::This() == m_worker.get()) {
        // The worker let go of the last reference: a thread cannot join
        // itself, so its object stays.
        static_cast<void>(m_worker.release());
    }
    joinWorkers();
}

// Adds or renews the request for an item and starts a worker if needed. A null item is ignored.
void CTrackListBoxVideoItemResolver::requestItem(CTrackListBoxVideoItem* item,
                                                 const std::vector<double>& times)
{
    if (!item) {
        return;
    }
    {
        wxCriticalSectionLocker lock(m_queueLock);
        enqueueLocked(item, times);
    }
    joinEndedWorkers();
}

void CTrackListBoxVideoItemResolver::enqueueLocked(CTrackListBoxVideoItem* item,
                                                   const std::vector<double>& times)
{
    // An item has one entry at most. The index stores the entry's position in the queue, so a
    // change to one must be matched in the other.
    auto found = m_index.find(item);
    orvo::P<CCachedItem> request;
    if (found == m_index.end()) {
        request = orvo::createObject<CCachedItem>(orvo::P<CTrackListBoxVideoItem>(item), times);
        m_queue.push_back(request);
        m_index[item] = std::prev(m_queue.end());
    } else {
        request = *found->second;
        request->times = times;
        // If the worker is reading this entry, clearing the flag makes its results stop counting
        // and keeps finishItem from removing the entry. The worker then takes it again with the
        // new times: a request for 0 and 1 renewed with 5 ends up reading 5.
        request->active = false;
    }
    // Taken here, on the GUI thread: the worker reads only the request. A
    // video item is a picture or a clip; what is no picture reads as a clip.
    request->kind = orvo::dynamicCast<CTrackListBoxPictureItem>(item) ? Kind::kPicture : Kind::kClip;
    request->file = item->getFileName();
    request->rotation = item->getRotation();
    // While suspended, requests just collect until startWorker.
    if (!m_workerRunning && !m_suspended) {
        startWorkerLocked();
    }
}

void CTrackListBoxVideoItemResolver::startWorkerLocked()
{
    // The previous worker has given up (m_workerRunning is false): it only
    // has to leave its thread, and is joined once the lock is released.
    if (m_worker) {
        m_endedWorkers.push_back(std::move(m_worker));
    }
    auto worker =
        std::make_unique<CTrackListBoxVideoItemListenerThread>(orvo::P<CTrackListBoxVideoItemResolver>(this));
    // Run creates the thread too; one that never ran is freed here.
    if (worker->Run() != wxTHREAD_NO_ERROR) {
        // The thread's constructor has already counted it as alive; without this, waitForWorkers
        // would wait for a thread that never ran.
        worker->abandon();
        throw CError(CError::kInternalError, "Could not start CTrackListBoxVideoItemListenerThread");
    }
    m_worker = std::move(worker);
    // Set after a successful start, so a failed one leaves the next request free to try again. The
    // new thread cannot clear the flag before this point, because it needs the queue lock held
    // here.
    m_workerRunning = true;
}

// Outside the queue lock: wx's join lets go of its GUI mutex and takes it
// again, which the GUI thread holds before it takes the queue lock.
void CTrackListBoxVideoItemResolver::joinEndedWorkers()
{
    for (const std::unique_ptr<CTrackListBoxVideoItemListenerThread>& worker : m_endedWorkers) {
        worker->Wait(wxTHREAD_WAIT_BLOCK);
    }
    m_endedWorkers.clear();
}

void CTrackListBoxVideoItemResolver::joinWorkers()
{
    joinEndedWorkers();
    if (m_worker) {
        m_worker->Wait(wxTHREAD_WAIT_BLOCK);
        m_worker.reset();
    }
}

void CTrackListBoxVideoItemResolver::removeItem(CTrackListBoxVideoItem* item)
{
    // Declared before the lock, so it is destroyed after the lock is released. Letting go of a
    // request can destroy its item, whose destructor calls back into removeItem.
    orvo::P<CCachedItem> dropped;
    wxCriticalSectionLocker lock(m_queueLock);
    if (!m_queue.empty() && m_queue.front()->item.get() == item) {
        dropped = std::move(m_queue.front());
        m_queue.pop_front();
        m_index.erase(item);
        // Tells a clip read in progress to stop after its current frame.
        m_cancel->set();
    }
}

// Drops the whole queue. A worker still reading finds its results no longer count, then meets an
// empty queue and ends by itself.
void CTrackListBoxVideoItemResolver::cancelAll()
{
    Queue dropped;
    {
        wxCriticalSectionLocker lock(m_queueLock);
        if (!m_queue.empty()) {
            m_cancel->set();
            dropped.swap(m_queue);
        }
        // The index holds positions in the list just swapped out, so it has to be emptied with it.
        m_index.clear();
    }
}

void CTrackListBoxVideoItemResolver::promote(CTrackListBoxVideoItem* item)
{
    wxCriticalSectionLocker lock(m_queueLock);
    auto found = m_index.find(item);
    // The active request must not move, because countsLocked and finishItem look for it at the
    // front.
    if (found == m_index.end() || (*found->second)->active) {
        return;
    }
    orvo::P<CCachedItem> request = *found->second;
    m_queue.erase(found->second);
    // Goes in behind the front entry, which may be in use by the worker. With A active and B and C
    // waiting, promoting C gives A, C, B.
    const auto place = m_queue.empty() ? m_queue.end() : std::next(m_queue.begin());
    // Erasing made the stored position invalid, so the index gets the new one.
    found->second = m_queue.insert(place, request);
}

// Does not interrupt a read: the worker finishes its request and stops when it asks for the next.
// The queue is kept.
void CTrackListBoxVideoItemResolver::suspend()
{
    wxCriticalSectionLocker lock(m_queueLock);
    m_suspended = true;
}

void CTrackListBoxVideoItemResolver::startWorker()
{
    {
        wxCriticalSectionLocker lock(m_queueLock);
        m_suspended = false;
        // If the worker has not noticed the suspension yet, it is still marked running and simply
        // carries on.
        if (!m_queue.empty() && !m_workerRunning) {
            startWorkerLocked();
        }
    }
    joinEndedWorkers();
}

std::int32_t CTrackListBoxVideoItemResolver::getPendingCount() const
{
    wxCriticalSectionLocker lock(m_queueLock);
    std::int32_t pending = 0;
    for (const orvo::P<CCachedItem>& request : m_queue) {
        // Counts times still to be read, not requests: three times with one done add 2. The lower
        // bound of 0 keeps one entry from reducing the count of the others.
        pending += std::max<std::int32_t>(0, std::int32_t(request->times.size()) - request->done);
    }
    return pending;
}

wxString CTrackListBoxVideoItemResolver::getCurrentFile() const
{
    // Has a lock of its own. It is also taken while the queue lock is held, so code holding the
    // status lock must not ask for the queue lock.
    wxCriticalSectionLocker lock(m_statusLock);
    return m_currentFile;
}

void CTrackListBoxVideoItemResolver::addFailedFile(const wxString& name)
{
    wxCriticalSectionLocker lock(m_queueLock);
    m_failedFiles.Add(name);
}

wxArrayString CTrackListBoxVideoItemResolver::takeFailedFiles()
{
    wxCriticalSectionLocker lock(m_queueLock);
    wxArrayString names;
    // Swapping empties the list under the same lock, so a name is handed out once and none added
    // meanwhile is lost.
    names.swap(m_failedFiles);
    return names;
}

void CTrackListBoxVideoItemResolver::addMissingFile(const wxString& path)
{
    wxCriticalSectionLocker lock(m_queueLock);
    m_missingFiles.Add(path);
}

wxArrayString CTrackListBoxVideoItemResolver::takeMissingFiles()
{
    wxCriticalSectionLocker lock(m_queueLock);
    wxArrayString paths;
    paths.swap(m_missingFiles);
    return paths;
}

void CTrackListBoxVideoItemResolver::setIdleTarget(wxEvtHandler* target)
{
    wxCriticalSectionLocker lock(m_queueLock);
    m_idleTarget = target;
}

void CTrackListBoxVideoItemResolver::setOwnerWindow(wxEvtHandler* owner)
{
    wxCriticalSectionLocker lock(m_queueLock);
    // With a null owner countsLocked fails, and results are discarded instead of queued.
    m_owner = owner;
}

bool CTrackListBoxVideoItemResolver::isWorkerRunning() const
{
    wxCriticalSectionLocker lock(m_queueLock);
    return m_workerRunning;
}

bool CTrackListBoxVideoItemResolver::isSuspended() const
{
    wxCriticalSectionLocker lock(m_queueLock);
    return m_suspended;
}

// Returns a snapshot, so the caller can go through it without holding the lock.
std::vector<CTrackListBoxVideoItemResolver::QueueEntry> CTrackListBoxVideoItemResolver::getQueue() const
{
    wxCriticalSectionLocker lock(m_queueLock);
    std::vector<QueueEntry> entries;
    for (const orvo::P<CCachedItem>& request : m_queue) {
        entries.push_back({request->item.get(), request->times, request->done, request->active});
    }
    return entries;
}

bool CTrackListBoxVideoItemResolver::waitForWorkers(int timeoutMillis)
{
    {
        std::unique_lock<std::mutex> lock(m_aliveMutex);
        // Returns at once when no worker is alive. On a timeout nothing is joined, and the caller
        // may try again.
        if (!m_aliveChanged.wait_for(lock, std::chrono::milliseconds(timeoutMillis),
                                     [this] { return m_aliveWorkers == 0; })) {
            return false;
        }
    }
    // Its body has returned; joined, it has left wx's exit path as well.
    joinWorkers();
    return true;
}

void CTrackListBoxVideoItemResolver::setWorkerAlive(bool alive)
{
    std::lock_guard<std::mutex> lock(m_aliveMutex);
    m_aliveWorkers += alive ? 1 : -1;
    m_aliveChanged.notify_all();
}

void CTrackListBoxVideoItemResolver::stopWorkerLocked()
{
    setCurrentFile(wxString());
    // Cleared under the same lock under which the worker found nothing to do. A request added
    // afterwards therefore sees false and starts a new worker, so none is left lying in the queue.
    m_workerRunning = false;
    if (m_idleTarget) {
        wxQueueEvent(m_idleTarget,
                     new wxCommandEvent(HALV_EVT_TRACKLIST_RESOLVER_IDLE, kResolverIdleEventId));
    }
}

// Copies the front request out, so the worker can read files without the lock. The entry itself
// stays in the queue. A result of false means the worker must end, since it is already marked as
// stopped.
bool CTrackListBoxVideoItemResolver::takeNextRequest(TakenRequest& request)
{
    request = TakenRequest();
    wxCriticalSectionLocker lock(m_queueLock);
    // Tested before the empty queue, so a suspended resolver keeps its entries and its index.
    if (m_suspended) {
        stopWorkerLocked();
        return false;
    }
    if (m_queue.empty()) {
        stopWorkerLocked();
        m_index.clear();
        return false;
    }
    CCachedItem& first = *m_queue.front();
    first.active = true;
    request.item = first.item;
    request.times = first.times;
    request.kind = first.kind;
    request.file = first.file;
    request.rotation = first.rotation;
    setCurrentFile(first.file.GetFullName());
    return true;
}

// Decides whether a result is still wanted. It fails after removeItem, cancelAll or a renewed
// request, and also when there is no owner.
bool CTrackListBoxVideoItemResolver::countsLocked(const CTrackListBoxVideoItem* item) const
{
    return m_owner && !m_queue.empty() && m_queue.front()->active && m_queue.front()->item.get() == item;
}

void CTrackListBoxVideoItemResolver::deliverPicture(const orvo::P<CTrackListBoxVideoItem>& item,
                                                    const wxImage& image, const wxDateTime& date)
{
    // A picture has one result, filed under index 0.
    deliverResult(item, 0, image, date);
}

void CTrackListBoxVideoItemResolver::deliverFrame(const orvo::P<CTrackListBoxVideoItem>& item, int index,
                                                  const wxImage& image)
{
    deliverResult(item, index, image, wxDateTime());
}

// The check, the count and the queuing happen under one lock, so neither the request nor the owner
// can change in between.
void CTrackListBoxVideoItemResolver::deliverResult(const orvo::P<CTrackListBoxVideoItem>& item, int index,
                                                   const wxImage& image, const wxDateTime& date)
{
    wxCriticalSectionLocker lock(m_queueLock);
    if (!countsLocked(item.get())) {
        return;
    }
    CCachedItem& first = *m_queue.front();
    ++first.done;
    if (image.IsOk()) {
        // The time comes from the queued request; an index outside its times gives 0.0.
        const double time =
            index >= 0 && std::size_t(index) < first.times.size() ? first.times[std::size_t(index)] : 0.0;
        // A copy of its own: the event crosses threads sharing no pixel data.
        auto event = std::make_unique<CTrackListBoxItemResolverCommandEvent>(item.get());
        event->addEntry(time, image.Copy());
        event->setDate(date);
        // The event system takes over the event, and the handler runs later on the owner's thread.
        wxQueueEvent(m_owner, event.release());
    } else if (first.kind == Kind::kPicture) {
        if (auto* picture = orvo::dynamicCast<CTrackListBoxPictureItem>(item.get())) {
            picture->setLoadFailed();
        }
    }
}

// Does not raise the done count; the blank picture that readPicture delivers next does that.
void CTrackListBoxVideoItemResolver::reportLoadFailed(const orvo::P<CTrackListBoxVideoItem>& item)
{
    wxCriticalSectionLocker lock(m_queueLock);
    if (!countsLocked(item.get())) {
        return;
    }
    auto* picture = orvo::dynamicCast<CTrackListBoxPictureItem>(item.get());
    if (!picture) {
        return;
    }
    picture->setLoadFailed();
}

void CTrackListBoxVideoItemResolver::finishItem(const CTrackListBoxVideoItem* item)
{
    // Declared before the lock for the same reason as in removeItem.
    orvo::P<CCachedItem> finished;
    wxCriticalSectionLocker lock(m_queueLock);
    // An entry renewed during the read is no longer active and stays for another round.
    if (!m_queue.empty() && m_queue.front()->active && m_queue.front()->item.get() == item) {
        finished = std::move(m_queue.front());
        m_queue.pop_front();
        m_index.erase(item);
    }
}

void CTrackListBoxVideoItemResolver::setCurrentFile(const wxString& name)
{
    wxCriticalSectionLocker lock(m_statusLock);
    m_currentFile = name;
}

// ---------------------------------------------------------------- worker

CTrackListBoxVideoItemListenerThread::CTrackListBoxVideoItemListenerThread(
    const orvo::P<CTrackListBoxVideoItemResolver>& resolver)
    : wxThread(wxTHREAD_JOINABLE), m_cancel(resolver->getCancelSignal()), m_resolver(resolver),
      m_reader(resolver->getReader()), m_aspect(m_reader->getDisplayAspect())
{
    // Counted before the thread runs, so a wait that begins right after the start cannot see zero.
    // finish() takes both counts back. The display aspect was read above, on the thread that
    // creates the worker.
    resolver->setWorkerAlive(true);
    std::lock_guard<std::mutex> lock(runningMutex);
    ++runningWorkers;
}

CTrackListBoxVideoItemListenerThread::~CTrackListBoxVideoItemListenerThread() = default;

void CTrackListBoxVideoItemListenerThread::finish()
{
    // The resolver joins this thread once it is counted out; nothing of the
    // thread object is touched after that. The reference goes before the
    // process-wide count: whoever waits for that count and then lets go of
    // the resolver destroys it on its own thread, which can join this one.
    orvo::P<CTrackListBoxVideoItemResolver> resolver = std::move(m_resolver);
    resolver->setWorkerAlive(false);
    resolver.release();
    {
        std::lock_guard<std::mutex> lock(runningMutex);
        --runningWorkers;
        runningChanged.notify_all();
    }
}

// For a thread object whose Run failed: gives back the counts and the resolver reference, which
// finish() would otherwise do at the end of Entry.
void CTrackListBoxVideoItemListenerThread::abandon()
{
    finish();
}

int CTrackListBoxVideoItemListenerThread::getRunningCount()
{
    std::lock_guard<std::mutex> lock(runningMutex);
    return runningWorkers;
}

// Waits for the workers of all resolvers and returns false on a timeout. It joins nothing.
bool CTrackListBoxVideoItemListenerThread::waitUntilAllEnded(int timeoutMillis)
{
    std::unique_lock<std::mutex> lock(runningMutex);
    return runningChanged.wait_for(lock, std::chrono::milliseconds(timeoutMillis),
                                   [] { return runningWorkers == 0; });
}

wxThread::ExitCode CTrackListBoxVideoItemListenerThread::Entry()
{
    // Requests that arrive together are taken in their final order.
    Sleep(250);
    CTrackListBoxVideoItemResolver::TakenRequest request;
    while (m_resolver->takeNextRequest(request)) {
        // A signal left over from an earlier request would otherwise stop this one after its first
        // frame.
        m_cancel->reset();
        try {
            if (request.kind == Kind::kPicture) {
                readPicture(request);
            } else if (request.kind == Kind::kClip) {
                readClip(request);
            }
        } catch (...) {
            // Nothing leaves the thread; the request is finished below.
        }
        // The queue's reference goes first. The one in request still keeps the item alive, and it
        // is then handed to the GUI thread.
        m_resolver->finishItem(request.item.get());
        releaseOnGuiThread(request.item);
    }
    finish();
    return nullptr;
}

// Reads one picture and delivers exactly one image, the thumbnail or a blank one.
void CTrackListBoxVideoItemListenerThread::readPicture(
    const CTrackListBoxVideoItemResolver::TakenRequest& request)
{
    ImageWithDate read;
    try {
        // The item keeps its rotation in radians, but the reader expects degrees.
        read = m_reader->readPicture(request.file, rotationDegreesFromRadians(request.rotation),
                                     kPictureBoxWidth, m_aspect);
    } catch (...) {
        read = ImageWithDate();
    }
    if (read.image.IsOk()) {
        m_resolver->deliverPicture(request.item, read.image, read.date);
        return;
    }
    // The failure is reported first, then a black square is delivered, so the item has a thumbnail
    // to show and the request counts as done.
    m_resolver->reportLoadFailed(request.item);
    wxImage blank(kPictureBoxWidth, kPictureBoxWidth, true);
    m_resolver->deliverPicture(request.item, blank, wxDateTime());
}

// Reads the requested times in order and sends each good frame at once, so thumbnails appear one
// by one. If opening the clip throws, Entry catches it and the request ends without frames.
void CTrackListBoxVideoItemListenerThread::readClip(
    const CTrackListBoxVideoItemResolver::TakenRequest& request)
{
    std::unique_ptr<CTrackListBoxVideoItemResolver::IClipReader> clip = m_reader->openClip(request.file);
    for (std::size_t i = 0; i < request.times.size(); ++i) {
        wxImage frame = clip->getFrameAt(request.times[i]);
        if (frame.IsOk()) {
            rescaleImageToFit(frame, wxSize(kFrameSide, kFrameSide));
            wxImage square(kFrameSide, kFrameSide, true);
            // Centres the scaled frame on a black square, so all frames have the same size. If the
            // side were 100, a frame of 100x56 would be pasted at 0, 22.
            square.Paste(frame, (kFrameSide - frame.GetWidth()) / 2, (kFrameSide - frame.GetHeight()) / 2);
            m_resolver->deliverFrame(request.item, int(i), square);
        }
        // Tested after the frame, so a cancelled read ends between frames and not in the middle of
        // one.
        if (m_cancel->isSet()) {
            break;
        }
    }
}

} // namespace halv
