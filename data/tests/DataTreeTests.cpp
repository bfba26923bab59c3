/*
 * Checks the data folder named by VELMORA_TEST_DATA_DIR and the pixel arrays pulled in from
 * builtin_pictures.inc: folders, menu resource, flags, help book and the icons named by the media
 * format catalogue. The tests pass no results to each other. They share the folder path and wx's
 * process-wide list of image handlers, which the two PNG tests fill on demand, so they can run
 * alone or in another order.
 */
#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace pictures {
#include "builtin_pictures.inc"
}

namespace {

const std::filesystem::path dataDir{VELMORA_TEST_DATA_DIR};

TEST(DataTree, RequiredFoldersExist)
{
    for (const char* folder : {"skins/default", "animations", "profile", "filter", "lang", "themes",
                               "skins/graphics", "skins/wxpreview", "skins/common/flags"}) {
        // A plain file of the same name fails too, not just a missing folder.
        EXPECT_TRUE(std::filesystem::is_directory(dataDir / folder)) << folder;
    }
}

TEST(DataTree, SourcesStayOutOfTheTree)
{
    for (const char* folder : {"help", "builtin", "tools", "tests"}) {
        EXPECT_FALSE(std::filesystem::exists(dataDir / folder)) << folder;
    }
}

TEST(DataTree, XrcFileIsAValidResource)
{
    // Silences wx's own log output until the end of the scope, so a failed load shows up only
    // through the assertion.
    wxLogNull quiet;
    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load((dataDir / "skins/default/halv.xrc").string()));
    const wxXmlNode* root = doc.GetRoot();
    // Fatal, because the root is dereferenced right after.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "resource");
    EXPECT_EQ(root->GetAttribute("version"), "2.5.3.0");
    int objects = 0;
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) {
        // Whitespace text and comments are sibling nodes as well; only elements must be named
        // objects.
        if (child->GetType() == wxXML_ELEMENT_NODE) {
            EXPECT_EQ(child->GetName(), "object");
            EXPECT_FALSE(child->GetAttribute("class").empty());
            EXPECT_FALSE(child->GetAttribute("name").empty());
            ++objects;
        }
    }
    // Without this count a root with no child elements would pass, since the loop would check
    // nothing.
    EXPECT_GE(objects, 1);
}

TEST(DataTree, FlagsAreSixteenSquare)
{
    wxLogNull quiet;
    // Handlers live in a global list that owns them, so one is added only when no earlier test has
    // done it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) {
        wxImage::AddHandler(new wxPNGHandler);
    }
    for (const char* code : {"en-us", "de-de", "unknown"}) {
        const std::string path = (dataDir / "skins/common/flags" / (std::string(code) + ".png")).string();
        wxImage image;
        ASSERT_TRUE(image.LoadFile(path, wxBITMAP_TYPE_PNG)) << path;
        EXPECT_EQ(image.GetWidth(), 16) << code;
        EXPECT_EQ(image.GetHeight(), 16) << code;
    }
}

TEST(DataTree, HelpBookHoldsItsProjectAndPages)
{
    wxLogNull quiet;
    wxFileInputStream file((dataDir / "lang/Halvern-en-us.htb").string());
    ASSERT_TRUE(file.IsOk());
    wxZipInputStream zip(file);
    std::set<std::string> names;
    // Each entry returned belongs to the caller, and a null one ends the archive.
    while (wxZipEntry* entry = zip.GetNextEntry()) {
        // The Unix form keeps forward slashes on every platform.
        names.insert(entry->GetName(wxPATH_UNIX).ToStdString());
        delete entry;
    }
    for (const char* name : {"Halvern-en-us.hhp", "Halvern-en-us.hhc", "Halvern-en-us.hhk", "index.htm",
                             "welcome.htm", "getting_started.htm", "producing_a_video.htm"}) {
        EXPECT_EQ(names.count(name), 1u) << name;
    }
}

TEST(DataTree, BuiltInPicturesHaveTheirSizes)
{
    struct Case {
        const unsigned char* pixels;
        std::size_t bytes;
        int width, height, wantWidth, wantHeight;
    };
    using namespace pictures;
    // sizeof has to be taken here on the arrays themselves; the struct keeps only a pointer, which
    // no longer knows the length.
    const Case cases[] = {
        {builtinGreeting0102, sizeof builtinGreeting0102, builtinGreeting0102Width, builtinGreeting0102Height,
         150, 73},
        {builtinGreeting0216, sizeof builtinGreeting0216, builtinGreeting0216Width, builtinGreeting0216Height,
         150, 73},
        {builtinGreeting0309, sizeof builtinGreeting0309, builtinGreeting0309Width, builtinGreeting0309Height,
         150, 73},
        {builtinGreeting0828, sizeof builtinGreeting0828, builtinGreeting0828Width, builtinGreeting0828Height,
         150, 73},
        {builtinPreReleaseBadge, sizeof builtinPreReleaseBadge, builtinPreReleaseBadgeWidth,
         builtinPreReleaseBadgeHeight, 194, 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.width, c.wantWidth);
        EXPECT_EQ(c.height, c.wantHeight);
        // Four bytes per pixel: 150 x 73 needs 43,800 bytes. Fatal, so that the read below cannot
        // leave the array.
        ASSERT_EQ(c.bytes, static_cast<std::size_t>(c.width) * c.height * 4);
        // The centre is drawn, not transparent.
        const std::size_t centre = (static_cast<std::size_t>(c.height / 2) * c.width + c.width / 2) * 4;
        // The fourth byte of a pixel is its alpha. For 150 x 73 the centre is row 36, column 75,
        // so the pixel starts at byte 21,900 and its alpha is byte 21,903.
        EXPECT_GT(c.pixels[centre + 3], 0);
    }
}

} // namespace

// Gathers the icon names from the whole catalogue first, each once, then loads every one as a PNG.
TEST(DataTree, CatalogueIconsLieInTheSkin)
{
    wxLogNull quiet;
    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load((dataDir / "profile/mediaformats.xml").string()));
    std::set<std::string> icons;
    // A stack of open nodes replaces recursion; the visiting order does not matter, as the names
    // end up in a set.
    std::vector<const wxXmlNode*> open{doc.GetRoot()};
    while (!open.empty()) {
        const wxXmlNode* node = open.back();
        open.pop_back();
        for (const char* attribute : {"icon", "toprighticon"}) {
            const wxString name = node->GetAttribute(attribute);
            if (!name.empty())
                icons.insert(name.ToStdString());
        }
        for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() == wxXML_ELEMENT_NODE)
                open.push_back(child);
        }
    }
    // An empty set would let the loop below pass without loading anything.
    EXPECT_FALSE(icons.empty());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) {
        wxImage::AddHandler(new wxPNGHandler);
    }
    for (const std::string& icon : icons) {
        wxImage image;
        // Not fatal, so one run lists all icons that are missing or do not decode.
        EXPECT_TRUE(image.LoadFile((dataDir / "skins/default" / icon).string(), wxBITMAP_TYPE_PNG)) << icon;
    }
}
