#pragma once

// The installed theme packages: "*.halvtheme" files in the themes folder
// and its subfolders. Reading the packages comes with the themes
// themselves; for now the manager knows their files.

#include "orvo/Object.h"

#include <wx/arrstr.h>
#include <wx/filename.h>

namespace halv {

class CThemeManager : public orvo::CObject {
public:
    // Empty; loadThemes searches the folder.
    explicit CThemeManager(const wxFileName& themesFolder);
    ~CThemeManager() override;

    // Forgets the earlier list and lists the theme files of the folder and
    // its subfolders, sorted by path; hidden files and folders are skipped.
    // A missing folder gives none.
    void loadThemes();
    const wxArrayString& getThemeFiles() const { return m_themeFiles; }

private:
    wxFileName m_themesFolder;
    wxArrayString m_themeFiles;
};

} // namespace halv
