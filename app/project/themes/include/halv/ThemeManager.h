#pragma once

// The installed theme packages: "*.halvtheme" files in the themes folder
// and its subfolders, hidden ones included, each read into a theme. A
// package that cannot be read, or whose settings hold a bad number, is left
// out with a log line; loading never stops the program start. GUI thread.

#include "halv/Theme.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/arrstr.h>
#include <wx/filename.h>

#include <cstddef>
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
    // all its subfolders in the order the directory search gives them, and
    // loads each. A missing folder gives none. Never throws.
    void loadThemes();
    const wxArrayString& getThemeFiles() const { return m_themeFiles; }
    // The packages that loaded, in the order of the files.
    const std::vector<orvo::P<theme::CTheme>>& getThemes() const { return m_themes; }
    std::size_t getThemeCount() const { return m_themes.size(); }
    // The index must be below getThemeCount().
    orvo::P<theme::CTheme> getTheme(std::size_t index) const { return m_themes.at(index); }
    // Where a left-out package is reported; none: not reported.
    void setLogManager(wxutil::ILogManager* log) { m_log = log; }

private:
    wxFileName m_themesFolder;
    wxArrayString m_themeFiles;
    std::vector<orvo::P<theme::CTheme>> m_themes;
    wxutil::ILogManager* m_log = nullptr;
};

} // namespace halv
