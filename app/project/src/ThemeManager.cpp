#include "halv/ThemeManager.h"

#include <wx/dir.h>

namespace halv {

CThemeManager::CThemeManager(const wxFileName& themesFolder) : m_themesFolder(themesFolder) {}

CThemeManager::~CThemeManager() = default;

void CThemeManager::loadThemes()
{
    m_themeFiles.Clear();
    const wxString folder = m_themesFolder.GetPath();
    if (folder.empty() || !wxDir::Exists(folder)) {
        return;
    }
    // Without wxDIR_HIDDEN neither hidden files nor hidden folders are entered.
    wxDir::GetAllFiles(folder, &m_themeFiles, "*.halvtheme", wxDIR_FILES | wxDIR_DIRS);
    m_themeFiles.Sort();
}

} // namespace halv
