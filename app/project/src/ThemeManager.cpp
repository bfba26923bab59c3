/*
 * Finds the theme packages below one folder and loads them into a list. The file names are
 * gathered and sorted first, then loaded one by one. A file that is refused or throws an
 * orvo::CException is logged and left out, and the others still load.
 */
#include "halv/ThemeManager.h"

#include "orvo/Exceptions.h"
#include "wxutil/LogManager.h"
#include "wxutil/WxString.h"

#include <wx/dir.h>

namespace halv {

CThemeManager::CThemeManager(const wxFileName& themesFolder) : m_themesFolder(themesFolder) {}

CThemeManager::~CThemeManager() = default;

void CThemeManager::loadThemes()
{
    // Emptied first, so a repeated call rebuilds both lists and a missing folder leaves them
    // empty. m_themeFiles also keeps the refused files, so its indexes need not match those of
    // m_themes.
    m_themeFiles.Clear();
    m_themes.clear();
    const wxString folder = m_themesFolder.GetPath();
    if (folder.empty() || !wxDir::Exists(folder)) {
        return;
    }
    // Without wxDIR_HIDDEN neither hidden files nor hidden folders are entered.
    wxDir::GetAllFiles(folder, &m_themeFiles, "*.halvtheme", wxDIR_FILES | wxDIR_DIRS);
    m_themeFiles.Sort();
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
        }
        if (m_log) {
            m_log->log("halv", "theme left out: " + file + ": " + problem);
        }
    }
}

} // namespace halv
