// The credits wizard's page editors on a plain wizard: what they load and
// store, templates, backgrounds and the scrolling page's layout; the
// command ids of their event tables.

#include "graphics/DocumentFrames.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "graphics/ImagePainter.h"
#include "graphics/TransformMatrix.h"
#include "graphics/components/Editor.h"
#include "halv/CreditsWizardEditModulesList.h"
#include "halv/CreditsWizardEditPages.h"
#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "halv/ShowFrameRendering.h"
#include "halv/SkinManager.h"
#include "halv/TrackListBoxCreditsItem.h"
#include "testsupport/AppEnvironment.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/InkBounds.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/pen.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using halv::CCreditsWizardResult;
using namespace halv::creditswizard;

// Owns a wizard for one test. Tests create pages with new and never delete them, because a
// wxWidgets parent deletes its children along with itself.
struct Wizard {
    Wizard()
    {
        wizard = new common::dialog::wx::CWizard;
        wizard->Create(nullptr, 6241, "credits", wxNullBitmap, wxDefaultPosition, wxDEFAULT_DIALOG_STYLE);
    }
    // Top-level windows are removed with Destroy rather than delete, so events still pending for
    // them do not reach a dead object.
    ~Wizard() { wizard->Destroy(); }
    common::dialog::wx::CWizard* wizard;
};

// Stands in for the show behind transparent credits. It reports a length the test can set and
// records each time a picture is asked for, so a test can check which moment of the show a page
// wanted.
class Preview : public halv::ICreditsWizardImagePreviewListener {
public:
    double length = 20;
    double getShowLength() override { return length; }
    std::unique_ptr<wxBitmap> renderPreviewImage(double time) override
    {
        times.push_back(time);
        // The content does not matter to the tests, only that a valid bitmap comes back.
        return std::make_unique<wxBitmap>(64, 36, 24);
    }
    std::vector<double> times;
};

// Makes a result with the given number of empty documents. Type 0 is scrolling and type 1 fading;
// the duration is 8 unless a test sets another.
orvo::P<CCreditsWizardResult> credits(std::int32_t type, int pages)
{
    orvo::P<CCreditsWizardResult> result = CCreditsWizardResult::create();
    result->setType(type);
    result->setDuration(8);
    for (int i = 0; i < pages; ++i)
        result->addDocument(graphics::CGraphicDocument::create());
    return result;
}

// Does what a double click on a row does: selects it, then sends the activation event.
// ProcessEvent runs the handlers before it returns, so tests can check the outcome on the next
// line. The event starts at the list's parent, so a handler bound to the list itself would not see
// it.
void activate(wxListView* list, long row)
{
    list->Select(row);
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    event.SetEventObject(list);
    event.m_itemIndex = row;
    list->GetParent()->GetEventHandler()->ProcessEvent(event);
}

// Counts the editor's layers that hold this very container, compared by address. One is the
// expected answer; more would mean that showing a page again stacks another background.
int backgroundLayers(graphics::components::CEditor* editor, const orvo::IBase* container)
{
    int count = 0;
    for (std::int32_t i = 0; i < editor->getLayerCount(); ++i)
        count += editor->getLayer(i).object.get() == container ? 1 : 0;
    return count;
}

// Loads fading credits with no page, then with three, and checks that results of the scrolling
// type neither change the page list nor receive its documents.
TEST(CreditsWizardEditPages, FadingLoadsPagesAndStoresTheSameDocuments)
{
    Wizard w;
    Preview preview;
    auto* page = new CEditFadingPage(w.wizard, &preview);
    page->loadFromResult(credits(1, 0).get());
    ASSERT_EQ(page->getPagesList()->getPageCount(), 1) << "one empty page";
    EXPECT_EQ(page->getCurrentPage(), page->getPagesList()->getPage(0).get());
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(page->FindWindow("DurationTextField"))->GetValue(), "8");

    const orvo::P<CCreditsWizardResult> three = credits(1, 3);
    page->loadFromResult(three.get());
    ASSERT_EQ(page->getPagesList()->getPageCount(), 3);
    page->loadFromResult(credits(0, 1).get());
    EXPECT_EQ(page->getPagesList()->getPageCount(), 3) << "scrolling credits leave the list";

    const orvo::P<CCreditsWizardResult> stored = credits(1, 0);
    page->storeToResult(stored.get());
    ASSERT_EQ(stored->getDocumentCount(), 3);
    // Compared by address: the page hands on the documents it loaded instead of copying them, so
    // the stored and the loaded result share them.
    EXPECT_EQ(stored->getDocument(2).get(), three->getDocument(2).get());
    // The helper sets no content box, so the page must have given the document one between load
    // and store.
    EXPECT_TRUE(stored->getDocument(0)->hasContentBox());
    const orvo::P<CCreditsWizardResult> scrolling = credits(0, 1);
    page->storeToResult(scrolling.get());
    // The scrolling result keeps its own single document; the three fading pages are not written
    // to it.
    EXPECT_EQ(scrolling->getDocumentCount(), 1);
}

// How far the first module preview lies from the bare gradient.
int previewInk(halv::CCreditsWizardEditModulesList* list)
{
    // Reads the picture of row 0 from the list's large-icon image list.
    const wxImage preview = list->GetImageList(wxIMAGE_LIST_NORMAL)->GetBitmap(0).ConvertToImage();
    int ink = 0;
    // Column 0 of each row serves as the bare gradient for that row, so a gradient running from
    // top to bottom counts as no ink. A row with red 60 at its left edge and a text pixel of 200
    // gives 140. The outermost pixels are skipped, and only red is compared.
    for (int y = 1; y < preview.GetHeight() - 1; ++y)
        for (int x = 1; x < preview.GetWidth() - 1; ++x)
            ink = std::max(ink, std::abs(preview.GetRed(x, y) - preview.GetRed(0, y)));
    return ink;
}

// Checks that each page draws its module previews at its own first showing: after the fading page
// appears, the previews of the scrolling page are still bare.
TEST(CreditsWizardEditPages, ModulePreviewsAreDrawnWhenTheirPageFirstShows)
{
    Wizard w;
    Preview preview;
    auto* fading = new CEditFadingPage(w.wizard, &preview);
    auto* scrolling = new CEditScrollingPage(w.wizard, &preview);
    for (halv::CCreditsWizardEditModulesList* list :
         {fading->getModulesList(), scrolling->getModulesList()}) {
        EXPECT_EQ(previewInk(list), 0) << "nothing drawn while the page is hidden";
    }
    // Showing the page is what triggers the drawing, so the checks after it depend on this call
    // succeeding.
    ASSERT_TRUE(w.wizard->ShowPage(fading, true));
    EXPECT_GT(previewInk(fading->getModulesList()), 4);
    EXPECT_EQ(previewInk(scrolling->getModulesList()), 0);
    ASSERT_TRUE(w.wizard->ShowPage(scrolling, true));
    EXPECT_GT(previewInk(scrolling->getModulesList()), 4);
}

// Follows one page through three templates: the first goes in without a question, the second is
// refused and the third accepted. Only an edit in between makes the page ask.
TEST(CreditsWizardEditPages, TemplatesAskOnlyAfterAnEdit)
{
    Wizard w;
    auto* page = new CEditFadingPage(w.wizard, nullptr);
    page->loadFromResult(credits(1, 0).get());
    halv::CCreditsWizardEditModulesList* modules = page->getModulesList();
    ASSERT_GE(modules->getModuleCount(), 2);
    // Answers message boxes and records them, so that none blocks the test; it has to exist before
    // the first activation.
    testsupport::ModalAnswers answers(wxID_NO);
    activate(modules, 0);
    EXPECT_TRUE(answers.shown().empty());
    const int first = page->getCurrentPage()->getElementCount();
    EXPECT_EQ(first, modules->getModuleDocument(0)->getElementCount());
    // The elements differ by address from the module's own, so editing the page cannot change the
    // template.
    EXPECT_NE(page->getCurrentPage()->getElement(0).get(), modules->getModuleDocument(0)->getElement(0).get())
        << "a copy";

    // Stands for an edit by the user: it marks the current page as modified without changing any
    // element.
    page->getEditor()->fireModifiedHub();
    EXPECT_TRUE(page->getPagesList()->isPageModified(0));
    activate(modules, 1);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Overwrite elements");
    EXPECT_EQ(page->getCurrentPage()->getElementCount(), first) << "No keeps the page";
    // From here on boxes are answered with Yes, which replaces the elements and clears the
    // modified mark again.
    answers.answer(wxID_YES);
    activate(modules, 1);
    EXPECT_EQ(page->getCurrentPage()->getElementCount(), modules->getModuleDocument(1)->getElementCount());
    EXPECT_FALSE(page->getPagesList()->isPageModified(0));

    // The thumbnail follows an edit at the next tick, once.
    wxImageList* images = page->getPagesList()->GetImageList(wxIMAGE_LIST_NORMAL);
    const wxImage before = images->GetBitmap(0).ConvertToImage();
    const orvo::P<graphics::CGraphicElement> dark = graphics::CGraphicImage::create();
    // A new wxImage starts out black, so this gives a black 100 x 100 picture. Stretched over 100
    // x 50 units it covers most of the page and is sure to show in the thumbnail.
    orvo::checkedCast<graphics::CGraphicImage>(dark.get())->setBitmap(wxBitmap(wxImage(100, 100)));
    dark->setSize(graphics::CDoubleSize(100, 50));
    dark->setTopLeft(graphics::CDoublePoint(0, 0));
    page->getCurrentPage()->addElement(dark);
    // The element is added first and the change announced afterwards, so the thumbnail refreshed
    // next is drawn with the picture in it.
    page->getEditor()->fireModifiedHub();
    // Called directly in place of the timer tick, so the test need not wait for it.
    page->refreshStaleThumbnail();
    const wxImage after = images->GetBitmap(0).ConvertToImage();
    // Three bytes a pixel for red, green and blue. Both images come from the same image list and
    // so have the same size.
    EXPECT_NE(0, std::memcmp(before.GetData(), after.GetData(),
                             std::size_t(before.GetWidth()) * before.GetHeight() * 3))
        << "the edited page's thumbnail";
}

// Checks which moment of a 20 second show lies behind each of two fading pages placed at its end.
// The time is 20 - D + index * D / 2, and never below 0.
TEST(CreditsWizardEditPages, TransparentBackgroundsAreTheShowAtThePagesTimes)
{
    Wizard w;
    Preview preview;
    auto* page = new CEditFadingPage(w.wizard, &preview);
    orvo::P<CCreditsWizardResult> end = credits(1, 2);
    end->setPosition(CCreditsWizardResult::kEnd);
    end->setDuration(8);
    page->loadFromResult(end.get());
    // Loading may already have asked for pictures; only the requests made by the cases should
    // count.
    preview.times.clear();
    struct Case {
        double duration;
        long selected;
        double time;
    } const cases[] = {{8, 1, 16}, {8, 0, 12}, {30, 0, 0}, {30, 1, 5}};
    for (const Case& c : cases) {
        // ChangeValue sends no text event, so the new duration takes effect only when showPage
        // reads the field below.
        dynamic_cast<wxTextCtrl*>(page->FindWindow("DurationTextField"))
            ->ChangeValue(wxString::Format("%d", int(c.duration)));
        // With two rows, 1 - selected is the other one; it is deselected so that a single row
        // stays selected.
        page->getPagesList()->Select(1 - c.selected, false);
        page->getPagesList()->Select(c.selected);
        page->showPage(page->getPagesList()->getPage(std::int32_t(c.selected)).get());
        ASSERT_FALSE(preview.times.empty());
        EXPECT_DOUBLE_EQ(preview.times.back(), c.time) << c.duration << " " << c.selected;
        EXPECT_EQ(backgroundLayers(page->getEditor(), page->getBackgroundContainer()), 1);
    }
    // After all the showings the container still holds one element, so each new picture takes the
    // place of the last.
    EXPECT_EQ(page->getBackgroundContainer()->getElementCount(), 1);
}

// The element's rectangle in the pixels of a paint through the matrix.
wxRect pixelBox(const graphics::CTransformMatrix& matrix, const graphics::CGraphicElement& element)
{
    // Maps the box from page units to pixels, then rounds the corner down and the size up. A box
    // at 10.6 with width 5.2 becomes pixels 10 to 15.
    const graphics::CDoubleRect box = graphics::CTransformMatrix::transformRect(
        matrix, graphics::CDoubleRect::fromCenter(element.getCenter(), element.getSize()));
    return wxRect(int(std::floor(box.x)), int(std::floor(box.y)), int(std::ceil(box.width)),
                  int(std::ceil(box.height)));
}

// Every text of the shipped modules, alone on a page, as the editor panel's
// frame paints it: its ink lies inside its box, and a box three times as
// high shows the same ink, give or take a pixel of placement (nothing was
// cut).
TEST(CreditsWizardEditPages, ModuleTextsFitTheirBoxesInThePanel)
{
    Wizard w;
    auto* page = new CEditFadingPage(w.wizard, nullptr);
    // The pixel comparison below renders through the panel, so it speaks for the editor only while
    // both use the same unit mode.
    EXPECT_EQ(page->getEditor()->getUnitMode(), graphics::CPaintContext::kUnitModeCredits)
        << "the editor paints as the panel does";
    // Height of the screen in page units, which are 100 wide: an aspect of 16:9 gives 56.25.
    const double screen = 100 / halv::getApp()->getAspectRatioValue();
    // The panel's frame of one-page fading credits on black at its middle.
    auto inPanel = [&](const orvo::P<graphics::CGraphicElement>& text) {
        const orvo::P<CCreditsWizardResult> result = CCreditsWizardResult::create();
        result->setType(CCreditsWizardResult::kFading);
        result->setBackgroundColour(*wxBLACK);
        result->setDuration(6);
        const orvo::P<graphics::CGraphicDocument> alone = graphics::CGraphicDocument::create();
        alone->addElement(text);
        // The content box is the whole screen, so page units map straight to pixels at width /
        // 100, the scale used for the box below.
        alone->setContentBox(graphics::CDoubleRect(0, 0, 100, screen));
        result->addDocument(alone);
        const orvo::P<halv::CDynamicRowListBoxRowItem> item(
            orvo::createObject<halv::CTrackListBoxCreditsItem>(nullptr, result.get(), 0, 6));
        const std::unique_ptr<wxBitmap> frame =
            halv::renderFrameAtTime({item}, 3, nullptr, false, false, false, *wxBLACK);
        // An empty image stands for a failed rendering; the IsOk check below then stops the test.
        return frame ? frame->ConvertToImage() : wxImage();
    };

    // The wizard is the parent and deletes this list, so it needs no page around it.
    auto* scrolling = new halv::CCreditsWizardEditModulesList(w.wizard, 6490, 0);
    int texts = 0;
    for (halv::CCreditsWizardEditModulesList* list : {page->getModulesList(), scrolling}) {
        for (std::int32_t m = 0; m < list->getModuleCount(); ++m) {
            const orvo::P<graphics::CGraphicDocument> module = list->getModuleDocument(m);
            for (std::int32_t e = 0; e < module->getElementCount(); ++e) {
                if (!dynamic_cast<graphics::CGraphicText*>(module->getElement(e).get()))
                    continue;
                ++texts;
                // A clone, so the module's document keeps its element while this one is placed
                // alone on a page.
                const orvo::P<graphics::CGraphicElement> text = module->getElement(e)->clone();
                const orvo::P<graphics::CGraphicElement> taller = text->clone();
                taller->setSize(graphics::CDoubleSize(text->getSize().width, 3 * text->getSize().height));
                // The corner is put back after the resize, so the added height lies entirely below
                // the text. Had the first box cut off a line, the taller one would show more ink.
                taller->setTopLeft(
                    graphics::CDoublePoint(text->getBoundingRect().x, text->getBoundingRect().y));
                const std::string name = std::to_string(list->GetId()) + " module " + std::to_string(m) +
                                         " text " + std::to_string(e);
                const wxImage frame = inPanel(text);
                ASSERT_TRUE(frame.IsOk());
                // Pixels in a page unit: a frame 1920 wide gives 19.2.
                const double k = frame.GetWidth() / 100.0;
                const wxRect ink = testsupport::inkBounds(frame, *wxBLACK);
                const wxRect box = pixelBox(graphics::CTransformMatrix::scaling(k, k), *text);
                // A text that left no ink would pass the box check without proving anything, so it
                // fails here.
                ASSERT_FALSE(ink.IsEmpty()) << name;
                EXPECT_TRUE(box.Contains(ink)) << name;
                // The tolerance of 1 allows each edge of the ink to move by a pixel.
                EXPECT_TRUE(
                    testsupport::sameBounds(testsupport::inkBounds(inPanel(taller), *wxBLACK), ink, 1))
                    << name;
            }
        }
    }
    // Guards against the loops passing because they found hardly any texts.
    EXPECT_GE(texts, 10);
}

// Covers the scrolling page's coordinate rule: the credits start at 0, with the spacer reaching
// the same distance u above and below them. Empty credits, two insertions and a store must all
// keep to it.
TEST(CreditsWizardEditPages, ScrollingLayoutKeepsTheSpacerAroundTheCredits)
{
    Wizard w;
    auto* page = new CEditScrollingPage(w.wizard, nullptr);
    graphics::CGraphicElement* spacer = page->getSpacer();
    page->relayout(false, false);
    EXPECT_DOUBLE_EQ(page->contentBottom(), 0);
    // The spacer's top lies at -u. With no credits between its two halves its height is exactly
    // 2u.
    const double u = -spacer->getTopLeft().y;
    EXPECT_GT(u, 0);
    EXPECT_NEAR(spacer->getSize().height, 2 * u, 1e-9);

    // Type 1 is neither loaded nor stored; type 0 without pages keeps the document.
    const orvo::P<graphics::CGraphicDocument> shown = page->getEditor()->getDocument();
    page->loadFromResult(credits(1, 2).get());
    page->loadFromResult(credits(0, 0).get());
    EXPECT_EQ(page->getEditor()->getDocument().get(), shown.get());
    const orvo::P<CCreditsWizardResult> fading = credits(1, 2);
    page->storeToResult(fading.get());
    EXPECT_EQ(fading->getDocumentCount(), 2);

    // A template at the bottom, then one on top: the credits start at 0.
    halv::CCreditsWizardEditModulesList* modules = page->getModulesList();
    ASSERT_GE(modules->getModuleCount(), 2);
    page->insertTemplate(0, false);
    const double firstBottom = page->contentBottom();
    EXPECT_GT(firstBottom, 0);
    // Measured on a copy before the insertion; the content box counts where there is one,
    // otherwise the bounds of the elements.
    const orvo::P<graphics::CGraphicContainer> top = modules->getModuleDocument(1)->clone();
    const double h = top->hasContentBox() ? top->getContentBox().height : top->getBoundingBox().height;
    // Starts above any real position, so the first element sets the minimum.
    double templateTop = 1e9;
    for (std::int32_t i = 0; i < top->getElementCount(); ++i)
        templateTop = std::min(templateTop, top->getElement(i)->getTopLeft().y);
    page->insertTemplate(1, true);
    // The template lands at -(h + 5) plus its own top; then all move to 0.
    EXPECT_NEAR(page->contentBottom(), firstBottom + h + 5 - templateTop, 1e-6);
    // The upper margin is unchanged, so the spacer moved along when the credits were shifted.
    EXPECT_NEAR(-spacer->getTopLeft().y, u, 1e-6);

    // Has no document of its own, so the one counted below can only come from the page.
    const orvo::P<CCreditsWizardResult> stored = credits(0, 0);
    page->storeToResult(stored.get());
    ASSERT_EQ(stored->getDocumentCount(), 1);
    EXPECT_EQ(stored->getDocument(0)->getElementCount(),
              page->getEditor()->getDocument()->getElementCount() - 1)
        << "without the spacer";
    // The spacer is absent only from what was stored; the editor's document must hold the same
    // object again, or later layouts would have nothing to measure from.
    EXPECT_GE(page->getEditor()->getDocument()->indexOf(spacer), 0) << "the spacer is back";
    EXPECT_DOUBLE_EQ(stored->getDuration(), 8) << "the field as the last type-0 load set it";
}

// The largest difference of any channel between two images of one size.
int largestDifference(const wxImage& a, const wxImage& b)
{
    int largest = 0;
    // Walks all three channels of the first image, so the second must be at least as large; the
    // callers compare images of one size.
    const std::size_t bytes = std::size_t(a.GetWidth()) * a.GetHeight() * 3;
    for (std::size_t i = 0; i < bytes; ++i)
        largest = std::max(largest, std::abs(int(a.GetData()[i]) - int(b.GetData()[i])));
    return largest;
}

// The screen frame drawn from its kept nine-patch, once made and once
// reused at another place, shows what painting the nine-patch straight
// onto the view shows.
TEST(CreditsWizardEditPages, ScreenFrameFromItsKeptPatchMatchesThePlainPaint)
{
    // The frame picture comes from the skin, so the test stops here if the skin has none.
    const orvo::P<halv::CSkinManagerBitmap> skin = halv::getSkinManager()->getBitmap("creditsoverlay.png");
    ASSERT_TRUE(skin && skin->getBitmap() && skin->getBitmap()->IsOk());
    const wxBitmap overlay = *skin->getBitmap();
    auto backdrop = [] {
        wxImage image(420, 300);
        // Colours change along both axes, so a frame that is shifted or blended differently gives
        // different pixels. Green wraps past 255: row 260 has green 4.
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 420; ++x)
                image.SetRGB(x, y, std::uint8_t(x / 2), std::uint8_t(y), 140);
        return wxBitmap(image, 24);
    };
    // Lives across both rounds on purpose: the first fills it, and the second, with a frame of the
    // same size, can draw from it.
    CKeptBitmap kept;
    // The second place starts at x = -6, so the left edge of the frame is cut off by the bitmap.
    for (const wxPoint at : {wxPoint(10, 12), wxPoint(-6, 30)}) {
        const wxRect frame(at, wxSize(380, 250));
        wxBitmap plain = backdrop();
        wxBitmap fromPatch = backdrop();
        {
            // The block ends the DC before the bitmap is read; a bitmap should not be converted
            // while it is still selected into a memory DC.
            wxMemoryDC dc(plain);
            graphics::CImagePainterDC painter(&dc);
            // The reference: the overlay is stretched straight onto the backdrop, its margins
            // keeping their size while the middle grows.
            painter.paint(graphics::CDoubleRect(frame.x, frame.y, frame.width, frame.height), overlay,
                          graphics::CScaleMargins(20, 20, 20, 64), 1);
        }
        {
            wxMemoryDC dc(fromPatch);
            paintScreenFrame(dc, frame, kept);
        }
        // One level of difference is allowed, since blending by way of a kept bitmap may round
        // differently.
        EXPECT_LE(largestDifference(plain.ConvertToImage(), fromPatch.ConvertToImage()), 1)
            << at.x << "," << at.y;
    }
}

// The scrolling page's bands, read back by pixel from a repaint of the
// editor over black credits: the outer 30 rows of each are the skin's
// colour 0; next to the screen they thin out to alpha 100 over what lies
// below (the same document in an editor without the page's painters).
TEST(CreditsWizardEditPages, ScrollingBandsRampFromTheSkinColourToTheScreen)
{
    Wizard w;
    auto* page = new CEditScrollingPage(w.wizard, nullptr);
    graphics::components::CEditor* editor = page->getEditor();
    const wxSize size(640, 560);
    editor->SetSize(size);
    // Wider than the page on both sides, so the column read later has black below it at every row.
    editor->getDocument()->addElement(graphics::CGraphicRectangle::create(
        graphics::CDoubleRect(-100, 0, 300, 400), *wxBLACK_PEN, *wxBLACK_BRUSH));
    // Runs after the rectangle is added, so the spacer is laid out around 400 units of credits.
    page->relayout(false, false);
    // Deep inside the credits: black all round the screen.
    editor->setVisibleDocumentRect(graphics::CDoubleRect(-20, 150, 140, 50));
    // Only a parent for the second editor. It is never shown, and destroying it deletes the editor
    // as well.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "plain");
    graphics::components::CEditor* plain = createPageEditor(frame);
    plain->SetSize(size);
    plain->setDocument(editor->getDocument().get());
    // Takes the area the first editor really shows rather than the one asked for, so the two
    // renderings line up pixel for pixel.
    plain->setVisibleDocumentRect(editor->getDocumentBounds(false));
    const wxImage shown = editor->renderToBitmap(nullptr)->ConvertToImage();
    const wxImage below = plain->renderToBitmap(nullptr)->ConvertToImage();
    frame->Destroy();
    ASSERT_EQ(shown.GetSize(), below.GetSize());

    graphics::CPaintContext context(nullptr, editor->getDocument().get());
    // Fills the context with the editor's current matrix, which then turns the screen's height in
    // page units into pixels.
    editor->getViewParams(context);
    const double screen = graphics::CTransformMatrix::transformSize(
                              context.matrix, graphics::CDoubleSize(0, 100 / halv::creditsPageAspect()))
                              .height;
    const int height = shown.GetHeight();
    // The frame reaches 16 pixels above the screen and 62 below it.
    const int upper = (height - int(screen)) / 2 - 16;
    // In the same example the frame ends at 114 + 300 + 78 = 492, 62 below the screen. The lower
    // band starts 64 rows above that, at 428.
    const int lowerTop = upper + int(screen) + 78 - 64;
    // Each band needs more than its 30 solid rows, or there would be no ramp to look at.
    ASSERT_GT(upper, 40);
    ASSERT_GT(height - lowerTop, 40);
    const wxColour colour = halv::getSkinManager()->getColour(0);
    // Between the new-element buttons and the centred template button.
    const int x = 150;
    // The usual alpha blend, with 127 added so that the division rounds to the nearest value. A
    // skin colour of 200 at alpha 100 over 10 gives (20000 + 1550 + 127) / 255 = 85.
    auto blended = [&](int y, int alpha) {
        return (colour.Green() * alpha + below.GetGreen(x, y) * (255 - alpha) + 127) / 255;
    };
    const struct {
        const char* name;
        int row;
        int alpha;
    } cases[] = {
        {"upper band, outer row", 0, 255},
        {"upper band, last solid row", 29, 255},
        {"upper band, next to the screen", upper - 1, 100},
        {"lower band, next to the screen", lowerTop + 1, 100},
        {"lower band, first solid row", height - 30, 255},
        {"lower band, outer row", height - 1, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The band can be told from its background only if that is dark here, so the row is
        // checked before the blend.
        ASSERT_LT(below.GetGreen(x, c.row), 40) << "black credits below";
        EXPECT_NEAR(shown.GetGreen(x, c.row), blended(c.row, c.alpha), 3);
    }
    // Between them the band thins out row by row, without steps back.
    for (int y = 31; y < upper; ++y)
        EXPECT_LE(shown.GetGreen(x, y), shown.GetGreen(x, y - 1) + 1) << y;
}

// The show's time behind the scrolling screen of transparent credits: with
// the credits' first line at the screen's lower edge, end credits show the
// frame at T - D (0 when D is longer than the show) and beginning credits
// the frame at 0.
TEST(CreditsWizardEditPages, TransparentScrollingShowsTheShowAtTheScreensTime)
{
    Wizard w;
    Preview preview;
    auto* page = new CEditScrollingPage(w.wizard, &preview);
    // Width divided by height, so 100 / a is the screen's height in page units.
    const double a = halv::creditsPageAspect();
    const struct {
        const char* name;
        std::int32_t position;
        double show;
        double duration;
        double travelled;
        double time;
    } cases[] = {
        {"end, first line at the lower edge", CCreditsWizardResult::kEnd, 20, 8, 0, 12},
        {"end, credits longer than the show", CCreditsWizardResult::kEnd, 20, 30, 0, 0},
        {"beginning, first line at the lower edge", CCreditsWizardResult::kBegin, 20, 8, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the load, so whatever the page works out while loading already uses this
        // case's length.
        preview.length = c.show;
        const orvo::P<CCreditsWizardResult> result = credits(0, 1);
        result->setPosition(c.position);
        result->setBackgroundTransparent();
        result->setDuration(c.duration);
        page->loadFromResult(result.get());
        // The screen (100 x 100 / a units, k pixels a unit) centred in the
        // view; its upper edge at the document row the travel has reached.
        const double k = 4;
        const double span = page->getSpacer()->getSize().height - 200 / a;
        // With nothing travelled the upper edge lies one screen height above the first line, at
        // -100 / a, whatever the span.
        const double top = c.travelled * span - 100 / a;
        graphics::CPaintContext context(nullptr, nullptr);
        context.targetRect = graphics::CDoubleRect(0, 0, 600, 500);
        // The screen is centred: at 16:9 it is 56.25 * 4 = 225 pixels high and starts at (500 -
        // 225) / 2 = 137.5.
        const double row = (500 - k * 100 / a) / 2;
        graphics::CMatrixStack stack;
        // Together the two matrices send document row y to pixel 4y + row - 4 * top. In the 16:9
        // example row 0 lands at 137.5 + 225 = 362.5, the lower edge of the screen.
        stack.push(graphics::CTransformMatrix::translation(0, row - k * top));
        stack.push(graphics::CTransformMatrix::scaling(k, k));
        context.matrix = stack.getMatrix();
        // The time is worked out from the context's matrix and target alone, so no window has to
        // be shown or painted.
        EXPECT_NEAR(page->transparentPreviewTime(context), c.time, 1e-6);
    }
}

TEST(CreditsWizardEditPages, TemplateMenusNeverShareIds)
{
    Wizard w;
    auto* page = new CEditScrollingPage(w.wizard, nullptr);
    EXPECT_EQ(page->getMenuBase(true), 6496);
    EXPECT_EQ(page->getMenuBase(false), 6597) << "the original ranges up to 101 modules";
    // Module i has the id base + i. As long as the bases lie at least the module count apart, the
    // last id of the upper menu stays below the first of the lower one.
    EXPECT_GE(page->getMenuBase(false) - page->getMenuBase(true), page->getModulesList()->getModuleCount());
}

// A program folder of links to the built data tree whose skin's modules
// file holds `count` scrolling modules of one text line each.
void writeProgramFolder(const std::filesystem::path& root, int count)
{
    namespace fs = std::filesystem;
    const fs::path data(VELMORA_DATA_DIR);
    const fs::path skin = root / "skins" / "default";
    // skins and default have to be real folders, because a file inside them is replaced; a link
    // would lead the new file into the built data tree.
    fs::create_directories(skin);
    // Three levels are linked in turn, each leaving out the one entry that is made anew: skins,
    // then default, then the modules file.
    for (const fs::directory_entry& entry : fs::directory_iterator(data))
        if (entry.path().filename() != "skins")
            fs::create_symlink(entry.path(), root / entry.path().filename());
    for (const fs::directory_entry& entry : fs::directory_iterator(data / "skins"))
        if (entry.path().filename() != "default")
            fs::create_symlink(entry.path(), root / "skins" / entry.path().filename());
    for (const fs::directory_entry& entry : fs::directory_iterator(data / "skins" / "default"))
        if (entry.path().filename() != "creditsmodules.xml")
            fs::create_symlink(entry.path(), skin / entry.path().filename());
    std::ofstream modules(skin / "creditsmodules.xml");
    modules << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin>\n <creditsmodules>\n";
    // Each module has exactly one text, "Line i", so an insertion adds one element and its text
    // tells which module it came from.
    for (int i = 0; i < count; ++i)
        modules
            << "  <module type=\"ct_scrolling\" textid=\"m" << i << "\" text=\"Module " << i << "\">\n"
            << "   <text size=\"16\" color=\"#FFFFFF\" textid=\"t" << i << "\" text=\"Line " << i << "\">\n"
            << "    <bounds x=\"0.1\" y=\"0.1\" width=\"0.8\" height=\"0.1\"/>\n   </text>\n  </module>\n";
    modules << " </creditsmodules>\n</skin>\n";
}

// The scrolling page over a skin of 150 modules (arguments: the program
// folder): the menus' ranges lie apart, and the last id of each inserts
// the last module, on top and at the bottom.
TESTSUPPORT_CHILD_ROLE(manyModules)
{
    // Set before the application is first fetched and started, so that it finds its data in the
    // given folder.
    halv::setProgramFolderOverride(wxFileName::DirName(wxString::FromUTF8(arguments.at(0))));
    const orvo::P<halv::CHalvernApp>& app = halv::getApp();
    if (!app->onInit()) {
        ADD_FAILURE() << "the application did not start";
        return 1;
    }
    // Points the skin manager to the application's skin folder, where the written modules file
    // lies, before a page reads its modules.
    halv::getSkinManager()->setSkinFolder(app->getSkinFolder());
    {
        Wizard w;
        auto* page = new CEditScrollingPage(w.wizard, nullptr);
        EXPECT_EQ(page->getModulesList()->getModuleCount(), 150);
        const int top = page->getMenuBase(true);
        const int bottom = page->getMenuBase(false);
        EXPECT_EQ(top, 6496);
        // With 150 modules the distance grows to the module count, so the upper menu ends at 6645
        // and the lower one starts at 6646.
        EXPECT_EQ(bottom, 6496 + 150);
        const struct {
            int id;
            const char* line;
            bool onTop;
        } cases[] = {
            {top + 149, "Line 149", true}, {bottom, "Line 0", false}, {bottom + 149, "Line 149", false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            const orvo::P<graphics::CGraphicDocument> document = page->getEditor()->getDocument();
            const std::int32_t before = document->getElementCount();
            wxCommandEvent event(wxEVT_MENU, c.id);
            event.SetEventObject(page);
            page->GetEventHandler()->ProcessEvent(event);
            if (document->getElementCount() != before + 1) {
                ADD_FAILURE() << "no module inserted";
                continue;
            }
            // New elements are appended, so the count taken before is the index of the inserted
            // one.
            const auto* inserted = dynamic_cast<graphics::CGraphicText*>(document->getElement(before).get());
            if (!inserted) {
                ADD_FAILURE() << "the module's text is not where it was added";
                continue;
            }
            EXPECT_EQ(inserted->getPlainText(), c.line);
            // On top the module's line is the credits' first, at the
            // bottom their last.
            double highest = 1e9, lowest = -1e9;
            for (std::int32_t e = 0; e < document->getElementCount(); ++e)
                if (document->getElement(e).get() != page->getSpacer()) {
                    highest = std::min(highest, document->getElement(e)->getTopLeft().y);
                    lowest = std::max(lowest, document->getElement(e)->getTopLeft().y);
                }
            EXPECT_DOUBLE_EQ(inserted->getTopLeft().y, c.onTop ? highest : lowest);
        }
    }
    // The line the parent test waits for; it shows that the role ran to its end.
    std::printf("modules\n");
    // The parent process cannot see expectations that failed here, so they are passed on as the
    // exit code.
    return ::testing::Test::HasFailure() ? 1 : 0;
}

// Runs in a child process, because the program folder has to be chosen before the application
// starts.
TEST(CreditsWizardEditPages, OneHundredFiftyModulesGiveTwoMenusOfTheirOwn)
{
    testsupport::TempDir folder;
    writeProgramFolder(folder.path(), 150);
    testsupport::ScopedUserFolders environment;
    testsupport::ChildOptions options;
    // Needed for readLine below to see what the child prints.
    options.pipeOutput = true;
    auto child = testsupport::ChildProcess::role("manyModules", {folder.path().string()}, options);
    EXPECT_EQ(child.readLine(), "modules");
    // Zero only if the child's own expectations all held.
    EXPECT_EQ(child.wait(), 0);
}

// Each command id of the two editing pages' tables reaches its handler: new
// text and new shape, the template menus' two ranges and the fading page's
// page buttons (new image opens the picture chooser first).
TEST(CreditsWizardEditPages, CommandIdsReachTheirHandlers)
{
    Wizard w;
    auto* fading = new CEditFadingPage(w.wizard, nullptr);
    fading->loadFromResult(credits(1, 1).get());
    auto* scrolling = new CEditScrollingPage(w.wizard, nullptr);
    scrolling->loadFromResult(credits(0, 1).get());
    // The first id of each template menu stands for module 0, so there has to be one.
    ASSERT_GT(scrolling->getModulesList()->getModuleCount(), 0);
    // Sends the command straight to the page and returns once its handlers have run, so the counts
    // can be compared at once.
    auto send = [](wxWindow* page, wxEventType type, int id) {
        wxCommandEvent event(type, id);
        event.SetEventObject(page);
        page->GetEventHandler()->ProcessEvent(event);
    };
    const struct {
        const char* name;
        wxWindow* page;
        graphics::components::CEditor* editor;
        wxEventType type;
        int id;
        // Whether the command should add something; the last case uses an id past the end of the
        // lower menu and must change nothing.
        bool adds;
    } cases[] = {
        {"fading: new text", fading, fading->getEditor(), wxEVT_BUTTON, 6203, true},
        {"fading: new shape", fading, fading->getEditor(), wxEVT_BUTTON, 6205, true},
        {"scrolling: new text", scrolling, scrolling->getEditor(), wxEVT_BUTTON, 6203, true},
        {"scrolling: new shape", scrolling, scrolling->getEditor(), wxEVT_BUTTON, 6205, true},
        {"scrolling: module above", scrolling, scrolling->getEditor(), wxEVT_MENU,
         scrolling->getMenuBase(true), true},
        {"scrolling: module below", scrolling, scrolling->getEditor(), wxEVT_MENU,
         scrolling->getMenuBase(false), true},
        {"scrolling: no such module", scrolling, scrolling->getEditor(), wxEVT_MENU,
         scrolling->getMenuBase(false) + 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t before = c.editor->getDocument()->getElementCount();
        send(c.page, c.type, c.id);
        const std::int32_t after = c.editor->getDocument()->getElementCount();
        if (c.adds) {
            // Greater rather than one more, because a module can bring several elements.
            EXPECT_GT(after, before);
        } else {
            EXPECT_EQ(after, before);
        }
    }
    const int pages = fading->getPagesList()->getPageCount();
    send(fading, wxEVT_BUTTON, XRCID("AddNewPageButton"));
    EXPECT_EQ(fading->getPagesList()->getPageCount(), pages + 1);
    // The new page is appended and becomes the current one, so its index equals the earlier count.
    EXPECT_EQ(fading->getCurrentPage(), fading->getPagesList()->getPage(pages).get());
    // Acts on the page just added, which brings the count back to where it was.
    send(fading, wxEVT_BUTTON, XRCID("DeletePageButton"));
    EXPECT_EQ(fading->getPagesList()->getPageCount(), pages);
}

} // namespace
