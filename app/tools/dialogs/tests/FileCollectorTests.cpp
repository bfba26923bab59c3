#include "halv/FileCollector.h"

#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace {

using Dialog = halv::CFileCollector::CFileCollectorDialog;

// Records the collector dialogs shown; with `cancel` set, clicks Cancel as
// the search starts.
class SearchWatch : public wxModalDialogHook {
public:
    explicit SearchWatch(bool cancel = false) : m_cancel(cancel) { Register(); }
    ~SearchWatch() override { Unregister(); }

    int shown = 0;
    wxString title;
    wxString label;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (!dynamic_cast<Dialog*>(dialog))
            return wxID_NONE;
        ++shown;
        title = dialog->GetTitle();
        label = dynamic_cast<wxStaticText*>(dialog->FindWindow("ActualDirectoryStaticText"))->GetLabel();
        if (m_cancel)
            dialog->Bind(wxEVT_TIMER, [dialog](wxTimerEvent& event) {
                // A real click, which the toolkit delivers while the
                // traversal dispatches the pending input.
                wxWindow* button = dialog->FindWindow("CancelButton");
                wxUIActionSimulator pointer;
                pointer.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
                pointer.MouseClick();
                event.Skip();
            });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    bool m_cancel;
};

class FileCollector : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"img10.jpg", "img2.JPG", "notes.txt", "xjpg", "sub/img1.png",
                                 "sub/deeper/b.jpeg", ".hidden/c.jpg", "noextension", "second/z.jpg"})
            touch(name);
        // A link back up: not entered.
        std::filesystem::create_symlink(dir.path(), dir.path() / "sub" / "loop");
    }
    void touch(const std::string& name)
    {
        const std::filesystem::path path = dir.path() / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    wxString path(const std::string& name) const { return wxString::FromUTF8(dir.file(name)); }
    wxString root() const { return wxString::FromUTF8(dir.path().string()); }
    wxArrayString names(const wxArrayString& files) const
    {
        wxArrayString relative;
        for (const wxString& file : files)
            relative.Add(file.StartsWith(root() + "/") ? file.Mid(root().size() + 1) : file);
        return relative;
    }
    template <size_t N> static wxArrayString list(std::array<const char*, N> items)
    {
        return wxArrayString(N, items.data());
    }

    testsupport::TempDir dir;
    wxArrayString pictures = list(std::array<const char*, 3>{".jpg", "jpeg", ".PNG"});
};

TEST_F(FileCollector, FoldersAreSearchedInTheDialogOtherPathsKeptNaturalOrder)
{
    SearchWatch watch;
    halv::CFileCollector collector(nullptr, true);
    wxArrayString paths;
    paths.Add(path("missing.bmp")); // no folder: passed through, whatever it is
    paths.Add(root());
    wxArrayString out;
    out.Add("stale");
    EXPECT_TRUE(collector.collect(paths, pictures, out));
    EXPECT_EQ(names(out),
              list(std::array<const char*, 7>{".hidden/c.jpg", "img2.JPG", "img10.jpg", "missing.bmp",
                                              "second/z.jpg", "sub/deeper/b.jpeg", "sub/img1.png"}));
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(watch.title, "Searching for files");
    EXPECT_EQ(watch.label, "Checking folders...");
}

TEST_F(FileCollector, FilesOnlyShowNoDialog)
{
    SearchWatch watch;
    halv::CFileCollector collector(nullptr, true);
    const wxArrayString paths = list(std::array<const char*, 3>{"/p/b10.jpg", "/p/b9.JPG", "/p/a.txt"});
    wxArrayString out;
    EXPECT_TRUE(collector.collect(paths, pictures, out));
    EXPECT_EQ(out, list(std::array<const char*, 3>{"/p/a.txt", "/p/b9.JPG", "/p/b10.jpg"}));
    EXPECT_EQ(watch.shown, 0);

    // The same as one buffer of zero-terminated paths.
    wxArrayString split;
    EXPECT_TRUE(collector.collectFromPath(u"/p/b10.jpg\0/p/b9.JPG\0\0", pictures, split));
    EXPECT_EQ(split, list(std::array<const char*, 2>{"/p/b9.JPG", "/p/b10.jpg"}));
}

TEST_F(FileCollector, UnsortedGivesFolderFilesFirstThenThePaths)
{
    halv::CFileCollector collector(nullptr, false);
    wxArrayString paths;
    paths.Add(path("zzz.jpg"));
    paths.Add(path("sub"));
    // The out list may be the list of paths.
    EXPECT_TRUE(collector.collect(paths, pictures, paths));
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(names(paths).Last(), "zzz.jpg");
    EXPECT_NE(names(paths).Index("sub/img1.png"), wxNOT_FOUND);
    EXPECT_NE(names(paths).Index("sub/deeper/b.jpeg"), wxNOT_FOUND);
}

TEST(ExtensionsFileTraverser, EndingsWithTheirDotIgnoringCase)
{
    halv::CExtensionsFileTraverser traverser(nullptr);
    traverser.setExtensions(wxArrayString(2, std::array<const char*, 2>{"jpg", ".Png"}.data()));
    EXPECT_TRUE(traverser.matches("/a/b.JPG"));
    EXPECT_TRUE(traverser.matches("/a/b.png"));
    EXPECT_FALSE(traverser.matches("/a/xjpg"));
    EXPECT_FALSE(traverser.matches("/a/b.jpeg"));
}

TEST_F(FileCollector, CancelInTheFirstFolderGivesNothing)
{
    SearchWatch watch(true);
    halv::CFileCollector collector(nullptr, true);
    wxArrayString paths;
    paths.Add(path("kept.jpg"));
    paths.Add(path("sub"));
    paths.Add(path("second"));
    wxArrayString out;
    out.Add("stale");
    EXPECT_FALSE(collector.collect(paths, pictures, out));
    EXPECT_TRUE(out.empty());
}

} // namespace
