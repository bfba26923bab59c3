// Saving and loading a 1,000-picture project (999 transitions, 50 subtitles,
// 3 music files) through the project writer and reader, against
// wxXmlDocument's own load and save of the same text, in one run; then the
// GUI thread's CPU time over wall time while it waits one second for a
// worker in the one wait of long project work.
//
//   project_io_bench [--pictures N] [--rounds R]
//
// Prints the best time of each side, their ratios (project / wxXmlDocument)
// and the absolute times (goal: under 0.5 s each), then the waiting ratio
// (aim: below 0.05).
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicDummy.h"
#include "halv/SettingsReader.h"
#include "halv/StateResultSignal.h"
#include "halv/XmlWriter.h"

#include <wx/init.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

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

wxString writeProject(int pictures, const std::vector<orvo::P<graphics::CGraphicDocument>>& subtitles)
{
    halv::CXmlWriter writer(true, 2);
    writer.writeSetting("pictureduration", "5.000000");
    writer.writeSetting("transitionduration", "2.000000");
    writer.writeSetting("autolengthenabled", "false");
    writer.writeSetting("globalfadeinout", "true");
    writer.writeSetting("kenburnseffect", "false");
    writer.writeSetting("kennburnseffecttype", "kbet_none");
    writer.writeSetting("transition", "transition_crossfade");
    writer.setTitle("Bench");
    const halv::ProjectKenBurns motion{0.1, 0.2, 0.05, -0.1, 0, 0.1};
    for (int i = 0; i < pictures; ++i) {
        writer.addPicture(wxString::Format("/home/user/Pictures/holiday/IMG_%04d.jpg", i), 5,
                          (i % 4 - 1) * std::acos(0.0), true, i % 10 == 0 ? &motion : nullptr);
        if (i + 1 < pictures) {
            writer.addTransition("transition_crossfade", 2, true, i % 7 == 0);
        }
    }
    for (int i = 0; i < 3; ++i) {
        writer.addMusic(wxString::Format("/home/user/Music/track%d.mp3", i), 180 + i);
    }
    for (std::size_t i = 0; i < subtitles.size(); ++i) {
        writer.addSubtitle(double(i) * 7, 4, 0.5, 0, *subtitles[i]);
    }
    return writer.getDocumentText();
}

bool readProject(const wxString& text)
{
    auto reader = orvo::createObject<halv::CSettingsReader>();
    wxArrayString names;
    names.Add("transition_crossfade");
    reader->setTransitionNames(names);
    reader->setProjectXml(text);
    return reader->read() && reader->readDocuments();
}

} // namespace

int main(int argc, char** argv)
{
    int pictures = 1000;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--pictures") == 0) {
            pictures = std::max(2, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[++i]));
        }
    }
    wxInitializer wx;
    if (!wx.IsOk()) {
        std::fprintf(stderr, "wx did not start\n");
        return 1;
    }
    std::vector<orvo::P<graphics::CGraphicDocument>> subtitles;
    for (int i = 0; i < 50; ++i) {
        subtitles.push_back(subtitleDocument(i));
    }
    const wxString text = writeProject(pictures, subtitles);

    double save = 1e9, load = 1e9, xmlSave = 1e9, xmlLoad = 1e9;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        const wxString written = writeProject(pictures, subtitles);
        save = std::min(save, seconds(start));
        if (written != text) {
            std::fprintf(stderr, "the writer is not deterministic\n");
            return 1;
        }
        start = Clock::now();
        if (!readProject(text)) {
            std::fprintf(stderr, "the project did not read back\n");
            return 1;
        }
        load = std::min(load, seconds(start));

        start = Clock::now();
        wxXmlDocument document;
        wxStringInputStream in(text);
        document.Load(in, "UTF-8");
        xmlLoad = std::min(xmlLoad, seconds(start));
        start = Clock::now();
        wxString again;
        wxStringOutputStream out(&again, wxConvUTF8);
        document.Save(out, 1);
        xmlSave = std::min(xmlSave, seconds(start));
    }
    std::printf("project of %d pictures, %d transitions, 50 subtitles, 3 music files: %zu characters\n",
                pictures, pictures - 1, text.length());
    std::printf("save   %.4f s   wxXmlDocument save %.4f s   ratio %.2f\n", save, xmlSave, save / xmlSave);
    std::printf("load   %.4f s   wxXmlDocument load %.4f s   ratio %.2f\n", load, xmlLoad, load / xmlLoad);

    // The GUI thread waiting one second for a worker.
    orvo::P<halv::CStateResultSignal> result = orvo::createObject<halv::CStateResultSignal>();
    std::thread worker([&result] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        result->setDone();
    });
    const double cpuStart = threadCpuSeconds();
    const auto wallStart = Clock::now();
    halv::waitDispatchingEvents(result->getDoneSignal());
    const double wall = seconds(wallStart);
    const double cpu = threadCpuSeconds() - cpuStart;
    worker.join();
    std::printf("waiting %.3f s wall, %.4f s CPU: ratio %.4f\n", wall, cpu, cpu / wall);
    return 0;
}
