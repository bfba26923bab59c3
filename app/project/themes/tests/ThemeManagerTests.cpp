#include "halv/ThemeManager.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

wxString toWx(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

TEST(ThemeManager, ListsThemeFilesBelowTheFolderHiddenOnesIncluded)
{
    testsupport::TempDir dir;
    const fs::path themes = dir.path() / "themes";
    for (const char* file : {"b.halvtheme", "a.halvtheme", "menu/simplemenu.tovrintheme", "menu/z.halvtheme",
                             ".hidden.halvtheme", ".cache/c.halvtheme", "notes.txt", ".keep"}) {
        fs::create_directories((themes / file).parent_path());
        std::ofstream(themes / file) << "x";
    }
    halv::CThemeManager manager(wxFileName::DirName(toWx(themes)));
    EXPECT_TRUE(manager.getThemeFiles().empty());
    manager.loadThemes();
    // The directory search's own order: compared as a set.
    wxArrayString expected;
    for (const char* file :
         {".cache/c.halvtheme", ".hidden.halvtheme", "a.halvtheme", "b.halvtheme", "menu/z.halvtheme"}) {
        expected.Add(toWx(themes / file));
    }
    wxArrayString found = manager.getThemeFiles();
    found.Sort();
    EXPECT_EQ(found, expected);
    // None of them is a package: all left out, nothing thrown.
    EXPECT_EQ(manager.getThemeCount(), 0u);

    // A second scan replaces the list; a missing folder gives none.
    fs::remove(themes / "b.halvtheme");
    manager.loadThemes();
    EXPECT_EQ(manager.getThemeFiles().size(), 4u);
    fs::remove_all(themes);
    manager.loadThemes();
    EXPECT_TRUE(manager.getThemeFiles().empty());
}

} // namespace
