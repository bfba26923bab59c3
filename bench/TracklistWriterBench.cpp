// The slideshow track list laid out again and written into the slideshow
// writer's two infile texts (the picture stream and the sound), for a show of
// 1,000 pictures with transitions and 50 titles, against building a TinyXML
// tree of the same shape directly and printing it, timed in the same run.
// Needs a display (Xvfb will do).
//
//   tracklist_writer_bench
//
// Prints the best times of both and their ratio (aim: 2 or less).
#include "BenchToolkit.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "halv/HalvernApp.h"
#include "halv/KenBurnsParams.h"
#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SkinManager.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/TracklistSlideshowXmlWriter.h"

#include <tinyxml.h>
#include <wx/app.h>
#include <wx/brush.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/pen.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
// fill and directTexts both take their shape from these two counts, so the list and the tree stay
// comparable. kPictures / kTitles is the step between titles, here 20. kTitles must not exceed
// kPictures: a step of 0 would keep the loop in fill from advancing and divide by zero in
// directTexts.
constexpr int kPictures = 1000;
constexpr int kTitles = 50;

// The show on the list: pictures of 5 s (moving), transitions of 2 s and a
// title over every 20th picture.
void fill(halv::CSlideshowTrackListBox& list, halv::CKenBurnsParams* motion)
{
    for (int i = 0; i < kPictures; ++i) {
        const auto picture = list.addPicture(wxFileName("/home/user/pictures/p.jpg"), 5, -1);
        picture->setKenBurnsParams(motion);
    }
    // The timed part needs the layout, not the picture contents, so requests started by adding the
    // items are called off before anything is measured.
    list.getResolver()->cancelAll();
    // Laid out with the default transition the list holds at this moment, whereas listTexts passes
    // its transition in.
    list.relayout(list.getDefaultTransition().get(), 5, 2, false, true);
    // A step of 7 s is 5 s of picture and 2 s of transition. Titles start 1 s into their picture
    // and last 3 s, so they end before its transition: picture 20 starts at 140 and its title runs
    // from 141 to 144.
    for (int i = 0; i < kPictures; i += kPictures / kTitles) {
        list.addSubtitle({graphics::CGraphicRectangle::create(graphics::CDoubleRect(10, 10, 60, 30),
                                                              *wxWHITE_PEN, *wxWHITE_BRUSH)},
                         i * 7.0 + 1, 3);
    }
}

// One timed run of the list side: lays the list out again, then produces both texts. The summed
// length goes back to main, which prints it next to the tree's so that a difference in the amount
// of text shows.
std::size_t listTexts(halv::CSlideshowTrackListBox& list, halv::CAnimationItem* transition,
                      halv::CMusicManager& music)
{
    list.relayout(transition, 5, 2, false, false);
    std::size_t bytes = 0;
    // The whole list is written in both passes, each time into a new writer, and the half that the
    // pass doesn't need is reset afterwards. The music comes from the manager, not the list, and
    // is added in the sound pass.
    for (const bool picture : {true, false}) {
        const auto writer = orvo::createObject<halv::CTracklistSlideshowXmlWriter>(false, *wxBLACK, true);
        list.writeTo(writer.get());
        if (picture) {
            writer->resetAudioTracklist(true);
        } else {
            writer->resetVideoTracklist(true);
            music.writeMusicItems(*writer);
        }
        bytes += writer->getInfileText().length();
    }
    return bytes;
}

// %g keeps six significant digits and drops trailing zeros, so 9.0 becomes "9" and 0.1375 stays as
// it is. The times here stay below 7,100 and are whole numbers, so none is rounded. The longest %g
// text fits easily into 32 characters.
void attribute(TiXmlElement& element, const char* name, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    element.SetAttribute(name, text);
}

TiXmlElement track(int index, double start, double duration)
{
    TiXmlElement t("track");
    attribute(t, "duration", duration);
    attribute(t, "start", start);
    t.SetAttribute("index", index);
    return t;
}

void param(TiXmlElement& filter, const char* kind, const char* name, const char* value)
{
    TiXmlElement p(kind);
    p.SetAttribute("name", name);
    p.SetAttribute("value", value);
    // InsertEndChild stores a deep copy, so the local may go out of scope. It also means an
    // element must be complete before it is inserted, as later changes to the local would not
    // reach the tree. A parameter is copied four times on its way up: into filter, track, list and
    // root.
    filter.InsertEndChild(p);
}

// The yardstick: builds and prints two documents of the show's shape with fixed values and no
// layout work. The flag in the loop conditions picks the content, so the picture loop is skipped
// in the sound pass and the song loop in the picture pass.
std::size_t directTexts()
{
    std::size_t bytes = 0;
    for (const bool picture : {true, false}) {
        TiXmlElement root("infile");
        TiXmlElement list(picture ? "videotracklist" : "audiotracklist");
        // The last picture starts at 999 * 7 = 6993 and is shown for 5 s, which gives 1000 * 7 - 2
        // = 6998.
        attribute(list, "duration", kPictures * 7.0 - 2);
        list.SetAttribute("id", picture ? "movietrack0" : "audiotrack0");
        for (int i = 0; picture && i < kPictures; ++i) {
            // With 9 s a picture's track reaches 2 s into the next one: picture 0 covers 0 to 9
            // and picture 1 starts at 7. Indexes run from -100000 to -99001 for pictures and from
            // 10000000 for titles, while transitions have 0.
            TiXmlElement t = track(-100000 + i, i * 7.0, 9);
            TiXmlElement f("filter");
            attribute(f, "duration", 9);
            f.SetAttribute("src", "kenburns/kenburns.render");
            param(f, "boolean", "enableshadow", "0");
            param(f, "float", "rotation", "0");
            param(f, "string", "color", "#000000");
            param(f, "uri", "first", "file:///home/user/pictures/p.jpg");
            for (const char* name : {"startx", "starty", "startz", "endx", "endy", "endz"})
                param(f, "float", name, "0.1375");
            t.InsertEndChild(f);
            list.InsertEndChild(t);
            if (i % (kPictures / kTitles) == 0) {
                // Each title becomes four tracks with the same index and time, so 50 titles add
                // 200 tracks.
                for (int k = 0; k < 4; ++k) {
                    TiXmlElement s = track(10000000 + i, i * 7.0 + 1, 3);
                    TiXmlElement g("filter");
                    attribute(g, "duration", 3);
                    g.SetAttribute("src", "fade/fade.render");
                    param(g, "string", "fadein", "true");
                    param(g, "string", "alphafade", "true");
                    s.InsertEndChild(g);
                    list.InsertEndChild(s);
                }
            }
            // Fills the gap between the 5 s of one picture and the start of the next: for i = 2 it
            // runs from 19 to 21, where picture 3 begins.
            TiXmlElement w = track(0, i * 7.0 + 5, 2);
            TiXmlElement g("filter");
            attribute(g, "duration", 2);
            g.SetAttribute("src", "crossfade/crossfade.render");
            w.InsertEndChild(g);
            list.InsertEndChild(w);
        }
        // Integer division: 7000 / 180 is 38, plus 1 gives 39 songs of 180 s, or 7020 s, enough to
        // cover the 6998 s of the show.
        for (int i = 0; !picture && i < kPictures * 7 / 180 + 1; ++i) {
            TiXmlElement t = track(i, i * 180.0, 180);
            TiXmlElement a("audio");
            attribute(a, "duration", 180);
            attribute(a, "starttime", 0);
            attribute(a, "fade-in", 1);
            attribute(a, "fade-out", 1);
            a.SetAttribute("src", "file:///home/user/music/song.mp3");
            t.InsertEndChild(a);
            list.InsertEndChild(t);
        }
        root.InsertEndChild(list);
        TiXmlPrinter printer;
        printer.SetIndent("\t");
        printer.SetLineBreak("\n");
        // Printing is part of the timed work, as the list side also ends with finished text.
        root.Accept(&printer);
        bytes += printer.Size();
    }
    return bytes;
}

// The best of the rounds: the machine's other load only ever adds time.
template <class F> double seconds(F&& run, int rounds)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int, char** argv)
{
    if (!startBenchToolkit(argv[0])) {
        return 1;
    }
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "tracklist_writer_bench";
    std::filesystem::create_directories(home);
    // Set after home was derived, since temp_directory_path reads TMPDIR itself and would now
    // answer with the folder inside. Both variables are set before the first halv call, so
    // whatever reads them later finds the private folder.
    setenv("TMPDIR", home.c_str(), 1);
    setenv("VELMORA_REGISTRY_DB", (home / "registry.db").c_str(), 1);
    // The skin folder and the plug-ins are asked of the application below, so the program folder
    // has to be in place first.
    halv::setProgramFolderOverride(wxFileName::DirName(VELMORA_DATA_DIR));
    halv::getSkinManager()->setSkinFolder(halv::getApp()->getSkinFolder());
    const orvo::P<halv::CPluginManager> plugins = halv::getApp()->getPluginManager();
    if (!plugins->loadPlugins()) {
        std::fprintf(stderr, "the plug-ins did not load\n");
        return 1;
    }
    {
        // The counted references of this block are released at its end, ahead of wxEntryCleanup.
        const orvo::P<halv::CAnimationItem> crossfade = orvo::dynamicCast<halv::CAnimationItem>(
            plugins->getAnimation(plugins->findAnimationByName("Crossfade")).get());
        const orvo::P<halv::CKenBurnsParams> motion = halv::CKenBurnsParams::create(4);
        motion->setStart(0.1, -0.125, 0.1375);
        const orvo::P<halv::CSlideDuration> settings = halv::createSlideDuration();
        settings->setRandomTransitions({});
        const orvo::P<halv::CMusicManager> music = halv::createMusicManager();
        music->addItem(orvo::createObject<halv::CMusicItem>("song", "/home/user/music/song.mp3", 180.0));
        // Windows are created with new and not deleted by hand: the frame goes through Destroy and
        // takes its child, the list, with it.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 300));
        auto* list = new halv::CSlideshowTrackListBox(frame, nullptr, settings.get(), music.get());
        list->SetSize(800, 300);
        list->relayout(crossfade.get(), 5, 2, false, true);
        fill(*list, motion.get());
        std::size_t written = 0, direct = 0;
        double writer = 1e30, tree = 1e30;
        // Three rounds of three runs give nine per side. Switching sides between rounds lets a
        // slow spell of the machine fall on both, and the minimum then discards it.
        for (int round = 0; round < 3; ++round) {
            writer =
                std::min(writer, seconds([&] { written = listTexts(*list, crossfade.get(), *music); }, 3));
            tree = std::min(tree, seconds([&] { direct = directTexts(); }, 3));
        }
        std::printf("relayout and list texts: %.2f ms (%zu bytes)\nTinyXML tree: %.2f ms (%zu bytes)\n"
                    "ratio: %.2f\n",
                    writer * 1000, written, tree * 1000, direct, writer / tree);
        frame->Destroy();
        // Runs while the settings, music and motion that the list was given still exist.
        wxTheApp->ProcessPendingEvents();
    }
    std::filesystem::remove_all(home);
    wxEntryCleanup();
    return 0;
}
