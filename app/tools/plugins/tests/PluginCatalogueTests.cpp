// The plug-in catalogue over description folders written by the tests and
// over the installed data: what is accepted, the special places, the load
// rules, names, icons, parameter values and the parameter sets.

#include "halv/Error.h"
#include "halv/ExtraParams.h"
#include "halv/KenBurnsParams.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/PluginParams.h"
#include "orvo/Exceptions.h"
#include "testsupport/StringText.h"
#include "testsupport/TempDir.h"
#include "vantel/infilexml/InfileFilters.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace halv;
using orvo::P;

// A description with the given name element attributes and body.
std::string description(const std::string& root, const std::string& nameAttributes, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n  <name " + nameAttributes + "/>\n" +
           body + "</" + root + ">\n";
}

// The default body holds the least a transition needs to be accepted: a source, and hide set to
// false explicitly, because a missing hide attribute means hidden. Tests replace the body to leave
// one of these out.
std::string
transition(const std::string& nameAttributes,
           const std::string& body = "  <sequence src=\"a.render\"/>\n  <params hide=\"false\"/>\n")
{
    return description("transitionfile", nameAttributes, body);
}

// The source element is named "filter" here where transitions use "sequence"; a description with
// the wrong root is refused whatever its body holds.
std::string filter(const std::string& nameAttributes,
                   const std::string& body = "  <filter src=\"f.render\"/>\n  <params hide=\"false\"/>\n")
{
    return description("filterfile", nameAttributes, body);
}

// Elements nested that deep, as one line.
std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<x>";
    }
    for (int i = 0; i < depth; ++i) {
        text += "</x>";
    }
    return text + "\n";
}

// Gives each test its own temporary folder tree, with separate branches for animations and
// filters. The tests write descriptions first and then either load everything through manager() or
// a single file through read().
class Catalogue : public ::testing::Test {
public:
    // Both folders must exist even when empty, since a missing one makes the load throw. Some
    // tests call this again after deleting the folders.
    void SetUp() override
    {
        std::filesystem::create_directories(animations());
        std::filesystem::create_directories(filters());
    }
    std::filesystem::path animations() const { return m_dir.path() / "animations"; }
    std::filesystem::path filters() const { return m_dir.path() / "filter"; }
    static void write(const std::filesystem::path& file, const std::string& text)
    {
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before a following read opens the file.
        std::ofstream(file) << text;
    }
    // The required set: animations 1-3, filters 100-103, one transition.
    void writeRequired()
    {
        write(animations() / "random/transition_random.xml", transition("specialuse=\"1\" text=\"Random\""));
        write(animations() / "picture/transition_picture.xml",
              transition("specialuse=\"2\" text=\"Picture\""));
        write(animations() / "kenburns/transition_kb.xml", transition("specialuse=\"3\" text=\"Moving\""));
        // This is the one entry that lands in the common list; the others all go to special
        // places. Without it the list would be empty and the load would fail.
        write(animations() / "cross/transition_cross.xml", transition("text=\"Crossfade\""));
        for (int use : {100, 101, 102, 103}) {
            write(filters() / ("filter_" + std::to_string(use) + ".xml"),
                  filter("specialuse=\"" + std::to_string(use) + "\" text=\"F" + std::to_string(use) + "\""));
        }
    }
    // Makes a new manager for each call, so no place is carried over from an earlier load.
    // DirName() is needed because a plain wxFileName would take the last folder as a file name.
    P<CPluginManager> manager() const
    {
        const P<CPluginManager> result = orvo::createObject<CPluginManager>();
        result->setFolders(wxFileName::DirName(animations().string()),
                           wxFileName::DirName(filters().string()));
        return result;
    }
    template <class Item>
    P<CPluginItem> read(const std::string& text, bool& accepted, const char* name = "transition_x.xml")
    {
        // The "single" folder lies outside the animation and filter folders, so files written here
        // do not show up in a catalogue load.
        const std::filesystem::path file = m_dir.path() / "single" / name;
        write(file, text);
        const P<CPluginItem> item = orvo::createObject<Item>();
        accepted = item->readDescription(wxString::FromUTF8(file.string()));
        // The item is returned even when it was refused; whether it was accepted is told by the
        // flag alone.
        return item;
    }

    testsupport::TempDir m_dir;
};

TEST_F(Catalogue, WhichDescriptionsAreAccepted)
{
    struct Case {
        const char* what;
        bool isFilter;
        std::string text;
        bool accepted;
    };
    // Hidden is the default, so both an empty params element and no params at all are refused. The
    // nesting cases mark the limit: nested(255) sits below the root and reaches level 256, which
    // passes, while nested(256) reaches 257. The 2 MiB name is refused although the file stays
    // below the 4 MiB size limit.
    const Case cases[] = {
        {"plain transition", false, transition("text=\"A\""), true},
        {"hide=no still shows", false,
         transition("text=\"A\"", "  <sequence src=\"a\"/>\n  <params hide=\"no\"/>\n"), true},
        {"hide=TRUE hides", false,
         transition("text=\"A\"", "  <sequence src=\"a\"/>\n  <params hide=\"TRUE\"/>\n"), false},
        {"params without hide", false, transition("text=\"A\"", "  <sequence src=\"a\"/>\n  <params/>\n"),
         false},
        {"no params", false, transition("text=\"A\"", "  <sequence src=\"a\"/>\n"), false},
        {"no source", false, transition("text=\"A\"", "  <params hide=\"false\"/>\n"), false},
        {"wrong root", false, filter("text=\"A\"", "  <sequence src=\"a\"/>\n  <params hide=\"false\"/>\n"),
         false},
        {"not XML", false, "<transitionfile><name", false},
        {"plain filter", true, filter("text=\"F\""), true},
        {"fade filter without source or params", true, filter("specialuse=\"100\"", ""), true},
        {"hidden filter", true, filter("specialuse=\"101\"", "  <filter src=\"f\"/>\n"), false},
        {"nested 256 levels", true,
         filter("text=\"F\"", "  <filter src=\"f\"/>\n  <params hide=\"false\"/>\n" + nested(255)), true},
        {"nested 257 levels", true,
         filter("text=\"F\"", "  <filter src=\"f\"/>\n  <params hide=\"false\"/>\n" + nested(256)), false},
        {"a name of 2 MiB", true, filter("text=\"" + std::string(2u << 20, 'F') + "\""), false},
    };
    for (const Case& c : cases) {
        bool accepted = false;
        if (c.isFilter) {
            read<CFilterItem>(c.text, accepted);
        } else {
            read<CAnimationItem>(c.text, accepted);
        }
        EXPECT_EQ(accepted, c.accepted) << c.what;
    }
}

TEST_F(Catalogue, FieldsAndTheirDefaults)
{
    bool accepted = false;
    P<CPluginItem> item =
        read<CAnimationItem>(transition("specialuse=\"x2\" useonly=\" 2\" textid=\"gandrik.none\" "
                                        "defaultduration=\"2.5\" text=\"Slide\""),
                             accepted);
    ASSERT_TRUE(accepted);
    // "x2" has no leading digits and reads as 0, whereas the leading blank in " 2" is skipped.
    EXPECT_EQ(item->getSpecialUse(), 0);
    EXPECT_EQ(item->getUseOnly(), 2);
    EXPECT_DOUBLE_EQ(item->getDefaultDuration(), 2.5);
    EXPECT_EQ(item->getTextId(), "gandrik.none");
    // The id has no translation, so the text attribute supplies the name.
    EXPECT_EQ(item->getName(), "Slide");
    EXPECT_EQ(item->getSourceFile().GetFullName(), "a.render");
    // The source is given relative to the description, so it resolves to the folder the
    // description lies in.
    EXPECT_EQ(item->getSourceFile().GetPath(), wxString::FromUTF8((m_dir.path() / "single").string()));
    // No icons named: no icon, and a blank menu icon of 24 x 24.
    EXPECT_EQ(item->getIcon(), nullptr);
    ASSERT_NE(item->getMenuIcon(), nullptr);
    EXPECT_EQ(item->getMenuIcon()->GetSize(), wxSize(24, 24));

    // Covers the fallbacks: an id without a text keeps the placeholder name, and the duration is 4
    // both when the attribute is missing and when it is not a number.
    item = read<CAnimationItem>(transition("textid=\"gandrik.only\""), accepted);
    EXPECT_EQ(item->getName(), "No Transition Name");
    EXPECT_DOUBLE_EQ(item->getDefaultDuration(), 4.0);
    item = read<CAnimationItem>(transition("defaultduration=\"soon\""), accepted);
    EXPECT_DOUBLE_EQ(item->getDefaultDuration(), 4.0);
}

TEST_F(Catalogue, IconsAreLoadedAndFaded)
{
    wxImage icon(6, 4);
    icon.SetRGB(wxRect(0, 0, 6, 4), 10, 200, 30);
    icon.InitAlpha();
    // One pixel gets an alpha below the cap of 120 and the rest stay at 255, so the test can tell
    // capping from scaling.
    icon.SetAlpha(0, 0, 50);
    // The icon is saved before read() has written a description, so the folder does not exist yet.
    std::filesystem::create_directories(m_dir.path() / "single");
    ASSERT_TRUE(
        icon.SaveFile(wxString::FromUTF8((m_dir.path() / "single/icon.png").string()), wxBITMAP_TYPE_PNG));
    bool accepted = false;
    // The menu icon names a file that does not exist, which must give no icon at all and not the
    // blank one used when the element is absent.
    const P<CPluginItem> item = read<CAnimationItem>(
        transition("text=\"I\"",
                   "  <sequence src=\"a\"/>\n  <icon src=\"icon.png\"/>\n  <icon-menu src=\"gone.png\"/>\n"
                   "  <params hide=\"false\"/>\n"),
        accepted);
    ASSERT_TRUE(accepted);
    ASSERT_NE(item->getIcon(), nullptr);
    ASSERT_NE(item->getOpaqueIcon(), nullptr);
    EXPECT_EQ(item->getMenuIcon(), nullptr);
    const wxImage faded = item->getIcon()->ConvertToImage();
    const wxImage opaque = item->getOpaqueIcon()->ConvertToImage();
    // Scaling would have turned 50 into about 24; capping leaves it alone and lowers only the 255
    // of the other pixel to 120. The colour must not change.
    EXPECT_EQ(faded.GetAlpha(0, 0), 50);
    EXPECT_EQ(faded.GetAlpha(3, 2), 120);
    EXPECT_EQ(opaque.GetAlpha(3, 2), 255);
    EXPECT_EQ(faded.GetGreen(3, 2), 200);
}

TEST_F(Catalogue, LoadFillsListAndPlaces)
{
    writeRequired();
    // A second picture animation listed later takes the place.
    write(animations() / "zz/transition_picture2.xml", transition("specialuse=\"2\" text=\"Picture two\""));
    // There is no place for 104, so this filter and the one without a special use both belong in
    // the list, while 105 has a place and stays out of it.
    write(filters() / "other/filter_104.xml", filter("specialuse=\"104\" text=\"Odd filter\""));
    write(filters() / "filter_zero.xml", filter("text=\"Zero filter\""));
    write(filters() / "filter_105.xml", filter("specialuse=\"105\" text=\"Apart\""));
    // Shows that hidden folders are searched too, whereas the next file is passed over because its
    // name does not match the transition pattern.
    write(animations() / ".hidden/transition_hidden_folder.xml", transition("text=\"In a hidden folder\""));
    write(animations() / "notes.xml", transition("text=\"Not a transition file name\""));

    const P<CPluginManager> plugins = manager();
    ASSERT_TRUE(plugins->loadPlugins());
    // The order comes from sorting the paths: ".hidden" precedes "cross" because a dot sorts
    // before letters, and "filter_zero.xml" precedes "other/filter_104.xml".
    ASSERT_EQ(plugins->getAnimationCount(), 4);
    EXPECT_EQ(plugins->getAnimationName(0), "In a hidden folder");
    EXPECT_EQ(plugins->getAnimationName(1), "Crossfade");
    // Filters without a filter place follow the animations.
    EXPECT_EQ(plugins->getAnimationName(2), "Zero filter");
    EXPECT_EQ(plugins->getAnimationName(3), "Odd filter");
    // The list mixes both item types behind one base pointer, so the cast shows that a filter is
    // still a filter after loading.
    EXPECT_TRUE(orvo::dynamicCast<CFilterItem>(plugins->getAnimation(3).get()));
    // One past the end and a negative index both give an empty name and no error.
    EXPECT_EQ(plugins->getAnimationName(4), "");
    EXPECT_EQ(plugins->getAnimationName(-1), "");
    // "zz/" sorts after "picture/", so its item is stored last and replaces the first.
    EXPECT_EQ(plugins->getSpecialAnimation()->getName(), "Picture two");
    EXPECT_EQ(plugins->getRandomAnimation()->getName(), "Random");
    EXPECT_EQ(plugins->getAlternativeAnimation()->getName(), "Moving");
    EXPECT_EQ(plugins->getSpecialFilter()->getName(), "F100");
    EXPECT_EQ(plugins->getDocumentFilter()->getName(), "F101");
    EXPECT_EQ(plugins->getDocumentOverlayFilter()->getName(), "F102");
    EXPECT_EQ(plugins->getFilter105()->getName(), "Apart");

    // Names match regardless of case. The random animation reports -2 as it has no list index, and
    // an unknown name reports -1.
    EXPECT_EQ(plugins->findAnimationByName("rANDOM"), -2);
    EXPECT_EQ(plugins->findAnimationByName("CROSSFADE"), 1);
    EXPECT_EQ(plugins->findAnimationByName("Dissolve"), -1);

    // A second load rebuilds the list without doubling it.
    ASSERT_TRUE(plugins->loadPlugins());
    EXPECT_EQ(plugins->getAnimationCount(), 4);
}

TEST_F(Catalogue, LoadFailures)
{
    struct Case {
        const char* what;
        // The fixture is passed in because the table entries are lambdas without captures.
        std::function<void(Catalogue&)> change;
    };
    // Each change breaks one condition of an otherwise complete set. The fade filter without a
    // source is still accepted by readDescription() because of its special use, and fails only
    // when the manager asks whether it is usable.
    const Case cases[] = {
        {"unusable fade filter",
         [](Catalogue& t) { write(t.filters() / "filter_100.xml", filter("specialuse=\"100\"", "")); }},
        {"no filter 103", [](Catalogue& t) { std::filesystem::remove(t.filters() / "filter_103.xml"); }},
        {"no random animation", [](Catalogue& t) { std::filesystem::remove_all(t.animations() / "random"); }},
        {"empty list", [](Catalogue& t) { std::filesystem::remove_all(t.animations() / "cross"); }},
    };
    for (const Case& c : cases) {
        // The damage done by the previous case is still on disk, so the folders are rebuilt from
        // nothing.
        std::filesystem::remove_all(animations());
        std::filesystem::remove_all(filters());
        SetUp();
        writeRequired();
        // Proves that the set was complete before the change, so the failure below can be put down
        // to that change alone.
        ASSERT_TRUE(manager()->loadPlugins());
        c.change(*this);
        // A second manager is used here, because the places of the first are already filled and
        // would hide a removed item.
        EXPECT_FALSE(manager()->loadPlugins()) << c.what;
    }
}

// The two errors leave the load differently: a folder problem arrives as the original CError with
// its code, while a parameter problem is replaced by CPluginLoadFailure in readItem().
TEST_F(Catalogue, FolderAndParameterErrorsEndTheLoad)
{
    writeRequired();
    // Only the filter folder is removed, so the animations load normally and the error comes from
    // the second step.
    std::filesystem::remove_all(filters());
    try {
        manager()->loadPlugins();
        FAIL() << "no error for a missing folder";
    } catch (const CError& error) {
        EXPECT_EQ(error.getCode(), CError::kFileNotReadable);
        // The message ends in a slash because the full path of a directory name carries a trailing
        // separator.
        EXPECT_EQ(std::string(error.getString()),
                  "plugin directory not readable \"" + filters().string() + "/\"");
    }
    // Restores the filter folder, which would otherwise cause the folder error again before the
    // parameter case is shown to matter.
    SetUp();
    writeRequired();
    // "two" is not a number, so setValidValues() throws while the item is being read. The element
    // is visible on purpose, since parameters of a hidden item are not read.
    write(animations() / "transition_bad.xml",
          transition("text=\"Bad\"",
                     "  <sequence src=\"a\"/>\n  <params hide=\"false\">\n"
                     "    <param values=\"1,two\" default=\"1\">count</param>\n  </params>\n"));
    EXPECT_THROW(manager()->loadPlugins(), CPluginLoadFailure);
}

// The values a "param" node gives, as "name=value" texts, or the error.
std::string parameterValues(const std::string& node)
{
    wxXmlDocument document;
    wxStringInputStream input(wxString::FromUTF8(node));
    // EXPECT is used because an ASSERT returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_TRUE(document.Load(input));
    const P<CPluginParams> parameter = orvo::createObject<CPluginParams>();
    try {
        parameter->readFromXml("Wipe", document.GetRoot());
    } catch (const CError& error) {
        // Carries both code and text, so the tables can tell a missing default (6) from an
        // unreadable list (7).
        return "error " + std::to_string(error.getCode()) + ": " + error.getString();
    }
    std::string result;
    const P<CExtraParamsImpl> set = parameter->getExtraParams();
    for (int i = 0; i < set->getValueCount(); ++i) {
        const P<CExtraParamsValue> value = set->getValue(i);
        result += (result.empty() ? "" : " ") + std::string(value->getName().utf8_str()) + "=";
        // The type is found by trying the casts in turn. "%g" drops trailing zeros, so -1.0
        // appears as -1 in the expected texts.
        if (auto* f = orvo::dynamicCast<CExtraParamsFloatValue>(value.get())) {
            result += std::string(wxString::Format("%g", f->getValue()).utf8_str());
        } else if (auto* n = orvo::dynamicCast<CExtraParamsIntegerValue>(value.get())) {
            result += std::to_string(n->getValue());
        } else if (auto* s = orvo::dynamicCast<CExtraParamsStringValue>(value.get())) {
            result += std::string(s->getValue().utf8_str());
        }
    }
    return result;
}

TEST(PluginParameters, KindsAndValidValues)
{
    struct Case {
        const char* node;
        const char* values;
    };
    // Range and list add up, which is why 7 is valid for "size" beside 16 to 128. The reversed
    // range "5,1" adds nothing, so its default 3 is not allowed either. The number 2147483647 in
    // the messages is kUnset. "spin" and "Move" are unknown kinds and give an empty set, even with
    // an invalid default.
    const Case cases[] = {
        {"<param range=\"1,5\" default=\"3\">move</param>", "factorX=1 factorY=0"},
        {"<param range=\"1,8\" default=\"8\">move</param>", "factorX=1 factorY=-1"},
        {"<param range=\"1,7\" default=\"2\">fivepoints</param>", "OffsetX=1 OffsetY=1"},
        {"<param range=\"1,4\" default=\"2\">turn</param>", "factor_clockwise=-1 factor_horizontal=0"},
        {"<param values=\"1,2\" default=\"1\">clock</param>", "factor_clockwise=-1"},
        {"<param range=\"2,32\" default=\"8\">count</param>", "countofitems=8"},
        {"<param range=\"16,128\" values=\"7\" default=\"7\">size</param>", "size=7"},
        {"<param values=\"0,1\" default=\"0\">forward</param>", "forward=0"},
        {"<param values=\"0,1\" default=\"0\">fadein</param>", "fadein=false"},
        {"<param values=\"0,1\" default=\"1\">fadein</param>", "fadein=true"},
        {"<param range=\"1,5\" default=\"9\">count</param>",
         "error 6: CPluginParams::getSelectedValue Animation Wipe invalid Default Parameter: 2147483647"},
        {"<param range=\"5,1\" default=\"3\">count</param>",
         "error 6: CPluginParams::getSelectedValue Animation Wipe invalid Default Parameter: 2147483647"},
        {"<param range=\"1,5\" default=\"9\">spin</param>", ""},
        {"<param range=\"1,5\" default=\"3\">Move</param>", ""},
        {"<param values=\"1, x\" default=\"1\">count</param>",
         "error 7: CPluginParams::setValidValues Animation Wipe Parameterstring could not be converted: 1, "
         "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parameterValues(c.node), c.values) << c.node;
    }
}

// Counts the debug lines logged while it is the active target.
class CountingLog : public wxLog {
public:
    // SetActiveTarget() returns the target it replaces, which is kept so that the destructor can
    // put it back.
    CountingLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    // Without this, wxLog would go on using a target that no longer exists.
    ~CountingLog() override { wxLog::SetActiveTarget(m_previous); }
    int lines = 0;
    wxString last;

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        // Messages of other levels are neither counted nor shown while this target is active.
        if (level == wxLOG_Debug) {
            ++lines;
            last = text;
        }
    }

private:
    wxLog* m_previous;
};

// Unlike the table test before it, this one looks at the parameter object after readFromXml() has
// returned or thrown, so it also fixes which values and which default are left behind by an error.
TEST(PluginParameters, ValidValuesDefaultAndErrors)
{
    struct Case {
        const char* node;
        std::vector<std::int32_t> valid;
        std::int32_t defaultValue;
        const char* values; // typed values, or "error N"
        int logLines;
    };
    const std::int32_t unset = CPluginParams::kUnset;
    // Duplicates are kept, as in {1, 2, 2, 7}. In "1,,2" the 1 is stored before the empty piece
    // throws, whereas ",1" throws at once and stores nothing; a trailing comma makes no empty
    // piece. After an "error 7" the default is unset because the list is read before it.
    const Case cases[] = {
        {"<param range=\"1,5\" default=\"3\">fivepoints</param>",
         {1, 2, 3, 4, 5},
         3,
         "OffsetX=0 OffsetY=0",
         0},
        {"<param range=\"1,4\">move</param>", {1, 2, 3, 4}, unset, "error 6", 0},
        {"<param range=\"1,4\">wobble</param>", {1, 2, 3, 4}, unset, "", 0},
        {"<param range=\"1,2\" values=\"2,7\" default=\"7\">count</param>",
         {1, 2, 2, 7},
         7,
         "countofitems=7",
         0},
        {"<param values=\"1,,2\" default=\"1\">count</param>", {1}, unset, "error 7", 0},
        {"<param values=\",1\" default=\"1\">count</param>", {}, unset, "error 7", 0},
        {"<param values=\"1,2,\" default=\"2\">count</param>", {1, 2}, 2, "countofitems=2", 0},
        {"<param values=\"16\" default=\"16\">Size</param>", {16}, 16, "", 0},
        {"<param values=\"16\" default=\"16\"> size</param>", {16}, 16, "", 0},
        {"<param range=\"0,1\" default=\"0\">fadein</param>", {0, 1}, 0, "fadein=false", 0},
        {"<param range=\"0,1\" default=\"1\">fadein</param>", {0, 1}, 1, "fadein=true", 0},
        // "default" follows atoi: no leading digits read as 0.
        {"<param values=\"0,7\" default=\"x7\">count</param>", {0, 7}, 0, "countofitems=0", 0},
        // Malformed ranges add nothing and raise nothing.
        {"<param range=\"3,3\" values=\"3\" default=\"3\">count</param>", {3}, 3, "countofitems=3", 0},
        {"<param range=\"5,2\">spin</param>", {}, unset, "", 0},
        {"<param range=\"1,2,3\">spin</param>", {}, unset, "", 0},
        {"<param range=\"x,4\">spin</param>", {}, unset, "", 0},
        // Numbers: leading blanks and a sign pass, trailing ones and 33 bits do not.
        {"<param values=\" 3,-2\" default=\"-2\">count</param>", {3, -2}, -2, "countofitems=-2", 0},
        {"<param values=\"3 \" default=\"3\">count</param>", {}, unset, "error 7", 0},
        {"<param values=\"2147483648\">count</param>", {}, unset, "error 7", 0},
        {"<param range=\"1,2147483648\">spin</param>", {}, unset, "", 0},
        // A range wider than the bound adds nothing and logs one line.
        {"<param range=\"1,2147483647\" default=\"1\">size</param>", {}, unset, "error 6", 1},
        {"<param range=\"-2147483648,2147483646\">spin</param>", {}, unset, "", 1},
        {"<param range=\"1,65537\">spin</param>", {}, unset, "", 1},
    };
    for (const Case& c : cases) {
        wxXmlDocument document;
        wxStringInputStream input(wxString::FromUTF8(c.node));
        ASSERT_TRUE(document.Load(input)) << c.node;
        const P<CPluginParams> parameter = orvo::createObject<CPluginParams>();
        std::string values;
        {
            // The counting target covers just this one read. It is gone before the node is read
            // again below, so that second read cannot add to the count.
            CountingLog log;
            try {
                // Caught and not asserted on, because the object is examined afterwards even when
                // the read failed.
                parameter->readFromXml("Wipe", document.GetRoot());
            } catch (const CError& error) {
                values = "error " + std::to_string(error.getCode());
            }
            EXPECT_EQ(log.lines, c.logLines) << c.node;
            if (c.logLines > 0) {
                EXPECT_TRUE(log.last.Contains("Wipe")) << c.node;
            }
        }
        // If the read threw, the error code is compared. Otherwise the node is parsed a second
        // time by parameterValues(), which uses a new object and turns its set into text.
        EXPECT_EQ(values.empty() ? parameterValues(c.node) : values, c.values) << c.node;
        EXPECT_EQ(parameter->getValidValues(), c.valid) << c.node;
        EXPECT_EQ(parameter->getDefaultValue(), c.defaultValue) << c.node;
    }

    // The widest range the bound allows is kept whole.
    wxXmlDocument document;
    // From -5 to 65530 there are 65530 + 5 + 1 = 65536 values, the most a range may add; "1,65537"
    // in the table above is one more and is dropped.
    wxStringInputStream input("<param range=\"-5,65530\" default=\"65530\">size</param>");
    ASSERT_TRUE(document.Load(input));
    const P<CPluginParams> wide = orvo::createObject<CPluginParams>();
    wide->readFromXml("Wipe", document.GetRoot());
    ASSERT_EQ(wide->getValidValues().size(), 65536u);
    EXPECT_EQ(wide->getValidValues().front(), -5);
    EXPECT_EQ(wide->getValidValues().back(), 65530);
}

TEST(ExtraParameters, SetsShareValuesAndWriteTypedParameters)
{
    const P<CExtraParamsImpl> set = orvo::createObject<CExtraParamsImpl>();
    vantel::infilexml::CFilter empty;
    // An empty set must add no parameter at all.
    set->appendTo(&empty);
    EXPECT_EQ(empty.getParamCount(), 0);

    const P<CExtraParamsStringValue> fade = orvo::createObject<CExtraParamsStringValue>("fadein", "true");
    set->addValue(fade.get());
    set->addValue(orvo::createObject<CExtraParamsBooleanValue>("shadow", true).get());
    set->addValue(orvo::createObject<CExtraParamsURIValue>("first", wxFileName("/tmp/a b.jpg")).get());
    // The lookup by name is case-sensitive, and a miss gives null. A hit returns the very object
    // that was added, hence the comparison of pointers below.
    EXPECT_EQ(set->findValue("FadeIn"), nullptr);
    EXPECT_EQ(set->findValue("fadein").get(), fade.get());

    const P<CExtraParamsImpl> other = orvo::createObject<CExtraParamsImpl>();
    other->addValues(*set);
    // Changed after addValues() has run: the other set must see "false" too, because both hold the
    // same value object and not a copy.
    fade->setValue("false");
    vantel::infilexml::CFilter written;
    other->exportValues(&written);
    // The values are written in the order they were added, which the fixed indices below rely on.
    ASSERT_EQ(written.getParamCount(), 3);
    auto* text = orvo::dynamicCast<vantel::infilexml::CString>(written.getParam(0).get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(testsupport::utf8(text->getValue()), "false");
    EXPECT_NE(orvo::dynamicCast<vantel::infilexml::CBoolean>(written.getParam(1).get()), nullptr);
    auto* uri = orvo::dynamicCast<vantel::infilexml::CUri>(written.getParam(2).get());
    ASSERT_NE(uri, nullptr);
    // A file name is written as a file URI, so the blank in the path becomes %20.
    EXPECT_EQ(testsupport::utf8(uri->getValue()), "file:///tmp/a%20b.jpg");
}

TEST(KenBurns, ShapeNamesAndXml)
{
    EXPECT_EQ(kenBurnsEffectTypeToString(4), "kbet_custom");
    // A number without a shape falls back to the "none" name, and in the other direction an
    // unknown, empty or differently cased name gives 0.
    EXPECT_EQ(kenBurnsEffectTypeToString(9), "kbet_none");
    EXPECT_EQ(kenBurnsEffectTypeFromString("kbet_zoomsomeborder"), 2);
    EXPECT_EQ(kenBurnsEffectTypeFromString("KBET_ZOOMSOMEBORDER"), 0);
    EXPECT_EQ(kenBurnsEffectTypeFromString(""), 0);

    const P<CKenBurnsParams> motion = CKenBurnsParams::create(kKenBurnsZoomNoBorder);
    // Negative zero is used on purpose: the expected text below keeps its sign as "-0.000000".
    motion->setStart(-0.0, -0.125, 0.1375);
    motion->setEnd(0.1, 0.125, 0.1375);
    EXPECT_EQ(motion->getEffectType(), 1);
    // The node lives on the stack and deletes its children itself, so nothing written into it
    // needs freeing.
    wxXmlNode parent(wxXML_ELEMENT_NODE, "kenburns");
    motion->writeXml(&parent);
    wxString written;
    for (const wxXmlNode* child = parent.GetChildren(); child; child = child->GetNext()) {
        written += child->GetAttribute("name") + "=" + child->GetAttribute("value") + " ";
    }
    // Start comes before end, and each number has six decimals with a point.
    EXPECT_EQ(written, "startx=-0.000000 starty=-0.125000 startz=0.137500 endx=0.100000 endy=0.125000 "
                       "endz=0.137500 ");
    const P<CKenBurnsParams> back = CKenBurnsParams::create(kKenBurnsNone);
    back->readXml(&parent);
    // Motion values read from XML make the effect custom, although the object was created as
    // "none" and the writer had another type.
    EXPECT_EQ(back->getEffectType(), kKenBurnsCustom);
    EXPECT_DOUBLE_EQ(back->getStartY(), -0.125);
    EXPECT_DOUBLE_EQ(back->getEndX(), 0.1);

    // A later value of one name wins; unknown names are skipped.
    wxXmlNode twice(wxXML_ELEMENT_NODE, "effect");
    for (const char* value : {"0.2", "0.3"}) {
        auto* child = new wxXmlNode(wxXML_ELEMENT_NODE, "float");
        child->AddAttribute("name", "endz");
        child->AddAttribute("value", value);
        // AddChild() takes over the node and puts it last, so 0.2 is read before 0.3 and the nodes
        // must not be deleted here.
        twice.AddChild(child);
    }
    auto* unknown = new wxXmlNode(wxXML_ELEMENT_NODE, "float");
    unknown->AddAttribute("name", "startw");
    unknown->AddAttribute("value", "0.5");
    twice.AddChild(unknown);
    back->readXml(&twice);
    EXPECT_DOUBLE_EQ(back->getEndZ(), 0.3);
    // The earlier read had set this to -0.125; a new read starts from zero and does not keep
    // values that the element leaves out.
    EXPECT_DOUBLE_EQ(back->getStartY(), 0);

    vantel::infilexml::CFilter filter;
    motion->appendTo(&filter);
    ASSERT_EQ(filter.getParamCount(), 6);
    // The six values go out in the same order as in the XML, so index 5 is the z value of the end.
    auto* last = orvo::dynamicCast<vantel::infilexml::CFloat>(filter.getParam(5).get());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(testsupport::utf8(last->getName()), "endz");
    EXPECT_DOUBLE_EQ(last->getValue(), 0.1375);
}

TEST(InstalledPlugins, LoadWithEveryRequiredPlace)
{
    const P<CPluginManager> plugins = orvo::createObject<CPluginManager>();
    plugins->setFolders(wxFileName::DirName(VELMORA_SOURCE_DATA "/animations"),
                        wxFileName::DirName(VELMORA_SOURCE_DATA "/filter"));
    ASSERT_TRUE(plugins->loadPlugins());
    // A lower bound, so that adding a plug-in to the installed data does not break the test.
    EXPECT_GT(plugins->getAnimationCount(), 10);
    const int crossfade = plugins->findAnimationByName("Crossfade");
    // A failed search would give a negative number, which must not be passed on as an index.
    ASSERT_GE(crossfade, 0);
    const P<CPluginItem> item = plugins->getAnimation(crossfade);
    EXPECT_EQ(item->getTextId(), "gandrik.transition.crossfade");
    EXPECT_NE(item->getIcon(), nullptr);
    EXPECT_NE(item->getMenuIcon(), nullptr);
    // Checks that the description points at a file that is really installed, which loading alone
    // does not verify.
    EXPECT_TRUE(item->getSourceFile().FileExists());
    // The fade filter's parameter set is shared with the filter itself.
    const P<IExtraParams> first = plugins->getSpecialFilter()->createExtraParams();
    const P<IExtraParams> second = plugins->getSpecialFilter()->createExtraParams();
    // The two calls return separate sets, so the sets are cast first and then compared by the
    // values inside them.
    auto* firstSet = orvo::dynamicCast<CExtraParamsImpl>(first.get());
    auto* secondSet = orvo::dynamicCast<CExtraParamsImpl>(second.get());
    ASSERT_TRUE(firstSet && secondSet);
    // The plain pointer outlives the temporary result of findValue() because the set still holds
    // the value.
    auto* fade = orvo::dynamicCast<CExtraParamsStringValue>(firstSet->findValue("fadein").get());
    ASSERT_NE(fade, nullptr);
    // Equal pointers mean that a change made through one set shows in the other and in the
    // filter's own parameter.
    EXPECT_EQ(fade, secondSet->findValue("fadein").get());
}

} // namespace
