// Cost of the infile text operations against TinyXML's own parse of the same
// text, timed in the same run: the nesting measure that runs before every
// parse, the whole readVideoTracklistText, and writeVideoText.
//
//   media_infile_bench
//
// Each line gives the operation's time per text and its ratio to the parse.
#include "vantel/infilexml/InfileFilters.h"
#include "vantel/infilexml/InfileText.h"

#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace vantel::infilexml;
using Clock = std::chrono::steady_clock;

// A show of n pictures with Ken Burns parameters and transitions.
orvo::P<CInfile> makeShow(int pictures)
{
    orvo::P<CInfile> infile = newInfile();
    orvo::P<CVideoTracklist> video = infile->getVideoTracklist();
    for (int i = 0; i < pictures; ++i) {
        orvo::P<CFilter> picture = newFilter(5, "picture/moving.xml");
        picture->addParam(newBooleanParam("enableshadow", true).get());
        picture->addFloatParam("rotation", 0.0872665);
        picture->addStringParam("color", "#000000");
        picture->addParam(newUriParam("first", "file:///home/user/pictures/p.jpg").get());
        for (const char* name : {"startx", "starty", "startz", "endx", "endy", "endz"}) {
            picture->addFloatParam(name, 0.125 * i);
        }
        orvo::P<CTrack> track = newTrack(-100000 + i, 4.5 * i, 5.5);
        track->setItem(picture.get());
        video->addTrack(track.get());
        orvo::P<CFilter> wipe = newFilter(1, "quillet/wipe_rows.xml");
        wipe->addParam(newIntegerParam("countofitems", 8).get());
        orvo::P<CTrack> transition = newTrack(0, 4.5 * i + 4.5, 1);
        transition->setItem(wipe.get());
        video->addTrack(transition.get());
    }
    return infile;
}

template <class F> double secondsPerRun(int runs, F&& f)
{
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        f();
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / runs;
}

} // namespace

int main()
{
    orvo::P<CInfile> show = makeShow(500);
    const orvo::String text = show->writeVideoText();
    const orvo::String latin1 = text.toLatin1();
    const std::string bytes(static_cast<const char*>(latin1->getData()),
                            static_cast<size_t>(latin1->getDataSize()));
    const int runs = 20;

    const double parse = secondsPerRun(runs, [&] {
        TiXmlDocument document;
        document.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    });
    const double measure = secondsPerRun(runs, [&] { measureXmlNesting(bytes); });
    const double read = secondsPerRun(runs, [&] {
        orvo::P<CInfile> infile = newInfile();
        infile->readVideoTracklistText(text);
    });
    const double write = secondsPerRun(runs, [&] { show->writeVideoText(); });

    std::printf("infile text of %zu bytes (500 pictures, 500 transitions)\n", bytes.size());
    std::printf("%-28s %10.3f ms  ratio\n", "TinyXML parse (peer)", parse * 1e3);
    std::printf("%-28s %10.3f ms  %.3f\n", "nesting measure", measure * 1e3, measure / parse);
    std::printf("%-28s %10.3f ms  %.3f\n", "readVideoTracklistText", read * 1e3, read / parse);
    std::printf("%-28s %10.3f ms  %.3f\n", "writeVideoText", write * 1e3, write / parse);
    return 0;
}
