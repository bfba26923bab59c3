#pragma once

// The one application-wide service object: the program's folders, the
// settings, the log, the disc-authoring plug-in binding, the plug-in and
// theme managers, the output profile catalogue, the random number generator,
// the help, and the small services every window needs (file dialogs, temp
// paths, logging). Made on first use through halv::getApp; lives until the
// process ends. GUI thread, except where a member says otherwise.

#include "halv/AppSettings.h"
#include "halv/VantelDisplaySettings.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include "graphics/Geometry.h"

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>

class wxHtmlHelpController;
class wxWindow;

namespace orvo {
class CMersenneTwisterRandomNumberGenerator;
}
namespace graphics {
class IGraphicElementFactory;
}

namespace wxutil {
class ILogManager;
}

namespace halv {

class CJUXVideoManager;
class CPluginManager;
class CThemeManager;
class CVantelHandler;
class CVantelJUXVideoServices;
class ITarvelHandler;
namespace profile {
class IMediaFormats;
}

// A replacement of the open-file dialog (tests, tools that answer without a
// window). It gets every argument of showOpenFileDialog.
class IAlternativeFileDialog {
public:
    virtual ~IAlternativeFileDialog() = default;
    // The chosen paths; empty when cancelled.
    virtual wxArrayString showOpenFileDialog(wxWindow* parent, const wxString& title,
                                             const wxString& extensions, const wxString& wildcard,
                                             bool multiple, int flag, const wxString& kind) = 0;
    // Every argument of showSaveFileDialog; true with the chosen path. Here:
    // cancelled.
    virtual bool showSaveFileDialog(wxWindow* parent, const wxString& title, const wxString& defaultFileName,
                                    const wxString& defaultFolder, const wxString& wildcard, int flag,
                                    wxFileName& path);
};

class CHalvernApp : public orvo::CObject, public IAppSettingsOwner, public IVantelDisplaySettings {
public:
    // Builds the object over a program folder (the data tree). Every
    // required folder is checked in this order: skins/default, animations,
    // then the private temp folder "kvo_tmp" is made, profile, filter, lang,
    // themes, skins/graphics, skins/wxpreview; the first one missing throws
    // halv::CError kind 8 "directory "<path>" does not exist". A missing
    // plug-in library throws kind 9. No partial object remains.
    explicit CHalvernApp(const wxFileName& programFolder);
    ~CHalvernApp() override;
    CHalvernApp(const CHalvernApp&) = delete;
    CHalvernApp& operator=(const CHalvernApp&) = delete;

    // --- Services

    // After the log exists: catalogues, themes, the preview's override
    // folder, the element factories, the XRC resources. False stops the
    // start (the XRC file did not load).
    bool onInit();
    // Registers the language-pack modules and switches to the language.
    bool loadCatalogues();
    // Stores the code, switches the locale manager and makes a new help
    // controller.
    void setLanguage(const wxString& code) override;
    wxString getLanguage() const { return m_settings.getLanguage(); }
    // A controller over lang/Halvern-<code>.htb, or the en-us book when that
    // file is missing or the code is not made of letters, digits and "-".
    void createHelpController();
    // Opens "<topic>.htm" of the help book, every "-" of the topic made "_".
    void showHelpTopic(const wxString& topic);
    const wxFileName& getHelpFile() const { return m_helpFile; }
    wxHtmlHelpController* getHelpController() const { return m_helpController.get(); }
    // Loads skins/default/halv.xrc with wx's handlers. On failure shows
    // "Error loading XRC file" and returns false.
    bool loadXrc();

    // The remembered folder of a dialog kind ("loadProject", "openMusic",
    // "addFile"); other kinds: the home folder, and nothing is stored.
    wxFileName getLastFolderFor(const wxString& kind) const;
    void setLastFolderFor(const wxString& kind, const wxFileName& folder);
    // The chosen paths; empty when cancelled. A confirmed choice makes the
    // first path's folder the kind's remembered folder. `extensions` and
    // `unused` are not used.
    wxArrayString showOpenFileDialog(wxWindow* parent, const wxString& title, const wxString& extensions,
                                     const wxString& wildcard, bool multiple, int unused,
                                     const wxString& kind);
    // While set (not owned; null: none), showOpenFileDialog and
    // showSaveFileDialog ask it instead of showing wx's dialogs; the folder
    // is remembered the same way.
    void setAlternativeFileDialog(IAlternativeFileDialog* dialog) { m_alternativeFileDialog = dialog; }
    IAlternativeFileDialog* getAlternativeFileDialog() const { return m_alternativeFileDialog; }
    // True when confirmed; the chosen path is then in `path`. Remembers no
    // folder.
    bool showSaveFileDialog(wxWindow* parent, const wxString& title, const wxString& defaultFileName,
                            const wxString& defaultFolder, const wxString& wildcard, int unused,
                            wxFileName& path);

    // The name in the temp folder; "autosave.tmp" and "crashlog.log" there.
    wxFileName getLogFilePath(const wxString& fileName) const;
    wxFileName getAutosaveFilePath() const;
    wxFileName getCrashLogFilePath() const;
    // A new, empty, private (0700) folder with a random name in the temp
    // folder; halv::CError kind 19 "getUniqueTempPath "<path>"" when it
    // cannot be made.
    wxFileName getUniqueTempPath();
    // Returns when the folder exists; else halv::CError kind 8.
    void ensureFolderExists(const wxFileName& folder) const;

    // Entries of category "halv"; dropped while there is no log manager.
    // Any thread.
    void logInfo(const wxString& text) const;
    void logError(const wxString& text) const;
    void logText(const wxString& text) const;

    // Reads the catalogue: the first file of the profile folder's listing
    // sorted by path, hidden files and folders skipped. No file: the
    // catalogue stays.
    void loadOutputProfiles();
    // (0, 0, 160, 160 / display aspect truncated); halv::CError kind 2 when
    // the plug-in's aspect is not a positive number.
    graphics::CDoubleRect getPreviewRectangle();
    // Stores the native handle and hands it to the preview side.
    void setFocusWindow(std::uintptr_t window);
    std::uintptr_t getFocusWindow() const { return m_focusWindow; }

    // --- Service objects (with a reference added; empty when not set)

    orvo::P<wxutil::ILogManager> getLogManager() const;
    void setLogManager(const orvo::P<wxutil::ILogManager>& logManager);
    orvo::P<ITarvelHandler> getTarvelHandler() const;
    orvo::P<CVantelHandler> getVantelHandler() const;
    orvo::P<CJUXVideoManager> getJUXVideoManager() const;
    orvo::P<CThemeManager> getThemeManager() const;
    orvo::P<CPluginManager> getPluginManager() const;
    orvo::P<profile::IMediaFormats> getMediaFormats() const;
    orvo::P<orvo::CMersenneTwisterRandomNumberGenerator> getRandomNumberGenerator() const;

    // --- Folders (copies)

    wxFileName getProgramFolder() const { return m_programFolder; }
    wxFileName getSkinFolder() const { return m_skinFolder; }
    wxFileName getAnimationsFolder() const { return m_animationsFolder; }
    wxFileName getFilterFolder() const { return m_filterFolder; }
    wxFileName getLanguageFolder() const { return m_languageFolder; }
    wxFileName getThemesFolder() const { return m_themesFolder; }
    wxFileName getMiscFolder() const { return m_miscFolder; }
    wxFileName getProfileFolder() const { return m_profileFolder; }
    wxFileName getTempFolder() const { return m_tempFolder; }
    wxFileName getUserDataFolder() const { return m_userDataFolder; }
    wxFileName getMenuThemeFolder() const { return m_menuThemeFolder; }
    wxFileName getDefaultMenuThemeFile() const { return m_defaultMenuThemeFile; }

    // --- State

    // 1 16:9, 2 4:3.
    std::int32_t getAspectRatio() const override { return m_aspectRatio; }
    void setAspectRatio(std::int32_t aspectRatio) override { m_aspectRatio = aspectRatio; }
    // 4/3 for setting 2, else 16/9.
    double getAspectRatioValue() const;
    std::int32_t getDisplayNorm() const override { return m_displayNorm; }
    void setDisplayNorm(std::int32_t norm) { m_displayNorm = norm; }
    // Always 0.
    std::int32_t getDiscFormat() const override { return m_discFormat; }
    void setPoorAudioDecoder(bool poor) { m_poorAudioDecoder = poor; }
    bool hasPoorAudioDecoder() const { return m_poorAudioDecoder; }
    bool showsThemeDownloadLink() const { return m_themeDownload; }
    // No effect.
    void openThemesLink(const wxString& link);

    // --- Settings

    void loadSettings(const wxString& keyPath) { m_settings.load(keyPath, *this); }
    void saveSettings(const wxString& keyPath) const { m_settings.save(keyPath, *this); }
    void loadDefaultLanguage(const wxString& keyPath) { m_settings.loadDefaultLanguage(keyPath, *this); }
    void setPortalLoginData(const wxString& portal, const wxString& userName, const wxString& password)
    {
        m_settings.setPortalLoginData(portal, userName, password);
    }
    const PortalLogins& getPortalLogins() const { return m_settings.getPortalLogins(); }
    static wxString joinRandomPlugins(const wxArrayString& names)
    {
        return CAppSettings::joinRandomPlugins(names);
    }
    static wxArrayString splitRandomPlugins(const wxString& text)
    {
        return CAppSettings::splitRandomPlugins(text);
    }
    static wxString getDefaultFormatKey() { return CAppSettings::getDefaultFormatKey(); }

    double getGlobalPictureDuration() const { return m_settings.getGlobalPictureDuration(); }
    void setGlobalPictureDuration(double seconds) { m_settings.setGlobalPictureDuration(seconds); }
    double getGlobalElementDuration() const { return m_settings.getGlobalElementDuration(); }
    void setGlobalElementDuration(double seconds) { m_settings.setGlobalElementDuration(seconds); }
    double getGlobalFadeInOutDuration() const { return m_settings.getGlobalFadeInOutDuration(); }
    void setGlobalFadeInOutDuration(double seconds) { m_settings.setGlobalFadeInOutDuration(seconds); }
    bool getDisplaySafeZone() const { return m_settings.getDisplaySafeZone(); }
    void setDisplaySafeZone(bool on) { m_settings.setDisplaySafeZone(on); }
    std::int32_t getLastQualitySliderPosition() const { return m_settings.getLastQualitySliderPosition(); }
    void setLastQualitySliderPosition(std::int32_t position)
    {
        m_settings.setLastQualitySliderPosition(position);
    }
    wxSize getLastWindowSize() const { return m_settings.getLastWindowSize(); }
    void setLastWindowSize(const wxSize& size) { m_settings.setLastWindowSize(size); }
    wxPoint getLastWindowPosition() const { return m_settings.getLastWindowPosition(); }
    void setLastWindowPosition(const wxPoint& position) { m_settings.setLastWindowPosition(position); }
    std::int32_t getLastSashPosition() const { return m_settings.getLastSashPosition(); }
    void setLastSashPosition(std::int32_t position) { m_settings.setLastSashPosition(position); }
    bool isWindowMaximized() const { return m_settings.isWindowMaximized(); }
    void setWindowMaximized(bool maximized) { m_settings.setWindowMaximized(maximized); }
    std::int32_t getLastDriveIndex() const { return m_settings.getLastDriveIndex(); }
    void setLastDriveIndex(std::int32_t index) { m_settings.setLastDriveIndex(index); }
    wxString getLastSelectedProfile() const { return m_settings.getLastSelectedProfile(); }
    void setLastSelectedProfile(const wxString& profile) { m_settings.setLastSelectedProfile(profile); }
    void setLastSelectedFormat(const wxString& format) { m_settings.setLastSelectedFormat(format); }
    wxString getLastDiscTitle() const { return m_settings.getLastDiscTitle(); }
    void setLastDiscTitle(const wxString& title) { m_settings.setLastDiscTitle(title); }
    bool getLastKenBurns() const { return m_settings.getLastKenBurns(); }
    void setLastKenBurns(bool on) { m_settings.setLastKenBurns(on); }
    bool getLastFadeInOut() const { return m_settings.getLastFadeInOut(); }
    void setLastFadeInOut(bool on) { m_settings.setLastFadeInOut(on); }
    bool getLastAddMenuState() const { return m_settings.getLastAddMenuState(); }
    void setLastAddMenuState(bool on) { m_settings.setLastAddMenuState(on); }
    wxArrayString getLastRandomPlugins() const { return m_settings.getLastRandomPlugins(); }
    void setLastRandomPlugins(const wxArrayString& names) { m_settings.setLastRandomPlugins(names); }
    double getSinglePictureDuration() const { return m_settings.getSinglePictureDuration(); }
    void setSinglePictureDuration(double seconds) { m_settings.setSinglePictureDuration(seconds); }
    double getSingleTransitionDuration() const { return m_settings.getSingleTransitionDuration(); }
    void setSingleTransitionDuration(double seconds) { m_settings.setSingleTransitionDuration(seconds); }
    std::int32_t getAutosaveInterval() const { return m_settings.getAutosaveInterval(); }
    void setAutosaveInterval(std::int32_t minutes) { m_settings.setAutosaveInterval(minutes); }
    bool getHardwareSupport() const { return m_settings.getHardwareSupport(); }
    void setHardwareSupport(bool on) { m_settings.setHardwareSupport(on); }
    wxFileName getLastEncodedFileSaveDir() const { return m_settings.getLastEncodedFileSaveDir(); }
    void setLastEncodedFileSaveDir(const wxFileName& folder) { m_settings.setLastEncodedFileSaveDir(folder); }
    double getLastAverageUploadSpeed() const { return m_settings.getLastAverageUploadSpeed(); }
    void setDurationSliderValue(double value) { m_settings.setDurationSliderValue(value); }

private:
    wxFileName requiredFolder(const wxString& relative) const;
    void makeTempFolder();
    void registerElementFactories();
    void registerVideoServices();

    wxFileName m_skinFolder;
    wxFileName m_programFolder;
    wxFileName m_animationsFolder;
    wxFileName m_filterFolder;
    wxFileName m_languageFolder;
    wxFileName m_tempFolder;
    wxFileName m_themesFolder;
    wxFileName m_miscFolder;
    wxFileName m_profileFolder;
    wxFileName m_userDataFolder;
    wxFileName m_menuThemeFolder;
    wxFileName m_defaultMenuThemeFile;
    std::unique_ptr<wxHtmlHelpController> m_helpController;
    wxFileName m_helpFile;
    std::uintptr_t m_focusWindow = 0;
    IAlternativeFileDialog* m_alternativeFileDialog = nullptr;
    bool m_themeDownload = false;
    bool m_poorAudioDecoder = false;
    orvo::P<profile::IMediaFormats> m_mediaFormats;
    orvo::P<orvo::CMersenneTwisterRandomNumberGenerator> m_random;
    orvo::P<CVantelHandler> m_vantelHandler;
    orvo::P<CPluginManager> m_pluginManager;
    orvo::P<CThemeManager> m_themeManager;
    orvo::P<CJUXVideoManager> m_videoManager;
    // Registered for the video readers while the application lives.
    std::unique_ptr<CVantelJUXVideoServices> m_videoServices;
    orvo::P<ITarvelHandler> m_tarvelHandler;
    std::int32_t m_discFormat = 0;
    std::int32_t m_aspectRatio = 1;
    std::int32_t m_displayNorm = 1;
    orvo::P<wxutil::ILogManager> m_logManager;
    CAppSettings m_settings;
};

// The application object, made on first use over the program folder. A
// construction that throws reaches the caller and leaves no object; the
// next call constructs again (and fails again at once while the cause
// stays). Any thread.
const orvo::P<CHalvernApp>& getApp();
orvo::P<CHalvernApp> createHalvernApp();

// The data tree beside the executable: <executable's folder>/../share/velmora.
wxFileName getDefaultProgramFolder();
// The program folder getApp builds over; empty restores the default. For
// tests and tools, before the first getApp.
void setProgramFolderOverride(const wxFileName& folder);

// Factories of the application's services.
orvo::P<CVantelHandler> createVantelHandler(const IVantelDisplaySettings& settings);
orvo::P<CPluginManager> createPluginManager();
orvo::P<CThemeManager> createThemeManager(const wxFileName& themesFolder);
orvo::P<CJUXVideoManager> createJUXVideoManager();
// The element factory of the animation elements ("animation-image").
orvo::P<graphics::IGraphicElementFactory> createAnimationFactory();
orvo::P<orvo::CMersenneTwisterRandomNumberGenerator> createRandomNumberGenerator();

// Lets the toolkit handle every pending event; long work on the GUI thread
// calls it to keep the windows alive.
void dispatchPendingEvents();

} // namespace halv
