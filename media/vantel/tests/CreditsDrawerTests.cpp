// The credits drawer the binding installs: a page's text of a point size
// comes out at the size its box was made for, whole.

#include "TitleDrawer.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicText.h"
#include "testsupport/InkBounds.h"

#include <gtest/gtest.h>
#include <wx/font.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/xml/xml.h>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr double kScreen = 100.0 * kHeight / kWidth;

// A one-page fading credits element whose page holds a white text of the
// point size in a box of `height` units, as a module lays it out.
std::string fadingCredits(int pointSize, const graphics::CDoubleRect& box)
{
    wxRichTextBuffer buffer;
    buffer.BeginTextColour(*wxWHITE);
    buffer.BeginAlignment(wxTEXT_ALIGNMENT_CENTRE);
    buffer.BeginFont(wxFont(pointSize, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    buffer.AddParagraph("The End");
    buffer.EndFont();
    buffer.EndAlignment();
    buffer.EndTextColour();
    const orvo::P<graphics::CGraphicElement> text = graphics::CGraphicText::create();
    orvo::checkedCast<graphics::CGraphicText>(text.get())->setRichTextBuffer(&buffer);
    text->setSize(graphics::CDoubleSize(box.width, box.height));
    text->setTopLeft(graphics::CDoublePoint(box.x, box.y));
    const orvo::P<graphics::CGraphicDocument> page = graphics::CGraphicDocument::create();
    page->addElement(text);
    page->setContentBox(graphics::CDoubleRect(0, 0, 100, kScreen));

    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "credits");
    root->AddAttribute("type", "ct_fading");
    root->AddAttribute("background", "bt_singlecolor");
    root->AddAttribute("duration", "6.000000");
    root->AddAttribute("color", "#000000");
    auto* documents = new wxXmlNode(root, wxXML_ELEMENT_NODE, "documents");
    auto* document = new wxXmlNode(documents, wxXML_ELEMENT_NODE, "document");
    page->writeXml(document, graphics::CBase64Resources::create().get());
    wxXmlDocument xml;
    xml.SetRoot(root);
    wxMemoryOutputStream out;
    xml.Save(out);
    std::vector<std::uint8_t> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return graphics::base64Encode(bytes.data(), bytes.size()).ToStdString();
}

// The page layer of the credits, straight alpha.
wxImage pageLayer(const std::string& credits)
{
    VantelCreditsLayout layout{};
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    EXPECT_EQ(1, vantel::wx::handler::drawCreditsDocument(nullptr, credits.data(), credits.size(), nullptr,
                                                          kWidth, kHeight, 1, &layout, pixels.data(),
                                                          kWidth * 4));
    EXPECT_EQ(layout.layerCount, 1);
    wxImage image(kWidth, kHeight);
    image.InitAlpha();
    for (int i = 0; i < kWidth * kHeight; ++i) {
        image.GetData()[3 * i] = pixels[4 * i + 2];
        image.GetData()[3 * i + 1] = pixels[4 * i + 1];
        image.GetData()[3 * i + 2] = pixels[4 * i];
        image.GetAlpha()[i] = pixels[4 * i + 3];
    }
    return image;
}

wxRect pixelsOf(const graphics::CDoubleRect& box)
{
    const double k = kWidth / 100.0;
    return wxRect(int(box.x * k), int(box.y * k), int(box.width * k), int(box.height * k));
}

TEST(CreditsDrawer, ModuleTextsFitTheirBoxesWhole)
{
    struct Case {
        int points;
        graphics::CDoubleRect box; // the title and heading modules' boxes
    } const cases[] = {{28, {5, 0.05 * kScreen, 90, 0.2 * kScreen}},
                       {32, {10, 0.35 * kScreen, 80, 0.2 * kScreen}},
                       {20, {10, 0.05 * kScreen, 80, 0.18 * kScreen}}};
    for (const Case& c : cases) {
        const wxRect box = pixelsOf(c.box);
        const wxRect ink = testsupport::inkBounds(pageLayer(fadingCredits(c.points, c.box)), *wxBLACK);
        ASSERT_FALSE(ink.IsEmpty()) << c.points << " pt";
        EXPECT_TRUE(box.Contains(ink))
            << c.points << " pt: ink " << ink.x << "," << ink.y << " " << ink.width << "x" << ink.height;
        // A text cut by its box would grow in a taller one (placement may
        // move by a pixel).
        graphics::CDoubleRect taller = c.box;
        taller.height *= 3;
        EXPECT_TRUE(testsupport::sameBounds(
            testsupport::inkBounds(pageLayer(fadingCredits(c.points, taller)), *wxBLACK), ink, 1))
            << c.points << " pt";
        // One line of capitals: 0.7 em at 96 ppi, one unit a millimetre.
        const double em = c.points / 72.0 * 25.4 * kWidth / 100;
        EXPECT_NEAR(ink.height, 0.72 * em, 0.15 * em) << c.points << " pt";
    }
}

} // namespace
