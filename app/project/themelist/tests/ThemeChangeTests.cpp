// The theme change in a real editor window: the first selected row of a
// theme list goes into the editor's document as one undo entry, replacing
// the elements of the earlier change of the same category.

#include "halv/HalvernApp.h"
#include "halv/ThemeList.h"
#include "halv/ThemeManager.h"
#include "halv/ThemeOperationStack.h"
#include "halv/TrackListBox.h"
#include "halv/TrackListBoxSubtitleItem.h"

#include "ThemeTestPackages.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicText.h"
#include "graphics/components/Editor.h"
#include "testsupport/TempDir.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/xml/xml.h>

namespace {

using graphics::components::CEditor;
using halv::CThemeList;
using halv::CThemeOperationStack;
using themetest::Shape;

// These must equal the tags theme::getCategoryTag() returns for categories 1 and 2, or the made
// packages would be missing from those pages.
const wxString kLogo = "halv.CThemeCategory.logo";
const wxString kSubtitle = "halv.CThemeCategory.tc_subtitle";

// The tests need just the hasItems() state of a track list; writing it out is left empty to make
// the class concrete.
class TestTrackList : public halv::CTrackListBox {
public:
    explicit TestTrackList(wxWindow* parent) : CTrackListBox(parent, nullptr) {}
    void writeTo(halv::ITracklistWriter*) override {}
};

// A package whose 4:3 and 16:9 documents hold a logo "<name> logo" and a
// subtitle decoration "<name> band".
void writeTheme(const testsupport::TempDir& dir, const wxString& name)
{
    // Both formats get the same two elements, so the expected names do not depend on the aspect
    // ratio setting. The logo comes first, and the tests rely on that order.
    themetest::Package package;
    package.fill = [name](wxXmlNode& root, graphics::CZipResources& store) {
        wxXmlNode* formats = themetest::add(root, "formats");
        for (const char* format : {"format_43", "format_169"}) {
            themetest::addShapes(*formats, format, store,
                                 {{{120, 5, 30, 30}, *wxBLUE, {kLogo}, name + " logo"},
                                  {{0, 70, 160, 20}, *wxRED, {kSubtitle}, name + " band"}});
        }
    };
    themetest::writePackage(dir, std::string(name.utf8_str()) + ".halvtheme", package);
}

// Names in document order, so a comparison checks what is there and where it was inserted.
std::vector<wxString> elementNames(graphics::CGraphicContainer& document)
{
    std::vector<wxString> names;
    for (std::int32_t i = 0; i < document.getElementCount(); ++i) {
        names.push_back(document.getElement(i)->getName());
    }
    return names;
}

// Holds a frame with an editor, a track list and one theme list per category over two made
// packages. The windows are raw pointers because the frame owns them. m_dir is declared before
// m_manager and so outlives it; the packages have to stay on disk, since a theme change reads its
// theme again.
class ThemeChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object is shared by the tests, so the setting is put in place here and
        // put back in TearDown().
        halv::getApp()->setAspectRatio(1);
        writeTheme(m_dir, "Alpha");
        writeTheme(m_dir, "Beta");
        m_manager = orvo::createObject<halv::CThemeManager>(
            wxFileName::DirName(wxString::FromUTF8(m_dir.path().string())));
        // The lists take their themes from the manager in fill(), so loading has to come first.
        m_manager->loadThemes();
        ASSERT_EQ(m_manager->getThemeCount(), 2u);

        m_frame = new wxFrame(nullptr, wxID_ANY, "theme change", wxDefaultPosition, wxSize(700, 500));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_editor = new CEditor(m_frame);
        m_trackList = new TestTrackList(m_frame);
        // The index in m_lists is the category, which apply() relies on.
        for (int category = 0; category < 3; ++category) {
            m_lists[category] = new CThemeList(m_frame, 6214, m_manager);
            m_lists[category]->fill(category);
        }
        sizer->Add(m_editor, 1, wxEXPAND);
        sizer->Add(m_trackList, 0, wxEXPAND);
        m_frame->SetSizer(sizer);

        m_document = graphics::CGraphicDocument::create();
        m_document->setContentBox(graphics::CDoubleRect(0, 0, 160, 90));
        // An element without the theme tag. It stands first and must survive every change.
        orvo::P<graphics::CGraphicElement> own = graphics::CGraphicText::create();
        own->setName("own text");
        m_document->addElement(own);
        m_editor->setDocument(m_document.get());
        // A show with something in it.
        m_trackList->addSubtitleFromDocument(graphics::CGraphicText::create().get(), 0, 5);
        // Without an item applyTheme() would stop at its message box, and apply() could not
        // succeed in any test.
        ASSERT_TRUE(m_trackList->hasItems());
    }
    void TearDown() override
    {
        // Destroy() only schedules the deletion of a top-level window; the toolkit has to run for
        // the frame and its children to go before the next test.
        m_frame->Destroy();
        testsupport::letToolkitWork(2);
        halv::getApp()->setAspectRatio(1);
    }

    // Selects the theme's row on the category page and applies it.
    bool apply(int category, const wxString& theme)
    {
        CThemeList& list = *m_lists[category];
        // Sets the state of every row, so an earlier selection is cleared. A name that is not
        // listed leaves nothing selected, and applyTheme() returns false.
        for (long row = 0; row < long(list.getListedCount()); ++row) {
            list.Select(row, list.OnGetItemText(row, 0) == theme);
        }
        return halv::applyTheme(m_frame, *m_trackList, list, *m_editor, halv::getApp()->getAspectRatio());
    }

    testsupport::TempDir m_dir;
    orvo::P<halv::CThemeManager> m_manager;
    orvo::P<graphics::CGraphicDocument> m_document;
    wxFrame* m_frame = nullptr;
    CEditor* m_editor = nullptr;
    TestTrackList* m_trackList = nullptr;
    CThemeList* m_lists[3] = {};
};

TEST_F(ThemeChangeTest, ASecondThemeReplacesTheFirstAndOneUndoBringsItBack)
{
    ASSERT_TRUE(apply(0, "Alpha"));
    // The new elements are appended in the order of the theme's document, behind the user's text.
    EXPECT_EQ(elementNames(*m_document), (std::vector<wxString>{"own text", "Alpha logo", "Alpha band"}));
    for (std::int32_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(m_document->getElement(i)->hasTag(halv::kThemeElementTag));
    }
    // The tag is put on the inserted elements alone, otherwise the next change would take the
    // user's text away.
    EXPECT_FALSE(m_document->getElement(0)->hasTag(halv::kThemeElementTag));
    // Nothing to remove yet: the stack holds the insertion only.
    auto* first = dynamic_cast<CThemeOperationStack*>(m_editor->getUndoOperation().get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getOperationCount(), 1);
    EXPECT_EQ(first->getOperation(0)->getType(), graphics::components::kOperationNewElement);
    EXPECT_EQ(first->getName(), "change theme");
    EXPECT_EQ(first->getTheme()->getDisplayName(), "Alpha");
    // The inserted elements are the copy's, not those the list shows.
    EXPECT_NE(first->getTheme().get(), m_lists[0]->getTheme(0).get());
    // Compared with both rows, so the check does not depend on the order in which the list shows
    // the themes.
    EXPECT_NE(first->getTheme().get(), m_lists[0]->getTheme(1).get());

    // This time the document holds two tagged elements: the removal takes Alpha's logo and band,
    // the insertion brings Beta's.
    ASSERT_TRUE(apply(0, "Beta"));
    EXPECT_EQ(elementNames(*m_document), (std::vector<wxString>{"own text", "Beta logo", "Beta band"}));
    auto* second = dynamic_cast<CThemeOperationStack*>(m_editor->getUndoOperation().get());
    ASSERT_NE(second, nullptr);
    // Fatal on purpose: the next lines read operations 0 and 1.
    ASSERT_EQ(second->getOperationCount(), 2);
    EXPECT_EQ(second->getOperation(0)->getType(), graphics::components::kOperationDeleteElement);
    EXPECT_EQ(second->getOperation(1)->getType(), graphics::components::kOperationNewElement);

    // A single undo() has to reverse both operations and restore the original order, and a single
    // redo() has to run both again.
    m_editor->undo();
    EXPECT_EQ(elementNames(*m_document), (std::vector<wxString>{"own text", "Alpha logo", "Alpha band"}));
    m_editor->redo();
    EXPECT_EQ(elementNames(*m_document), (std::vector<wxString>{"own text", "Beta logo", "Beta band"}));
}

TEST_F(ThemeChangeTest, TheLogosPageTouchesOnlyLogoElements)
{
    ASSERT_TRUE(apply(0, "Alpha"));
    ASSERT_TRUE(apply(1, "Beta"));
    // The logos page removes "Alpha logo" and leaves the band. "Beta logo" is appended, so it now
    // stands behind the band.
    EXPECT_EQ(elementNames(*m_document), (std::vector<wxString>{"own text", "Alpha band", "Beta logo"}));
    ASSERT_TRUE(apply(2, "Beta"));
    // The subtitle page removes "Alpha band" and appends "Beta band", so the logo moves up to
    // second place.
    EXPECT_EQ(elementNames(*m_document), (std::vector<wxString>{"own text", "Beta logo", "Beta band"}));
    // The page of all themes removes every earlier theme element.
    ASSERT_TRUE(apply(0, "Alpha"));
    EXPECT_EQ(elementNames(*m_document), (std::vector<wxString>{"own text", "Alpha logo", "Alpha band"}));
}

// Goes through the refusals of applyTheme() and createThemeChange() one after the other, and
// checks that neither the document nor the undo history has changed.
TEST_F(ThemeChangeTest, NothingChangesWithoutItemsSelectionOrFormat)
{
    // An empty show: the message only.
    auto* empty = new TestTrackList(m_frame);
    // With a row selected, the empty track list is the one thing left to stop the change.
    m_lists[0]->Select(0);
    {
        // Answers the message box in place of a user and records it. The block ends its life
        // before the later calls, which must not show a box.
        testsupport::ModalAnswers answers;
        EXPECT_FALSE(halv::applyTheme(m_frame, *empty, *m_lists[0], *m_editor, 1));
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].caption, "Adding not possible");
        EXPECT_EQ(answers.shown()[0].message,
                  "Adding themes is only possible if at least one picture is added to the tracklist.");
        EXPECT_TRUE(answers.shown()[0].style & wxICON_INFORMATION);
    }
    EXPECT_EQ(m_document->getElementCount(), 1);
    EXPECT_FALSE(m_editor->canUndo());

    // No selected row, or an aspect setting of neither kind.
    m_lists[0]->Select(0, false);
    // No theme has this name, so apply() deselects the rows and getFirstSelectedRow() gives -1.
    EXPECT_FALSE(apply(0, "none"));
    m_lists[0]->Select(0);
    // Row, items and document are fine here; it is createThemeChange() that returns null, because
    // 3 stands for neither format.
    EXPECT_FALSE(halv::applyTheme(m_frame, *m_trackList, *m_lists[0], *m_editor, 3));
    EXPECT_EQ(m_document->getElementCount(), 1);
    EXPECT_FALSE(m_editor->canUndo());
}

// Uses the packages installed with the application instead of made ones, to see real placeholders
// replaced.
TEST_F(ThemeChangeTest, TheSamplePackagesGoInWithTheirPromptsInPlaceOfThePlaceholders)
{
    orvo::P<halv::CThemeManager> installed = halv::getApp()->getThemeManager();
    auto* list = new CThemeList(m_frame, 6214, installed);
    list->fill(0);
    // Stays -1 when the package is not installed, which the assertion below reports before the row
    // is used.
    long classic = -1;
    for (long row = 0; row < long(list->getListedCount()); ++row) {
        if (list->OnGetItemText(row, 0) == "Classic") {
            classic = row;
        }
    }
    ASSERT_GE(classic, 0);
    list->Select(classic);
    // The frame is shown and laid out so that the editor has a real size for the picture saved at
    // the end.
    m_frame->Show();
    m_frame->Layout();
    ASSERT_TRUE(halv::applyTheme(m_frame, *m_trackList, *list, *m_editor, 1));
    std::vector<wxString> texts;
    for (std::int32_t i = 0; i < m_document->getElementCount(); ++i) {
        // Elements of other kinds, such as shapes, give null here and are passed over.
        if (auto* text = dynamic_cast<graphics::CGraphicText*>(m_document->getElement(i).get())) {
            texts.push_back(text->getPlainText());
        }
    }
    // The empty string is the fixture's own text element, which was created without content; the
    // second is the prompt that replaced the theme's placeholder.
    EXPECT_EQ(texts, (std::vector<wxString>{"", "Click here to edit title"}));
    // What the subtitle row takes over: 30 s and the package's fade.
    auto* stack = dynamic_cast<CThemeOperationStack*>(m_editor->getUndoOperation().get());
    ASSERT_NE(stack, nullptr);
    // Read from the theme copy the stack keeps, which shows that the values are still at hand
    // after the change.
    EXPECT_DOUBLE_EQ(stack->getTheme()->getDuration(), 30);
    EXPECT_DOUBLE_EQ(stack->getTheme()->getFadeDuration(), 1.5);
    // Category 0 takes over the whole theme, so elements of both kinds must have arrived.
    EXPECT_TRUE(m_document->hasElementWithTag(kLogo));
    EXPECT_TRUE(m_document->hasElementWithTag(kSubtitle));
    m_editor->zoomToFit();
    EXPECT_FALSE(testsupport::saveWindowGrab(m_editor, "theme_applied_classic.png").empty());
}

} // namespace
