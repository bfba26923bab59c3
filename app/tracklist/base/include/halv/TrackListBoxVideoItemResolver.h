#pragma once

// The track list box's background reader of picture thumbnails, picture
// dates and clip frames: a queue of requests worked off by one worker thread
// at a time, joined before the next starts and when waited for. Results reach the GUI thread only as events
// queued to the owner window; the worker makes wx images, never bitmaps.
//
// Events (halv/TrackListBoxItemEvents.h): results (6469) to the owner, an
// unreadable picture (6477) from the picture item to its event target while
// the resolver has an owner, the worker's stop (6478) to the idle target.
// Once the owner is cleared (setOwnerWindow(nullptr), under the queue lock)
// nothing more is queued for it.

#include "halv/PictureThumbnails.h"
#include "halv/TrackListBoxItem.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/thread.h>

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class wxEvtHandler;

namespace orvo {
class ISignal;
}

namespace halv {

class CTrackListBoxVideoItem;
class CTrackListBoxVideoItemListenerThread;

class CTrackListBoxVideoItemResolver : public orvo::CObject, public virtual ITrackListBoxVideoItemResolver {
public:
    // Frames of one open clip, read on the worker thread.
    class IClipReader {
    public:
        virtual ~IClipReader() = default;
        // The frame at or after the time; an invalid image when there is none.
        virtual wxImage getFrameAt(double seconds) = 0;
    };

    // What the worker reads with. readPicture and openClip run on the worker
    // thread, getDisplayAspect on the GUI thread when a worker is made.
    class IReader {
    public:
        virtual ~IReader() = default;
        // An invalid image when the picture cannot be read.
        virtual ImageWithDate readPicture(const wxFileName& file, int rotationDegrees, int boxWidth,
                                          double aspect) = 0;
        // Throws when the clip cannot be opened.
        virtual std::unique_ptr<IClipReader> openClip(const wxFileName& file) = 0;
        // Width over height of the output display.
        virtual double getDisplayAspect() = 0;
    };

    // The program's reader: loadPictureThumbnailImageWithDate, thumbnail
    // readers of the video manager, the display of the plug-in binding.
    static std::shared_ptr<IReader> createDefaultReader();

    // One request: what the worker reads for an item. File, rotation and
    // kind are taken on the GUI thread, so the worker needs nothing of the
    // item but its address and setLoadFailed.
    class CCachedItem : public orvo::CObject {
    public:
        enum class Kind { kPicture, kClip };

        CCachedItem(const orvo::P<CTrackListBoxVideoItem>& item, std::vector<double> times);
        ~CCachedItem() override;

        std::vector<double> times;
        orvo::P<CTrackListBoxVideoItem> item;
        std::int32_t done = 0;
        bool active = false;
        Kind kind = Kind::kClip;
        wxFileName file;
        double rotation = 0;
    };

    // A request as the worker takes it.
    struct TakenRequest {
        orvo::P<CTrackListBoxVideoItem> item;
        std::vector<double> times;
        CCachedItem::Kind kind = CCachedItem::Kind::kClip;
        wxFileName file;
        double rotation = 0;
    };

    // The owner receives the result events; not owned. A null reader takes
    // the program's.
    explicit CTrackListBoxVideoItemResolver(wxEvtHandler* owner, std::shared_ptr<IReader> reader = nullptr);
    ~CTrackListBoxVideoItemResolver() override;
    CTrackListBoxVideoItemResolver(const CTrackListBoxVideoItemResolver&) = delete;
    CTrackListBoxVideoItemResolver& operator=(const CTrackListBoxVideoItemResolver&) = delete;

    // GUI thread.

    // Queues a request for the item's thumbnails at the times (pictures ask
    // for {0.0}), or replaces the times of its queued request (the results
    // of running work on it are then refused and it is read again). Starts a
    // worker unless one runs or the resolver is suspended; halv::CError kind
    // 2 when the worker cannot be started (the request stays queued).
    void requestItem(CTrackListBoxVideoItem* item, const std::vector<double>& times) override;
    // Drops the item's request only when it is the first of the queue.
    void removeItem(CTrackListBoxVideoItem* item) override;
    // Drops every request; the worker gives up the one it reads.
    void cancelAll();
    // Moves the item's waiting request right behind the first one.
    void promote(CTrackListBoxVideoItem* item) override;
    // While suspended no worker starts and a running one stops at its next
    // request (requests stay queued).
    void suspend();
    void startWorker();
    // Over all requests: wanted times minus results accepted.
    std::int32_t getPendingCount() const;
    // Name with extension of the file the worker reads, "" when none.
    wxString getCurrentFile() const;
    void addFailedFile(const wxString& name);
    // The names recorded so far; the list is emptied.
    wxArrayString takeFailedFiles();
    // Pictures kept in the list although they cannot be read (full paths).
    void addMissingFile(const wxString& path);
    // The paths recorded so far; the list is emptied.
    wxArrayString takeMissingFiles();
    void setIdleTarget(wxEvtHandler* target);
    // The owner's destructor clears it (null) before it cancels.
    void setOwnerWindow(wxEvtHandler* owner);
    bool isWorkerRunning() const;
    bool isSuspended() const;
    // Waits until no worker of this resolver is alive any more and joins it,
    // so that its thread has ended; false after the timeout. The owner's
    // destructor calls it after cancelAll, so that no worker outlives the
    // window or the program.
    bool waitForWorkers(int timeoutMillis);

    // The queue from first to last, for diagnostics and tests.
    struct QueueEntry {
        const CTrackListBoxVideoItem* item;
        std::vector<double> times;
        std::int32_t done;
        bool active;
    };
    std::vector<QueueEntry> getQueue() const;

    // Worker thread.

    // The first request, now active; false (and the worker given up, the
    // idle event posted) when suspended or nothing is queued.
    bool takeNextRequest(TakenRequest& request);
    // Results count only for the first request while it is active and
    // belongs to the item; others are dropped, as is everything once the
    // owner is gone. An invalid image marks a picture as unreadable.
    void deliverPicture(const orvo::P<CTrackListBoxVideoItem>& item, const wxImage& image,
                        const wxDateTime& date);
    void deliverFrame(const orvo::P<CTrackListBoxVideoItem>& item, int index, const wxImage& image);
    // The picture cannot be read: setLoadFailed (which queues 6477 to the
    // item's event target), under the same rule as results.
    void reportLoadFailed(const orvo::P<CTrackListBoxVideoItem>& item);
    // Takes the item's request off the queue when it is first and active.
    void finishItem(const CTrackListBoxVideoItem* item);
    void setCurrentFile(const wxString& name);

    const std::shared_ptr<IReader>& getReader() const { return m_reader; }
    const orvo::P<orvo::ISignal>& getCancelSignal() const { return m_cancel; }

private:
    friend class CTrackListBoxVideoItemListenerThread;
    using Queue = std::list<orvo::P<CCachedItem>>;

    // Counted from the worker's construction to the end of its body.
    void setWorkerAlive(bool alive);

    // Under the queue lock.
    void enqueueLocked(CTrackListBoxVideoItem* item, const std::vector<double>& times);
    void startWorkerLocked();
    bool countsLocked(const CTrackListBoxVideoItem* item) const;
    void deliverResult(const orvo::P<CTrackListBoxVideoItem>& item, int index, const wxImage& image,
                       const wxDateTime& date);
    void stopWorkerLocked();

    // GUI thread, outside the queue lock.
    void joinEndedWorkers();
    void joinWorkers();

    Queue m_queue;
    std::unordered_map<const CTrackListBoxVideoItem*, Queue::iterator> m_index;
    mutable wxCriticalSection m_queueLock;
    bool m_workerRunning = false;
    mutable wxCriticalSection m_statusLock;
    wxString m_currentFile;
    bool m_suspended = false;
    wxEvtHandler* m_owner;
    wxEvtHandler* m_idleTarget = nullptr;
    wxArrayString m_failedFiles;
    wxArrayString m_missingFiles;
    orvo::P<orvo::ISignal> m_cancel;
    std::shared_ptr<IReader> m_reader;
    // The last worker started and those before it that gave up, until
    // joined (GUI thread).
    std::unique_ptr<CTrackListBoxVideoItemListenerThread> m_worker;
    std::vector<std::unique_ptr<CTrackListBoxVideoItemListenerThread>> m_endedWorkers;
    std::mutex m_aliveMutex;
    std::condition_variable m_aliveChanged;
    int m_aliveWorkers = 0;
};

// The worker: reads one request after the other until the queue is empty or
// the resolver is suspended. Joinable, owned by its resolver: a detached one
// could still be in wx's exit path while the program ends.
class CTrackListBoxVideoItemListenerThread : public wxThread {
public:
    // GUI thread; asks the reader for the display aspect.
    explicit CTrackListBoxVideoItemListenerThread(const orvo::P<CTrackListBoxVideoItemResolver>& resolver);
    ~CTrackListBoxVideoItemListenerThread() override;
    // For a worker whose thread could not be started: counts it out.
    void abandon();

    // Thumbnails are fitted into a box this wide; clip frames into this square.
    static constexpr int kPictureBoxWidth = 512;
    static constexpr int kFrameSide = 50;

    // Workers whose body has not returned yet, process-wide.
    static int getRunningCount();
    // Waits until no worker is left; false on time-out.
    static bool waitUntilAllEnded(int timeoutMillis);

protected:
    ExitCode Entry() override;

private:
    // Counts the worker out and lets go of the resolver: its last step.
    void finish();
    void readPicture(const CTrackListBoxVideoItemResolver::TakenRequest& request);
    void readClip(const CTrackListBoxVideoItemResolver::TakenRequest& request);

    orvo::P<orvo::ISignal> m_cancel;
    orvo::P<CTrackListBoxVideoItemResolver> m_resolver;
    std::shared_ptr<CTrackListBoxVideoItemResolver::IReader> m_reader;
    double m_aspect;
};

} // namespace halv
