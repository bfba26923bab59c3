// The credits wizard's page editors on a plain wizard: what they load and
// store, templates, backgrounds and the scrolling page's layout; the
// command ids of their event tables.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "graphics/components/Editor.h"
#include "halv/CreditsWizardEditModulesList.h"
#include "halv/CreditsWizardEditPages.h"
#include "halv/CreditsWizardResult.h"
#include "halv/HalvernApp.h"
#include "halv/ShowFrameRendering.h"
#include "halv/TrackListBoxCreditsItem.h"
#include "testsupport/InkBounds.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using halv::CCreditsWizardResult;
using namespace halv::creditswizard;

struct Wizard {
    Wizard()
    {
        wizard = new common::dialog::wx::CWizard;
        wizard->Create(nullptr, 6241, "credits", wxNullBitmap, wxDefaultPosition, wxDEFAULT_DIALOG_STYLE);
    }
    ~Wizard() { wizard->Destroy(); }
    common::dialog::wx::CWizard* wizard;
};

class Preview : public halv::ICreditsWizardImagePreviewListener {
public:
    double length = 20;
    double getShowLength() override { return length; }
    std::unique_ptr<wxBitmap> renderPreviewImage(double time) override
    {
        times.push_back(time);
        return std::make_unique<wxBitmap>(64, 36, 24);
    }
    std::vector<double> times;
};

orvo::P<CCreditsWizardResult> credits(std::int32_t type, int pages)
{
    orvo::P<CCreditsWizardResult> result = CCreditsWizardResult::create();
    result->setType(type);
    result->setDuration(8);
    for (int i = 0; i < pages; ++i)
        result->addDocument(graphics::CGraphicDocument::create());
    return result;
}

void activate(wxListView* list, long row)
{
    list->Select(row);
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    event.SetEventObject(list);
    event.m_itemIndex = row;
    list->GetParent()->GetEventHandler()->ProcessEvent(event);
}

int backgroundLayers(graphics::components::CEditor* editor, const orvo::IBase* container)
{
    int count = 0;
    for (std::int32_t i = 0; i < editor->getLayerCount(); ++i)
        count += editor->getLayer(i).object.get() == container ? 1 : 0;
    return count;
}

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
    EXPECT_EQ(stored->getDocument(2).get(), three->getDocument(2).get());
    EXPECT_TRUE(stored->getDocument(0)->hasContentBox());
    const orvo::P<CCreditsWizardResult> scrolling = credits(0, 1);
    page->storeToResult(scrolling.get());
    EXPECT_EQ(scrolling->getDocumentCount(), 1);
}

TEST(CreditsWizardEditPages, TemplatesAskOnlyAfterAnEdit)
{
    Wizard w;
    auto* page = new CEditFadingPage(w.wizard, nullptr);
    page->loadFromResult(credits(1, 0).get());
    halv::CCreditsWizardEditModulesList* modules = page->getModulesList();
    ASSERT_GE(modules->getModuleCount(), 2);
    testsupport::ModalAnswers answers(wxID_NO);
    activate(modules, 0);
    EXPECT_TRUE(answers.shown().empty());
    const int first = page->getCurrentPage()->getElementCount();
    EXPECT_EQ(first, modules->getModuleDocument(0)->getElementCount());
    EXPECT_NE(page->getCurrentPage()->getElement(0).get(), modules->getModuleDocument(0)->getElement(0).get())
        << "a copy";

    page->getEditor()->fireModifiedHub();
    EXPECT_TRUE(page->getPagesList()->isPageModified(0));
    activate(modules, 1);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Overwrite elements");
    EXPECT_EQ(page->getCurrentPage()->getElementCount(), first) << "No keeps the page";
    answers.answer(wxID_YES);
    activate(modules, 1);
    EXPECT_EQ(page->getCurrentPage()->getElementCount(), modules->getModuleDocument(1)->getElementCount());
    EXPECT_FALSE(page->getPagesList()->isPageModified(0));

    // The thumbnail follows an edit at the next tick, once.
    wxImageList* images = page->getPagesList()->GetImageList(wxIMAGE_LIST_NORMAL);
    const wxImage before = images->GetBitmap(0).ConvertToImage();
    const orvo::P<graphics::CGraphicElement> dark = graphics::CGraphicImage::create();
    orvo::checkedCast<graphics::CGraphicImage>(dark.get())->setBitmap(wxBitmap(wxImage(100, 100)));
    dark->setSize(graphics::CDoubleSize(100, 50));
    dark->setTopLeft(graphics::CDoublePoint(0, 0));
    page->getCurrentPage()->addElement(dark);
    page->getEditor()->fireModifiedHub();
    page->refreshStaleThumbnail();
    const wxImage after = images->GetBitmap(0).ConvertToImage();
    EXPECT_NE(0, std::memcmp(before.GetData(), after.GetData(),
                             std::size_t(before.GetWidth()) * before.GetHeight() * 3))
        << "the edited page's thumbnail";
}

TEST(CreditsWizardEditPages, TransparentBackgroundsAreTheShowAtThePagesTimes)
{
    Wizard w;
    Preview preview;
    auto* page = new CEditFadingPage(w.wizard, &preview);
    orvo::P<CCreditsWizardResult> end = credits(1, 2);
    end->setPosition(CCreditsWizardResult::kEnd);
    end->setDuration(8);
    page->loadFromResult(end.get());
    preview.times.clear();
    struct Case {
        double duration;
        long selected;
        double time;
    } const cases[] = {{8, 1, 16}, {8, 0, 12}, {30, 0, 0}, {30, 1, 5}};
    for (const Case& c : cases) {
        dynamic_cast<wxTextCtrl*>(page->FindWindow("DurationTextField"))
            ->ChangeValue(wxString::Format("%d", int(c.duration)));
        page->getPagesList()->Select(1 - c.selected, false);
        page->getPagesList()->Select(c.selected);
        page->showPage(page->getPagesList()->getPage(std::int32_t(c.selected)).get());
        ASSERT_FALSE(preview.times.empty());
        EXPECT_DOUBLE_EQ(preview.times.back(), c.time) << c.duration << " " << c.selected;
        EXPECT_EQ(backgroundLayers(page->getEditor(), page->getBackgroundContainer()), 1);
    }
    EXPECT_EQ(page->getBackgroundContainer()->getElementCount(), 1);
}

// The element's rectangle in the pixels of a paint through the matrix.
wxRect pixelBox(const graphics::CTransformMatrix& matrix, const graphics::CGraphicElement& element)
{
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
    EXPECT_EQ(page->getEditor()->getUnitMode(), graphics::CPaintContext::kUnitModeCredits)
        << "the editor paints as the panel does";
    const double screen = 100 / halv::getApp()->getAspectRatioValue();
    // The panel's frame of one-page fading credits on black at its middle.
    auto inPanel = [&](const orvo::P<graphics::CGraphicElement>& text) {
        const orvo::P<CCreditsWizardResult> result = CCreditsWizardResult::create();
        result->setType(CCreditsWizardResult::kFading);
        result->setBackgroundColour(*wxBLACK);
        result->setDuration(6);
        const orvo::P<graphics::CGraphicDocument> alone = graphics::CGraphicDocument::create();
        alone->addElement(text);
        alone->setContentBox(graphics::CDoubleRect(0, 0, 100, screen));
        result->addDocument(alone);
        const orvo::P<halv::CDynamicRowListBoxRowItem> item(
            orvo::createObject<halv::CTrackListBoxCreditsItem>(nullptr, result.get(), 0, 6));
        const std::unique_ptr<wxBitmap> frame =
            halv::renderFrameAtTime({item}, 3, nullptr, false, false, false, *wxBLACK);
        return frame ? frame->ConvertToImage() : wxImage();
    };

    auto* scrolling = new halv::CCreditsWizardEditModulesList(w.wizard, 6490, 0);
    int texts = 0;
    for (halv::CCreditsWizardEditModulesList* list : {page->getModulesList(), scrolling}) {
        for (std::int32_t m = 0; m < list->getModuleCount(); ++m) {
            const orvo::P<graphics::CGraphicDocument> module = list->getModuleDocument(m);
            for (std::int32_t e = 0; e < module->getElementCount(); ++e) {
                if (!dynamic_cast<graphics::CGraphicText*>(module->getElement(e).get()))
                    continue;
                ++texts;
                const orvo::P<graphics::CGraphicElement> text = module->getElement(e)->clone();
                const orvo::P<graphics::CGraphicElement> taller = text->clone();
                taller->setSize(graphics::CDoubleSize(text->getSize().width, 3 * text->getSize().height));
                taller->setTopLeft(
                    graphics::CDoublePoint(text->getBoundingRect().x, text->getBoundingRect().y));
                const std::string name = std::to_string(list->GetId()) + " module " + std::to_string(m) +
                                         " text " + std::to_string(e);
                const wxImage frame = inPanel(text);
                ASSERT_TRUE(frame.IsOk());
                const double k = frame.GetWidth() / 100.0;
                const wxRect ink = testsupport::inkBounds(frame, *wxBLACK);
                const wxRect box = pixelBox(graphics::CTransformMatrix::scaling(k, k), *text);
                ASSERT_FALSE(ink.IsEmpty()) << name;
                EXPECT_TRUE(box.Contains(ink)) << name;
                EXPECT_TRUE(
                    testsupport::sameBounds(testsupport::inkBounds(inPanel(taller), *wxBLACK), ink, 1))
                    << name;
            }
        }
    }
    EXPECT_GE(texts, 10);
}

TEST(CreditsWizardEditPages, ScrollingLayoutKeepsTheSpacerAroundTheCredits)
{
    Wizard w;
    auto* page = new CEditScrollingPage(w.wizard, nullptr);
    graphics::CGraphicElement* spacer = page->getSpacer();
    page->relayout(false, false);
    EXPECT_DOUBLE_EQ(page->contentBottom(), 0);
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
    const orvo::P<graphics::CGraphicContainer> top = modules->getModuleDocument(1)->clone();
    const double h = top->hasContentBox() ? top->getContentBox().height : top->getBoundingBox().height;
    double templateTop = 1e9;
    for (std::int32_t i = 0; i < top->getElementCount(); ++i)
        templateTop = std::min(templateTop, top->getElement(i)->getTopLeft().y);
    page->insertTemplate(1, true);
    // The template lands at -(h + 5) plus its own top; then all move to 0.
    EXPECT_NEAR(page->contentBottom(), firstBottom + h + 5 - templateTop, 1e-6);
    EXPECT_NEAR(-spacer->getTopLeft().y, u, 1e-6);

    const orvo::P<CCreditsWizardResult> stored = credits(0, 0);
    page->storeToResult(stored.get());
    ASSERT_EQ(stored->getDocumentCount(), 1);
    EXPECT_EQ(stored->getDocument(0)->getElementCount(),
              page->getEditor()->getDocument()->getElementCount() - 1)
        << "without the spacer";
    EXPECT_GE(page->getEditor()->getDocument()->indexOf(spacer), 0) << "the spacer is back";
    EXPECT_DOUBLE_EQ(stored->getDuration(), 8) << "the field as the last type-0 load set it";
}

TEST(CreditsWizardEditPages, TemplateMenusNeverShareIds)
{
    Wizard w;
    auto* page = new CEditScrollingPage(w.wizard, nullptr);
    EXPECT_EQ(page->getMenuBase(true), 6496);
    EXPECT_EQ(page->getMenuBase(false), 6597) << "the original ranges up to 101 modules";
    EXPECT_GE(page->getMenuBase(false) - page->getMenuBase(true), page->getModulesList()->getModuleCount());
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
    ASSERT_GT(scrolling->getModulesList()->getModuleCount(), 0);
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
            EXPECT_GT(after, before);
        } else {
            EXPECT_EQ(after, before);
        }
    }
    const int pages = fading->getPagesList()->getPageCount();
    send(fading, wxEVT_BUTTON, XRCID("AddNewPageButton"));
    EXPECT_EQ(fading->getPagesList()->getPageCount(), pages + 1);
    EXPECT_EQ(fading->getCurrentPage(), fading->getPagesList()->getPage(pages).get());
    send(fading, wxEVT_BUTTON, XRCID("DeletePageButton"));
    EXPECT_EQ(fading->getPagesList()->getPageCount(), pages);
}

} // namespace
