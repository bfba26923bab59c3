// The scene-cut search against the ffmpeg tool's scene filters on the same
// clip: 120 s at 1280 x 720, 25 a second, 25 scenes of FFmpeg test sources
// joined with 24 hard cuts at known times, each scene panning slowly and the
// last fading in (no cuts).
//
//   cut_detect_bench [--keep DIR]   (the clip is kept in DIR and used again)
//
// Ours: repeated forward searches (a new detector each over the reader kept
// between searches, as the clip editor panel makes them) from 0 to the end
// through the real reader. Theirs:
// "scdet=threshold=10" and "select='gt(scene,0.3)',showinfo", timed in the
// same run. Prints
//   cuts <our ms> <scdet ms> <ratio>
//   recall <ours> <scdet> <select>
//   precision <ours> <scdet> <select>
//   agreement <fraction of scdet's cuts that ours finds too>
// against the known times; a cut counts within one frame (0.04 s).
#include "CutClips.h"
#include "JuxTestSupport.h"
#include "VideoTestSupport.h"
#include "halv/VideoCutDetector.h"

#include "testsupport/TempDir.h"

#include <wx/filefn.h>
#include <wx/init.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTolerance = 0.04 + 1e-6;

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The numbers after `key` in the tool's log, in order.
std::vector<double> timesIn(const std::string& log, const std::string& key)
{
    std::vector<double> times;
    const std::regex pattern(key + "\\s*([0-9.]+)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), pattern); it != std::sregex_iterator(); ++it)
        times.push_back(std::stod((*it)[1].str()));
    return times;
}

bool near(const std::vector<double>& times, double t)
{
    for (double x : times)
        if (std::fabs(x - t) <= kTolerance)
            return true;
    return false;
}

// Of the found times, the share near a known one; of the known, the share found.
void score(const std::vector<double>& found, const std::vector<double>& known, double& recall,
           double& precision)
{
    int hits = 0;
    for (double t : known)
        hits += near(found, t);
    recall = known.empty() ? 1.0 : double(hits) / double(known.size());
    int right = 0;
    for (double t : found)
        right += near(known, t);
    precision = found.empty() ? 1.0 : double(right) / double(found.size());
}

} // namespace

int main(int argc, char** argv)
{
    std::string keep;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--keep"))
            keep = argv[i + 1];
    wxInitializer wx;
    if (!wx.IsOk() || !cutclips::haveFfmpeg()) {
        std::fprintf(stderr, "cut_detect_bench: needs wx and the ffmpeg tool\n");
        return 1;
    }
    testsupport::TempDir dir;
    const std::string path = (keep.empty() ? dir.file("cuts.mp4") : keep + "/cuts.mp4");
    std::vector<double> lengths;
    for (int i = 0; i < 25; ++i)
        lengths.push_back(i == 24 ? 4.8 : (i % 2 ? 5.4 : 4.2));
    const std::vector<double> known = cutclips::cutTimes(lengths);
    std::string error;
    const bool made = !keep.empty() && wxFileExists(wxString::FromUTF8(path));
    if (!made && !cutclips::makeScenes(path, lengths, 1280, 720, true, &error)) {
        std::fprintf(stderr, "cut_detect_bench: the clip could not be made: %s\n", error.c_str());
        return 1;
    }

    videotest::FakeServices services;
    services.display = {720, 16.0 / 9.0};
    const wxFileName file(wxString::FromUTF8(path));
    const double end = 120.0;
    std::vector<double> ours;
    const Clock::time_point start = Clock::now();
    const auto reader = orvo::createObject<halv::CJUXVideo>(file, halv::CVideoCutDetector::kReaderSizeKind);
    for (double position = 0;;) {
        auto detector = orvo::createObject<halv::CVideoCutDetector>();
        detector->setReader(reader.get());
        const double cut = detector->run(file, {}, position, 0, end, 1);
        if (cut >= end - 1e-6 || cut <= position)
            break;
        ours.push_back(cut);
        position = cut;
    }
    const double ourMillis = millisSince(start);

    const Clock::time_point scdetStart = Clock::now();
    const juxtest::ToolResult scdet = juxtest::runTool(
        {"ffmpeg", "-hide_banner", "-nostdin", "-i", path, "-vf", "scdet=threshold=10", "-f", "null", "-"});
    const double scdetMillis = millisSince(scdetStart);
    const juxtest::ToolResult select =
        juxtest::runTool({"ffmpeg", "-hide_banner", "-nostdin", "-i", path, "-vf",
                          "select='gt(scene,0.3)',showinfo", "-f", "null", "-"});
    if (scdet.rc != 0 || select.rc != 0) {
        std::fprintf(stderr, "cut_detect_bench: ffmpeg failed: %s%s\n", scdet.err.c_str(),
                     select.err.c_str());
        return 1;
    }
    const std::vector<double> scdetCuts = timesIn(scdet.err, "lavfi\\.scd\\.time:");
    const std::vector<double> selectCuts = timesIn(select.err, "pts_time:");

    double recall[3], precision[3];
    score(ours, known, recall[0], precision[0]);
    score(scdetCuts, known, recall[1], precision[1]);
    score(selectCuts, known, recall[2], precision[2]);
    int agreed = 0;
    for (double t : scdetCuts)
        agreed += near(ours, t);
    std::printf("cuts %.0f %.0f %.2f\n", ourMillis, scdetMillis, ourMillis / scdetMillis);
    std::printf("recall %.3f %.3f %.3f\n", recall[0], recall[1], recall[2]);
    std::printf("precision %.3f %.3f %.3f\n", precision[0], precision[1], precision[2]);
    std::printf("agreement %.3f\n", scdetCuts.empty() ? 0.0 : double(agreed) / double(scdetCuts.size()));
    std::printf("found %zu, scdet %zu, select %zu, known %zu\n", ours.size(), scdetCuts.size(),
                selectCuts.size(), known.size());
    return 0;
}
