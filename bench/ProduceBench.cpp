// The frame's produce command against the encoding engine alone: a show of
// 20 pictures (3000 x 2000 JPEGs, 4 s each, 1 s crossfades, a slow zoom,
// music) is produced into a 1280 x 720 WMV file through
// CSlideshowHalvernFrame::produce (the wizard answered without a window),
// and the same two infile texts are encoded by the engine directly with the
// same records. The two run in turn for a few rounds in this process; the
// best of each is printed with their ratio (the frame should add close to
// nothing: 1.05 or less).
//
//   produce_bench [--pictures N] [--rounds R]
#include "BenchToolkit.h"
#include "PictureFixtures.h"

#include "halv/AppHelpers.h"
#include "halv/BitrateCalculator.h"
#include "halv/BrindeckFrame.h"
#include "halv/EncodeWizard.h"
#include "halv/HalvernApp.h"
#include "halv/HalvernPanel.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SkinManager.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/XmlWriter.h"
#include "halv/profile/MediaFormats.h"
#include "jux/jux.h"
#include "orvo/Pathes.h"
#include "wem/GraphBuilderFactory.h"
#include "wxutil/WxString.h"

#include "testsupport/TempDir.h"

#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Reads the bytes as UTF-8, the encoding of the paths built here as std::string. It is not the
// inverse of latin1 below, which gives one byte per character.
wxString wx(const std::string& text)
{
    return wxString::FromUTF8(text);
}

// The finished dialog (and anything else modal) is closed at once.
class CloseModals : public wxModalDialogHook {
public:
    // Registering here and unregistering in the destructor ties the hook to a scope: main declares
    // one object around each produce call, and modal dialogs outside that scope are not touched.
    CloseModals() { Register(); }
    ~CloseModals() override { Unregister(); }
    // With a return value other than wxID_NONE, wx skips showing the dialog and hands this value
    // to the caller of ShowModal. Otherwise the run would wait for a click, and the wait would
    // count in the measured time.
    int Enter(wxDialog*) override { return wxID_CANCEL; }
    void Exit(wxDialog*) override {}
};

// Both sides of the comparison go through here, so their profile and quality are the same and only
// the target file differs. The controls are looked up inside the pages, so the pages must exist
// before the call.
void setUpWizard(halv::CEncodeWizard& wizard, const std::string& target)
{
    // Without a selected format the profile step is skipped and the wizard keeps the profile it
    // has; quality and file name are still set.
    if (const orvo::P<halv::profile::IMediaFormat> format = wizard.getSelectedFormat()) {
        for (auto* panel : wizard.getProfilePanels(format.get())) {
            if (panel->getProfile() && panel->getProfile()->getTextId() == "halv.profile.wmv.hd720") {
                wxRadioButton* radio = panel->getRadioButton();
                // SetValue changes the button but sends no event, so the click is built and sent
                // by hand below; otherwise the handlers would not learn of the new choice.
                radio->SetValue(true);
                wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
                // An event made by hand names no sender, and a handler that asks for the event
                // object would get null.
                event.SetEventObject(radio);
                radio->ProcessWindowEvent(event);
                // Calls queued by the handlers run now, before the quality and the file name are
                // set, and not after them.
                wxTheApp->ProcessPendingEvents();
            }
        }
    }
    auto* slider = dynamic_cast<wxSlider*>(wizard.getQualityPage()->FindWindow("QualitySlider"));
    slider->SetValue(100);
    // Unlike the radio button, a wxTextCtrl sends its text event from SetValue itself, so none is
    // made by hand.
    dynamic_cast<wxTextCtrl*>(wizard.getFilePage()->FindWindow("FileEdit"))->SetValue(wx(target));
}

// The encoder's run takes a listener for its progress. This one does nothing, so the direct time
// holds no work for showing progress.
class NoListener : public wem::IGraphWorkListener {
public:
    void onGraphWork(wem::IEncoder*) override {}
};

// Turns the infile texts into the byte strings the engine's records take, one byte per character.
// Code points below 256 keep their value and the others become a question mark: U+00E9 gives the
// byte 0xE9, U+20AC gives '?'.
std::string latin1(const wxString& text)
{
    std::string bytes;
    for (const wxUniChar c : text) {
        bytes.push_back(c.GetValue() < 256 ? char(c.GetValue()) : '?');
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    int pictureCount = 20;
    int rounds = 3;
    // The loop stops before the last argument because an option needs a value after it; a trailing
    // "--rounds" is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--pictures") == 0) {
            // Two pictures are the least that give a transition. Text that is not a number counts
            // as 0 in atoi and so becomes 2.
            pictureCount = std::max(2, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    // Declared outside the inner block, so it outlives the frame and the encodes that work with
    // its files.
    testsupport::TempDir dir;
    // Comes before the toolkit and the application start, so that user folders looked up by either
    // already lie under the temporary folder.
    testsupport::usePrivateUserFolders(dir.path() / "user");
    if (!startBenchToolkit(argv[0])) {
        return 1;
    }
    int result = 0;
    {
        halv::setProgramFolderOverride(wxFileName::DirName(VELMORA_DATA_DIR));
        const orvo::P<halv::CHalvernApp>& app = halv::getApp();
        if (!app->onInit()) {
            std::fprintf(stderr, "the application did not start\n");
            return 1;
        }
        app->loadOutputProfiles();
        halv::getSkinManager()->setSkinFolder(app->getSkinFolder());
        halv::registerHalvernWindowClasses();
        // The same profile id that setUpWizard looks for among the wizard's radio buttons; change
        // both together.
        app->setLastSelectedProfile("halv.profile.wmv.hd720");

        // The show.
        wxString crossfade;
        const orvo::P<halv::CPluginManager> plugins = app->getPluginManager();
        // The loop does not stop at a match, so with several crossfades the last one is taken.
        for (int i = 0; i < plugins->getAnimationCount(); ++i) {
            if (plugins->getAnimation(i)->getTextId().Contains("crossfade")) {
                crossfade = plugins->getAnimation(i)->getTextId();
            }
        }
        halv::CXmlWriter writer(true, 2);
        writer.writeSetting("pictureduration", "4.000000");
        writer.writeSetting("transitionduration", "1.000000");
        writer.writeSetting("autolengthenabled", "false");
        writer.writeSetting("kenburnseffect", "true");
        writer.writeSetting("kennburnseffecttype", "kbet_zoomnoborder");
        writer.writeSetting("transition", crossfade);
        for (int i = 0; i < pictureCount; ++i) {
            const std::string path = dir.file("picture" + std::to_string(i) + ".jpg");
            // Two ramps and blocks of 100 pixels, shifted by 40 for each picture so that
            // neighbours differ. The mask wraps the sum: picture 19 at (2999, 1999) gives 760 +
            // (29 + 19) * 9 = 1192, stored as 168.
            fixtures::writeJpeg(path, 3000, 2000, [i](int x, int y) {
                return fixtures::Bgra{std::uint8_t(x * 255 / 3000), std::uint8_t(y * 255 / 2000),
                                      std::uint8_t((i * 40 + (x / 100 + y / 100) * 9) & 255), 255};
            });
            writer.addPicture(wx(path), 4, 0, true, nullptr);
            // Transitions stand only between pictures, so 20 pictures get 19 and the last has none
            // after it.
            if (i + 1 < pictureCount) {
                writer.addTransition(crossfade, 1, true, false);
            }
        }
        const std::string music = dir.file("music.mp3");
        // The length is fixed at 90 s whatever the picture count, and must agree with the 90
        // passed to addMusic. The single quotes keep a path with spaces in one piece for the
        // shell.
        const std::string make =
            "ffmpeg -v error -y -f lavfi -i sine=frequency=330:duration=90 -ac 2 -ar 44100 "
            "-c:a libmp3lame -b:a 128k '" +
            music + "'";
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "ffmpeg could not write the music\n");
            return 1;
        }
        writer.addMusic(wx(music), 90);
        const std::string project = dir.file("show.bdkprj");
        {
            const wxString document = writer.getDocumentText();
            // The buffer may point into the string itself, so the string is held in a variable
            // that lives longer than the buffer.
            const wxScopedCharBuffer text = document.utf8_str();
            // The stream is a temporary: it closes at the end of the statement, so the file is
            // complete before the frame loads it.
            std::ofstream(project, std::ios::binary) << std::string(text.data(), text.length());
        }

        auto* frame = new halv::CBrindeckFrame(nullptr);
        frame->initMenuBar();
        frame->Show();
        frame->loadProjectFile(wx(project), false);
        // Lets calls queued during the load run before the length and the infile texts are read.
        wxTheApp->ProcessPendingEvents();
        const double length = frame->getTrackList()->getTotalLength();

        // The engine alone over the frame's texts, with the records the
        // frame fills for the same wizard choices.
        wxString videoText;
        wxString audioText;
        frame->getInfileTexts(videoText, audioText);
        // Alternating rounds, the best of each side: one encode varies by a
        // few per cent from run to run.
        double directSeconds = 1e30;
        double frameSeconds = 1e30;
        std::string directTarget;
        std::string frameTarget;
        // A failed direct encode ends the loop, but the frame's half of that round still runs
        // first.
        for (int round = 0; round < rounds && result == 0; ++round) {
            directTarget = dir.file("direct" + std::to_string(round) + ".wmv");
            {
                auto* wizard = frame->createEncodeWizard(0);
                // setUpWizard searches the pages for their controls, so they are built first. This
                // wizard only supplies the bitrates and the quality; all of its work lies before
                // the clock starts.
                wizard->buildPages();
                setUpWizard(*wizard, directTarget);
                const orvo::P<halv::CBitrateCalculatorResult> bitrates = wizard->getBitrateResult();
                const double quality = wizard->getQuality();
                wizard->Destroy();
                if (!bitrates) {
                    std::fprintf(stderr, "no bitrate result\n");
                    return 1;
                }
                const orvo::P<halv::profile::IVideoQuality> video = bitrates->getVideoQuality();
                // Asks the frame's own rule for the number of passes. With a rule of its own the
                // bench could set one pass against two, and the ratio would mean nothing.
                const bool twoPass =
                    halv::CSlideshowHalvernFrame::isTwoPassEncode(video->getWidth(), quality);
                std::printf("profile: %dx%d, %d kbit/s, %s\n", video->getWidth(), video->getHeight(),
                            int(bitrates->getVideoBitrate()), twoPass ? "two passes" : "one pass");

                // The direct time takes in creating the context, loading the modules and
                // destroying the context, as well as the encode.
                const Clock::time_point start = Clock::now();
                JUXContext* context = nullptr;
                jux_create(&context);
                jux_loadPluginModule(context, "kvo_ffmpeg05.dll");
                jux_loadPluginModule(context, "kvo_wmf.dll");
                {
                    const std::string videoInfile = latin1(videoText);
                    const std::string audioInfile = latin1(audioText);
                    const std::string filters =
                        halv::filePathToStoredText(app->getFilterFolder().GetFullPath()).utf8_string();
                    const std::string animations =
                        halv::filePathToStoredText(app->getAnimationsFolder().GetFullPath()).utf8_string();
                    const orvo::P<orvo::IURI> target =
                        orvo::pathToURI(wxutil::fromWxString(wx(directTarget)));
                    const orvo::P<wem::IGraphBuilderFactory> factory =
                        wem::createGraphBuilderFactory(context, 0);
                    orvo::P<wem::IGraphBuilder> builder;
                    factory->createWmfGraphBuilder(builder, false, target.get(), twoPass);
                    wem::VideoEncoderInfo videoRecord;
                    wem::AudioEncoderInfo audioRecord;
                    halv::CSlideshowHalvernFrame::fillEncoderRecords(
                        *bitrates, videoInfile, audioInfile, filters, animations, videoRecord, audioRecord);
                    orvo::P<wem::IEncoder> encoder;
                    builder->build(encoder, {videoRecord}, {audioRecord}, 0);
                    NoListener listener;
                    if (!encoder->run(&listener)) {
                        std::fprintf(stderr, "the direct encode failed\n");
                        // No return here: the context must still be destroyed below. The failure
                        // reaches the caller through the exit code.
                        result = 1;
                    }
                }
                // The block above has ended, so the encoder, the builder and the factory have let
                // go of the context before it is destroyed.
                jux_destroy(context);
                directSeconds =
                    std::min(directSeconds, std::chrono::duration<double>(Clock::now() - start).count());
            }

            frameTarget = dir.file("frame" + std::to_string(round) + ".wmv");
            // The frame's command.
            halv::CSlideshowHalvernFrame::ProduceServices services = frame->getProduceServices();
            // The target is captured by reference and read when produce calls back. Returning true
            // stands for a wizard the user finished.
            services.runWizard = [&](halv::CEncodeWizard& wizard) {
                setUpWizard(wizard, frameTarget);
                return true;
            };
            frame->setProduceServices(services);
            {
                CloseModals close;
                const Clock::time_point start = Clock::now();
                frame->produce(0);
                frameSeconds =
                    std::min(frameSeconds, std::chrono::duration<double>(Clock::now() - start).count());
            }
        }
        // produce's success is judged by its file. Only the targets of the last round are checked,
        // since the two names are overwritten each round.
        const bool written =
            wxFileName::FileExists(wx(frameTarget)) && wxFileName::FileExists(wx(directTarget));
        std::printf("show: %d pictures, %.1f s\n", pictureCount, length);
        std::printf("produce through the frame: %.2f s\n", frameSeconds);
        std::printf("engine alone:              %.2f s\n", directSeconds);
        // For example, 21.0 s through the frame against 20.0 s for the engine prints 1.050.
        std::printf("ratio frame/engine:        %.3f%s\n", frameSeconds / directSeconds,
                    written ? "" : " (a file is missing)");
        if (!written) {
            result = 1;
        }
        // Destroy only schedules a top-level window for deletion; the next line lets wx carry it
        // out while it is still running.
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    // Stands after the inner block so that the windows, strings and pointers declared there are
    // gone before wx shuts down.
    wxEntryCleanup();
    return result;
}
