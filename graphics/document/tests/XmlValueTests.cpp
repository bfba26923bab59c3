/*
 * Exercises the XML value helpers by writing to an in-memory node, comparing the stored text, and
 * reading it back. Plain numbers and booleans sit in attributes of the node, while colours, fonts,
 * pens, brushes, file names and margins sit in named child elements. Much of the checking concerns
 * the output variable after a failed read, since some failures leave it alone and others overwrite
 * it. Tests that need a node build their own, so they can run in any order.
 */
#include "graphics/WXError.h"
#include "graphics/XmlValues.h"
#include "orvo/Exceptions.h"

#include "testsupport/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <wx/brush.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/xml/xml.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

using namespace graphics;

namespace {

std::unique_ptr<wxXmlNode> node(const char* name = "n")
{
    return std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, name);
}

// The placeholder tells an absent attribute from one that is present but empty.
wxString attr(const wxXmlNode* n, const char* name)
{
    return n->GetAttribute(name, "<missing>");
}

} // namespace

TEST(XmlValues, DoublesWrittenInTheShortestFormThatReadsBackExactly)
{
    auto n = node();
    // Six significant digits would turn 1742651 into 1.74265e+06 and lose the final 1, so digits
    // are added only as far as the value needs them: 0.1 stays short, while a third takes sixteen.
    struct Case {
        double value;
        const char* text;
    } cases[] = {{2.5, "2.5"},
                 {1742651, "1742651"},
                 {1234567.0, "1234567"},
                 {0.0001, "0.0001"},
                 {-3, "-3"},
                 {100000, "100000"},
                 {0.1, "0.1"},
                 {1.0 / 3, "0.3333333333333333"},
                 {1e-7, "1e-07"},
                 {-2.5e20, "-2.5e+20"},
                 {0, "0"}};
    for (const Case& c : cases) {
        writeXmlDouble(n.get(), "v", c.value);
        EXPECT_EQ(attr(n.get(), "v"), c.text);
    }
    // These values sit at the limits of the format: 0.1 + 0.2 needs seventeen digits
    // (0.30000000000000004), nextafter gives the closest double above 1, and 5e-324 is the
    // smallest positive one.
    const double hard[] = {0.1 + 0.2,
                           123456.789012345,
                           std::nextafter(1.0, 2.0),
                           5e-324,
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::max(),
                           -9.87654321e-5,
                           999999999999999.9,
                           3.14159265358979};
    for (double value : hard) {
        double back = 0;
        writeXmlDouble(n.get(), "v", value);
        ASSERT_TRUE(readXmlDouble(n.get(), "v", back)) << attr(n.get(), "v");
        // Exact equality is deliberate; EXPECT_DOUBLE_EQ would accept a neighbouring double and
        // hide a lost digit.
        EXPECT_EQ(back, value) << attr(n.get(), "v");
        // Written again, the text is the same: saves no longer drift.
        const wxString text = attr(n.get(), "v");
        writeXmlDouble(n.get(), "v", back);
        EXPECT_EQ(attr(n.get(), "v"), text);
    }
    // Older files hold "%g" texts; they read as they always did.
    double older = 0;
    setXmlAttribute(n.get(), "v", "1.74265e+06");
    ASSERT_TRUE(readXmlDouble(n.get(), "v", older));
    EXPECT_EQ(older, 1742650.0);
    // Each write in this test used "v", so a second entry could only be a duplicate.
    // wxXmlNode::AddAttribute appends without looking for an existing name, which is why the
    // writers must not rely on it alone.
    EXPECT_EQ(n->GetAttributes()->GetNext(), nullptr); // replaced, never duplicated
}

TEST(XmlValues, CommaLocaleWritesPoint)
{
    testsupport::DecimalCommaLocale locale;
    // Without a comma locale on the machine the checks below would prove nothing, so the test
    // reports a skip instead of a pass.
    if (!locale.active()) {
        GTEST_SKIP() << testsupport::kNoDecimalCommaLocale;
    }
    auto n = node();
    writeXmlDouble(n.get(), "v", 2.5);
    EXPECT_EQ(attr(n.get(), "v"), "2.5");
    EXPECT_EQ(getDecimalSeparator(), ",");
    // Reading accepts either separator under this locale, so files with a point and text typed
    // with a comma both parse.
    for (const char* text : {"2.5", "2,5"}) {
        double v = 0;
        EXPECT_TRUE(parseDouble(text, v, -1, -1)) << text;
        EXPECT_DOUBLE_EQ(v, 2.5);
    }
}

TEST(XmlValues, ParseDoubleCases)
{
    // A min and max of -1 mean no limits, so -5 and 250 pass unchanged. With 0 to 100 they are
    // clamped to 0 and 100 and still count as success. In the last case -2 stays -2 although min
    // is -1.5.
    struct Case {
        const char* text;
        double min, max;
        bool ok;
        double value;
    } cases[] = {
        {"2,5", -1, -1, true, 2.5},  {"1,000.5", -1, -1, false, 0}, {" 1", -1, -1, false, 0},
        {"\t1", -1, -1, false, 0},   {"12abc", -1, -1, false, 0},   {"-5", 0, 100, true, 0},
        {"250", 0, 100, true, 100},  {"-5", -1, -1, true, -5},      {"250", -1, -1, true, 250},
        {"1e3", -1, -1, true, 1000}, {"", -1, -1, false, 0},        {"-2", -1.5, -1, true, -2},
    };
    for (const Case& c : cases) {
        // Starting from 42 shows that a failed parse writes 0 to the output instead of leaving it.
        double v = 42;
        EXPECT_EQ(parseDouble(c.text, v, c.min, c.max), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    auto n = node();
    // The attribute reader differs from parseDouble here: an empty text makes parseDouble store 0,
    // but readXmlDouble keeps the caller's value, so defaults survive.
    double untouched = 7;
    EXPECT_FALSE(readXmlDouble(n.get(), "missing", untouched));
    n->AddAttribute("empty", "");
    EXPECT_FALSE(readXmlDouble(n.get(), "empty", untouched));
    EXPECT_EQ(untouched, 7);
}

TEST(XmlValues, IntegersAndBooleans)
{
    auto n = node();
    n->AddAttribute("a", "12abc");
    n->AddAttribute("b", "-17");
    n->AddAttribute("c", "");
    n->AddAttribute("t1", "TRUE");
    n->AddAttribute("t2", "tRuE");
    n->AddAttribute("f1", "yes");
    n->AddAttribute("f2", "1");
    n->AddAttribute("big", "99999999999");
    // The variable is shared by the reads below, and false does not mean unchanged: "12abc" stores
    // the leading 12, an empty text stores 0, and only a missing attribute keeps the old value.
    std::int32_t v = 5;
    EXPECT_FALSE(readXmlInt(n.get(), "a", v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(readXmlInt(n.get(), "b", v));
    EXPECT_EQ(v, -17);
    EXPECT_FALSE(readXmlInt(n.get(), "c", v));
    EXPECT_EQ(v, 0);
    v = 9;
    EXPECT_FALSE(readXmlInt(n.get(), "missing", v));
    EXPECT_EQ(v, 9);
    // Too large for 32 bits, the number is held at the maximum, 2147483647, and reported as a
    // failure.
    EXPECT_FALSE(readXmlInt(n.get(), "big", v));
    EXPECT_EQ(v, INT32_MAX);

    // Each flag starts as the opposite of the expected result, so a reader that wrote nothing
    // would be caught. Only "true" in any letter case counts as true; "yes" and "1" store false.
    for (const char* name : {"t1", "t2"}) {
        bool b = false;
        EXPECT_TRUE(readXmlBool(n.get(), name, b));
        EXPECT_TRUE(b);
    }
    for (const char* name : {"f1", "f2"}) {
        bool b = true;
        EXPECT_FALSE(readXmlBool(n.get(), name, b));
        EXPECT_FALSE(b);
    }
    bool b = true;
    EXPECT_FALSE(readXmlBool(n.get(), "missing", b));
    EXPECT_TRUE(b);

    // This is -(2^53 + 1), which a double cannot hold; a detour through floating point would
    // return a value ending in 992.
    writeXmlInt64(n.get(), "u", -9007199254740993LL);
    std::int64_t big = 0;
    EXPECT_TRUE(readXmlInt64(n.get(), "u", big));
    EXPECT_EQ(big, -9007199254740993LL);
    n->AddAttribute("bad", "12x");
    // Trailing text makes the 64-bit reader throw, whereas the 32-bit one returns false.
    EXPECT_THROW(readXmlInt64(n.get(), "bad", big), orvo::CParseError);
}

TEST(XmlValues, ColourChildrenFoundIgnoringCase)
{
    auto n = node();
    wxXmlNode* c = newXmlChild(n.get(), "Color");
    c->AddAttribute("red", "10");
    c->AddAttribute("green", "20");
    c->AddAttribute("blue", "30");
    wxColour colour;
    ASSERT_TRUE(readXmlColour(n.get(), "color", colour));
    EXPECT_EQ(colour, wxColour(10, 20, 30, 0)); // no alpha: fully transparent
    wxColour untouched(*wxRED);
    EXPECT_FALSE(readXmlColour(n.get(), "start", untouched));
    EXPECT_EQ(untouched, *wxRED);

    // Two writes give two children; the readers find the first.
    writeXmlColour(n.get(), "x", wxColour(1, 2, 3, 4));
    // Attribute writes replace, but this one adds a child, so saving twice into the same node
    // would keep yielding the older colour.
    writeXmlColour(n.get(), "x", wxColour(5, 6, 7, 8));
    ASSERT_TRUE(readXmlColour(n.get(), "X", colour));
    EXPECT_EQ(colour, wxColour(1, 2, 3, 4));
}

TEST(XmlValues, FontWritesStoredCodes)
{
    // The expected codes are literals, which fixes the stored format independently of the numeric
    // values of the wx enums. Normal is 90 for both weight and style.
    struct Case {
        wxFontWeight weight;
        wxFontStyle style;
        const char* storedWeight;
        const char* storedStyle;
    } cases[] = {{wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, "90", "90"},
                 {wxFONTWEIGHT_LIGHT, wxFONTSTYLE_ITALIC, "91", "93"},
                 {wxFONTWEIGHT_BOLD, wxFONTSTYLE_SLANT, "92", "94"}};
    for (const Case& c : cases) {
        auto n = node();
        wxFont font(wxFontInfo(14).FaceName("DejaVu Sans").Style(c.style).Weight(c.weight).Underlined());
        writeXmlFont(n.get(), "font", font);
        wxXmlNode* child = findXmlChild(n.get(), "font");
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(attr(child, "weight"), c.storedWeight);
        EXPECT_EQ(attr(child, "style"), c.storedStyle);
        EXPECT_EQ(attr(child, "pointsize"), "14");
        EXPECT_EQ(attr(child, "underlined"), "true");
        EXPECT_EQ(attr(child, "name"), "DejaVu Sans");

        // The 9 point start differs from the stored 14, so a read that changed nothing would fail.
        wxFont back(wxFontInfo(9));
        ASSERT_TRUE(readXmlFont(n.get(), "FONT", back));
        EXPECT_EQ(back.GetWeight(), c.weight);
        EXPECT_EQ(back.GetStyle(), c.style);
        EXPECT_EQ(back.GetPointSize(), 14);
        EXPECT_TRUE(back.GetUnderlined());
    }
}

TEST(XmlValues, PenBrushFileNameGradientMargins)
{
    auto n = node();
    writeXmlPen(n.get(), "pen", wxPen(wxColour(1, 2, 3), 4, wxPENSTYLE_DOT));
    writeXmlBrush(n.get(), "brush", wxBrush(wxColour(9, 8, 7), wxBRUSHSTYLE_CROSSDIAG_HATCH));
    wxXmlNode* penNode = findXmlChild(n.get(), "pen");
    // Pen and brush styles are likewise stored as fixed numbers, 101 for dotted and 112 for the
    // crossed diagonal hatch.
    EXPECT_EQ(attr(penNode, "style"), "101");
    EXPECT_EQ(attr(findXmlChild(n.get(), "brush"), "style"), "112");
    wxPen pen;
    ASSERT_TRUE(readXmlPen(n.get(), "pen", pen));
    EXPECT_EQ(pen.GetWidth(), 4);
    EXPECT_EQ(pen.GetStyle(), wxPENSTYLE_DOT);
    EXPECT_EQ(pen.GetColour().Blue(), 3);
    wxBrush brush;
    ASSERT_TRUE(readXmlBrush(n.get(), "brush", brush));
    EXPECT_EQ(brush.GetStyle(), wxBRUSHSTYLE_CROSSDIAG_HATCH);

    writeXmlFileName(n.get(), "file", wxFileName("/tmp/some folder", "pic.png"));
    EXPECT_EQ(attr(findXmlChild(n.get(), "file"), "path"), "/tmp/some folder");
    wxFileName fn;
    ASSERT_TRUE(readXmlFileName(n.get(), "file", fn));
    EXPECT_EQ(fn.GetFullPath(), "/tmp/some folder/pic.png");
    newXmlChild(n.get(), "emptyfile");
    // A child without a path still reads successfully and clears the name; the valid path set
    // first makes that visible.
    fn.Assign("/x/y");
    ASSERT_TRUE(readXmlFileName(n.get(), "emptyfile", fn));
    EXPECT_FALSE(fn.IsOk());

    // The colours are built without an alpha, which wxColour takes as opaque, so 255 comes back. A
    // missing alpha attribute, by contrast, reads as 0.
    CGradient g(wxColour(1, 1, 1), wxColour(2, 2, 2), 2);
    writeXmlGradient(n.get(), "grad", g);
    CGradient back;
    ASSERT_TRUE(readXmlGradient(n.get(), "grad", back));
    EXPECT_TRUE(back.ok);
    EXPECT_EQ(back.end, wxColour(2, 2, 2, 255));
    EXPECT_EQ(back.direction, 0); // not part of the XML

    // Four different margins and two different factors make swapped fields show up.
    CScaleMargins m(1, 2, 3, 4);
    m.leftFactor = 0.5;
    m.bottomFactor = 0.25;
    writeXmlMargins(n.get(), "scale-margins", m);
    EXPECT_EQ(attr(findXmlChild(n.get(), "scale-margins"), "left"), "1");
    EXPECT_EQ(attr(findXmlChild(n.get(), "scale-margins"), "top"), "2");
    CScaleMargins mb;
    ASSERT_TRUE(readXmlMargins(n.get(), "scale-margins", mb));
    EXPECT_EQ(mb.right, 3);
    EXPECT_EQ(mb.leftFactor, 0.5);
    EXPECT_EQ(mb.bottomFactor, 0.25);

    writeXmlPoint(n.get(), "ip", wxPoint(-3, 4));
    wxPoint ip;
    ASSERT_TRUE(readXmlPoint(n.get(), "ip", ip));
    EXPECT_EQ(ip, wxPoint(-3, 4));
}

TEST(XmlValues, XmlNames)
{
    // The accented name needs FromUTF8 to be decoded correctly; the rejected names below are plain
    // ASCII.
    for (const char* good : {"a", "_x", "tag-1", "a.b", "Ünïcode", "x:y"}) {
        EXPECT_TRUE(isXmlName(wxString::FromUTF8(good))) << good;
    }
    // Digits, dashes and dots are refused only at the start: "-x" fails while "tag-1" passes.
    for (const char* bad : {"", "1abc", "a b", "-x", "a<b", "a&b", ".x"}) {
        EXPECT_FALSE(isXmlName(bad)) << bad;
    }
    // The checking variant throws where isXmlName would return false.
    EXPECT_THROW(checkXmlName("two words", "tag"), wxutil::CWXError);
}
