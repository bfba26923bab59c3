/*
 * Builds FFmpeg command lines as text and runs them to write small MPEG-4 clips at 25 pictures a
 * second. For several scenes a filter graph gets one labelled chain per length, and concat joins
 * the chains; a steady clip comes from a single lavfi input. Both ways end in the same runner,
 * which turns the tool's exit code into the result. The cut times are summed from the same
 * lengths, so they match the joins without looking at the clip.
 */
#include "CutClips.h"

#include "JuxTestSupport.h"

#include <cstdio>

namespace cutclips {

namespace {

// Test sources that differ from each other in every channel.
const char* const kSources[] = {
    "testsrc=size=%dx%d:rate=25:duration=%g",
    "smptebars=size=%dx%d:rate=25:duration=%g",
    "color=c=0x3050d0:size=%dx%d:rate=25:duration=%g,drawgrid=w=16:h=16:t=2:c=white",
    "testsrc2=size=%dx%d:rate=25:duration=%g,hue=h=120",
    "rgbtestsrc=size=%dx%d:rate=25:duration=%g",
    "color=c=0xd08020:size=%dx%d:rate=25:duration=%g,drawbox=x=10:y=10:w=40:h=30:c=black:t=fill",
};

// The pattern must take two ints and a double in this order. Text beyond 255 characters is cut
// off.
std::string format(const char* pattern, int width, int height, double seconds)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, width, height, seconds);
    return text;
}

// The error text is written on failure alone and may be null.
bool run(std::vector<std::string> args, std::string* error)
{
    const juxtest::ToolResult result = juxtest::runTool(args);
    if (result.rc != 0 && error)
        *error = result.err;
    return result.rc == 0;
}

} // namespace

bool haveFfmpeg()
{
    // Looked up once per process; later calls reuse the answer.
    static const bool have = juxtest::haveTool("ffmpeg");
    return have;
}

bool makeScenes(const std::string& path, const std::vector<double>& lengths, int width, int height, bool slow,
                std::string* error)
{
    std::string graph;
    const std::size_t count = sizeof kSources / sizeof kSources[0];
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        // A larger source cropped by a moving window gives the slow pan.
        const int sourceWidth = slow ? width + width / 4 : width;
        // The sources repeat after six scenes, but neighbours still differ.
        std::string scene = format(kSources[i % count], sourceWidth, height, lengths[i]);
        if (slow) {
            // The window moves from x = 0 to width / 4 over the scene: 40 pixels for a width of
            // 160, cut from a source 200 wide.
            scene += ",crop=w=" + std::to_string(width) + ":h=" + std::to_string(height) + ":x='t*" +
                     std::to_string(width / 4) + "/" + std::to_string(lengths[i]) + "':y=0";
            // A last scene of 3 s fades in over its first 1.5 s.
            if (i + 1 == lengths.size())
                scene += ",fade=t=in:st=0:d=" + std::to_string(lengths[i] / 2);
        }
        // Grain that changes every picture: no scene is still, so the
        // encoder's key pictures are no jump against the average.
        graph += scene + ",noise=alls=12:allf=t,setsar=1,format=yuv420p[s" + std::to_string(i) + "];";
    }
    for (std::size_t i = 0; i < lengths.size(); ++i)
        graph += "[s" + std::to_string(i) + "]";
    // n must equal the number of labels listed before it, whose order is the order of the scenes.
    graph += "concat=n=" + std::to_string(lengths.size()) + ":v=1:a=0[v]";
    return run({"ffmpeg",  "-v",   "error", "-nostdin", "-y",    "-filter_complex",
                graph,     "-map", "[v]",   "-c:v",     "mpeg4", "-q:v",
                "3",       "-g",   "25",    "-bf",      "0",     "-pix_fmt",
                "yuv420p", path},
               error);
}

bool makeSteady(const std::string& path, double seconds, int width, int height, std::string* error)
{
    // A plain colour with grain that changes every picture: nothing jumps.
    return run({"ffmpeg",
                "-v",
                "error",
                "-nostdin",
                "-y",
                "-f",
                "lavfi",
                "-i",
                format("color=c=0x406080:size=%dx%d:rate=25:duration=%g", width, height, seconds) +
                    ",noise=alls=12:allf=t",
                "-c:v",
                "mpeg4",
                "-q:v",
                "5",
                "-g",
                "25",
                "-bf",
                "0",
                "-pix_fmt",
                "yuv420p",
                path},
               error);
}

std::vector<double> cutTimes(const std::vector<double>& lengths)
{
    std::vector<double> times;
    double t = 0;
    // The end of the last scene is no cut: {3, 3, 3, 3} gives 3, 6 and 9. Writing i + 1 also keeps
    // an empty list from wrapping below zero.
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i) {
        t += lengths[i];
        times.push_back(t);
    }
    return times;
}

} // namespace cutclips
