// Saving and loading projects through the project writer and reader, in one
// run:
//  1. shows of 1,000, 10,000 and 100,000 track items (pictures with a
//     transition between each two): time per item of the save and the load,
//     the largest figure over the 1,000 one (aim: at most 1.5), and the
//     ratio against TinyXML alone writing the same XML and parsing it;
//  2. projects of 32 MiB whose settings hold values of 1 KiB, 64 KiB and
//     1 MiB: load time per MiB (linear in the file: the same at every
//     length) against TinyXML's parse of the same text, and the time to
//     refuse one attribute of 10 MB;
//  3. 1,000 pictures, 999 transitions, 50 subtitles and 3 music files
//     against wxXmlDocument's own load and save of the same text;
//  4. the GUI thread's CPU time over wall time while it waits one second
//     for a worker in the one wait of long project work (aim: below 0.05).
//
//   project_io_bench [--rounds R] [--largest N]
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicDummy.h"
#include "halv/AppHelpers.h"
#include "halv/SettingsReader.h"
#include "halv/StateResultSignal.h"
#include "halv/VantelHandler.h"
#include "halv/XmlWriter.h"

#include <tinyxml.h>
#include <wx/init.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

// Wall time since the given point; the steady clock does not jump when the system time is set.
double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of the rounds.
double best(int rounds, const std::function<void()>& work)
{
    // A start value above any real round, so the first one replaces it. With no rounds it would be
    // returned as it is, which is why main keeps the count at 1 or more.
    double fastest = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        work();
        fastest = std::min(fastest, seconds(start));
    }
    return fastest;
}

// Counts the processor time of the calling thread alone, so a sleeping thread adds almost nothing
// and other threads do not show. Only the difference of two calls on the same thread is of use.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Three titles in a 160 x 90 box, centred at x = 20, 50 and 80. Each is 40 wide and the step is
// 30, so neighbours overlap by 10. The names carry both numbers, as in "title 7.2", so they differ
// across the documents.
orvo::P<graphics::CGraphicDocument> subtitleDocument(int index)
{
    orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    document->setContentBox(graphics::CDoubleRect(0, 0, 160, 90));
    for (int i = 0; i < 3; ++i) {
        orvo::P<graphics::CGraphicElement> element = graphics::CGraphicDummy::create();
        element->setName(wxString::Format("title %d.%d", index, i));
        element->setCenter(graphics::CDoublePoint(20 + i * 30, 45));
        element->setSize(graphics::CDoubleSize(40, 20));
        document->addElement(element);
    }
    return document;
}

// Shared by both writers, so the same six numbers go into both texts.
const halv::ProjectKenBurns kMotion{0.1, 0.2, 0.05, -0.1, 0, 0.1};

// Six digits with leading zeros keep the paths equally long up to 999,999 (42 gives
// IMG_000042.jpg), so the cost per item does not grow with the size of the show through longer
// names.
wxString picturePath(int i)
{
    return wxString::Format("/home/user/Pictures/holiday/IMG_%06d.jpg", i);
}

// acos(0) is a quarter turn in radians, and the factor runs through -1, 0, 1, 2. Pictures have
// even numbers only, so in the projects they alternate between -1 and 1 quarter turn.
double rotation(int i)
{
    return (i % 4 - 1) * std::acos(0.0);
}

// writeWithTinyXml spells out the same settings and title by hand; a change here needs the same
// change there.
void writeSettings(halv::CXmlWriter& writer)
{
    writer.writeSetting("pictureduration", "5.000000");
    writer.writeSetting("transitionduration", "2.000000");
    writer.writeSetting("transition", "transition_crossfade");
    writer.setTitle("Bench");
}

// Items alternate: picture, transition, picture, ...
wxString writeProject(int items, const std::vector<orvo::P<graphics::CGraphicDocument>>& subtitles)
{
    // A new writer for each call, so every timed save builds the document from the start.
    halv::CXmlWriter writer(true, 2);
    writeSettings(writer);
    for (int i = 0; i < items; ++i) {
        // items counts pictures and transitions together: 1999 gives 1,000 pictures and 999
        // transitions, while 1000 gives 500 of each and ends on a transition.
        if (i % 2 == 0) {
            // As only even numbers get here, every tenth picture carries a motion.
            writer.addPicture(picturePath(i), 5, rotation(i), true, i % 20 == 0 ? &kMotion : nullptr);
        } else {
            // Odd multiples of 7 (7, 21, 35) set the last flag, which makes it every seventh
            // transition.
            writer.addTransition("transition_crossfade", 2, true, i % 7 == 0);
        }
    }
    for (int i = 0; i < 3; ++i) {
        writer.addMusic(wxString::Format("/home/user/Music/track%d.mp3", i), 180 + i);
    }
    // The caller makes the subtitle documents beforehand, so a timed save covers writing them but
    // not building them.
    for (std::size_t i = 0; i < subtitles.size(); ++i) {
        writer.addSubtitle(double(i) * 7, 4, 0.5, 0, *subtitles[i]);
    }
    return writer.getDocumentText();
}

// Six decimals, the form the settings above use as well: 5 becomes "5.000000".
std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// LinkEndChild takes over the new element, so the tree deletes it and callers must not. The
// returned pointer is good for as long as the document lives.
TiXmlElement* add(TiXmlNode& parent, const char* name)
{
    return parent.LinkEndChild(new TiXmlElement(name))->ToElement();
}

// The same XML as writeProject without subtitles, built and printed by
// TinyXML alone; file names take the same stored form.
std::string writeWithTinyXml(int items)
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = add(document, "halvern");
    root->SetAttribute("slideshow", "true");
    root->SetAttribute("version", "2");
    // Both elements are linked before either is filled: their order in the file is fixed here,
    // although the settings are filled first.
    TiXmlElement* tracks = add(*root, "tracks");
    TiXmlElement* settings = add(*root, "settings");
    const char* const values[][2] = {{"pictureduration", "5.000000"},
                                     {"transitionduration", "2.000000"},
                                     {"transition", "transition_crossfade"}};
    for (const auto& [key, value] : values) {
        TiXmlElement* setting = add(*settings, "setting");
        setting->SetAttribute("key", key);
        setting->SetAttribute("value", value);
    }
    // One numbering runs through the tracks and on into the music: with 1000 items the tracks take
    // 0 to 999 and the music files 1000 to 1002.
    int index = 0;
    for (int i = 0; i < items; ++i) {
        if (i % 2 == 0) {
            TiXmlElement* picture = add(*tracks, "picture");
            picture->SetAttribute("filename", halv::filePathToStoredText(picturePath(i)).utf8_string());
            picture->SetAttribute("duration", number(5));
            picture->SetAttribute("index", index++);
            picture->SetAttribute("rotation", number(rotation(i)));
            picture->SetAttribute("autoresizable", "true");
            // This condition and the one for manualtransition below repeat those of writeProject
            // and must stay equal to them, or the two texts drift apart.
            if (i % 20 == 0) {
                TiXmlElement* motion = add(*picture, "kenburns");
                const std::pair<const char*, double> parts[] = {
                    {"startx", kMotion.startX}, {"starty", kMotion.startY}, {"startz", kMotion.startZ},
                    {"endx", kMotion.endX},     {"endy", kMotion.endY},     {"endz", kMotion.endZ}};
                for (const auto& [name, value] : parts) {
                    TiXmlElement* part = add(*motion, "float");
                    part->SetAttribute("name", name);
                    // TinyXML chooses the number format here, not number() above, so these values
                    // need not have six decimals.
                    part->SetDoubleAttribute("value", value);
                }
            }
        } else {
            TiXmlElement* transition = add(*tracks, "transition");
            transition->SetAttribute("name", "transition_crossfade");
            transition->SetAttribute("duration", number(2));
            transition->SetAttribute("index", index++);
            transition->SetAttribute("autoresizable", "true");
            transition->SetAttribute("manualtransition", i % 7 == 0 ? "true" : "false");
        }
    }
    TiXmlElement* music = add(*root, "musicitems");
    for (int i = 0; i < 3; ++i) {
        TiXmlElement* entry = add(*music, "music");
        entry->SetAttribute(
            "filename",
            halv::filePathToStoredText(wxString::Format("/home/user/Music/track%d.mp3", i)).utf8_string());
        entry->SetAttribute("duration", number(180 + i));
        entry->SetAttribute("index", index++);
    }
    // Written although it stays empty; writeProject is compared without subtitles.
    add(*root, "subtitles");
    TiXmlElement* display = add(*root, "display-system");
    display->SetAttribute("norm", "pal");
    display->SetAttribute("aspect-ratio", "16:9");
    TiXmlElement* title = add(*root, "title");
    title->SetAttribute("default", "");
    title->SetAttribute("name", "Bench");
    TiXmlPrinter printer;
    // Indentation counts in the text size that main compares, so this step matters for more than
    // looks.
    printer.SetIndent(" ");
    document.Accept(&printer);
    return printer.Str();
}

// Each call makes a new reader, so no round gains from an earlier one. The transition names, the
// binding and the text are set before reading starts, and readDocuments runs only if read
// succeeded. The error text is fetched in both cases.
bool readProject(const wxString& text, wxString* error = nullptr)
{
    auto reader = orvo::createObject<halv::CSettingsReader>();
    wxArrayString names;
    // The one transition name that writeProject uses.
    names.Add("transition_crossfade");
    reader->setTransitionNames(names);
    reader->setMediaBinding(nullptr);
    reader->setProjectXml(text);
    const bool read = reader->read() && reader->readDocuments();
    if (error) {
        *error = reader->getErrorText();
    }
    return read;
}

// Builds the whole tree and frees it again within the call, so both are in the measured time.
// Nothing is made of the content, which leaves the bare cost of the XML.
bool parseWithTinyXml(const std::string& bytes)
{
    TiXmlDocument document;
    document.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return !document.Error();
}

// Settings whose values are `length` characters, about 32 MiB in all.
wxString projectWithLongValues(std::size_t length)
{
    halv::CXmlWriter writer(true, 2);
    writer.setTitle("Long values");
    // 32 MiB is 33,554,432 bytes: values of 1,024 give 32,768 settings, 65,536 give 512, and
    // 1,048,575 give 32 after rounding down. Tags and keys come on top, so the text is somewhat
    // larger. The length must not be 0.
    const std::size_t count = (std::size_t(32) << 20) / length;
    // The letter needs no escaping and is one byte in UTF-8, so the length in characters is also
    // the length in the file.
    const wxString value('v', length);
    for (std::size_t i = 0; i < count; ++i) {
        writer.writeSetting(wxString::Format("key%zu", i), value);
    }
    return writer.getDocumentText();
}

// Ends the process from inside a timed lambda, where a return could not stop main.
void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

} // namespace

// Wrong results, such as a project that does not read back, end the run with 1. The aims for speed
// are printed, not enforced, so a slow run still returns 0.
int main(int argc, char** argv)
{
    int rounds = 3;
    int largest = 100000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) {
            // The increment steps over the value, so it is not looked at as an option.
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--largest") == 0) {
            // At least 1000, so that the first row exists; the closing ratios divide by it.
            largest = std::max(1000, std::atoi(argv[++i]));
        }
    }
    // Starts wx without running an application loop and shuts it down when main returns.
    wxInitializer wx;
    if (!wx.IsOk()) {
        fail("wx did not start");
    }

    std::printf("1. items (pictures and transitions), time per item\n");
    std::printf("%9s %11s %11s %8s %11s %11s %8s\n", "items", "save us", "TinyXML", "ratio", "load us",
                "TinyXML", "ratio");
    double firstSave = 0, firstLoad = 0, lastSave = 0, lastLoad = 0;
    // Steps by ten, so a limit between two steps is not measured itself: --largest 50000 ends with
    // the row for 10,000.
    for (int items = 1000; items <= largest; items *= 10) {
        const wxString text = writeProject(items, {});
        const std::string bytes = text.utf8_string();
        // Guards the comparison: the peer's text must have between 99 and 102 per cent of the
        // bytes, so for 1,000,000 bytes from 990,000 to 1,020,000. Whole-number products avoid
        // rounding.
        const std::size_t peerSize = writeWithTinyXml(items).size();
        // TinyXML ends an empty element with " />": one byte more.
        if (peerSize * 100 < bytes.size() * 99 || peerSize * 100 > bytes.size() * 102) {
            fail("the TinyXML text is not the same XML");
        }
        const double save = best(rounds,
                                 [&] {
                                     // Every round is compared with the first text, which also
                                     // uses the result. The comparison is part of the measured
                                     // time.
                                     if (writeProject(items, {}) != text) {
                                         fail("the writer is not deterministic");
                                     }
                                 }) /
                            items;
        const double peerSave = best(rounds, [&] { writeWithTinyXml(items); }) / items;
        const double load = best(rounds,
                                 [&] {
                                     if (!readProject(text)) {
                                         fail("the project did not read back");
                                     }
                                 }) /
                            items;
        const double peerLoad = best(rounds, [&] { parseWithTinyXml(bytes); }) / items;
        std::printf("%9d %11.3f %11.3f %8.2f %11.3f %11.3f %8.2f\n", items, save * 1e6, peerSave * 1e6,
                    save / peerSave, load * 1e6, peerLoad * 1e6, load / peerLoad);
        if (items == 1000) {
            firstSave = save;
            firstLoad = load;
        }
        lastSave = save;
        lastLoad = load;
    }
    // When only the 1,000 row ran, first and last are the same figures and both ratios print as
    // 1.00.
    std::printf("largest over 1,000 per item: save %.2f, load %.2f (aim: at most 1.5)\n",
                lastSave / firstSave, lastLoad / firstLoad);

    std::printf("\n2. 32 MiB of settings, load time per MiB\n");
    std::printf("%12s %10s %10s %8s\n", "value bytes", "ms/MiB", "TinyXML", "ratio");
    double shortest = 0, longest = 0;
    for (std::size_t length : {std::size_t(1) << 10, std::size_t(64) << 10, std::size_t(1) << 20}) {
        // The bound is on the whole attribute: one byte less than 1 MiB fits.
        const wxString text = projectWithLongValues(length == (std::size_t(1) << 20) ? length - 1 : length);
        const std::string bytes = text.utf8_string();
        // Measured from the real text, tags and keys included, so the short values with their many
        // settings are not charged for bytes left uncounted.
        const double mib = double(bytes.size()) / double(1 << 20);
        const double load = best(rounds,
                                 [&] {
                                     wxString error;
                                     if (!readProject(text, &error)) {
                                         fail("the long values did not read");
                                     }
                                 }) /
                            mib;
        const double peer = best(rounds, [&] { parseWithTinyXml(bytes); }) / mib;
        std::printf("%12zu %10.2f %10.2f %8.2f\n", length, load * 1e3, peer * 1e3, load / peer);
        if (length == 1024) {
            shortest = load;
        }
        // Overwritten on each turn, so the figure for the longest values is left after the loop.
        longest = load;
    }
    std::printf("1 MiB values over 1 KiB values per MiB: %.2f (linear: about 1)\n", longest / shortest);
    {
        // The document is well formed and small apart from the one value, so its length is what
        // the reader has to refuse. Ten million characters lie far above the 1 MiB bound.
        const wxString wide =
            "<?xml version=\"1.0\"?>\n<halvern slideshow=\"true\" version=\"2\"><title name=\"" +
            wxString('x', 10000000) + "\"/></halvern>\n";
        wxString error;
        // Here a successful read is the failure. One round is enough, as the time is printed
        // without a ratio.
        const double refused = best(1, [&] {
            if (readProject(wide, &error)) {
                fail("a 10 MB attribute was read");
            }
        });
        std::printf("one attribute of 10 MB refused in %.3f s: %s\n", refused, error.utf8_string().c_str());
    }

    std::printf("\n3. 1,000 pictures, 999 transitions, 50 subtitles, 3 music files\n");
    std::vector<orvo::P<graphics::CGraphicDocument>> subtitles;
    for (int i = 0; i < 50; ++i) {
        subtitles.push_back(subtitleDocument(i));
    }
    const wxString text = writeProject(1999, subtitles);
    const double save = best(rounds, [&] { writeProject(1999, subtitles); });
    const double load = best(rounds, [&] {
        if (!readProject(text)) {
            fail("the project did not read back");
        }
    });
    // Kept outside the lambdas because the save below writes what the last load left in it; the
    // load has to run first.
    wxXmlDocument document;
    const double xmlLoad = best(rounds, [&] {
        wxStringInputStream in(text);
        document.Load(in, "UTF-8");
    });
    const double xmlSave = best(rounds, [&] {
        wxString again;
        wxStringOutputStream out(&again, wxConvUTF8);
        document.Save(out, 1);
    });
    std::printf("%zu characters\n", text.length());
    std::printf("save   %.4f s   wxXmlDocument save %.4f s   ratio %.2f\n", save, xmlSave, save / xmlSave);
    std::printf("load   %.4f s   wxXmlDocument load %.4f s   ratio %.2f\n", load, xmlLoad, load / xmlLoad);

    // The GUI thread waiting one second for a worker.
    orvo::P<halv::CStateResultSignal> result = orvo::createObject<halv::CStateResultSignal>();
    // The worker holds the signal by reference, so main must join it before the signal goes out of
    // scope.
    std::thread worker([&result] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        result->setDone();
    });
    const double cpuStart = threadCpuSeconds();
    const auto wallStart = Clock::now();
    // Returns once the worker has set the signal. A wait that polled without pause would burn
    // about one second of CPU and bring the ratio near 1; a blocking one stays near 0.
    halv::waitDispatchingEvents(result->getDoneSignal());
    const double wall = seconds(wallStart);
    const double cpu = threadCpuSeconds() - cpuStart;
    // Needed even though the signal has come: destroying a thread object that is still joinable
    // ends the program.
    worker.join();
    std::printf("\n4. waiting %.3f s wall, %.4f s CPU: ratio %.4f\n", wall, cpu, cpu / wall);
    return 0;
}
