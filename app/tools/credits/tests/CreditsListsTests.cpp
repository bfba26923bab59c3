/*
 * Tests the two credits lists in a started application with a skin: thumbnail sizes for two aspect
 * settings, module previews, likeness to a separately made render, and the page list's
 * bookkeeping. Each test opens its own frame as parent of its lists. The aspect ratio is a setting
 * of the whole application, so the test that changes it puts it back; the others count on
 * thumbnails of 128 x 72. Colours are judged by means and tolerances, since antialiased text has
 * no exact pixel values.
 */
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicDocumentMask.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "halv/CreditsWizardEditModulesList.h"
#include "halv/HalvernApp.h"
#include "testsupport/AppEnvironment.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/richtext/richtextbuffer.h>

#include <cstdlib>
#include <memory>

namespace {

// The variable is there for its initialiser, which registers the environment before main() runs
// the tests.
[[maybe_unused]] testsupport::AppEnvironment* const environment =
    testsupport::addAppEnvironment({.start = true, .skin = true});

using halv::CCreditsWizardEditModulesList;
using halv::CCreditsWizardEditPagesList;

// Destroy() leaves the deletion of the frame to wxWidgets, which also deletes the child windows
// still attached to it. Lists made with new therefore need no delete.
struct Window {
    Window() : frame(new wxFrame(nullptr, wxID_ANY, "lists", wxDefaultPosition, wxSize(600, 400))) {}
    ~Window() { frame->Destroy(); }
    wxFrame* frame;
};

// A page with one text of `colour` filling its upper half.
orvo::P<graphics::CGraphicDocument> page(const wxColour& colour)
{
    orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    orvo::P<graphics::CGraphicElement> element = graphics::CGraphicText::create();
    wxRichTextBuffer buffer;
    buffer.BeginTextColour(colour);
    buffer.BeginFont(wxFont(28, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    buffer.AddParagraph("MMMM");
    buffer.EndFont();
    buffer.EndTextColour();
    orvo::checkedCast<graphics::CGraphicText>(element.get())->setRichTextBuffer(&buffer);
    // At 16:9 the page is 56.25 units high, so 28 units are about its upper half, the part
    // meanChannel() looks at.
    element->setSize(graphics::CDoubleSize(100, 28));
    element->setTopLeft(graphics::CDoublePoint(0, 0));
    document->addElement(element);
    return document;
}

// The mean of the colour channel over the thumbnail's upper half.
double meanChannel(const wxBitmap& bitmap, int channel)
{
    const wxImage image = bitmap.ConvertToImage();
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.GetHeight() / 2; ++y) {
        for (int x = 0; x < image.GetWidth(); ++x, ++count) {
            // wxImage stores three bytes per pixel, row by row, so channel 0 is red, 1 green and 2
            // blue. For a 128 x 72 thumbnail the mean covers 36 rows, or 4608 pixels.
            const unsigned char* pixel = image.GetData() + 3 * (y * image.GetWidth() + x);
            sum += pixel[channel];
        }
    }
    return sum / count;
}

// Pairs a value for setAspectRatio() with the height expected at a width of 128: 72 for 16:9 and
// 96 for 4:3.
struct AspectCase {
    std::int32_t setting;
    int height;
};

TEST(CreditsLists, ThumbnailsFollowTheAspect)
{
    for (const AspectCase c : {AspectCase{0, 72}, AspectCase{2, 96}}) {
        // Has to come before the lists are made, because their constructors fix the size of the
        // image lists.
        halv::getApp()->setAspectRatio(c.setting);
        Window window;
        auto* pages = new CCreditsWizardEditPagesList(window.frame, CCreditsWizardEditPagesList::kId);
        auto* modules = new CCreditsWizardEditModulesList(window.frame, 6491, 1);
        modules->drawPreviews();
        int width = 0;
        int height = 0;
        pages->GetImageList(wxIMAGE_LIST_NORMAL)->GetSize(0, width, height);
        EXPECT_EQ(width, 128);
        EXPECT_EQ(height, c.height);
        const wxBitmap thumbnail = CCreditsWizardEditPagesList::makeThumbnail(page(*wxRED).get());
        EXPECT_EQ(thumbnail.GetSize(), wxSize(128, c.height));
        const wxBitmap preview = modules->GetImageList(wxIMAGE_LIST_NORMAL)->GetBitmap(0);
        EXPECT_EQ(preview.GetSize(), wxSize(128, c.height));
        EXPECT_FALSE(preview.ConvertToImage().HasAlpha()) << "previews are opaque";
    }
    // The checks above are all EXPECTs, which do not end the test, so a failed one still lets the
    // setting be restored.
    halv::getApp()->setAspectRatio(0);
}

TEST(CreditsLists, ModulePreviewsShowTheModulesOverTheGradient)
{
    Window window;
    for (const std::int32_t type : {0, 1}) {
        // Declared after the window, the list is destroyed first and detaches itself from the
        // frame, which therefore does not delete it a second time.
        CCreditsWizardEditModulesList list(window.frame, type == 0 ? 6490 : 6491, type);
        ASSERT_GE(list.getModuleCount(), 5);
        EXPECT_EQ(list.GetItemCount(), list.getModuleCount());
        wxImageList* images = list.GetImageList(wxIMAGE_LIST_NORMAL);
        ASSERT_EQ(images->GetImageCount(), list.getModuleCount());
        // Until they are drawn, the previews are the bare gradient.
        const wxImage blank = images->GetBitmap(0).ConvertToImage();
        EXPECT_EQ(blank.GetSize(), wxSize(128, 72));
        // The gradient runs from top to bottom, so on a blank image two pixels of one row are
        // equal.
        EXPECT_EQ(blank.GetRed(64, 36), blank.GetRed(0, 36));
        list.drawPreviews();
        // The second call must change nothing; the image count is checked right after it.
        list.drawPreviews();
        ASSERT_EQ(images->GetImageCount(), list.getModuleCount());
        for (int i = 0; i < list.getModuleCount(); ++i) {
            EXPECT_FALSE(list.GetItemText(i).empty());
            const wxImage preview = images->GetBitmap(i).ConvertToImage();
            // The frame pixel is gradient: (200, 200, 200) at the bottom.
            const int bottom = preview.GetHeight() - 1;
            EXPECT_NEAR(preview.GetRed(0, bottom), 200, 6);
            // Something differs from the gradient of its row (the texts are
            // white: faint where the gradient is near white).
            bool drawn = false;
            // Column 0 belongs to the frame and shows the bare gradient of its row. The search
            // leaves out the frame itself and stops at the first pixel that differs by more than
            // 4.
            for (int y = 1; y < bottom && !drawn; ++y)
                for (int x = 1; x < 127 && !drawn; ++x)
                    drawn = std::abs(preview.GetRed(x, y) - preview.GetRed(0, y)) > 4;
            EXPECT_TRUE(drawn) << "module " << i << " left its preview blank";
        }
        // The list's documents stay as read: their pictures have no placeholder.
        for (int i = 0; i < list.getModuleCount(); ++i) {
            const orvo::P<graphics::CGraphicDocument> document = list.getModuleDocument(i);
            for (int e = 0; e < document->getElementCount(); ++e) {
                if (auto* image = dynamic_cast<graphics::CGraphicImage*>(document->getElement(e).get())) {
                    // The placeholders went into clones, so a picture here has either no bitmap or
                    // an invalid one.
                    EXPECT_TRUE(!image->getBitmap() || !image->getBitmap()->IsOk());
                }
            }
        }
    }
}

// The page as a large transparent render, scaled down and laid over the
// gradient: what a thumbnail must look like.
wxImage largeRenderOverGradient(graphics::CGraphicContainer* document)
{
    // 512 pixels for 100 units and 288 for 56.25 are both 5.12 pixels per unit, so the page is not
    // distorted.
    const wxImage drawn =
        graphics::renderToImage(512, 288, graphics::CDoubleRect(0, 0, 100, 56.25), document, nullptr, true,
                                graphics::CDoublePoint(0, 0), graphics::CPaintContext::kUnitModeCredits);
    wxBitmap result(128, 72, 24);
    wxMemoryDC dc(result);
    dc.GradientFillLinear(wxRect(0, 0, 128, 72), wxColour(200, 200, 200), *wxWHITE, wxNORTH);
    dc.DrawBitmap(wxBitmap(drawn.Scale(128, 72, wxIMAGE_QUALITY_HIGH)), 0, 0, true);
    dc.SelectObject(wxNullBitmap);
    return result.ConvertToImage();
}

TEST(CreditsLists, ThumbnailsMatchALargeRenderWithoutDarkEdges)
{
    Window window;
    for (const wxColour& colour : {*wxWHITE, wxColour(220, 0, 0)}) {
        const orvo::P<graphics::CGraphicDocument> document = page(colour);
        const wxImage thumbnail = CCreditsWizardEditPagesList::makeThumbnail(document.get()).ConvertToImage();
        const wxImage reference = largeRenderOverGradient(document.get());
        ASSERT_EQ(thumbnail.GetSize(), reference.GetSize());
        double difference = 0;
        // The largest drop in red below the gradient of the same row; it stays 0 when no pixel is
        // darker.
        int darkest = 0;
        for (int y = 0; y < 72; ++y) {
            for (int x = 0; x < 128; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const int own = thumbnail.GetData()[3 * (y * 128 + x) + c];
                    difference += std::abs(own - reference.GetData()[3 * (y * 128 + x) + c]);
                }
                // Against the gradient of the row, seen at the frame.
                darkest = std::max(darkest, thumbnail.GetRed(0, y) - thumbnail.GetRed(x, y));
            }
        }
        // The mean runs over all 27648 colour bytes. Text that was shifted or resized would differ
        // along its outlines and raise it.
        EXPECT_LT(difference / (128 * 72 * 3), 4) << "the text stays where and as large as it was";
        // Only white text can be held to this: a red of 220 is itself up to 35 darker than the
        // near-white rows at the top.
        if (colour == *wxWHITE) {
            EXPECT_LE(darkest, 2) << "white text has no dark edges";
        }
    }
}

TEST(CreditsLists, PagesAreAddedDeletedAndUpdated)
{
    Window window;
    CCreditsWizardEditPagesList list(window.frame, CCreditsWizardEditPagesList::kId);
    const wxColour colours[] = {wxColour(255, 0, 0), wxColour(0, 160, 0), wxColour(0, 0, 255)};
    for (const wxColour& colour : colours)
        list.addPage(page(colour));
    ASSERT_EQ(list.getPageCount(), 3);
    EXPECT_EQ(list.GetItemText(2), "Page 3");
    // Marks the page that is deleted below, so the check after it shows that the flag goes with
    // its page and is not inherited by the one that moves up.
    list.setPageModified(1, true);
    EXPECT_TRUE(list.isPageModified(1));
    // Kept to recognise the page by identity once its index has changed from 2 to 1.
    const orvo::P<graphics::CGraphicDocument> third = list.getPage(2);

    list.deleteSelectedPage();
    EXPECT_EQ(list.getPageCount(), 3) << "nothing selected";

    list.Select(1);
    list.deleteSelectedPage();
    ASSERT_EQ(list.getPageCount(), 2);
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0), "Page 1");
    EXPECT_EQ(list.GetItemText(1), "Page 2");
    EXPECT_EQ(list.getPage(1).get(), third.get());
    EXPECT_FALSE(list.isPageModified(1));
    wxImageList* images = list.GetImageList(wxIMAGE_LIST_NORMAL);
    ASSERT_EQ(images->GetImageCount(), 2);
    // The gradient is grey and adds the same to both channels, so a difference in the means comes
    // from the text's colour.
    EXPECT_GT(meanChannel(images->GetBitmap(0), 0), meanChannel(images->GetBitmap(0), 2) + 5)
        << "red page first";
    EXPECT_GT(meanChannel(images->GetBitmap(1), 2), meanChannel(images->GetBitmap(1), 0) + 5)
        << "blue page second";

    // A new thumbnail for the very document only.
    list.updatePage(page(*wxGREEN).get());
    EXPECT_GT(meanChannel(images->GetBitmap(1), 2), meanChannel(images->GetBitmap(1), 1));
    // The list holds this same document, so the edit reaches its page at once, but the thumbnail
    // changes only with updatePage().
    third->clear();
    third->addElement(page(wxColour(0, 200, 0))->getElement(0));
    list.updatePage(third.get());
    EXPECT_GT(meanChannel(images->GetBitmap(1), 1), meanChannel(images->GetBitmap(1), 2) + 5);

    // Documents, rows and images must all be gone together, or a later page would get the wrong
    // image.
    list.clear();
    EXPECT_EQ(list.getPageCount(), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(images->GetImageCount(), 0);
}

} // namespace
