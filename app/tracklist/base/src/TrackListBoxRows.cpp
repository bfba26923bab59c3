/*
 * Does the arithmetic behind the ruler and the subtitle lanes, without drawing. Ruler ticks come
 * from a table of second multiples matched against the zoom in pixels per second. Subtitle spans
 * are packed greedily into lanes, from which the row height follows.
 */
#include "halv/TrackListBoxRows.h"

#include <cmath>

namespace halv {

namespace {

// The first rule that the second matches: its tick length and the scales
// from which the tick and the label are drawn.
struct TickRule {
    int multiple;
    int length;
    double tickFrom;
    double labelFrom;
};

// Ordered from coarse to fine, since the first match wins. Second 30 matches the rule for 30: it
// gets a tick of length 4 from 0.5 pixels per second and a label from 5.
constexpr TickRule kRules[] = {
    {600, 10, 0.0, 0.0}, {300, 8, 0.0, 0.3}, {60, 6, 0.2, 1.0},
    {30, 4, 0.5, 5.0},   {10, 3, 1.0, 10.0}, {5, 3, 1.0, 20.0},
};

} // namespace

std::vector<CRulerTick> computeRulerTicks(double t0, double span, double pps)
{
    std::vector<CRulerTick> ticks;
    // Ten seconds are added on both sides, so labels of ticks just outside the view can still
    // reach into it. For t0 = 0 and span = 100 the loop runs from -10 to 109.
    const auto first = static_cast<long long>(std::trunc(t0 - 10));
    const double stop = std::trunc(t0) + span + 10;
    for (long long s = first; double(s) < stop; ++s) {
        CRulerTick tick;
        tick.second = int(s);
        bool matched = false;
        for (const TickRule& rule : kRules) {
            if (s % rule.multiple == 0) {
                matched = true;
                if (pps >= rule.tickFrom) {
                    tick.length = rule.length;
                }
                tick.label = pps >= rule.labelFrom;
                break;
            }
        }
        if (!matched && pps >= 10) {
            tick.length = 2;
        }
        if (tick.length > 0) {
            ticks.push_back(tick);
        }
    }
    return ticks;
}

int rulerHeightForDpi(int dpi)
{
    // Scales 24 pixels at 96 dpi, so 144 dpi gives 36; fractions are cut off.
    return dpi * 24 / 96;
}

std::vector<int> assignSubtitleLanes(const std::vector<std::pair<double, double>>& spans, int& height)
{
    std::vector<int> lanes(spans.size(), 4);
    int highest = 0;
    // Takes the lowest lane free of overlaps. Spans 0-5, 3-8 and 6-9 get lanes 0, 1 and 0, so the
    // height is two lanes. No spans at all still give one lane.
    for (std::size_t a = 0; a < spans.size(); ++a) {
        for (int lane = 0;; ++lane) {
            highest = std::max(highest, lane);
            bool taken = false;
            for (std::size_t b = 0; b < spans.size() && !taken; ++b) {
                taken = b != a && lanes[b] == lane &&
                        CTrackListBoxSubtitleRow::spansOverlap(spans[a].first, spans[a].second,
                                                               spans[b].first, spans[b].second);
            }
            if (!taken) {
                lanes[a] = lane;
                break;
            }
        }
    }
    height = (highest + 1) * CTrackListBoxSubtitleRow::kLaneHeight;
    return lanes;
}

bool CTrackListBoxSubtitleRow::spansOverlap(double s1, double e1, double s2, double e2)
{
    // Both ends belong to a span, so 0-5 and 5-9 overlap and land in different lanes.
    return (s1 <= s2 && s2 <= e1) || (s1 <= e2 && e2 <= e1) || (s2 <= s1 && s1 <= e2) ||
           (s2 <= e1 && e1 <= e2);
}

} // namespace halv
