#include "halv/FileCollector.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace {

class Collector : public halv::CFileCollector {
public:
    using halv::CFileCollector::CFileCollector;
    int cancelAt = -1;
    int asked = 0;

protected:
    bool keepSearching(const wxString&) override { return asked++ != cancelAt; }
};

class FileCollector : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"img10.jpg", "img2.JPG", "notes.txt", "sub/img1.png", "sub/deeper/b.jpeg",
                                 ".hidden/c.jpg", "noextension"})
            touch(name);
        std::filesystem::create_symlink(dir.path(), dir.path() / "sub" / "loop");
    }
    void touch(const std::string& name)
    {
        const std::filesystem::path path = dir.path() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    wxString path(const std::string& name) const { return wxString::FromUTF8(dir.file(name)); }
    wxArrayString names(const wxArrayString& files) const
    {
        wxArrayString relative;
        const wxString root = wxString::FromUTF8(dir.path().string()) + "/";
        for (const wxString& file : files)
            relative.Add(file.StartsWith(root) ? file.Mid(root.size()) : file);
        return relative;
    }

    testsupport::TempDir dir;
    wxArrayString pictures = wxArrayString(3, std::array<const char*, 3>{".jpg", "jpeg", ".PNG"}.data());
};

TEST_F(FileCollector, FoldersAreSearchedOtherPathsKeptNaturalOrder)
{
    Collector collector(nullptr, true);
    wxArrayString paths;
    paths.Add(path("other.bmp")); // no folder: kept, whatever it is
    paths.Add(wxString::FromUTF8(dir.path().string()));
    wxArrayString out;
    out.Add("stale");
    EXPECT_TRUE(collector.collect(paths, pictures, out));
    const wxArrayString expected =
        wxArrayString(6, std::array<const char*, 6>{".hidden/c.jpg", "img2.JPG", "img10.jpg", "other.bmp",
                                                    "sub/deeper/b.jpeg", "sub/img1.png"}
                             .data());
    EXPECT_EQ(names(out), expected);
}

TEST_F(FileCollector, UnsortedGivesFolderFilesFirstThenThePaths)
{
    Collector collector(nullptr, false);
    wxArrayString paths;
    paths.Add(path("zzz.jpg"));
    paths.Add(path("sub"));
    // The out list may be the list of paths.
    EXPECT_TRUE(collector.collect(paths, pictures, paths));
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(names(paths).Last(), "zzz.jpg");
    EXPECT_EQ(names(paths).Index("sub/img1.png") != wxNOT_FOUND, true);
    EXPECT_EQ(names(paths).Index("sub/deeper/b.jpeg") != wxNOT_FOUND, true);
}

TEST_F(FileCollector, ACancelledSearchGivesNothing)
{
    for (int cancelAt : {0, 1}) {
        SCOPED_TRACE(cancelAt);
        Collector collector(nullptr, true);
        collector.cancelAt = cancelAt;
        wxArrayString paths;
        paths.Add(path("kept.jpg"));
        paths.Add(wxString::FromUTF8(dir.path().string()));
        wxArrayString out;
        EXPECT_FALSE(collector.collect(paths, pictures, out));
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
