#pragma once

// The scene-cut detector: finds the next or previous scene change of a clip's
// video file from a position, inside limits, skipping the clip's cut areas.
// It decodes 2-second windows at 50 pixels wide and 25 pictures a second,
// compares each picture with its neighbour by the per-channel mean absolute
// difference and calls a pair a cut when one channel's difference is above
// five times its recent average (the last 20 comparisons, the current one
// included). One reader serves all windows of a search: the next window
// goes on decoding where the last one ended. One detector serves one search
// on one thread; only the abort signal is touched by another thread. No wx window or bitmap is made: the
// pictures are RGB images.

#include "halv/JUXVideo.h"
#include "orvo/Object.h"
#include "orvo/Signal.h"
#include "orvo/SmartPointers.h"

#include <wx/filename.h>
#include <wx/image.h>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace halv {

class CTrackListBoxVideoClipItem;
class CVideoCutDetector;

// Told of every fifth picture a search decodes, on the search's thread. The
// picture is lent for the call: copy what you keep.
class IVideoCutDetectorProgressListener {
public:
    virtual void onCutDetectionProgress(CVideoCutDetector* detector, double time, const wxImage& picture) = 0;

protected:
    ~IVideoCutDetectorProgressListener() = default;
};

// Told when a cut search ended, with the time (seconds of the show) the
// panel moved to. GUI thread.
class IVideoCutDetectorFinishListener {
public:
    virtual ~IVideoCutDetectorFinishListener() = default;
    virtual void onCutDetectionFinished(double time) = 0;
};

class CVideoCutDetector : public orvo::CObject, public CJUXVideo::IBitmapRangeListener {
public:
    // A cut area: (begin, end) in seconds of the file.
    using Cut = std::pair<double, double>;
    using CutList = std::vector<Cut>;

    // One channel-wise mean absolute difference, each 0..1.
    struct Difference {
        double red = 0;
        double green = 0;
        double blue = 0;
    };

    // One decoded picture of a window: the time in seconds of the file and
    // the picture as a 24-bit RGB image.
    class CCutImage : public orvo::CObject {
    public:
        CCutImage(double time, const wxImage& image) : m_time(time), m_image(image) {}
        double getTime() const { return m_time; }
        const wxImage& getImage() const { return m_image; }

    private:
        double m_time;
        wxImage m_image;
    };
    using CutImages = std::vector<orvo::P<CCutImage>>;

    static constexpr std::size_t kHistoryLength = 20;
    static constexpr double kCutFactor = 5.0;
    static constexpr double kWindowSeconds = 2.0;
    static constexpr double kStartStep = 0.1;
    static constexpr double kCutAreaMargin = 0.01;
    static constexpr std::int32_t kProgressInterval = 5;
    // The reader's small-picture kind: 50 wide at 25 pictures a second.
    static constexpr std::int32_t kReaderSizeKind = 3;

    // Keeps a reference (null: none); the search stops soon after it is set.
    void setAbortSignal(orvo::ISignal* signal) { m_abortSignal = signal; }
    // Not owned; must outlive the search.
    void setProgressListener(IVideoCutDetectorProgressListener* listener) { m_progressListener = listener; }
    // A reader of the small kind that the caller keeps for the searches of
    // one file (a reference is kept): a search over that file decodes through
    // it, so a search that starts where the last one stopped goes on decoding
    // there. Null, or another file: a reader of its own for each search.
    void setReader(CJUXVideo* reader) { m_sharedReader = reader; }

    // The time of the first picture after the next cut, or of the last one
    // before the previous cut, in seconds of the file. Without a cut: `to`
    // (forward) or `from` (backward), or the nearer cut area's end + 0.01 or
    // begin - 0.01 when one lies in the way. An abort gives the position:
    // seen while a window is decoded, it ends that window and the search.
    // Errors of the reader pass.
    double findNextCut(const CTrackListBoxVideoClipItem& item, double position, double from, double to);
    double findPreviousCut(const CTrackListBoxVideoClipItem& item, double position, double from, double to);
    // Direction +1 forward, -1 backward, over the item's file and cut areas.
    double run(const CTrackListBoxVideoClipItem& item, double position, double from, double to,
               int direction);
    // The same over a file and its cut areas (ascending).
    double run(const wxFileName& file, const CutList& cuts, double position, double from, double to,
               int direction);

    // One window through the reader, in time order; the detector is the
    // range listener. True when the window gave no picture.
    bool findCuts(CJUXVideo& reader, CutImages& images, double t1, double t2);
    // Whether the pair is a cut; adds the pair's difference to the history.
    // Pictures of different sizes are compared over the common part; an
    // empty one counts as no difference.
    bool compareFrames(const wxImage& first, const wxImage& second);
    // The range listener: counts and keeps the picture, tells the progress
    // listener of every fifth; after an abort stops the range, keeps nothing
    // and counts nothing.
    bool onBitmap(CJUXVideo::CRangeFrame& frame, bool& stop) override;

    std::int32_t getFrameCounter() const { return m_frameCounter; }
    const std::deque<Difference>& getHistory() const { return m_history; }

protected:
    // Decodes one window of the file into images through the search's reader
    // of the small kind (made at the first window, released when the search
    // ends); true when the window gave no picture. Forward, decoding stops at
    // the first picture that the walk will find a cut at: the walk then finds
    // that cut with the same history, so nothing after it is decoded.
    virtual bool decodeWindow(const wxFileName& file, CutImages& images, double t1, double t2);
    bool isAborted() const;

private:
    // The per-channel mean absolute difference over the common part; zero
    // when either picture is empty.
    static Difference difference(const wxImage& first, const wxImage& second);
    // Adds the difference to the history and tells whether it is a cut.
    static bool addAndTest(std::deque<Difference>& history, const Difference& current);

    // The walk done ahead while a forward window is decoded, on a copy of
    // the history: the range stops at the picture the walk will stop at.
    struct Lookahead {
        bool active = false;
        std::deque<Difference> history;
        wxImage previous;
    };

    int m_direction = 1;
    orvo::P<CJUXVideo> m_sharedReader;
    orvo::P<CJUXVideo> m_reader;
    Lookahead m_lookahead;
    std::int32_t m_frameCounter = 0;
    std::deque<Difference> m_history;
    orvo::P<orvo::ISignal> m_abortSignal;
    IVideoCutDetectorProgressListener* m_progressListener = nullptr;
};

} // namespace halv
