/*
 * Searches a video file for a scene change by decoding one window after another and comparing
 * neighbouring pictures. run sets the limits and the answer for a search without a cut, then
 * alternates between decodeWindow, whose reader hands each picture to onBitmap, and a walk over
 * the collected pictures with compareFrames. The walk and the lookahead inside onBitmap share
 * addAndTest, on m_history and on a copy of it, so both stop at the same pair. run does not clear
 * m_history, so a detector should serve one search.
 */
#include "halv/VideoCutDetector.h"

#include "halv/TrackListBoxVideoClipItem.h"

#include <algorithm>
#include <cstdlib>

namespace halv {

double CVideoCutDetector::findNextCut(const CTrackListBoxVideoClipItem& item, double position, double from,
                                      double to)
{
    return run(item, position, from, to, 1);
}

double CVideoCutDetector::findPreviousCut(const CTrackListBoxVideoClipItem& item, double position,
                                          double from, double to)
{
    return run(item, position, from, to, -1);
}

double CVideoCutDetector::run(const CTrackListBoxVideoClipItem& item, double position, double from, double to,
                              int direction)
{
    return run(item.getFileName(), item.getCuts(), position, from, to, direction);
}

double CVideoCutDetector::run(const wxFileName& file, const CutList& cuts, double position, double from,
                              double to, int direction)
{
    const double d = direction > 0 ? 1.0 : -1.0;
    // Kept as a member because decodeWindow has no direction parameter and needs it for the
    // lookahead.
    m_direction = direction > 0 ? 1 : -1;
    // The reader lives for this search only.
    struct ReaderScope {
        orvo::P<CJUXVideo>& reader;
        // Runs on each way out of the search. A shared reader stays alive through m_sharedReader.
        ~ReaderScope() { reader = nullptr; }
    } readerScope{m_reader};
    // From position 10 the search starts at 10.1 or 9.9. If clamping puts the start on a limit,
    // the loop below is not entered and the fallback is returned.
    double a = position + kStartStep * d;
    if (a > to)
        a = to;
    if (a < from)
        a = from;
    double fallback = d > 0 ? to : from;
    if (d > 0) {
        // The list is ascending, so the first match is the nearest. From position 10 an area (15,
        // 18) sets the limit to 15 and the fallback to 18.01.
        const auto area =
            std::find_if(cuts.begin(), cuts.end(), [&](const Cut& cut) { return cut.first > position; });
        if (area != cuts.end()) {
            to = area->first;
            fallback = area->second + kCutAreaMargin;
        }
    } else {
        // Seen from the end, the first match is again the nearest: from position 10 an area (3, 5)
        // gives the limit 5 and the fallback 2.99.
        const auto area =
            std::find_if(cuts.rbegin(), cuts.rend(), [&](const Cut& cut) { return cut.second < position; });
        if (area != cuts.rend()) {
            from = area->second;
            fallback = area->first - kCutAreaMargin;
        }
    }
    while (from < a && a < to) {
        const double b = a + kWindowSeconds * d;
        CutImages images;
        const bool empty =
            decodeWindow(file, images, std::max(from, std::min(a, b)), std::min(to, std::max(a, b)));
        const std::size_t n = images.size();
        // One picture makes no pair, and the check also keeps the unsigned n - 1 from wrapping
        // around for an empty window.
        if (n > 1) {
            if (d > 0) {
                for (std::size_t i = 0; i + 1 < n; ++i) {
                    if (isAborted())
                        return position;
                    if (compareFrames(images[i]->getImage(), images[i + 1]->getImage()))
                        return images[i + 1]->getTime();
                }
            } else {
                // Pictures are in time order, so going backward starts with the latest pair. The
                // earlier picture of a cut's pair is the last one before the cut.
                for (std::size_t i = n - 1; i >= 1; --i) {
                    if (isAborted())
                        return position;
                    if (compareFrames(images[i]->getImage(), images[i - 1]->getImage()))
                        return images[i - 1]->getTime();
                }
            }
        }
        a += kWindowSeconds * d;
        if (empty || isAborted())
            break;
    }
    // An abort seen while a window was decoded ends the search where it
    // started too: the user gave up, the clip's end is no answer.
    if (isAborted())
        return position;
    return fallback;
}

bool CVideoCutDetector::decodeWindow(const wxFileName& file, CutImages& images, double t1, double t2)
{
    if (!m_reader) {
        wxFileName absolute(file);
        // Without this a relative name could not match the full path of the shared reader.
        absolute.MakeAbsolute();
        const bool shared = m_sharedReader && m_sharedReader->getSizeKind() == kReaderSizeKind &&
                            m_sharedReader->getFileName().GetFullPath() == absolute.GetFullPath();
        m_reader = shared ? m_sharedReader : orvo::createObject<CJUXVideo>(file, kReaderSizeKind);
    }
    struct LookaheadScope {
        Lookahead& lookahead;
        ~LookaheadScope() { lookahead = {}; }
    } scope{m_lookahead};
    // The copy starts with the same history as the walk will, and the empty picture leaves the
    // window's first one without a partner. Backward the walk begins at the window's end, so the
    // whole window is needed and the lookahead stays off.
    m_lookahead = {m_direction > 0, m_history, wxImage()};
    return findCuts(*m_reader, images, t1, t2);
}

bool CVideoCutDetector::findCuts(CJUXVideo& reader, CutImages& images, double t1, double t2)
{
    images.clear();
    const CJUXVideo::RangeResult& range = reader.getBitmapRange(std::min(t1, t2), std::max(t1, t2), this);
    for (const auto& record : range)
        images.push_back(orvo::createObject<CCutImage>(record->getTime(), record->getImage()));
    return images.empty();
}

bool CVideoCutDetector::onBitmap(CJUXVideo::CRangeFrame& frame, bool& stop)
{
    if (isAborted()) {
        stop = true;
        return false;
    }
    // Tested before counting, so pictures 1, 6, 11 and so on are reported, counted across windows.
    if (m_progressListener && m_frameCounter % kProgressInterval == 0)
        m_progressListener->onCutDetectionProgress(this, frame.getTime(), frame.getImage());
    ++m_frameCounter;
    if (m_lookahead.active) {
        // The range stops, yet the picture is still kept by the return value: the walk needs it as
        // the second half of the cut's pair.
        if (m_lookahead.previous.IsOk() &&
            addAndTest(m_lookahead.history, difference(m_lookahead.previous, frame.getImage())))
            stop = true;
        m_lookahead.previous = frame.getImage();
    }
    return true;
}

bool CVideoCutDetector::compareFrames(const wxImage& first, const wxImage& second)
{
    return addAndTest(m_history, difference(first, second));
}

CVideoCutDetector::Difference CVideoCutDetector::difference(const wxImage& first, const wxImage& second)
{
    // Over the part both pictures have: a size change mid-stream must not
    // read past the smaller one.
    const int width = std::min(first.IsOk() ? first.GetWidth() : 0, second.IsOk() ? second.GetWidth() : 0);
    const int height = std::min(first.IsOk() ? first.GetHeight() : 0, second.IsOk() ? second.GetHeight() : 0);
    Difference current;
    if (width > 0 && height > 0) {
        double sums[3] = {0, 0, 0};
        const unsigned char* a = first.GetData();
        const unsigned char* b = second.GetData();
        const std::size_t strideA = std::size_t(first.GetWidth()) * 3;
        const std::size_t strideB = std::size_t(second.GetWidth()) * 3;
        for (int y = 0; y < height; ++y) {
            const unsigned char* pa = a + std::size_t(y) * strideA;
            const unsigned char* pb = b + std::size_t(y) * strideB;
            long rowSums[3] = {0, 0, 0};
            for (int x = 0; x < width; ++x, pa += 3, pb += 3) {
                rowSums[0] += std::abs(int(pa[0]) - int(pb[0]));
                rowSums[1] += std::abs(int(pa[1]) - int(pb[1]));
                rowSums[2] += std::abs(int(pa[2]) - int(pb[2]));
            }
            for (int c = 0; c < 3; ++c)
                sums[c] += double(rowSums[c]);
        }
        // Dividing by 255 per pixel brings each channel to 0..1; black against white gives 1.
        const double n = double(width) * double(height) * 255.0;
        current = {sums[0] / n, sums[1] / n, sums[2] / n};
    }
    return current;
}

bool CVideoCutDetector::addAndTest(std::deque<Difference>& history, const Difference& current)
{
    history.push_back(current);
    if (history.size() > kHistoryLength)
        history.pop_front();
    Difference average;
    // The current difference is part of the average. After 19 zeros a value c averages c / 20, and
    // c exceeds five times that, c / 4. With five entries or fewer no cut is possible, as five
    // times the average is then at least c.
    for (const Difference& entry : history) {
        average.red += entry.red;
        average.green += entry.green;
        average.blue += entry.blue;
    }
    const double count = double(history.size());
    average = {average.red / count, average.green / count, average.blue / count};
    return current.red > kCutFactor * average.red || current.green > kCutFactor * average.green ||
           current.blue > kCutFactor * average.blue;
}

bool CVideoCutDetector::isAborted() const
{
    return m_abortSignal && m_abortSignal->isSet();
}

} // namespace halv
