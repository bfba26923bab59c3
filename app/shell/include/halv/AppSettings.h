#pragma once

// The application's settings block: read once from the registry at start,
// written once at the orderly end. Values live under HKEY_CURRENT_USER and the
// key path, each name beginning with "halv."; the installation's default
// language is "defaultLangID" under HKEY_LOCAL_MACHINE and the same path.

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <map>

namespace halv {

class CPortalLoginData {
public:
    CPortalLoginData(const wxString& userName, const wxString& password);
    CPortalLoginData(const CPortalLoginData& other);
    CPortalLoginData& operator=(const CPortalLoginData& other);
    ~CPortalLoginData();

    wxString userName;
    wxString password;
};

struct CPortalNameLess {
    bool operator()(const wxString& a, const wxString& b) const { return a.Cmp(b) < 0; }
};
using PortalLogins = std::map<wxString, CPortalLoginData, CPortalNameLess>;

// What the settings read and write outside their own block: the
// application's aspect ratio setting and its language switch. The
// application object implements it.
class IAppSettingsOwner {
public:
    virtual std::int32_t getAspectRatio() const = 0;
    virtual void setAspectRatio(std::int32_t aspectRatio) = 0;
    // Sets the settings block's language code and switches to it.
    virtual void setLanguage(const wxString& code) = 0;

protected:
    ~IAppSettingsOwner() = default;
};

// A language code that may become part of a file name: letters, digits and
// "-" only, not empty.
bool isSafeLanguageCode(const wxString& code);

class CAppSettings {
public:
    // The first-start values; the project, music and add-file folders and the
    // language are set by the application object.
    CAppSettings();

    // Reads HKEY_CURRENT_USER\keyPath. A missing or empty key keeps every
    // value (first start). A value that is missing, of another type or
    // unreadable keeps its field; a folder that is no valid path becomes the
    // home folder; a stored language that is no safe code counts as missing.
    // A password stored as plain text is rewritten protected at once.
    void load(const wxString& keyPath, IAppSettingsOwner& owner);
    // Writes every value to HKEY_CURRENT_USER\keyPath, creating the key. A
    // login with an empty user name or password has its two values deleted.
    // Failed writes are reported on stderr, once per save.
    void save(const wxString& keyPath, const IAppSettingsOwner& owner) const;
    // The machine-wide default language, when present and a safe code: handed
    // to the owner's language switch. True when it was.
    bool loadDefaultLanguage(const wxString& keyPath, IAppSettingsOwner& owner);

    static wxString joinRandomPlugins(const wxArrayString& names);
    // Split at ";": an empty part between two separators is an empty name, a
    // separator at the end adds none.
    static wxArrayString splitRandomPlugins(const wxString& text);

    void setPortalLoginData(const wxString& portal, const wxString& userName, const wxString& password);
    const PortalLogins& getPortalLogins() const { return m_portalLogins; }

    double getGlobalPictureDuration() const { return m_globalPictureDuration; }
    void setGlobalPictureDuration(double seconds) { m_globalPictureDuration = seconds; }
    double getGlobalElementDuration() const { return m_globalElementDuration; }
    void setGlobalElementDuration(double seconds) { m_globalElementDuration = seconds; }
    double getGlobalFadeInOutDuration() const { return m_globalFadeInOutDuration; }
    void setGlobalFadeInOutDuration(double seconds) { m_globalFadeInOutDuration = seconds; }
    bool getDisplaySafeZone() const { return m_displaySafeZone; }
    void setDisplaySafeZone(bool on) { m_displaySafeZone = on; }
    std::int32_t getLastQualitySliderPosition() const { return m_lastQualitySliderPosition; }
    void setLastQualitySliderPosition(std::int32_t position) { m_lastQualitySliderPosition = position; }
    wxSize getLastWindowSize() const { return m_lastWindowSize; }
    void setLastWindowSize(const wxSize& size) { m_lastWindowSize = size; }
    wxPoint getLastWindowPosition() const { return m_lastWindowPosition; }
    void setLastWindowPosition(const wxPoint& position) { m_lastWindowPosition = position; }
    std::int32_t getLastSashPosition() const { return m_lastSashPosition; }
    void setLastSashPosition(std::int32_t position) { m_lastSashPosition = position; }
    bool isWindowMaximized() const { return m_windowMaximized; }
    void setWindowMaximized(bool maximized) { m_windowMaximized = maximized; }
    std::int32_t getLastDriveIndex() const { return m_lastDriveIndex; }
    void setLastDriveIndex(std::int32_t index) { m_lastDriveIndex = index; }
    wxString getLastSelectedProfile() const { return m_lastSelectedProfile; }
    void setLastSelectedProfile(const wxString& profile) { m_lastSelectedProfile = profile; }
    wxString getLastSelectedFormat() const { return m_lastSelectedFormat; }
    void setLastSelectedFormat(const wxString& format) { m_lastSelectedFormat = format; }
    wxString getLastDiscTitle() const { return m_lastDiscTitle; }
    void setLastDiscTitle(const wxString& title) { m_lastDiscTitle = title; }
    bool getLastKenBurns() const { return m_lastKenBurns; }
    void setLastKenBurns(bool on) { m_lastKenBurns = on; }
    bool getLastFadeInOut() const { return m_lastFadeInOut; }
    void setLastFadeInOut(bool on) { m_lastFadeInOut = on; }
    bool getLastAddMenuState() const { return m_lastAddMenuState; }
    void setLastAddMenuState(bool on) { m_lastAddMenuState = on; }
    wxArrayString getLastRandomPlugins() const { return m_lastRandomPlugins; }
    void setLastRandomPlugins(const wxArrayString& names) { m_lastRandomPlugins = names; }
    double getSinglePictureDuration() const { return m_singlePictureDuration; }
    void setSinglePictureDuration(double seconds) { m_singlePictureDuration = seconds; }
    double getSingleTransitionDuration() const { return m_singleTransitionDuration; }
    void setSingleTransitionDuration(double seconds) { m_singleTransitionDuration = seconds; }
    std::int32_t getAutosaveInterval() const { return m_autosaveInterval; }
    void setAutosaveInterval(std::int32_t minutes) { m_autosaveInterval = minutes; }
    bool getHardwareSupport() const { return m_hardwareSupport; }
    void setHardwareSupport(bool on) { m_hardwareSupport = on; }
    wxFileName getLastEncodedFileSaveDir() const { return m_lastEncodedFileSaveDir; }
    void setLastEncodedFileSaveDir(const wxFileName& folder) { m_lastEncodedFileSaveDir = folder; }
    double getLastAverageUploadSpeed() const { return m_lastAverageUploadSpeed; }
    void setLastAverageUploadSpeed(double speed) { m_lastAverageUploadSpeed = speed; }
    void setDurationSliderValue(double value) { m_durationSliderValue = value; }

    // The last-used folders behind the file dialogs.
    wxFileName getLastProjectFolder() const { return m_lastProjectFolder; }
    void setLastProjectFolder(const wxFileName& folder) { m_lastProjectFolder = folder; }
    wxFileName getLastMusicFolder() const { return m_lastMusicFolder; }
    void setLastMusicFolder(const wxFileName& folder) { m_lastMusicFolder = folder; }
    wxFileName getLastAddFileFolder() const { return m_lastAddFileFolder; }
    void setLastAddFileFolder(const wxFileName& folder) { m_lastAddFileFolder = folder; }

    wxString getLanguage() const { return m_language; }
    // Stores the code only; the owner's setLanguage also switches.
    void setLanguageCode(const wxString& code) { m_language = code; }

    // Always "halv.profile.format.wmv".
    static wxString getDefaultFormatKey();

private:
    wxString m_lastDiscTitle;
    bool m_lastAddMenuState = true;
    double m_globalPictureDuration = 30;
    double m_globalElementDuration = 15;
    double m_globalFadeInOutDuration = 1;
    bool m_displaySafeZone = false;
    wxFileName m_lastEncodedFileSaveDir;
    std::int32_t m_lastQualitySliderPosition = 50;
    double m_durationSliderValue = 3;
    wxSize m_lastWindowSize{-1, -1};
    wxPoint m_lastWindowPosition{-1, -1};
    std::int32_t m_lastSashPosition = -1;
    bool m_windowMaximized = false;
    wxString m_lastSelectedProfile;
    wxString m_lastSelectedFormat;
    wxFileName m_lastProjectFolder;
    wxFileName m_lastMusicFolder;
    wxFileName m_lastAddFileFolder;
    std::int32_t m_autosaveInterval = 5;
    std::int32_t m_lastDriveIndex = 0;
    wxString m_language;
    bool m_hardwareSupport = true;
    bool m_lastFadeInOut = true;
    bool m_lastKenBurns = false;
    wxArrayString m_lastRandomPlugins;
    double m_singlePictureDuration = 3.0;
    double m_singleTransitionDuration = 2.5;
    double m_lastAverageUploadSpeed = 0;
    PortalLogins m_portalLogins;
};

} // namespace halv
