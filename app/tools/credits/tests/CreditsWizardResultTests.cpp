/*
 * Checks the credits description: its defaults and setters, its text names, and its way to XML and
 * back. The helpers at the top form a chain: written() turns a description into a detached
 * element, attributes() and pageXml() make that comparable as text, and read() or readError() go
 * from text to a description or to the error message. Several checks address attributes by index,
 * so they rely on the written order: five common ones first, then the background's own.
 */
#include "halv/CreditsWizardResult.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicText.h"
#include "halv/Error.h"
#include "orvo/Object.h"

#include <gtest/gtest.h>
#include <wx/regex.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using halv::CCreditsWizardResult;

// The element is held by its base type because addElement() is given it that way; the cast is
// needed only to reach setText().
orvo::P<graphics::CGraphicDocument> textPage(const wxString& text)
{
    orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
    orvo::P<graphics::CGraphicElement> element = graphics::CGraphicText::create();
    orvo::dynamicCast<graphics::CGraphicText>(element.get())->setText(text, false);
    page->addElement(element);
    return page;
}

// The element belongs to no document, so the returned pointer owns it together with the children
// that writeXml() adds.
std::unique_ptr<wxXmlNode> written(const CCreditsWizardResult& credits)
{
    auto element = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "credits");
    credits.writeXml(element.get());
    return element;
}

// The attributes in their written order, "name=value" each.
std::vector<std::string> attributes(const wxXmlNode& element)
{
    std::vector<std::string> list;
    for (wxXmlAttribute* a = element.GetAttributes(); a; a = a->GetNext())
        list.push_back(std::string((a->GetName() + "=" + a->GetValue()).utf8_str()));
    return list;
}

// Two pages count as equal when this text is equal, which compares their whole content without
// naming single properties.
std::string pageXml(graphics::CGraphicDocument& page)
{
    wxXmlDocument xml;
    // The document takes ownership of the new root and frees it on return.
    xml.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, "document"));
    const orvo::P<graphics::CBase64Resources> store = graphics::CBase64Resources::create();
    page.writeXml(xml.GetRoot(), store.get());
    wxString text;
    wxStringOutputStream out(&text);
    xml.Save(out);
    // Element numbers are per process, not per page.
    wxRegEx("unique=\"[0-9]+\"").ReplaceAll(&text, "");
    return std::string(text.utf8_str());
}

// Gives null for text that is not well-formed.
std::unique_ptr<wxXmlNode> parsed(const std::string& text)
{
    wxXmlDocument xml;
    wxStringInputStream in(wxString::FromUTF8(text));
    if (!xml.Load(in))
        return nullptr;
    // The document would delete its root when it goes out of scope; detaching hands the node to
    // the caller instead.
    return std::unique_ptr<wxXmlNode>(xml.DetachRoot());
}

// Expects well-formed text, because the result of parsed() goes to readXml() unchecked. A CError
// raised there passes through to the caller.
orvo::P<CCreditsWizardResult> read(const std::string& text)
{
    const std::unique_ptr<wxXmlNode> element = parsed(text);
    orvo::P<CCreditsWizardResult> credits = CCreditsWizardResult::create();
    credits->readXml(element.get());
    return credits;
}

// Success is reported as the text "no error", so good and bad input can be compared in the same
// way. An exception of another kind is not caught and fails the test.
std::string readError(const std::string& text)
{
    try {
        read(text);
    } catch (const halv::CError& error) {
        EXPECT_EQ(error.getCode(), halv::CError::kXMLError);
        return error.getString();
    }
    return "no error";
}

TEST(CreditsWizardResult, FreshDescriptionWritesItsDefaults)
{
    const orvo::P<CCreditsWizardResult> credits = CCreditsWizardResult::create();
    EXPECT_EQ(credits->getColour(), wxColour(0, 0, 0));
    EXPECT_EQ(credits->getDocumentCount(), 0);
    const std::unique_ptr<wxXmlNode> element = written(*credits);
    // The exact list also shows what is left out: a transparent background writes neither color
    // nor imageuri.
    EXPECT_EQ(attributes(*element),
              (std::vector<std::string>{"type=ct_scrolling", "background=bt_transparent", "position=cp_begin",
                                        "duration=30.000000", "fadeinout=true"}));
    ASSERT_NE(element->GetChildren(), nullptr);
    // The documents element is written even with no pages, and reading depends on that: an element
    // without it is refused.
    EXPECT_EQ(element->GetChildren()->GetName(), "documents");
    EXPECT_EQ(element->GetChildren()->GetChildren(), nullptr);
    EXPECT_EQ(element->GetChildren()->GetNext(), nullptr);
}

TEST(CreditsWizardResult, BackgroundSettersWriteTheirAttributes)
{
    const orvo::P<CCreditsWizardResult> credits = CCreditsWizardResult::create();
    // Each setter also switches the background type, so the colour set last decides the type,
    // while the picture's path stays stored.
    credits->setBackgroundImage(wxFileName("/tmp/credits back/a.jpg"));
    credits->setBackgroundColour(wxColour(20, 40, 160));
    EXPECT_EQ(credits->getBackgroundType(), CCreditsWizardResult::kSingleColour);
    EXPECT_EQ(credits->getBackgroundImage().GetFullPath(), "/tmp/credits back/a.jpg");
    // Index 5 is the first place after the five common attributes. 20, 40 and 160 are 14, 28 and
    // A0 in hexadecimal.
    EXPECT_EQ(attributes(*written(*credits))[5], "color=#1428A0");

    credits->setBackgroundGradient(wxColour(1, 2, 3), wxFileName("/tmp/g.png"));
    EXPECT_EQ(credits->getBackgroundType(), CCreditsWizardResult::kGradient);
    // One attribute fewer than a picture background, which writes both imageuri and color.
    EXPECT_EQ(attributes(*written(*credits)).size(), 6u);

    // Setting a picture leaves the colour alone, so the gradient's (1, 2, 3) is still there and is
    // written as #010203.
    credits->setBackgroundImage(wxFileName("/tmp/credits back/a.jpg"));
    const std::vector<std::string> picture = attributes(*written(*credits));
    ASSERT_EQ(picture.size(), 7u);
    EXPECT_EQ(picture[5], "imageuri=file:///tmp/credits%20back/a.jpg");
    EXPECT_EQ(picture[6], "color=#010203");

    // Going transparent keeps the colour in memory but writes none of the background's own
    // attributes.
    credits->setBackgroundTransparent();
    EXPECT_EQ(credits->getColour(), wxColour(1, 2, 3));
    EXPECT_EQ(attributes(*written(*credits)).size(), 5u);
}

TEST(CreditsWizardResult, TextForms)
{
    EXPECT_EQ(CCreditsWizardResult::typeToString(1), "ct_fading");
    // Numbers outside the known range give the default name instead of failing: scrolling here,
    // transparent and begin below.
    EXPECT_EQ(CCreditsWizardResult::typeToString(7), "ct_scrolling");
    EXPECT_EQ(CCreditsWizardResult::backgroundTypeToString(2), "bt_gradient");
    EXPECT_EQ(CCreditsWizardResult::backgroundTypeToString(-1), "bt_transparent");
    EXPECT_EQ(CCreditsWizardResult::positionToString(2), "cp_timestamp");
    EXPECT_EQ(CCreditsWizardResult::positionToString(9), "cp_begin");
    EXPECT_EQ(CCreditsWizardResult::backgroundTypeFromString("bt_singlecolor"), 1);
    // Names are matched with case. In lower case this is type 0, the picture; in capitals it is
    // unknown and falls back to 3, transparent.
    EXPECT_EQ(CCreditsWizardResult::backgroundTypeFromString("BT_IMAGE"), 3);
    EXPECT_EQ(CCreditsWizardResult::positionFromString("cp_end"), 1);
    // The prefix is part of the name, so a bare "end" is unknown and gives 0, the beginning.
    EXPECT_EQ(CCreditsWizardResult::positionFromString("end"), 0);
}

TEST(CreditsWizardResult, ReadsAttributeCases)
{
    struct Row {
        std::string attributes;
        int type, background, position;
        double duration;
        bool fade;
    };
    const std::string base = R"( background="bt_singlecolor" position="cp_end" )";
    // The rows cover one fallback each or several at once. "12,5" is read with the comma as the
    // decimal point; unknown type, background and position become 0, 3 and 0; a duration that is
    // missing or no number becomes 30. Only the exact "true" turns the fade on, so a missing
    // fadeinout reads as false although a fresh description has it on.
    for (
        const Row& row : {
            Row{R"(type="ct_fading" background="bt_singlecolor" position="cp_end" duration="12,5")", 1, 1, 1,
                12.5, false},
            Row{R"(type="fading" background="stripes" position="middle" duration="abc" fadeinout="TRUE")", 0,
                3, 0, 30, false},
            Row{R"(type="ct_scrolling" background="bt_transparent" position="cp_timestamp" fadeinout="true")",
                0, 3, 2, 30, true},
            Row{R"(index="4" type="ct_fading" background="bt_gradient" position="cp_begin" duration="6.25")",
                1, 2, 0, 6.25, false},
        }) {
        // Adds the row's attributes to a failure message, as the rows share the same checks.
        SCOPED_TRACE(row.attributes);
        const orvo::P<CCreditsWizardResult> c =
            read("<credits " + row.attributes + "><documents/></credits>");
        EXPECT_EQ(c->getType(), row.type);
        EXPECT_EQ(c->getBackgroundType(), row.background);
        EXPECT_EQ(c->getPosition(), row.position);
        EXPECT_DOUBLE_EQ(c->getDuration(), row.duration);
        EXPECT_EQ(c->isFadeInOut(), row.fade);
        EXPECT_EQ(c->getDocumentCount(), 0);
    }
    // Colours may also be given by name, not just in the # form that is written.
    const orvo::P<CCreditsWizardResult> named = read(
        R"(<credits type="ct_fading" background="bt_singlecolor" position="cp_end" color="red"><documents/></credits>)");
    EXPECT_EQ(named->getColour(), wxColour(255, 0, 0));
}

TEST(CreditsWizardResult, ReadingErrors)
{
    const std::string ok =
        R"(type="ct_fading" position="cp_end" background="bt_image" imageuri="file:///tmp/a.jpg")";
    // The attributes are complete here, so the missing child alone causes the error; the next line
    // shows that an empty one is enough.
    EXPECT_EQ(readError("<credits " + ok + "/>"), "CCreditsWizardResult: no documents node found");
    EXPECT_EQ(readError("<credits " + ok + "><documents/></credits>"), "no error");
    struct Row {
        std::string attributes, error;
    };
    // A missing type, position or background is an error, unlike an unknown value, which falls
    // back to a default. For a picture, an address with another scheme or a foreign host gives the
    // same message as no address at all.
    for (const Row& row : {
             Row{R"(position="cp_end" background="bt_image")",
                 "CCreditsWizardResult: no type was set for credits page"},
             Row{R"(type="ct_fading" background="bt_image")",
                 "CCreditsWizardResult: no position for credits page"},
             Row{R"(type="ct_fading" position="cp_end")",
                 "CCreditsWizardResult: no backgroundtype was set for credits page"},
             Row{R"(type="ct_fading" position="cp_end" background="bt_image")",
                 "CCreditsWizardResult: no imageuri was set for imagetype"},
             Row{R"(type="ct_fading" position="cp_end" background="bt_image" imageuri="http://host/a.jpg")",
                 "CCreditsWizardResult: no imageuri was set for imagetype"},
             Row{R"(type="ct_fading" position="cp_end" background="bt_image" imageuri="file://server/a.jpg")",
                 "CCreditsWizardResult: no imageuri was set for imagetype"},
         }) {
        SCOPED_TRACE(row.attributes);
        EXPECT_EQ(readError("<credits " + row.attributes + "><documents/></credits>"), row.error);
    }
    // The host "localhost" counts as this machine, and %20 is decoded to a space in the path.
    const orvo::P<CCreditsWizardResult> local = read(
        R"(<credits type="ct_fading" position="cp_end" background="bt_image" imageuri="file://localhost/tmp/b%20c.jpg"><documents/></credits>)");
    EXPECT_EQ(local->getBackgroundImage().GetFullPath(), "/tmp/b c.jpg");
}

TEST(CreditsWizardResult, CloneCopiesFieldsAndPagesDeeply)
{
    const orvo::P<CCreditsWizardResult> source = CCreditsWizardResult::create();
    source->setType(CCreditsWizardResult::kFading);
    source->setPosition(CCreditsWizardResult::kEnd);
    source->setDuration(6);
    source->setFadeInOut(false);
    source->setBackgroundGradient(wxColour(5, 6, 7), wxFileName("/tmp/x.png"));
    source->addDocument(textPage("ALPHA"));
    source->addDocument(textPage("OMEGA"));

    const orvo::P<CCreditsWizardResult> copy = CCreditsWizardResult::clone(*source);
    EXPECT_FALSE(copy->isFadeInOut());
    EXPECT_EQ(copy->getType(), 1);
    EXPECT_EQ(copy->getPosition(), 1);
    EXPECT_EQ(copy->getDuration(), 6);
    EXPECT_EQ(copy->getBackgroundType(), 2);
    EXPECT_EQ(copy->getColour(), wxColour(5, 6, 7));
    EXPECT_EQ(copy->getBackgroundImage().GetFullPath(), "/tmp/x.png");
    ASSERT_EQ(copy->getDocumentCount(), 2);
    // The copy must hold page objects of its own; equal content is checked separately on the
    // second page, which also shows that the order is kept.
    EXPECT_NE(copy->getDocument(0).get(), source->getDocument(0).get());
    EXPECT_EQ(pageXml(*copy->getDocument(1)), pageXml(*source->getDocument(1)));

    // Changing the copy's page is the real proof of depth: with a shared page the source would
    // count two elements as well.
    copy->getDocument(0)->addElement(graphics::CGraphicText::create());
    EXPECT_EQ(source->getDocument(0)->getElementCount(), 1);
    EXPECT_EQ(copy->getDocument(0)->getElementCount(), 2);
    // Emptying the copy's list must leave the source's two pages in place.
    copy->clearDocuments();
    EXPECT_EQ(source->getDocumentCount(), 2);
}

TEST(CreditsWizardResult, ReadWriteReadKeepsEverything)
{
    const orvo::P<CCreditsWizardResult> source = CCreditsWizardResult::create();
    source->setType(CCreditsWizardResult::kFading);
    source->setPosition(CCreditsWizardResult::kEnd);
    // More decimals than the six that are written, so the first write rounds it to 6.123457.
    source->setDuration(6.1234567);
    source->setBackgroundImage(wxFileName(wxString::FromUTF8("/tmp/pictures/ü back.jpg")));
    source->setBackgroundColour(wxColour(20, 40, 160));
    // Setting the colour has just switched the type to a single colour. Setting the picture again
    // makes it the type once more, with the colour kept, so both attributes are written.
    source->setBackgroundImage(wxFileName(wxString::FromUTF8("/tmp/pictures/ü back.jpg")));
    source->addDocument(textPage("ALPHA"));
    source->addDocument(textPage("OMEGA"));

    const std::unique_ptr<wxXmlNode> first = written(*source);
    const orvo::P<CCreditsWizardResult> once = CCreditsWizardResult::create();
    once->readXml(first.get());
    const std::unique_ptr<wxXmlNode> second = written(*once);
    const orvo::P<CCreditsWizardResult> twice = CCreditsWizardResult::create();
    twice->readXml(second.get());

    // Rounding happens only in the first write; from then on the text no longer changes.
    EXPECT_EQ(attributes(*first), attributes(*second));
    // Both generations are held against the source's values, so a loss in either the first or the
    // second pass is noticed.
    for (const CCreditsWizardResult* c : {once.get(), twice.get()}) {
        EXPECT_EQ(c->getType(), 1);
        EXPECT_EQ(c->getPosition(), 1);
        EXPECT_NEAR(c->getDuration(), 6.123457, 1e-9);
        // The source never sets the fade, so this is its default carried through the XML.
        EXPECT_TRUE(c->isFadeInOut());
        EXPECT_EQ(c->getBackgroundType(), 0);
        EXPECT_EQ(c->getColour(), wxColour(20, 40, 160));
        EXPECT_EQ(c->getBackgroundImage().GetFullPath(), wxString::FromUTF8("/tmp/pictures/ü back.jpg"));
        ASSERT_EQ(c->getDocumentCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(pageXml(*c->getDocument(i)), pageXml(*source->getDocument(i)));
    }
}

} // namespace
