/*
 * Scans one folder tree for theme files and loads what it finds, keeping the paths and the loaded
 * themes in two separate lists. Every scan starts from empty lists. A file that does not load is
 * logged, if a log is set, and skipped, but its path stays in the file list, so the two lists can
 * differ in length and their indexes need not match.
 */
#include "halv/ThemeManager.h"

#include "halv/Error.h"
#include "orvo/Exceptions.h"
#include "wxutil/LogManager.h"
#include "wxutil/WxString.h"

#include <wx/dir.h>
#include <wx/log.h>

#include <exception>

namespace halv {

CThemeManager::CThemeManager(const wxFileName& themesFolder) : m_themesFolder(themesFolder) {}

CThemeManager::~CThemeManager() = default;

void CThemeManager::loadThemes()
{
    m_themeFiles.Clear();
    m_themes.clear();
    const wxString folder = m_themesFolder.GetPath();
    // Both lists are already empty here, so a folder that has gone leaves nothing stale behind.
    if (folder.empty() || !wxDir::Exists(folder)) {
        return;
    }
    {
        // An unreadable subfolder raises no message window.
        wxLogNull quiet;
        wxDir::GetAllFiles(folder, &m_themeFiles, "*.halvtheme", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    }
    for (const wxString& file : m_themeFiles) {
        orvo::P<theme::CTheme> theme = orvo::createObject<theme::CTheme>();
        wxString problem;
        try {
            if (theme->load(wxFileName(file))) {
                m_themes.push_back(theme);
                continue;
            }
            problem = "not a theme package";
        } catch (const orvo::CException& error) {
            problem = wxutil::toWxString(error.getText());
        } catch (const CError& error) {
            problem = wxString::FromUTF8(error.getString());
        } catch (const std::exception& error) {
            problem = wxString::FromUTF8(error.what());
        } catch (...) {
            problem = "unreadable";
        }
        if (m_log) {
            m_log->log("halv", "theme left out: " + file + ": " + problem);
        }
    }
}

} // namespace halv
