/*
 * Builds a small theme folder on disk and checks which files the manager lists, in which order,
 * and how the list follows later changes to the folder.
 */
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

TEST(ThemeManager, ListsThemeFilesBelowTheFolderSortedWithoutHiddenOnes)
{
    testsupport::TempDir dir;
    const fs::path themes = dir.path() / "themes";
    // Only three of these are expected: a name or a folder starting with a dot hides a file, and
    // the other extensions do not count.
    for (const char* file : {"b.halvtheme", "a.halvtheme", "menu/simplemenu.tovrintheme", "menu/z.halvtheme",
                             ".hidden.halvtheme", ".cache/c.halvtheme", "notes.txt", ".keep"}) {
        fs::create_directories((themes / file).parent_path());
        std::ofstream(themes / file) << "x";
    }
    halv::CThemeManager manager(wxFileName::DirName(toWx(themes)));
    // Constructing the manager does not scan the folder; the list stays empty until loadThemes is
    // called.
    EXPECT_TRUE(manager.getThemeFiles().empty());
    manager.loadThemes();
    wxArrayString expected;
    for (const char* file : {"a.halvtheme", "b.halvtheme", "menu/z.halvtheme"}) {
        expected.Add(toWx(themes / file));
    }
    EXPECT_EQ(manager.getThemeFiles(), expected);

    // A second scan replaces the list; a missing folder gives none.
    fs::remove(themes / "b.halvtheme");
    manager.loadThemes();
    EXPECT_EQ(manager.getThemeFiles().size(), 2u);
    fs::remove_all(themes);
    manager.loadThemes();
    EXPECT_TRUE(manager.getThemeFiles().empty());
}

} // namespace
