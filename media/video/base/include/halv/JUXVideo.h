#pragma once

// One video file read through a small media graph: single frames or all
// frames of a time range, converted to 25 pictures a second and handed out
// as 32-bit wx bitmaps of the size kind's width. The graph: the command node
// that opens the file, the decoder that the media information names, an
// image converter, the frame-rate converter, the resizer, a second image
// converter and the reader's own sink "dump".
//
// Output times lie k / 25 s after the stream start. Each shows the source
// picture on screen then: the last one that starts at or before it (one
// starting up to 1e-6 s after it counts as at it), not the nearest one. A
// frame or range request gives the pictures and times of reading the clip
// from its start, whichever way it seeks.
//
// Threads: any thread may use a reader; its requests are serialised by its
// own recursive lock and the graph is worked on the requesting thread. No
// GTK call is made (pictures go through wxImage into 32-bit bitmaps). The
// video manager's cleanup thread closes readers idle for more than 30 s; a
// closed reader reopens at its next request.

#include "halv/JUXVideoServices.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/thread.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class wxBitmap;
struct JUXContext;
struct JUXGraph;
struct JUXList;

namespace halv {

class CJUXVideoManager;

class CJUXVideo : public orvo::CObject {
public:
    // One picture of a range. It holds the picture as an RGB image; the
    // bitmap is made from it at the first getBitmap, so a worker that reads
    // only the image makes no bitmap at all.
    class CRangeFrame {
    public:
        // Takes the bitmap; it is deleted with the record while the record owns it.
        CRangeFrame(double time, wxBitmap* bitmap);
        CRangeFrame(double time, const wxImage& image);
        ~CRangeFrame();
        CRangeFrame(const CRangeFrame&) = delete;
        CRangeFrame& operator=(const CRangeFrame&) = delete;

        // Seconds from the start of the stream.
        double getTime() const { return m_time; }
        wxBitmap* getBitmap() const;
        // The picture, 24-bit RGB, shared with nothing else (for workers).
        const wxImage& getImage() const { return m_image; }
        // 0: the caller keeps the bitmap and deletes it.
        void setOwnsBitmap(std::int32_t owns) { m_ownsBitmap = owns; }
        std::int32_t getOwnsBitmap() const { return m_ownsBitmap; }

    private:
        double m_time;
        wxImage m_image;
        mutable wxBitmap* m_bitmap = nullptr;
        std::int32_t m_ownsBitmap = 1;
    };

    using RangeResult = std::vector<std::unique_ptr<CRangeFrame>>;

    class IBitmapRangeListener {
    public:
        // Called on the requesting thread for every picture of the range;
        // true keeps the record in the result, false discards it with its
        // bitmap. Setting stop (false on entry) ends the range.
        virtual bool onBitmap(CRangeFrame& frame, bool& stop) = 0;

    protected:
        ~IBitmapRangeListener() = default;
    };

    // Size kinds: 1 clip item (96 wide, height not made even), 2 thumbnail
    // (90), 3 cut detector (50), any other (0) the display width.
    // Asks the registered services for the display and the file's media
    // information; opens nothing and registers nowhere. halv::CError kind 2
    // when no services are registered.
    CJUXVideo(const wxFileName& file, std::int32_t sizeKind);
    // Leaves the manager's register first, then closes.
    ~CJUXVideo() override;
    CJUXVideo(const CJUXVideo&) = delete;
    CJUXVideo& operator=(const CJUXVideo&) = delete;

    // Builds the graph; nothing when open. The first open primes the graph,
    // which fixes the stream start for the reader's life. halv::CError kind 9
    // when the file has no media information, the framework cannot be set
    // up or the graph cannot be built with the decoder; then nothing of the
    // attempt is kept.
    void open();
    // Releases the graph and the current frame; the stream start stays.
    void close();
    // The video manager's close: releases the graph unless another thread is
    // inside a request of this reader right now, and keeps the current frame
    // until the next request; true when the reader is closed afterwards.
    bool tryClose();
    bool isOpen() const;

    // A picture counts as at a target time or a range end when its time is
    // within this many seconds of it. Times from the stream start are
    // differences of two source times and may come out a rounding error
    // below the sum they stand for ((0.54 + 0.08) - 0.54 < 0.08), so an
    // exact comparison would skip a picture asked for by its own time.
    static constexpr double kTimeTolerance = 1e-6;

    // The picture of the first output time at or after time (seconds from
    // the start of the stream). Past the end: a black picture of the display
    // size. No picture within 10001 graph steps: a 100 x 100 grey placeholder
    // with a dark cross. Null when the graph finished without one. The bitmap stays the
    // reader's until its next request, close() or destruction (the video
    // manager's cleanup leaves it): copy what you keep.
    // Throws like open.
    wxBitmap* getFrameAt(double time);
    // The same picture as a new image that the caller owns and nothing else
    // shares (no bitmap is made: for worker threads); an invalid image when
    // getFrameAt would give null.
    wxImage getFrameImageAt(double time);
    // Every picture from `from` to `to` (both included) that the listener
    // (may be null) accepted, up to the end of the stream, the listener's
    // stop, or 10001 steps without a new picture. The result stays the
    // reader's until its next range request; clear a record's owns flag to
    // keep its bitmap. Throws like open.
    const RangeResult& getBitmapRange(double from, double to, IBitmapRangeListener* listener);

    // The output rate: 25 pictures a second.
    double getFrameRate() const { return 25.0; }
    // The size the sink asks for.
    wxSize getFrameSize() const;
    // The file as an absolute path, and the size kind.
    const wxFileName& getFileName() const { return m_file; }
    std::int32_t getSizeKind() const { return m_sizeKind; }
    // The picture size of a kind for a display (the table of size kinds).
    static wxSize frameSizeForKind(std::int32_t sizeKind, std::int32_t displayWidth, double aspect);

    // Seconds: the presentation time of the first picture ever received,
    // -1 before the first open.
    double getStreamStart() const;

    // What the reader did so far, for diagnostics and tests.
    struct Statistics {
        std::uint32_t graphsBuilt = 0;
        std::uint32_t primings = 0;
        // The "presentationtime" of the last "skiptotime"; -1 before any.
        double lastSkipTime = -1.0;
        // Ranges that went on from where the previous one ended, without a seek.
        std::uint32_t resumes = 0;
    };
    Statistics getStatistics() const;

    // At most this many graph steps in a frame request, and in a range
    // request without a new picture.
    static constexpr int kStepLimit = 10001;
    // A range that starts at most this far past the last picture taken from
    // the graph (and not before the previous range's last one) goes on
    // decoding where that range stopped (at its end or the listener's stop)
    // instead of seeking: reading on gives the pictures of reading from the
    // start, as an exact seek does.
    static constexpr double kResumeSeconds = 1.0;

private:
    friend struct JUXVideoSink;

    void openLocked();
    void closeLocked(bool keepFrame = false);
    bool buildDecodeChain(JUXGraph* graph, const wxString& decoder);
    void addSink(JUXGraph* graph);
    void setAllFinished(int finished);
    void step();
    void workUntilFinished();
    void seek(double time);
    void deliverFrames(JUXList* queue);
    wxImage convertPicture(const unsigned char* data, std::size_t size, std::int64_t width,
                           std::int64_t height, std::int64_t lineDelta, double pixelAspect) const;
    void setCurrentFrame(const wxImage& image);
    // One picture of the range request: kept, or the one past its end that stops it.
    void takeRangePicture(double time, wxImage image);
    bool canResumeAt(double from) const;
    // Works the graph to the picture at the time, left in m_currentImage.
    void frameAtLocked(double time);

    wxFileName m_file;
    std::int32_t m_sizeKind;
    wxArrayString m_modules;
    JUXVideoDisplay m_display;
    bool m_hasMedia = false;
    JUXVideoMedia m_media;
    orvo::P<CJUXVideoManager> m_manager;

    bool m_open = false;
    JUXContext* m_context = nullptr;
    JUXGraph* m_graph = nullptr;
    std::uint64_t m_decoderNode = 0;
    std::uint64_t m_frameRateNode = 0;
    bool m_ffmpeg = false;
    double m_targetTime = -1.0;
    double m_rangeEnd = 0.0;
    double m_lastTime = -1.0;
    double m_streamStart = -1.0;
    bool m_priming = true;
    bool m_endOfStream = false;
    bool m_range = false;
    bool m_rangeStop = false;
    // Pictures received in the current request, skipped ones included.
    std::uint64_t m_pictures = 0;
    std::size_t m_logShown = 0;
    // An exception from inside a graph step, raised again after it.
    std::exception_ptr m_pendingError;
    std::unique_ptr<wxBitmap> m_currentFrame;
    // The picture of the request being worked on.
    wxImage m_currentImage;
    IBitmapRangeListener* m_rangeListener = nullptr;
    // What a range that goes on needs of the previous one: its last picture
    // and the one past its end, both taken from the graph already.
    struct HeldPicture {
        double time = -1.0;
        wxImage image;
    };
    HeldPicture m_lastInRange;
    HeldPicture m_pastEnd;
    // False once a picture was taken from the graph and not held after the stop.
    bool m_heldComplete = true;
    bool m_resumable = false;
    std::unique_ptr<RangeResult> m_rangeResult;
    Statistics m_statistics;
    mutable wxCriticalSection m_lock;
};

} // namespace halv
