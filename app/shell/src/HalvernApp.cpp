/*
 * Builds and owns the application object that the rest of the program reaches through getApp: its
 * folders, settings, language, help, log and service objects. The constructor resolves and checks
 * the folders first, because the services created after them take those paths; a missing required
 * folder ends it with a CError. onInit then loads what needs a finished object: catalogues,
 * element factories, themes and the XRC resources. A log manager arrives later through
 * setLogManager, and until then the log methods do nothing. The destructor takes things down so
 * that global pointers and the cleanup thread end before the objects they use.
 */
#include "halv/HalvernApp.h"

#include "HelpController.h"
#include "HelpPageFilter.h"

#include "common/dialog/wx/SkinManager.h"
#include "graphics/SkinManager.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/components/AcquireImageDialog.h"
#include "graphics/components/View.h"
#include "halv/AppHelpers.h"
#include "halv/Error.h"
#include "halv/JUXVideoManager.h"
#include "halv/PluginManager.h"
#include "halv/PreviewServices.h"
#include "halv/SkinElementFactory.h"
#include "halv/TarvelHandler.h"
#include "halv/ThemeManager.h"
#include "halv/VantelHandler.h"
#include "halv/VantelJUXVideoServices.h"
#include "halv/profile/MediaFormatsLoader.h"
#include "orvo/Random.h"
#include "orvo/Singleton.h"
#include "tovrin/data/ElementFactory.h"
#include "tovrin/data/ModelLog.h"
#include "tovrin/data/Volume.h"
#include "vantel/wx/preview/App.h"
#include "vantel/wx/preview/SkinManager.h"
#include "winapi/kernel32.h"
#include "winapi/shell32.h"
#include "winapi/winmm.h"
#include "wxutil/LanguageInfo.h"
#include "wxutil/LocaleManager.h"
#include "wxutil/LogManager.h"
#include "wxutil/WxString.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace halv {

namespace {

const char kLogCategory[] = "halv";

wxString fromU16(const char16_t* text)
{
    return wxutil::toWxString(orvo::String::fromUTF16Text(text));
}

// A special folder of the shell; empty when the call fails.
wxString specialFolder(int csidl)
{
    char16_t buffer[winapi::MAX_PATH + 1] = {};
    if (!winapi::SUCCEEDED(
            winapi::SHGetFolderPathW(nullptr, csidl, nullptr, winapi::SHGFP_TYPE_CURRENT, buffer))) {
        return wxString();
    }
    return fromU16(buffer);
}

wxString tempPath()
{
    char16_t buffer[winapi::MAX_PATH + 1] = {};
    const winapi::DWORD length = winapi::GetTempPathW(winapi::MAX_PATH + 1, buffer);
    // GetTempPathW returns 0 on failure, and the size it needs when the buffer is too small. In
    // both cases the buffer holds no usable path.
    if (length == 0 || length > winapi::MAX_PATH) {
        return wxString();
    }
    return fromU16(buffer);
}

wxFileName folderName(const wxString& path)
{
    // An empty path stays an invalid file name; DirName on it would not mark the folder as
    // unknown.
    return path.empty() ? wxFileName() : wxFileName::DirName(path);
}

wxFileName subFolder(const wxFileName& folder, const wxString& name)
{
    wxFileName result(folder);
    result.AppendDir(name);
    return result;
}

// GetPath leaves off the trailing separator. The check in checkPrivateFolder relies on that,
// because lstat on a path ending in a slash would follow a link.
std::string utf8Path(const wxFileName& folder)
{
    // The buffer points into the text's own conversion: keep the text alive.
    const wxString text = folder.GetPath();
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// A folder only this user may enter: an existing one must be a real folder
// of this user (a link is refused); wider permissions are narrowed to 0700.
void checkPrivateFolder(const wxFileName& folder)
{
    const std::string path = utf8Path(folder);
    struct stat info {};
    // lstat looks at the link itself, so a link to a folder fails the S_ISDIR test below.
    if (::lstat(path.c_str(), &info) != 0) {
        return; // ensureFolderExists reports it
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        throw CError(CError::kCouldNotCreateDirectory,
                     wxString::Format("directory \"%s\" is not a private folder", folder.GetFullPath()));
    }
    // The mask 077 covers group and others: 0755 leaves 055 and is narrowed, 0700 leaves 0 and
    // needs no chmod. Only the owner may change the mode, which the test above has settled.
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        throw CError(CError::kCouldNotCreateDirectory,
                     wxString::Format("directory \"%s\" is not a private folder", folder.GetFullPath()));
    }
}

// Only the part below the folder counts. With the folder "/data/.app/profile", the file "a/b.xml"
// in it is visible although ".app" lies above, while ".old/b.xml" is hidden.
bool isHiddenBelow(const wxString& path, const wxString& folder)
{
    wxFileName relative(path);
    relative.MakeRelativeTo(folder);
    if (relative.GetFullName().StartsWith(".")) {
        return true;
    }
    for (const wxString& dir : relative.GetDirs()) {
        if (dir.StartsWith(".")) {
            return true;
        }
    }
    return false;
}

// A help window outlives a controller that is deleted first and then
// reports its own end to the freed controller; so the window goes first, at
// once, while the controller can still hear of it.
void destroyHelpController(std::unique_ptr<wxHtmlHelpController>& controller)
{
    if (controller) {
        if (wxHtmlHelpWindow* window = controller->GetHelpWindow()) {
            delete wxGetTopLevelParent(window);
        }
    }
    // By now the window is gone, so nothing is left that could report to the freed controller.
    controller.reset();
}

// Guards programFolderOverride, which one thread may set while another creates the application.
std::mutex g_programFolderLock;

wxFileName& programFolderOverride()
{
    // A local static is built on first use, so a caller that runs during static initialisation
    // still finds a constructed object.
    static wxFileName folder;
    return folder;
}

} // namespace

CHalvernApp::CHalvernApp(const wxFileName& programFolder)
{
    m_programFolder = wxFileName::DirName(programFolder.GetPath());
    // An absolute path keeps all derived folders valid when the working directory changes later.
    m_programFolder.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);

    m_skinFolder = requiredFolder("skins/default");
    ensureFolderExists(m_skinFolder);
    m_animationsFolder = requiredFolder("animations");
    ensureFolderExists(m_animationsFolder);

    // This also fails the constructor when the folder is not private to the user, before any
    // service is created.
    makeTempFolder();

    m_profileFolder = requiredFolder("profile");
    ensureFolderExists(m_profileFolder);
    m_filterFolder = requiredFolder("filter");
    ensureFolderExists(m_filterFolder);
    m_languageFolder = requiredFolder("lang");
    ensureFolderExists(m_languageFolder);
    m_themesFolder = requiredFolder("themes");
    ensureFolderExists(m_themesFolder);
    // The disc movies' extractor settings and theme files use these.
    const orvo::P<tovrin::data::CPathManager>& paths = tovrin::data::getPathManager();
    paths->setFirstFolder(m_filterFolder);
    paths->setSecondFolder(m_animationsFolder);
    paths->setThemeFolder(m_themesFolder);

    const wxString userData = specialFolder(winapi::CSIDL_APPDATA);
    // A failed shell call leaves the user data folder unset and does not stop the start.
    if (!userData.empty()) {
        m_userDataFolder = subFolder(wxFileName::DirName(userData), "Corvanta Velmora");
        if (!m_userDataFolder.DirExists()) {
            m_userDataFolder.Mkdir(0700, wxPATH_MKDIR_FULL);
        }
    }

    m_settings.setLastProjectFolder(wxFileName::DirName(wxGetHomeDir()));
    m_settings.setLastMusicFolder(folderName(specialFolder(winapi::CSIDL_MYMUSIC)));
    m_settings.setLastAddFileFolder(folderName(specialFolder(winapi::CSIDL_MYPICTURES)));
    m_settings.setLastEncodedFileSaveDir(wxFileName::DirName(wxGetHomeDir()));

    const std::u16string systemCode = wxutil::getSystemLanguageCode().getText();
    wxString language = wxutil::fromUtf16(systemCode);
    // The system's code goes into settings and later into file names, so anything but a plain code
    // is replaced first.
    if (!isSafeLanguageCode(language)) {
        language = "en-us";
    }
    m_settings.setLanguageCode(language);
    localeManager()->setLanguage(language, true);
    // Needs the language folder and the language code set above to find the book.
    createHelpController();

    // The handler takes the application itself as its display settings, although the constructor
    // is still running.
    m_vantelHandler = createVantelHandler(*this);
    m_tarvelHandler = getTarvelDummyHandler();
    m_poorAudioDecoder = false;

    m_random = createRandomNumberGenerator();
    m_pluginManager = createPluginManager();
    m_pluginManager->setFolders(m_animationsFolder, m_filterFolder);
    m_themeManager = createThemeManager(m_themesFolder);
    // Seeded from the clock so that runs differ; getUniqueTempPath draws its names from this
    // generator.
    m_random->seed(winapi::timeGetTime());

    m_miscFolder = requiredFolder("misc");

    const wxFileName artFolder = requiredFolder("skins/graphics");
    ensureFolderExists(artFolder);
    graphics::CSkinManager::getInstance()->setArtFolder(artFolder);
    const wxFileName previewSkins = requiredFolder("skins/wxpreview");
    ensureFolderExists(previewSkins);
    previewSkinManager()->setSkinPath(previewSkins);
    commonSkinManager()->setFolder(requiredFolder("skins/common"));

    m_menuThemeFolder = subFolder(m_themesFolder, "menu");
    m_defaultMenuThemeFile = wxFileName(m_menuThemeFolder.GetPath(), "simplemenu.tovrintheme");

    m_focusWindow = 0;
    m_videoManager = createJUXVideoManager();
    // Comes last because the services take the vantel handler and the video manager created above.
    registerVideoServices();
}

void CHalvernApp::registerVideoServices()
{
    auto services =
        std::make_unique<CVantelJUXVideoServices>(m_vantelHandler, m_videoManager, m_logManager.get());
    // The new services are published before the assignment below destroys the old ones, so the
    // global pointer does not refer to a deleted object in between.
    setJUXVideoServices(services.get());
    m_videoServices = std::move(services);
}

CHalvernApp::~CHalvernApp()
{
    // The model log holds a plain pointer taken from this manager, so it is cleared before the
    // manager is let go below.
    if (m_logManager) {
        tovrin::data::setModelLog(nullptr);
    }
    destroyHelpController(m_helpController);
    // Cleared only while it still points to this object's services; a pointer registered by
    // someone else stays.
    if (getJUXVideoServices() == m_videoServices.get()) {
        setJUXVideoServices(nullptr);
    }
    // The services were given the handler, the video manager and the log, so they go before all
    // three.
    m_videoServices.reset();
    // The thread belongs to the video manager's work and has to stop before the manager is
    // released.
    if (m_videoManager && m_videoManager->isCleanupThreadRunning()) {
        m_videoManager->stopCleanupThread();
    }
    m_videoManager.release();
    m_logManager.release();
    m_tarvelHandler.release();
    m_themeManager.release();
    m_pluginManager.release();
    m_vantelHandler.release();
    m_random.release();
    m_mediaFormats.release();
}

// Splits at each slash and appends the parts as folders, so "skins/default" adds "skins" and then
// "default". It only builds the path; a caller that depends on the folder must pass it to
// ensureFolderExists.
wxFileName CHalvernApp::requiredFolder(const wxString& relative) const
{
    wxFileName folder(m_programFolder);
    for (const wxString& part : wxSplit(relative, '/')) {
        folder.AppendDir(part);
    }
    return folder;
}

void CHalvernApp::makeTempFolder()
{
    const wxString systemTemp = tempPath();
    if (systemTemp.empty()) {
        throw CError(CError::kFileNotReadable, "directory \"kvo_tmp\" does not exist");
    }
    m_tempFolder = subFolder(wxFileName::DirName(systemTemp), "kvo_tmp");
    const std::string path = utf8Path(m_tempFolder);
    // mkdir sets the mode as it creates the folder, so there is no moment with wider access.
    // EEXIST is accepted because the check below decides whether the existing folder may be used;
    // after any other error the call inside throws if there is no folder.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        ensureFolderExists(m_tempFolder);
    }
    checkPrivateFolder(m_tempFolder);
    // Catches a folder that lstat could not find, a case checkPrivateFolder passes over in
    // silence.
    ensureFolderExists(m_tempFolder);
}

void CHalvernApp::ensureFolderExists(const wxFileName& folder) const
{
    // An invalid name counts as missing, so an unset folder fails in the same way as an absent
    // one.
    if (!folder.IsOk() || !wxDir::Exists(folder.GetPath())) {
        throw CError(CError::kFileNotReadable,
                     wxString::Format("directory \"%s\" does not exist", folder.GetFullPath()));
    }
}

// --- Initialisation, language, help, XRC

bool CHalvernApp::onInit()
{
    // The result is ignored: a missing translation does not stop the start. Only loadXrc decides
    // whether initialisation succeeds.
    loadCatalogues();
    previewSkinManager()->setOverrideFolder(m_skinFolder);
    registerElementFactories();
    graphics::components::installAcquireImageDialog();
    // The packages' documents may hold elements of the factories above.
    m_themeManager->setLogManager(m_logManager.get());
    m_themeManager->loadThemes();
    // The log is lent for the loading only, so the theme manager keeps no plain pointer to it that
    // could outlive the manager.
    m_themeManager->setLogManager(nullptr);
    return loadXrc();
}

void CHalvernApp::registerElementFactories()
{
    // Once per process, in this order: the animation factory, the disc
    // model's factory (with the disc model), the skin factory.
    static std::once_flag once;
    // The lambda captures nothing, so the registrations do not depend on which application object
    // runs first.
    std::call_once(once, [] {
        graphics::registerElementFactory(createAnimationFactory().get());
        graphics::registerElementFactory(orvo::createObject<tovrin::data::CGraphicElementFactory>().get());
        graphics::registerElementFactory(createSkinElementFactory().get());
    });
}

bool CHalvernApp::loadCatalogues()
{
    static const char* const kModules[][2] = {
        {"Halvern", "Halvern-"},   {"Sarnic", "Sarnic-"}, {"Gandrik", "Gandrik-"},
        {"graphics", "graphics-"}, {"orvo", "orvo-"},     {"wxwidgets", "wxwidgets-"},
        {"common", "common-"},
    };
    const orvo::P<wxutil::CLocaleManager>& manager = localeManager();
    for (const auto& module : kModules) {
        // Each row holds the catalogue name and then the file prefix, but the call takes the
        // prefix first.
        manager->addCatalogue(m_languageFolder.GetPath(), module[1], module[0]);
    }
    // The constructor set the language before any catalogue was added, so it is set again for the
    // new ones to take effect.
    return manager->setLanguage(getLanguage(), true);
}

void CHalvernApp::setLanguage(const wxString& code)
{
    // The code is stored as given. The help book depends on it, so the controller is rebuilt,
    // which also closes an open help window.
    m_settings.setLanguageCode(code);
    localeManager()->setLanguage(code, true);
    createHelpController();
}

void CHalvernApp::createHelpController()
{
    // Books are zip files read through wx's archive file system; their pages
    // are HTML whatever MIME type the system gives ".htm".
    static std::once_flag helpHandlers;
    // wx keeps both handlers in global lists and takes ownership of them, so adding them again for
    // each language change would pile up duplicates.
    std::call_once(helpHandlers, [] {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        wxHtmlWindow::AddFilter(new CHelpPageFilter);
    });

    destroyHelpController(m_helpController);
    m_helpController = std::make_unique<CHelpController>();
    // A code from outside becomes part of the file name only when it is a
    // plain language code.
    const wxString code = getLanguage();
    // The English book is the default. For "de-de" the name tried is "Halvern-de-de.htb", used
    // only if that file exists.
    wxFileName book(m_languageFolder.GetPath(), "Halvern-en-us.htb");
    if (isSafeLanguageCode(code)) {
        const wxFileName own(m_languageFolder.GetPath(), "Halvern-" + code + ".htb");
        if (own.FileExists()) {
            book = own;
        }
    }
    {
        // A missing English book shows when a topic is opened.
        wxLogNull quiet;
        m_helpController->Initialize(book.GetFullPath());
    }
    m_helpFile = book;
}

void CHalvernApp::showHelpTopic(const wxString& topic)
{
    wxString page = topic;
    // Page files use underscores: the topic "disc-menu" opens "disc_menu.htm".
    page.Replace("-", "_");
    m_helpController->Display(page + ".htm");
}

bool CHalvernApp::loadXrc()
{
    // The program's own classes before wx's handlers;
    // graphics::components::CModalFrameXmlHandler joins them once the element
    // dialogs exist.
    wxXmlResource* resources = wxXmlResource::Get();
    resources->AddHandler(new graphics::components::CViewXmlHandler);
    resources->InitAllHandlers();
    const wxFileName file(m_skinFolder.GetPath(), "halv.xrc");
    bool loaded = false;
    {
        // Silences wx's own messages inside this block only; the failure is logged and shown once
        // below.
        wxLogNull quiet;
        // The existence test comes first, so Load is not tried on a missing file.
        loaded = file.FileExists() && resources->Load(file.GetFullPath());
    }
    if (!loaded) {
        logError("could not load " + file.GetFullPath());
        wxMessageBox("Error loading XRC file", wxMessageBoxCaptionStr, wxOK | wxCENTRE, nullptr);
        return false;
    }
    return true;
}

// --- File dialogs

wxFileName CHalvernApp::getLastFolderFor(const wxString& kind) const
{
    // A kind not listed here starts in the home folder.
    if (kind == "loadProject") {
        return m_settings.getLastProjectFolder();
    }
    if (kind == "openMusic") {
        return m_settings.getLastMusicFolder();
    }
    if (kind == "addFile") {
        return m_settings.getLastAddFileFolder();
    }
    return wxFileName::DirName(wxGetHomeDir());
}

void CHalvernApp::setLastFolderFor(const wxString& kind, const wxFileName& folder)
{
    // An unlisted kind is dropped without an error, so its dialogs keep opening in the home
    // folder.
    if (kind == "loadProject") {
        m_settings.setLastProjectFolder(folder);
    } else if (kind == "openMusic") {
        m_settings.setLastMusicFolder(folder);
    } else if (kind == "addFile") {
        m_settings.setLastAddFileFolder(folder);
    }
}

wxArrayString CHalvernApp::showOpenFileDialog(wxWindow* parent, const wxString& title,
                                              const wxString& extensions, const wxString& wildcard,
                                              bool multiple, int flag, const wxString& kind)
{
    wxArrayString paths;
    // A replacement dialog gets all arguments, while the wx dialog has no use for the extensions,
    // and uses the kind only to choose its folder.
    if (m_alternativeFileDialog) {
        paths = m_alternativeFileDialog->showOpenFileDialog(parent, title, extensions, wildcard, multiple,
                                                            flag, kind);
    } else {
        const wxFileName folder = getLastFolderFor(kind);
        long style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
        if (multiple) {
            style |= wxFD_MULTIPLE;
        }
        wxFileDialog dialog(parent, title, folder.GetFullPath(), wxString(), wildcard, style);
        if (dialog.ShowModal() == wxID_OK) {
            dialog.GetPaths(paths);
        }
    }
    // An empty list means the user cancelled, and the remembered folder stays as it was.
    if (!paths.empty()) {
        // With several files the first one decides: "/music/a/x.ogg" stores "/music/a". This
        // applies to the replacement dialog's result too.
        setLastFolderFor(kind, wxFileName::DirName(wxFileName(paths[0]).GetPath()));
    }
    return paths;
}

// The default for implementations without a save dialog: it reports what a cancelled dialog would
// and leaves the path untouched.
bool IAlternativeFileDialog::showSaveFileDialog(wxWindow*, const wxString&, const wxString&, const wxString&,
                                                const wxString&, int, wxFileName&)
{
    return false;
}

bool CHalvernApp::showSaveFileDialog(wxWindow* parent, const wxString& title, const wxString& defaultFileName,
                                     const wxString& defaultFolder, const wxString& wildcard, int flag,
                                     wxFileName& path)
{
    // The replacement's answer is final; a false from it does not open the wx dialog afterwards.
    if (m_alternativeFileDialog) {
        return m_alternativeFileDialog->showSaveFileDialog(parent, title, defaultFileName, defaultFolder,
                                                           wildcard, flag, path);
    }
    wxFileDialog dialog(parent, title, wxString(), defaultFileName, wildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (!defaultFolder.empty()) {
        dialog.SetDirectory(defaultFolder);
    }
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    // The path is written only after the user confirms, so a caller's old value survives a cancel.
    path = wxFileName(dialog.GetPath());
    return true;
}

// --- Temp files

wxFileName CHalvernApp::getLogFilePath(const wxString& fileName) const
{
    return wxFileName(m_tempFolder.GetPath(), fileName);
}

wxFileName CHalvernApp::getAutosaveFilePath() const
{
    return getLogFilePath("autosave.tmp");
}

wxFileName CHalvernApp::getCrashLogFilePath() const
{
    return getLogFilePath("crashlog.log");
}

// Returns a folder that already exists and belongs to the caller, not just a free name. Throws
// when no folder could be made.
wxFileName CHalvernApp::getUniqueTempPath()
{
    // mkdir is the existence test: a name another process takes meanwhile
    // is never shared.
    constexpr int kAttempts = 1000;
    wxFileName candidate;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The number is written in hexadecimal, so 255 gives the folder "ff".
        candidate = subFolder(m_tempFolder, wxString::Format("%x", m_random->next()));
        const std::string path = utf8Path(candidate);
        if (::mkdir(path.c_str(), 0700) == 0) {
            checkPrivateFolder(candidate);
            return candidate;
        }
        // A taken name is worth another draw, but an error such as a full disk or missing rights
        // would only repeat, so the loop ends at once.
        if (errno != EEXIST) {
            break;
        }
    }
    throw CError(CError::kCouldNotCreateDirectory,
                 wxString::Format("getUniqueTempPath \"%s\"", candidate.GetFullPath()));
}

// --- Logging

void CHalvernApp::logInfo(const wxString& text) const
{
    if (m_logManager) {
        m_logManager->logInfo(kLogCategory, text);
    }
}

void CHalvernApp::logError(const wxString& text) const
{
    if (m_logManager) {
        m_logManager->logError(kLogCategory, text);
    }
}

void CHalvernApp::logText(const wxString& text) const
{
    if (m_logManager) {
        m_logManager->log(kLogCategory, text);
    }
}

// --- Catalogue, preview, focus

void CHalvernApp::loadOutputProfiles()
{
    const wxString folder = m_profileFolder.GetPath();
    wxArrayString files;
    // Without the folder the formats stay as they were.
    if (!wxDir::Exists(folder)) {
        return;
    }
    wxDir::GetAllFiles(folder, &files, wxString(), wxDIR_FILES | wxDIR_DIRS);
    // The order of a directory listing depends on the file system; sorting makes the choice below
    // the same on every machine.
    files.Sort();
    for (const wxString& file : files) {
        if (!isHiddenBelow(file, folder)) {
            m_mediaFormats = profile::loadMediaFormats(wxutil::fromWxString(file));
            // Only the first visible file is loaded. If all are hidden, the loop ends and the
            // formats keep their earlier value.
            return;
        }
    }
}

graphics::CDoubleRect CHalvernApp::getPreviewRectangle()
{
    return previewRectangleForAspect(m_vantelHandler->queryDisplayInfo()->getDisplayAspect());
}

void CHalvernApp::setFocusWindow(std::uintptr_t window)
{
    // Kept here and also passed on, so the preview works with the same window.
    m_focusWindow = window;
    previewApp()->setFocusWindow(window);
}

// --- Service objects and state

orvo::P<wxutil::ILogManager> CHalvernApp::getLogManager() const
{
    return m_logManager;
}

void CHalvernApp::setLogManager(const orvo::P<wxutil::ILogManager>& logManager)
{
    m_logManager = logManager;
    // The model log gets a plain pointer, which stays valid because the member above holds a
    // reference. A null manager switches that log off.
    tovrin::data::setModelLog(logManager.get());
    // The readers' services log through the new manager.
    registerVideoServices();
}

orvo::P<CJUXVideoManager> CHalvernApp::getJUXVideoManager() const
{
    return m_videoManager;
}

orvo::P<ITarvelHandler> CHalvernApp::getTarvelHandler() const
{
    return m_tarvelHandler;
}

orvo::P<CVantelHandler> CHalvernApp::getVantelHandler() const
{
    return m_vantelHandler;
}

orvo::P<CThemeManager> CHalvernApp::getThemeManager() const
{
    return m_themeManager;
}

orvo::P<CPluginManager> CHalvernApp::getPluginManager() const
{
    return m_pluginManager;
}

orvo::P<profile::IMediaFormats> CHalvernApp::getMediaFormats() const
{
    return m_mediaFormats;
}

orvo::P<orvo::CMersenneTwisterRandomNumberGenerator> CHalvernApp::getRandomNumberGenerator() const
{
    return m_random;
}

double CHalvernApp::getAspectRatioValue() const
{
    // The value 2 gives 4:3, about 1.33; any other value gives 16:9, about 1.78.
    return m_aspectRatio == 2 ? 4.0 / 3.0 : 16.0 / 9.0;
}

void CHalvernApp::openThemesLink(const wxString&) {}

// --- Accessor and factories

wxFileName getDefaultProgramFolder()
{
    // Goes from the executable's folder to its sibling: "/usr/bin/app" gives
    // "/usr/bin/../share/velmora", which Normalize turns into "/usr/share/velmora".
    wxFileName folder = wxFileName::DirName(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
    folder.AppendDir("..");
    folder.AppendDir("share");
    folder.AppendDir("velmora");
    folder.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return folder;
}

// Has an effect only on applications created afterwards, because createHalvernApp copies the
// folder once.
void setProgramFolderOverride(const wxFileName& folder)
{
    std::lock_guard<std::mutex> lock(g_programFolderLock);
    programFolderOverride() = folder;
}

orvo::P<CHalvernApp> createHalvernApp()
{
    wxFileName folder;
    {
        // The lock covers just the copy. The constructor runs after it is released, so its long
        // work does not block a thread that sets the override.
        std::lock_guard<std::mutex> lock(g_programFolderLock);
        folder = programFolderOverride();
    }
    // An override that was never set is an invalid name, which selects the default folder.
    if (!folder.IsOk()) {
        folder = getDefaultProgramFolder();
    }
    return orvo::createObject<CHalvernApp>(folder);
}

ORVO_DEFINE_SINGLETON_ACCESSOR(CHalvernApp, getApp, &createHalvernApp)

orvo::P<CVantelHandler> createVantelHandler(const IVantelDisplaySettings& settings)
{
    return orvo::createObject<CVantelHandler>(settings);
}

orvo::P<CPluginManager> createPluginManager()
{
    return orvo::createObject<CPluginManager>();
}

orvo::P<CThemeManager> createThemeManager(const wxFileName& themesFolder)
{
    return orvo::createObject<CThemeManager>(themesFolder);
}

orvo::P<graphics::IGraphicElementFactory> createAnimationFactory()
{
    return orvo::createObject<graphics::animation::CGraphicElementAnimationFactory>();
}

orvo::P<CJUXVideoManager> createJUXVideoManager()
{
    return orvo::createObject<CJUXVideoManager>();
}

orvo::P<orvo::CMersenneTwisterRandomNumberGenerator> createRandomNumberGenerator()
{
    return orvo::createObject<orvo::CMersenneTwisterRandomNumberGenerator>();
}

// Handlers run inside this call, so a caller must expect its windows and data to have changed when
// it returns. It belongs on the main thread, as wx event handling does.
void dispatchPendingEvents()
{
    if (!wxTheApp) {
        return;
    }
    // wx keeps posted events (workers' reports, CallAfter) in its own queue,
    // which only idle processing would otherwise run.
    wxTheApp->ProcessPendingEvents();
    // Dispatch handles one event at a time and would wait on an empty queue, so Pending is asked
    // before each one.
    while (wxTheApp->Pending()) {
        wxTheApp->Dispatch();
    }
}

} // namespace halv
