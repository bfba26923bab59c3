#pragma once

// The installed theme packages: "*.halvtheme" files in the themes folder
// and its subfolders, each read into a theme. A package that cannot be read,
// or whose settings hold a bad number, is left out (and logged); it never
// stops the program start.

#include "halv/Theme.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/arrstr.h>
#include <wx/filename.h>

#include <vector>

namespace wxutil {
class ILogManager;
}

namespace halv {

class CThemeManager : public orvo::CObject {
public:
    // Empty; loadThemes searches the folder.
    explicit CThemeManager(const wxFileName& themesFolder);
    ~CThemeManager() override;

    // Forgets the earlier lists, lists the theme files of the folder and
    // its subfolders, sorted by path (hidden files and folders skipped), and
    // loads each. A missing folder gives none.
    void loadThemes();
    const wxArrayString& getThemeFiles() const { return m_themeFiles; }
    // The packages that loaded, in the order of the files.
    const std::vector<orvo::P<theme::CTheme>>& getThemes() const { return m_themes; }
    // Where a left-out package is reported; none: not reported.
    void setLogManager(wxutil::ILogManager* log) { m_log = log; }

private:
    wxFileName m_themesFolder;
    wxArrayString m_themeFiles;
    std::vector<orvo::P<theme::CTheme>> m_themes;
    wxutil::ILogManager* m_log = nullptr;
};

} // namespace halv
