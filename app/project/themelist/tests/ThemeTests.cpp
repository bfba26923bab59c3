// Theme packages made in the test: zip archives with "theme.xml", documents
// whose pictures are entries of the same archive, thumbnails.

#include "halv/Theme.h"
#include "halv/ThemeManager.h"

#include "ThemeTestPackages.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicShape.h"
#include "graphics/ZipResources.h"
#include "orvo/Exceptions.h"
#include "testsupport/TempDir.h"
#include "wxutil/LogManager.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace {

using halv::theme::CTheme;

using themetest::add;
using themetest::addFormat;
using themetest::Package;
using themetest::pngBytes;
using themetest::writePackage;

// A package whose root has no children still loads, and every value then comes from the members'
// initial values and the empty documents of resetFormats.
TEST(Theme, MissingPartsTakeTheirDefaults)
{
    testsupport::TempDir dir;
    CTheme theme;
    // The constructor makes both formats, so the count is 2 before any package is loaded.
    ASSERT_EQ(theme.getFormatCount(), 2u);
    ASSERT_TRUE(theme.load(wxFileName(writePackage(dir, "Plain.halvtheme", {}))));
    EXPECT_DOUBLE_EQ(theme.getDuration(), 30);
    EXPECT_DOUBLE_EQ(theme.getFadeDuration(), 1);
    EXPECT_EQ(theme.getCategory(), 0);
    EXPECT_EQ(theme.getThumbnail(), nullptr);
    struct Row {
        const char* name;
        double height;
    };
    const Row rows[] = {{"4:3", 120}, {"16:9", 90}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(rows[i].name);
        orvo::P<halv::theme::CThemeFormat> format = theme.getFormat(i);
        EXPECT_EQ(format->getDisplayName(), rows[i].name);
        EXPECT_EQ(format->getDocument()->getElementCount(), 0);
        // With no document in the package, the content box is the page rectangle: 160 by 120 for
        // 4:3 and 160 by 90 for 16:9.
        const graphics::CDoubleRect box = format->getDocument()->getContentBox();
        EXPECT_DOUBLE_EQ(box.width, 160);
        EXPECT_DOUBLE_EQ(box.height, rows[i].height);
    }
    // The name falls back to the file name without its extension, as the tests expect no
    // translation for this file.
    EXPECT_EQ(theme.getDisplayName(), "Plain");
}

// Covers a package with some parts present and others absent, then checks that a second load and a
// copy share no document with the first theme.
TEST(Theme, ReadsSettingsThumbnailAndTheFormatsThatAreThere)
{
    testsupport::TempDir dir;
    Package package;
    package.entries["pics/Thumb.PNG"] = pngBytes(40, 30);
    package.fill = [](wxXmlNode& root, graphics::CZipResources& store) {
        add(root, "settings")->AddAttribute("fadeduration", "2.5");
        // The element name is in mixed case and the extension in capitals on purpose: the lookup
        // ignores case for both, while the entry is opened under the name exactly as written.
        add(root, "Attachment-Thumbnail")->AddAttribute("name", "pics/Thumb.PNG");
        // Just one of the two formats is written, so the other has to come out without a document
        // although "formats" exists.
        addFormat(*add(root, "formats"), "format_169", store, 2);
    };
    const wxString path = writePackage(dir, "Wedding.halvtheme", package);
    CTheme theme;
    ASSERT_TRUE(theme.load(wxFileName(path)));
    EXPECT_DOUBLE_EQ(theme.getFadeDuration(), 2.5);
    EXPECT_EQ(theme.getCategory(), 0);
    EXPECT_DOUBLE_EQ(theme.getDuration(), 30);
    ASSERT_NE(theme.getThumbnail(), nullptr);
    EXPECT_EQ(theme.getThumbnail()->GetSize(), wxSize(40, 30));
    // Asks hasDocument and not getDocument, because getDocument would make an empty document and
    // the answer would turn true.
    EXPECT_FALSE(theme.getFormat(0)->hasDocument());
    ASSERT_TRUE(theme.getFormat(1)->hasDocument());
    EXPECT_EQ(theme.getFormat(1)->getDocument()->getElementCount(), 2);
    EXPECT_EQ(theme.getDisplayName(), "Wedding");
    EXPECT_EQ(theme.getPackageFile().GetFullPath(), path);

    // Loaded twice, or copied: documents of their own.
    CTheme second;
    ASSERT_TRUE(second.load(wxFileName(path)));
    // The copy is read from the package path again, so the temporary folder must still hold the
    // file here.
    orvo::P<CTheme> copy = theme.createCopy();
    EXPECT_NE(second.getFormat(1)->getDocument().get(), theme.getFormat(1)->getDocument().get());
    EXPECT_NE(copy->getFormat(1)->getDocument().get(), theme.getFormat(1)->getDocument().get());
    // Emptying one document is the stronger check: the pointers could differ while the elements
    // were shared, but the other two must still count 2.
    second.getFormat(1)->getDocument()->clear();
    EXPECT_EQ(theme.getFormat(1)->getDocument()->getElementCount(), 2);
    EXPECT_EQ(copy->getFormat(1)->getDocument()->getElementCount(), 2);
}

// Separates what load tolerates from what it refuses: an unsupported thumbnail kind or a category
// with trailing letters still loads, while an archive without readable XML gives false.
TEST(Theme, AThumbnailOfAnotherKindIsNoneAndBadPackagesAreRefused)
{
    testsupport::TempDir dir;
    Package gif;
    // The entry exists, so the missing thumbnail is due to the extension alone: "gif" is not among
    // the accepted ones, and the bytes are never decoded.
    gif.entries["thumb.gif"] = "GIF89a";
    gif.fill = [](wxXmlNode& root, graphics::CZipResources&) {
        auto* settings = add(root, "settings");
        // Reads as 2: the leading digits count and the rest is dropped. A bad "fadeduration" is
        // treated differently and throws.
        settings->AddAttribute("category", "2x");
        add(root, "attachment-thumbnail")->AddAttribute("name", "thumb.gif");
    };
    CTheme theme;
    ASSERT_TRUE(theme.load(wxFileName(writePackage(dir, "gif.halvtheme", gif))));
    EXPECT_EQ(theme.getThumbnail(), nullptr);
    EXPECT_EQ(theme.getCategory(), 2);

    Package noXml;
    noXml.withXml = false;
    noXml.entries["other.xml"] = "<a/>";
    Package badXml;
    // Both elements stay open, so the parser has to fail.
    badXml.rawXml = "<theme><formats>";
    // Past the XML loader's 256 levels, in a part the theme never reads.
    Package deepXml;
    // Well formed apart from its depth: the root and 300 nested elements make 301 levels, so the
    // nesting is the one reason left to refuse it.
    deepXml.rawXml = "<theme><settings/>";
    for (int i = 0; i < 300; ++i) {
        deepXml.rawXml += "<x>";
    }
    for (int i = 0; i < 300; ++i) {
        deepXml.rawXml += "</x>";
    }
    deepXml.rawXml += "</theme>";
    const wxString notZip = wxString::FromUTF8(dir.write("jpeg.halvtheme", "\xff\xd8\xff\xe0 not a zip"));
    // One path for each way load can fail: no "theme.xml", XML that does not parse, XML nested too
    // deeply, a file that is no zip, and no file.
    for (const wxString& path :
         {writePackage(dir, "noxml.halvtheme", noXml), writePackage(dir, "badxml.halvtheme", badXml),
          writePackage(dir, "deepxml.halvtheme", deepXml), notZip,
          wxString::FromUTF8(dir.file("missing.halvtheme"))}) {
        SCOPED_TRACE(path);
        CTheme refused;
        EXPECT_FALSE(refused.load(wxFileName(path)));
        // load stores the path as its last step, so a refused theme keeps the default file name,
        // which is not valid.
        EXPECT_FALSE(refused.getPackageFile().IsOk());
    }
    EXPECT_EQ(halv::theme::getCategoryTag(1), "halv.CThemeCategory.logo");
    EXPECT_EQ(halv::theme::getCategoryTag(2), "halv.CThemeCategory.tc_subtitle");
    EXPECT_EQ(halv::theme::getCategoryTag(0), "");
    EXPECT_EQ(halv::theme::getCategoryName(1), "Logos");
    // A number outside the known range must still give a title, since the category is read from
    // the package without a range check.
    EXPECT_EQ(halv::theme::getCategoryName(7), "Unknown");
}

// Collects the text of the three message methods in one list and drops their first argument, so
// the test does not depend on which of them the manager calls.
class CLines : public orvo::CObject, public virtual wxutil::ILogManager {
public:
    void logInfo(const wxString&, const wxString& text) override { lines.push_back(text); }
    void logError(const wxString&, const wxString& text) override { lines.push_back(text); }
    void log(const wxString&, const wxString& text) override { lines.push_back(text); }
    void logFile(const wxString&, const wxFileName&) override {}
    wxString getLogFilePath() override { return wxString(); }
    std::vector<wxString> lines;
};

// Puts one good package among three unreadable ones and expects the manager to keep the good one,
// log one line for each of the others and let no exception out.
TEST(Theme, UnreadablePackagesAreLeftOutOfTheManagerWithALogLine)
{
    testsupport::TempDir dir;
    Package bad;
    bad.fill = [](wxXmlNode& root, graphics::CZipResources&) {
        // Not a number, so reading the settings throws out of load. The direct call below proves
        // that, and the manager has to catch the same exception.
        add(root, "settings")->AddAttribute("fadeduration", "slow");
    };
    const wxString badPath = writePackage(dir, "a_bad.halvtheme", bad);
    CTheme direct;
    EXPECT_THROW(direct.load(wxFileName(badPath)), orvo::CParseError);

    // A good package in a hidden folder is listed.
    Package good;
    good.fill = [](wxXmlNode& root, graphics::CZipResources& store) {
        addFormat(*add(root, "formats"), "format_43", store, 1);
    };
    std::filesystem::create_directories(dir.path() / ".hidden");
    writePackage(dir, ".hidden/b_good.halvtheme", good);
    // These two match the file pattern but hold no archive, so they take the path where load
    // returns false, not the one where it throws.
    dir.write("c_broken.halvtheme", "PK broken");
    dir.write("d_jpeg.halvtheme", "\xff\xd8\xff\xe0 JFIF");
    halv::CThemeManager manager(wxFileName::DirName(wxString::FromUTF8(dir.path().string())));
    CLines log;
    // Has to be set before loadThemes, as packages are reported during loading and not kept for
    // later.
    manager.setLogManager(&log);
    EXPECT_NO_THROW(manager.loadThemes());
    // Files are counted whether or not they load: a_bad, b_good, c_broken and d_jpeg make four, of
    // which one becomes a theme.
    EXPECT_EQ(manager.getThemeFiles().size(), 4u);
    ASSERT_EQ(manager.getThemeCount(), 1u);
    EXPECT_EQ(manager.getTheme(0)->getDisplayName(), "b_good");
    EXPECT_EQ(manager.getTheme(0)->getFormat(0)->getDocument()->getElementCount(), 1);
    ASSERT_EQ(log.lines.size(), 3u);
    // The directory search promises no order. After sorting, the file names a_, c_ and d_ decide
    // which line is which.
    std::sort(log.lines.begin(), log.lines.end());
    // Just the start is compared, because the rest is the text of the parse error.
    EXPECT_TRUE(log.lines[0].StartsWith("theme left out: " + badPath + ": ")) << log.lines[0];
    EXPECT_TRUE(log.lines[1].EndsWith("c_broken.halvtheme: not a theme package")) << log.lines[1];
    EXPECT_TRUE(log.lines[2].EndsWith("d_jpeg.halvtheme: not a theme package")) << log.lines[2];
}

} // namespace
