// The produce command: the encode wizard, then either the disc path (which
// prepares the disc description and writes nothing) or the file path (the
// codec modules of the chosen format, the encoder records, the encode in
// the status dialog on the GUI thread, the finished dialog's follow-ups).

#include "halv/BrindeckFrame.h"

#include "halv/AppHelpers.h"
#include "halv/BitrateCalculator.h"
#include "halv/DialogResources.h"
#include "halv/EncodeStatusDialog.h"
#include "halv/FinishedEncodingDialog.h"
#include "halv/HalvernApp.h"
#include "halv/MenuContentProducer.h"
#include "halv/SlideshowEncodeWizard.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/VantelEncodeProcess.h"
#include "halv/VantelEncodeStatusDialog.h"
#include "halv/WindowsMediaPlayerTool.h"
#include "halv/profile/MediaFormats.h"
#include "jux/jux.h"
#include "orvo/ISystem.h"
#include "orvo/IURI.h"
#include "orvo/Pathes.h"
#include "wem/EncoderInfo.h"
#include "wem/Error.h"
#include "wem/GraphBuilderFactory.h"
#include "winapi/kernel32.h"
#include "winapi/shell32.h"
#include "wxutil/LogManager.h"
#include "wxutil/WxString.h"
#include "yrk/discmenuxml/DiscMenuXml.h"

#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uri.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace halv {

using projectdialogs::localized;

namespace {

constexpr char kLogCategory[] = "halv";
// The longest disc menu content written into the log whole, in characters.
constexpr int kMaxLoggedContent = 1024 * 1024;

// One byte per character; what Latin-1 cannot hold becomes "?".
std::string latin1Bytes(const wxString& text)
{
    // Each input character gives exactly one byte, so the reserved length is exact. For example
    // U+00E9 becomes the byte 0xE9, while U+20AC, with a code above 255, becomes "?".
    std::string bytes;
    bytes.reserve(text.length());
    for (const wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        bytes.push_back(code < 256 ? char(code) : '?');
    }
    return bytes;
}

// The std::string is built from a plain char pointer, so the text ends at the first null character
// if it holds one.
std::string utf8(const wxString& text)
{
    return std::string(text.utf8_str().data());
}

// Call this only inside a catch block: the bare throw rethrows the exception being handled, and
// without one it ends the program. The handlers are tried from top to bottom, so the first
// matching type decides the text. Null texts from the error interfaces count as empty.
wxString describeCurrentException()
{
    try {
        throw;
    } catch (const IError& error) {
        return wxString::FromUTF8(error.getWhat() ? error.getWhat() : "") + ": " +
               wxString::FromUTF8(error.getString() ? error.getString() : "");
    } catch (const wem::IError& error) {
        return wxString::FromUTF8(error.getMessage() ? error.getMessage() : "");
    } catch (const std::exception& error) {
        return wxString::FromUTF8(error.what());
    } catch (...) {
        return "unknown error";
    }
}

// Callable from any error path, since a null application just drops the text.
void logError(const orvo::P<CHalvernApp>& app, const wxString& text)
{
    if (app) {
        app->logError(text);
    }
}

// Destroys a window once, whichever way the scope is left.
template <class T> class WindowHolder {
public:
    explicit WindowHolder(T* window) : m_window(window) {}
    ~WindowHolder() { reset(); }
    // Not copyable, because two holders of one window would each call Destroy() on it.
    WindowHolder(const WindowHolder&) = delete;
    WindowHolder& operator=(const WindowHolder&) = delete;
    T* get() const { return m_window; }
    T* operator->() const { return m_window; }
    // Clearing the pointer makes a second call do nothing. Callers can therefore destroy the
    // window early, at the point where the order matters, and leave the destructor to cover the
    // paths that throw.
    void reset()
    {
        if (m_window) {
            m_window->Destroy();
            m_window = nullptr;
        }
    }

private:
    T* m_window;
};

} // namespace

// Builds the table of calls that the produce methods make through m_produceServices. No lambda
// here captures the frame, so the table does not depend on the frame's lifetime, and a single
// entry can be replaced without touching the methods that use it.
CSlideshowHalvernFrame::ProduceServices CSlideshowHalvernFrame::defaultProduceServices()
{
    ProduceServices services;
    services.runWizard = [](CEncodeWizard& wizard) { return wizard.runWizard(); };
    services.writeDisc = [](wxWindow* parent, const DiscJob& job) {
        // The holder destroys the status window when start() returns or throws. The content is
        // passed as a raw pointer; the job keeps its reference for the length of the call.
        WindowHolder<CVantelEncodeStatusDialog> status(new CVantelEncodeStatusDialog(parent));
        status->start(job.drive, job.burnSpeed, job.content.get(), job.label, job.bluRay);
    };
    services.createContext = [] {
        JUXContext* context = nullptr;
        // An error code and a null context are treated alike, so whoever gets a context from here
        // need not test it for null.
        if (jux_create(&context) != 0 || !context) {
            throw CError(CError::kJuxError, "jux_create failed");
        }
        return context;
    };
    services.loadModule = [](JUXContext* context, const char* name) {
        return jux_loadPluginModule(context, name) != 0;
    };
    services.destroyContext = [](JUXContext* context) { jux_destroy(context); };
    services.shellExecute = [](const wxString& verb, const wxString& file, const wxString& folder) {
        // The UTF-16 strings are named locals because the pointers passed below must stay valid
        // until the call returns.
        const std::u16string verbText = wxutil::toUtf16(verb);
        const std::u16string fileText = wxutil::toUtf16(file);
        const std::u16string folderText = wxutil::toUtf16(folder);
        // ShellExecuteW returns a status disguised as a handle: values above 32 mean success, the
        // others are error codes. It is passed on as a number so that callers can compare it with
        // 32.
        return reinterpret_cast<std::intptr_t>(
            winapi::ShellExecuteW(nullptr, verbText.c_str(), fileText.c_str(), nullptr,
                                  folderText.empty() ? nullptr : folderText.c_str(), winapi::SW_SHOWNORMAL));
    };
    services.openDocument = [](const wxString& file, const wxString& folder) {
        const std::u16string fileText = wxutil::toUtf16(file);
        const std::u16string folderText = wxutil::toUtf16(folder);
        winapi::SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        // This flag asks for the handle of the started process, which then belongs to the caller
        // and has to be closed by it.
        info.fMask = winapi::SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = u"open";
        info.lpFile = fileText.c_str();
        info.lpDirectory = folderText.empty() ? nullptr : folderText.c_str();
        info.nShow = winapi::SW_SHOWNORMAL;
        winapi::ShellExecuteExW(&info);
        ProduceServices::OpenedDocument opened;
        // hInstApp uses the same scale as the result of ShellExecuteW, above 32 for success, so
        // the return value of the call itself is not needed.
        opened.result = reinterpret_cast<std::intptr_t>(info.hInstApp);
        if (info.hProcess) {
            // The handle is closed when the last copy of the exitCode function below is gone. If
            // the shell started no process of its own there is no handle, exitCode stays empty,
            // and playProducedFile() has nothing to watch.
            const std::shared_ptr<void> process(info.hProcess,
                                                [](void* handle) { winapi::CloseHandle(handle); });
            opened.exitCode = [process]() -> std::optional<int> {
                winapi::DWORD code = winapi::STILL_ACTIVE;
                // A timeout of 0 only asks and never blocks the GUI thread. The wait comes before
                // the exit code is read because a running process reports STILL_ACTIVE, which is
                // an ordinary number that a finished process could return too. No value means
                // "still running" or "the code could not be read".
                if (winapi::WaitForSingleObject(process.get(), 0) != winapi::WAIT_OBJECT_0 ||
                    !winapi::GetExitCodeProcess(process.get(), &code)) {
                    return std::nullopt;
                }
                return int(code);
            };
        }
        return opened;
    };
    services.runProgram = [](const wxArrayString& arguments, const wxString& folder) {
        if (arguments.empty()) {
            return false;
        }
        std::vector<const wchar_t*> argv;
        for (const wxString& argument : arguments) {
            argv.push_back(argument.wc_str());
        }
        // wxExecute finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        wxExecuteEnv environment;
        environment.cwd = folder;
        // An asynchronous wxExecute returns the process id, or 0 when the program could not be
        // started. True therefore says that it started, not that it succeeded.
        return wxExecute(argv.data(), wxEXEC_ASYNC, nullptr, &environment) > 0;
    };
    services.openBrowser = [](const wxString& address) { return wxLaunchDefaultBrowser(address); };
    services.playerPath = [] { return CWindowsMediaPlayerTool().getPlayerPath(); };
    return services;
}

// One pass is used only when both conditions hold. A width of 1280 with quality 0.6 gives one
// pass; 1280 with exactly 0.5, or 720 with any quality, gives two.
bool CSlideshowHalvernFrame::isTwoPassEncode(int videoWidth, double quality)
{
    return !(videoWidth >= 1280 && quality > 0.5);
}

// A null result is not an error: it tells produceFile() that the format does not go through the
// ffmpeg graph builder, and logLine is then empty. The audio codec matters for MPEG-2 only, where
// AC3 selects a muxer name of its own.
const char* CSlideshowHalvernFrame::ffmpegMuxerName(int formatType, int audioCodecType, wxString& logLine)
{
    switch (formatType) {
    case profile::kFormatAvi:
        logLine = "IMediaFormat::mf_avi";
        return "mux.avi";
    case profile::kFormatMpeg:
        logLine = "IMediaFormat::mf_mpeg";
        return "mux.mpeg1";
    case profile::kFormatMpeg2:
        if (audioCodecType == profile::kAudioAc3) {
            logLine = "IMediaFormat::mf_mpeg2_ac3";
            return "mux.mpeg2.ac3";
        }
        logLine = "IMediaFormat::mf_mpeg2";
        return "mux.mpeg2";
    default:
        logLine.clear();
        return nullptr;
    }
}

bool CSlideshowHalvernFrame::isWebAddress(const wxString& address)
{
    const wxString lower = address.Lower();
    const bool secure = lower.StartsWith("https://");
    if (!secure && !lower.StartsWith("http://")) {
        return false;
    }
    // Spaces, tabs, line ends and DEL are refused before wxURI parses the text; characters above
    // 0x7F pass this loop.
    for (const wxUniChar c : address) {
        if (c.GetValue() <= 0x20 || c.GetValue() == 0x7F) {
            return false;
        }
    }
    const wxURI uri(address);
    return uri.HasServer() && !uri.GetServer().empty();
}

// Both quality objects are used without a null test, so the caller must have checked them, as
// produceFile() does at its start. The text fields are set from c_str(); produceFile() declares
// the four strings in the same block as the records, before them, so that they outlive the
// records.
void CSlideshowHalvernFrame::fillEncoderRecords(const CBitrateCalculatorResult& bitrates,
                                                const std::string& videoInfile,
                                                const std::string& audioInfile, const std::string& filterBase,
                                                const std::string& animationBase,
                                                wem::VideoEncoderInfo& video, wem::AudioEncoderInfo& audio)
{
    const orvo::P<profile::IVideoQuality> videoQuality = bitrates.getVideoQuality();
    const orvo::P<profile::IAudioQuality> audioQuality = bitrates.getAudioQuality();
    const orvo::P<profile::IMediaParameter> videoParameters = videoQuality->getParameters();
    // The calculator's figure is multiplied by 1024 for the record. With 4000 the bitrate is
    // 4096000, the lower bound about 2867200 and the upper bound 8192000, twice the bitrate. The
    // product with 2048 fits 32 bits up to a figure of 1048575.
    const std::int32_t kbit = bitrates.getVideoBitrate();
    video.width = videoQuality->getWidth();
    video.height = videoQuality->getHeight();
    video.bitrate = kbit * 1024;
    // The two fields after the bitrate: the lower bound first.
    video.minBitrate = std::int32_t(video.bitrate * 0.7);
    video.maxBitrate = kbit * 2048;
    // A quality without parameters, or one lacking the entry, gives 0 here and in the next two
    // fields.
    video.vbvBufferSize = videoParameters ? videoParameters->getInt("vbvsize", 0) : 0;
    video.bFrameCount = videoParameters ? videoParameters->getInt("bframes", 0) : 0;
    video.gopSize = videoParameters ? videoParameters->getInt("gop", 0) : 0;
    // Rate and pixel aspect are fractions: 25/1 is 25 frames per second, 1/1 is square pixels.
    // They are fixed here and do not depend on the chosen profile.
    video.frameRateNum = 25;
    video.frameRateDen = 1;
    video.pixelAspectNum = 1;
    video.pixelAspectDen = 1;
    video.infile = videoInfile.c_str();
    video.baseUri = "file:///";
    video.filterBaseUri = filterBase.c_str();
    video.animationBaseUri = animationBase.c_str();
    // Taken over as the calculator gives it, without the factor of 1024 that the video figure
    // gets.
    audio.bitrate = bitrates.getAudioBitrate();
    audio.sampleRate = audioQuality->getSampleRate();
    audio.channelCount = audioQuality->getChannels();
    audio.pcmFramesPerPacket = 240;
    audio.baseUri = "file:///";
    audio.infile = audioInfile.c_str();
}

// The caller owns the returned window and must destroy it; produce() puts it into a WindowHolder.
// Without a track list the show counts as 0.0 long.
CEncodeWizard* CSlideshowHalvernFrame::createEncodeWizard(int preset)
{
    return new CSlideshowEncodeWizard(this, m_trackList ? m_trackList->getTotalLength() : 0.0, preset);
}

void CSlideshowHalvernFrame::onProduce(wxCommandEvent& event)
{
    int preset = 0;
    // A variant's preset is its distance from kProduceId, so the numbering of these ids must keep
    // that distance meaningful. An event with an id outside the range runs the wizard with preset
    // 0.
    if (event.GetId() >= kProduceVariant1Id && event.GetId() <= kProduceVariant3Id) {
        preset = event.GetId() - kProduceId;
    }
    produce(preset);
}

// Runs one produce command from start to end. Autosave and preview stop first, and each way out,
// including the two that throw, restarts the autosave timer. Errors are logged here and then
// passed on to the caller.
void CSlideshowHalvernFrame::produce(int preset)
{
    if (m_autosaveTimer) {
        m_autosaveTimer->Stop();
    }
    if (m_previewPanel) {
        m_previewPanel->stop();
    }
    CEncodeWizard* created = nullptr;
    // Creation has its own handler because no holder exists yet: there is no window to destroy,
    // only the timer to restart.
    try {
        created = createEncodeWizard(preset);
    } catch (...) {
        logError(m_app, "produce: " + describeCurrentException());
        restartAutosaveTimer();
        throw;
    }
    WindowHolder<CEncodeWizard> wizard(created);
    try {
        wizard->buildPages();
        // False means that the wizard was not completed; control then falls through to the common
        // cleanup below.
        if (m_produceServices.runWizard(*wizard.get())) {
            bool go = true;
            // Asked only after the wizard is completed. Cancelling the warning drops the whole
            // produce command, though the cleanup still runs.
            if (m_app->hasPoorAudioDecoder()) {
                go = wxMessageBox(
                         localized("halv.CEncodeWizard.win7mp3warning.message",
                                   "Please note that your current audio codec could result in poor "
                                   "audio quality. For a better quality install another audio codec "
                                   "or refer to the support."),
                         localized("halv.CEncodeWizard.win7mp3warning.caption", "Poor audio decoder found"),
                         wxOK | wxCANCEL | wxICON_WARNING, this) != wxCANCEL;
            }
            if (go) {
                if (wizard->isDvdTarget() || wizard->isBlurayTarget()) {
                    produceDisc(*wizard.get());
                } else {
                    produceFile(*wizard.get());
                }
            }
        }
    } catch (...) {
        logError(m_app, "produce: " + describeCurrentException());
        // Destroyed by hand so that the wizard is gone before autosave starts again; the holder's
        // destructor would act only after the timer had been restarted.
        wizard.reset();
        restartAutosaveTimer();
        throw;
    }
    wizard.reset();
    restartAutosaveTimer();
}

// Errors are logged and end here, unlike in produceFile(), so produce() sees a normal return
// either way. This also guarantees that the frame disabled at the start is enabled again at the
// end.
void CSlideshowHalvernFrame::produceDisc(CEncodeWizard& wizard)
{
    Enable(false);
    // Declared outside the try block so that the cleanup can see it. If an error comes before the
    // path is assigned, IsOk() is false and nothing is deleted.
    wxFileName jobFolder;
    try {
        const int drive = wizard.getDriveSelection();
        const double burnSpeed = wizard.getBurnSpeed();
        const wxString label = wizard.getDiscLabel();
        const bool addMenu = wizard.isAddMenuChecked();
        const bool pal = wizard.isPalSelected();
        jobFolder = m_app->getUniqueTempPath();
        const bool bluRay = wizard.isBlurayTarget();
        // The wizard's format choice is consulted for Blu-ray only; for DVD the value is always
        // false.
        const bool formatPanel = bluRay ? wizard.isProfileFormatSelected() : false;
        // Title and menu choice are remembered before the content is made, so they are kept even
        // if a later step fails.
        m_app->setLastDiscTitle(label);
        m_app->setLastAddMenuState(addMenu);

        wxString videoText;
        wxString audioText;
        getInfileTexts(videoText, audioText);
        const bool wide = m_app->getAspectRatio() == 1;
        const orvo::String video = wxutil::fromWxString(videoText);
        const orvo::String audio = wxutil::fromWxString(audioText);
        const orvo::String discTitle = discTitleOfLabel(label);
        // Both producers share a base class, so the code below need not know which one it has.
        // Only the menu variant receives the job folder and the disc title.
        const orvo::P<CMenuContentProducerBase> producer =
            addMenu ? orvo::P<CMenuContentProducerBase>(orvo::createObject<CMenuContentProducer>(
                          pal, bluRay, formatPanel, wide, video, audio, jobFolder, discTitle))
                    : orvo::P<CMenuContentProducerBase>(orvo::createObject<CNoMenuContentProducer>(
                          pal, bluRay, formatPanel, wide, video, audio));
        const orvo::P<yrk::discmenuxml::CContent> content = producer->produce();
        // One log line: the printer's line ends go, those inside texts are
        // escaped. Large contents (page pictures) only give their size.
        const orvo::String contentText = content->toString().replace("\n", "");
        const int contentLength = contentText->getLength();
        // The limit is inclusive: 1048576 characters are still logged whole, one more leaves just
        // the count.
        m_app->logText(contentLength <= kMaxLoggedContent
                           ? "disc menu content: " + wxutil::toWxString(contentText)
                           : wxString::Format("disc menu content: %d characters", contentLength));
        DiscJob job;
        job.drive = drive;
        job.burnSpeed = burnSpeed;
        job.content = content;
        job.label = label;
        job.bluRay = bluRay;
        job.jobFolder = jobFolder;
        // The job folder is deleted right after this call, so the service must be done with the
        // files in it when it returns.
        m_produceServices.writeDisc(this, job);
    } catch (...) {
        logError(m_app, "produce disc: " + describeCurrentException());
    }
    if (jobFolder.IsOk()) {
        // The deletion has its own try block: if it fails, that is logged and the frame still gets
        // enabled.
        try {
            const orvo::P<orvo::IURI> folder = orvo::pathToURI(wxutil::fromWxString(jobFolder.GetFullPath()));
            orvo::getSystem()->deleteFolderTree(folder.get());
        } catch (...) {
            logError(m_app, "produce disc: " + describeCurrentException());
        }
    }
    Enable(true);
}

// Chooses a graph builder by format, encodes in the status dialog, then offers the follow-ups. The
// release order matters throughout: encoder, builder and process go before the JUX context they
// were made with, and the status window outlives the process object that was given a pointer to
// it.
void CSlideshowHalvernFrame::produceFile(CEncodeWizard& wizard)
{
    const orvo::P<profile::IProfile> chosenProfile = wizard.getSelectedProfile();
    const orvo::P<profile::IMediaFormat> format = wizard.getSelectedFormat();
    const orvo::P<CBitrateCalculatorResult> bitrates = wizard.getBitrateResult();
    // Checked before any window or context exists, so this throw leaves nothing to release. The
    // code below and fillEncoderRecords() rely on these objects not being null.
    if (!chosenProfile || !format || !bitrates || !bitrates->getVideoQuality() ||
        !bitrates->getAudioQuality()) {
        throw CError(CError::kInternalError, "produce: the wizard chose no profile");
    }
    const wxFileName target(wizard.getTargetFile());
    const double quality = wizard.getQuality();
    const bool upload = wizard.isUploadToService();
    const std::int64_t expectedSize = wizard.getExpectedFileSize();

    const orvo::P<orvo::IURI> targetUri = orvo::pathToURI(wxutil::fromWxString(target.GetFullPath()));
    const orvo::P<orvo::IURI> tempUri =
        orvo::pathToURI(wxutil::fromWxString(m_app->getTempFolder().GetPathWithSep()));

    WindowHolder<CEncodeStatusDialog> status(new CEncodeStatusDialog(this));
    // The frame is disabled only after this call. If it throws, the holder destroys the status
    // window and the frame is still usable.
    JUXContext* context = m_produceServices.createContext();
    Enable(false);

    bool success = false;
    // Filled only after a successful upload. Otherwise it stays empty, and the browser choice
    // would then be refused by isWebAddress().
    wxString resultText;
    {
        // These three live in a block of their own so that, on the normal path, they are released
        // at its closing brace, before destroyContext() runs. The handler below has to clear them
        // by hand for the same reason.
        orvo::P<wem::IGraphBuilder> builder;
        orvo::P<wem::IEncoder> encoder;
        orvo::P<CVantelEncodeProcess> process;
        try {
            auto load = [&](const char* name) {
                // A module that fails to load ends the encode with an exception carrying its name;
                // there is no attempt to go on without it.
                if (!m_produceServices.loadModule(context, name)) {
                    throw CError(CError::kJuxError, wxString::Format("jux_loadPluginModule \"%s\"", name));
                }
            };
            // Loaded for each format, also for those that later add a module of their own.
            load("kvo_ffmpeg05.dll");
            const int type = format->getType();
            if (type == profile::kFormatWmv) {
                load("kvo_wmf.dll");
            }
            const orvo::P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context, 0);

            std::vector<wxString> lines;
            lines.push_back(wxString::FromUTF8(format->getText()));
            const orvo::P<profile::IVideoQuality> videoQuality = bitrates->getVideoQuality();
            const orvo::P<profile::IAudioQuality> audioQuality = bitrates->getAudioQuality();
            const bool twoPass = isTwoPassEncode(videoQuality->getWidth(), quality);

            // Only the first audio entry of the profile decides the muxer. A profile without one
            // counts as kAudioOther, so MPEG-2 then takes "mux.mpeg2" and not the AC3 variant.
            const orvo::P<profile::IAudio> firstAudio = chosenProfile->getAudio(0);
            wxString formatLine;
            if (const char* muxer = ffmpegMuxerName(
                    type, firstAudio ? firstAudio->getType() : profile::kAudioOther, formatLine)) {
                lines.push_back(formatLine);
                factory->createFfmpegGraphBuilder(builder, false, targetUri.get(), muxer, tempUri.get(),
                                                  twoPass);
            } else if (type == profile::kFormatWmv) {
                const CWindowsMediaPlayerTool player;
                m_app->logInfo(wxString::Format("WMP Version: %s", player.getVersionText()));
                // The encoder is built in: only a registered player older
                // than version 9 gets the hint.
                if (m_produceServices.playerPath().IsOk() && player.getFileVersion().major < 9) {
                    // Only information: the WMF graph builder is created below whatever the user
                    // has seen here.
                    wxMessageBox(
                        localized("halv.CSlideshowHalvernFrame.wmp9error.message",
                                  "Windows Media Player is missing on your system or is older than "
                                  "Windows Media Player 9. Please install at least Windows Media Player "
                                  "9 for WMV encoding."),
                        localized("halv.CSlideshowHalvernFrame.wmp9error.title", "Windows Media Player"),
                        wxOK | wxICON_INFORMATION, this);
                }
                lines.push_back("IMediaFormat::mf_wmv");
                factory->createWmfGraphBuilder(builder, false, targetUri.get(), twoPass);
            } else if (type == profile::kFormatM2ts) {
                load("kvo_m2tsmux.dll");
                lines.push_back("IMediaFormat::mf_m2ts");
                factory->createBlurayM2TSGraphBuilder(builder, false, targetUri.get(), tempUri.get(),
                                                      twoPass);
            } else {
                // The builder stays null, so the block below is skipped, success stays false and
                // the method ends without the finished dialog.
                logError(m_app, wxString::Format("produce: no encoder for the format type %d", type));
            }

            if (builder) {
                wxString videoText;
                wxString audioText;
                getInfileTexts(videoText, audioText);
                // The input texts go into the records as Latin-1 bytes, the folder bases below as
                // UTF-8.
                const std::string videoInfile = latin1Bytes(videoText);
                const std::string audioInfile = latin1Bytes(audioText);
                const std::string filterBase =
                    utf8(filePathToStoredText(m_app->getFilterFolder().GetFullPath()));
                const std::string animationBase =
                    utf8(filePathToStoredText(m_app->getAnimationsFolder().GetFullPath()));
                const double showLength = m_trackList ? m_trackList->getTotalLength() : 0.0;
                // Receives the show's length and the pass count next to the status window. It is
                // set as the video record's listener, which has to happen before build() takes the
                // record.
                process = createVantelEncodeProcess(status.get(), twoPass, showLength);

                wem::VideoEncoderInfo video;
                wem::AudioEncoderInfo audio;
                fillEncoderRecords(*bitrates, videoInfile, audioInfile, filterBase, animationBase, video,
                                   audio);
                video.listener = process;

                lines.push_back("Videoprofile:");
                lines.push_back(
                    wxString::Format("   Bitrate=%d, MaxBitrate=%d, WidthxHeight=%dx%d, VBVSize=%d, "
                                     "BFrames=%d",
                                     video.bitrate, video.maxBitrate, video.width, video.height,
                                     video.vbvBufferSize, video.bFrameCount));
                lines.push_back("Audioprofile:");
                lines.push_back(wxString::Format("   Bitrate=%d, Samplerate=%d, Channels=%d", audio.bitrate,
                                                 audio.sampleRate, audio.channelCount));
                // The lines were gathered along the way and are written together here, after the
                // records hold their final numbers. Without a log manager they are dropped.
                if (const orvo::P<wxutil::ILogManager> log = m_app->getLogManager()) {
                    log->logInfo(kLogCategory, "Selectedprofile");
                    for (const wxString& line : lines) {
                        log->log(kLogCategory, line);
                    }
                }

                const orvo::P<profile::IMediaParameter> formatParameters = format->getParameters();
                // Empty when the format has no parameters or no such entry.
                const wxString portalKey = wxString::FromUTF8(
                    formatParameters ? formatParameters->getString("portaluploaderkey", "") : std::string());
                builder->build(encoder, {video}, {audio}, 0);
                // The wizard is read once more here, for the account and the texts of the upload,
                // so it has to stay alive until the encode has ended.
                success = status->runEncoding(builder.get(), encoder.get(), targetUri.get(), expectedSize,
                                              twoPass, upload, portalKey, wizard.getServiceUsername(),
                                              wizard.getServicePassword(), wizard.getServiceTitle(),
                                              wizard.getServiceDescription(), wizard.getServiceKeywords());
                if (success && upload) {
                    // Must be read now, because the status window is destroyed below.
                    resultText = status->getResultText();
                }
            }
        } catch (...) {
            // Clear these before destroyContext(); the factory and the records were local to the
            // try block and are already gone.
            encoder = nullptr;
            builder = nullptr;
            process = nullptr;
            Enable(true);
            status.reset();
            m_produceServices.destroyContext(context);
            throw;
        }
    }
    m_produceServices.destroyContext(context);
    status.reset();
    Enable(true);

    // Also the way out when no builder was made. The failure is not turned into an exception, so
    // produce() just cleans up.
    if (!success) {
        return;
    }
    int choice = CFinishedEncodingDialog::kNone;
    {
        // The braces destroy the finished dialog before its choice is carried out, since a choice
        // may open further windows.
        WindowHolder<CFinishedEncodingDialog> finished(new CFinishedEncodingDialog(this, resultText));
        choice = finished->getChoice();
    }
    runFinishedChoice(choice, target, resultText);
}

// The address matters for the browser choice only. kNone and unknown values do nothing.
void CSlideshowHalvernFrame::runFinishedChoice(int choice, const wxFileName& target, const wxString& address)
{
    switch (choice) {
    case CFinishedEncodingDialog::kNewProject:
        // If the user keeps the changes, the current project stays open.
        if (askToDiscardChanges()) {
            newProject();
        }
        break;
    case CFinishedEncodingDialog::kOpenProject: {
        // Sends the frame the same menu event as the load command, so loading takes the usual
        // handler. ProcessWindowEvent() handles it at once, before this method returns.
        wxCommandEvent load(wxEVT_MENU, kLoadProjectId);
        load.SetEventObject(this);
        ProcessWindowEvent(load);
        break;
    }
    case CFinishedEncodingDialog::kOpenFolder: {
        // The desktop's opener shows a folder; it knows no "explore" verb.
        const wxString folder = target.GetPath();
        if (m_produceServices.shellExecute("open", folder, folder) <= 32) {
            logError(m_app, "produce: the folder could not be opened");
        }
        break;
    }
    case CFinishedEncodingDialog::kPlayFile:
        playProducedFile(target);
        break;
    case CFinishedEncodingDialog::kOpenBrowser:
        if (isWebAddress(address)) {
            m_produceServices.openBrowser(address);
        } else {
            logError(m_app, "produce: the service's answer is not an http or https address; ignored");
        }
        break;
    default:
        break;
    }
}

namespace {

// Why the desktop's opener did not open a file, from its shell-execute result
// or its exit code.
wxString openerFailure(bool started, int code)
{
    // xdg-open: 3 no program for the file; 4 the program failed. A result
    // of 31: no opener at all.
    if ((started && code == 3) || (!started && code == winapi::SE_ERR_NOASSOC)) {
        // Reached in two ways: a started opener ended with exit code 3, or the start itself failed
        // with SE_ERR_NOASSOC.
        return localized("halv.CSlideshowHalvernFrame.playfailed.noprogram",
                         "No program on this computer is set up to play files of this kind.");
    }
    wxString text = localized("halv.CSlideshowHalvernFrame.playfailed.openerfailed",
                              "The program that opens files reported an error (code %CODE%).");
    // The number is filled in after localization, so a translation can place %CODE% wherever its
    // sentence needs it.
    text.Replace("%CODE%", wxString::Format("%d", code));
    return text;
}

// Together with the count below this watches the opener for 200 ms times 150, about 30 seconds.
constexpr int kOpenerPollMilliseconds = 200;
constexpr int kOpenerPolls = 150;

} // namespace

// Tries the desktop's opener first and playWithPlayer() when that fails. The opener may fail only
// after it has started, so its exit code is then polled by a timer, which keeps the GUI free.
void CSlideshowHalvernFrame::playProducedFile(const wxFileName& target)
{
    ProduceServices::OpenedDocument opened =
        m_produceServices.openDocument(target.GetFullPath(), target.GetPath());
    if (opened.result <= 32) {
        playWithPlayer(target, openerFailure(false, int(opened.result)));
        return;
    }
    // There is no process to watch, so the file counts as opened.
    if (!opened.exitCode) {
        return;
    }
    // Timer and binding are made once and reused; binding again for each file would run the
    // handler several times per tick.
    if (!m_openerTimer) {
        m_openerTimer = std::make_unique<wxTimer>(this, kOpenerTimerId);
        Bind(wxEVT_TIMER, &CSlideshowHalvernFrame::onOpenerTimer, this, kOpenerTimerId);
    }
    // Replaces a watch that may still be running for an earlier file, so only the latest file is
    // followed. The poll count must restart with it, or the new file would get just the rest of
    // the old time.
    m_openerExitCode = std::move(opened.exitCode);
    m_openerTarget = target;
    m_openerPolls = 0;
    m_openerTimer->Start(kOpenerPollMilliseconds);
}

void CSlideshowHalvernFrame::onOpenerTimer(wxTimerEvent&)
{
    // A missing function counts as exit code 0, which ends the watch quietly.
    const std::optional<int> code = m_openerExitCode ? m_openerExitCode() : std::optional<int>(0);
    // The count goes up only while there is no exit code. Polls 1 to 149 return here; the 150th
    // falls through and ends the watch without a code.
    if (!code && ++m_openerPolls < kOpenerPolls) {
        return;
    }
    // Still running at the end: it plays, or waits for the user.
    m_openerTimer->Stop();
    // Dropped before the fallback below, whose message box handles events while it is open. With
    // the timer stopped first, no further tick can come in then. The exit code was already copied.
    m_openerExitCode = nullptr;
    if (code && *code != 0) {
        playWithPlayer(m_openerTarget, openerFailure(true, *code));
    }
}

// The last resort for playing the file. The given reason is shown if no player is installed; if
// there is one but it cannot be started, that replaces the reason.
void CSlideshowHalvernFrame::playWithPlayer(const wxFileName& target, const wxString& reason)
{
    wxString why = reason;
    const wxFileName player = m_produceServices.playerPath();
    // The path may be set although the program is gone from the disk, hence the second test.
    if (player.IsOk() && player.FileExists()) {
        wxArrayString arguments;
        arguments.Add(player.GetFullPath());
        arguments.Add("/play");
        arguments.Add(target.GetFullPath());
        if (m_produceServices.runProgram(arguments, player.GetPath())) {
            return;
        }
        why = localized("halv.CSlideshowHalvernFrame.playfailed.player",
                        "The media player could not be started.");
    }
    wxString message = localized("halv.CSlideshowHalvernFrame.playfailed.message",
                                 "The video file \"%FILE%\" could not be played.\n\n%REASON%");
    // Both placeholders are filled in after localization, so translations may order them freely.
    message.Replace("%FILE%", target.GetFullPath());
    message.Replace("%REASON%", why);
    logError(m_app, "produce: the video file \"" + target.GetFullPath() + "\" could not be played: " + why);
    wxMessageBox(message,
                 localized("halv.CSlideshowHalvernFrame.playfailed.title", "Play the produced video file"),
                 wxOK | wxICON_WARNING, this);
}

} // namespace halv
