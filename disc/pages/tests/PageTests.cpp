/*
 * Checks how pages keep their fields, survive a trip through XML, find their neighbours in a list
 * and swap stored movies for the project's own. One helper builds pages whose movie range and
 * movie index sit in the document's extra data, the place the getters read. Another saves a page
 * to a node and loads a fresh page from it. The navigation functions take a page and a list and
 * answer with an index, -1 meaning no such page.
 */
#include "tovrin/data/ActionButton.h"
#include "tovrin/data/MovieImage.h"
#include "tovrin/data/MovieKinds.h"
#include "tovrin/data/Page.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicText.h"
#include "graphics/XmlValues.h"

#include <gtest/gtest.h>

#include <wx/sstream.h>
#include <wx/xml/xml.h>

using namespace tovrin::data;

namespace {

// A page of the usage with the range and movie index in its document.
orvo::P<CPage> page(std::int32_t usage, std::int32_t start = 0, std::int32_t end = 0, std::int32_t movie = -1,
                    bool main = false)
{
    // The name leaves out the end of the range and the main flag, so pages with equal usage, start
    // and movie share a name; the look-ups below must tell them apart by identity.
    auto p = newPage(wxString::Format("page%d_%d_%d", usage, start, movie));
    p->setUsage(usage);
    p->setMain(main);
    // This is the extra data of the document, separate from the page's own getXDatas().
    // getMovieStart(), getMovieEnd() and getMovieIndex() read from here.
    const auto data = p->getDocument()->getXDatas();
    data->setInt("moviestart", start);
    data->setInt("movieend", end);
    data->setInt("movieindex", movie);
    return p;
}

orvo::P<CPage> roundTrip(CPage& source, wxString* text = nullptr)
{
    // Save and load get the same store, so whatever save puts there beside the XML is at hand when
    // the new page loads.
    auto store = graphics::CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "page");
    source.save(&node, store.get());
    if (text) {
        wxXmlDocument doc;
        // The document deletes its root, and node lives on the stack and is still needed for
        // loading, so the document gets a heap copy.
        doc.SetRoot(new wxXmlNode(node));
        wxStringOutputStream out(text);
        doc.Save(out);
    }
    auto read = newPage();
    read->load(&node, store.get());
    return read;
}

} // namespace

TEST(Page, InitialValuesAndReset)
{
    auto p = newPage("Extras");
    EXPECT_EQ(p->getName(), "Extras");
    EXPECT_FALSE(p->getMain());
    EXPECT_FALSE(p->getModified());
    EXPECT_EQ(p->getUsage(), kUsageNone);
    EXPECT_TRUE(p->getXDatas()->isEmpty());
    EXPECT_TRUE(p->getMusic()->isEmpty());
    EXPECT_EQ(p->getDocument()->getElementCount(), 0);
    // Absent integers of the document's extra data read 0.
    EXPECT_EQ(p->getMovieStart(), 0);
    EXPECT_EQ(p->getMovieEnd(), 0);
    // An absent index looks like movie 0, which is why the page helper writes -1 for pages that
    // belong to no movie.
    EXPECT_EQ(p->getMovieIndex(), 0);

    // Holding the old document keeps it alive across reset(). Were it freed, the new one could
    // land at the same address and the inequality below would prove nothing.
    const auto oldDocument = p->getDocument();
    p->setUsage(kUsageChapter);
    p->setMain(true);
    p->reset("Again");
    EXPECT_NE(p->getDocument(), oldDocument);
    EXPECT_EQ(p->getName(), "Again");
    EXPECT_EQ(p->getUsage(), kUsageNone);
    EXPECT_FALSE(p->getMain());
}

TEST(Page, SaveAndLoadKeepTheFields)
{
    auto p = newPage("Main");
    p->setMain(true);
    p->setModified(true);
    p->setUsage(kUsageSubMenu);
    p->setTextId("menu.main");
    auto text = graphics::CGraphicText::create();
    text->setContentId("$title");
    p->getDocument()->addElement(text);
    p->getDocument()->getXDatas()->setInt("moviestart", 4);

    wxString xml;
    auto read = roundTrip(*p, &xml);
    EXPECT_EQ(read->getName(), "Main");
    EXPECT_TRUE(read->getMain());
    EXPECT_TRUE(read->getModified());
    EXPECT_EQ(read->getUsage(), kUsageSubMenu);
    EXPECT_EQ(read->getTextId(), "menu.main");
    ASSERT_EQ(read->getDocument()->getElementCount(), 1);
    EXPECT_EQ(read->getDocument()->getElement(0)->getContentId(), "$title");
    EXPECT_EQ(read->getMovieStart(), 4);
    // The usage goes into the XML as a word, not as its number. The music element is written even
    // though this page has no music.
    EXPECT_NE(xml.Find("usage=\"submenu\""), wxNOT_FOUND);
    EXPECT_NE(xml.Find("<finished-files"), wxNOT_FOUND);
    EXPECT_NE(xml.Find("<music"), wxNOT_FOUND);
    // An empty xdatas writes no child; a filled one does and reads back.
    const auto hasXDataChild = [](CPage& page) {
        auto store = graphics::CBase64Resources::create();
        wxXmlNode node(wxXML_ELEMENT_NODE, "page");
        page.save(&node, store.get());
        return graphics::findXmlChild(&node, "xdata") != nullptr;
    };
    // The document's moviestart is already set here, yet the page node has no xdata child:
    // document data is not mixed into the page's own.
    EXPECT_FALSE(hasXDataChild(*p));
    p->getXDatas()->setString("note", "kept");
    EXPECT_TRUE(hasXDataChild(*p));
    EXPECT_FALSE(roundTrip(*p)->getXDatas()->isEmpty());
}

// Loading goes by the exact word. An absent or empty attribute leaves the usage as it was, while
// an unrecognised word, including one in the wrong case, sets it to none.
TEST(Page, UsageWords)
{
    const struct {
        const char* word; // null: no attribute
        std::int32_t expected;
    } cases[] = {
        {"submenu", kUsageSubMenu}, {"chapter", kUsageChapter}, {"mainmenu", kUsageMainMenu},
        {"Submenu", kUsageNone},    {"unknown", kUsageNone},    {"", kUsageChapter},
        {nullptr, kUsageChapter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word ? c.word : "(absent)");
        wxXmlNode node(wxXML_ELEMENT_NODE, "page");
        if (c.word) {
            node.AddAttribute("usage", c.word);
        }
        auto p = newPage();
        // The preset differs from none, so a load that keeps the old value can be told from one
        // that resets it.
        p->setUsage(kUsageChapter);
        auto store = graphics::CBase64Resources::create();
        p->load(&node, store.get());
        EXPECT_EQ(p->getUsage(), c.expected);
    }
    // Outside 0 .. 3 the word written is "unknown".
    auto p = newPage();
    // setUsage() stores the number unchecked. Since "unknown" reads back as none, such a value
    // does not survive a save and load.
    p->setUsage(7);
    wxString xml;
    roundTrip(*p, &xml);
    EXPECT_NE(xml.Find("usage=\"unknown\""), wxNOT_FOUND);
}

TEST(Page, ChildrenAreFoundIgnoringCase)
{
    auto p = newPage("x");
    p->getDocument()->addElement(graphics::CGraphicText::create());
    auto store = graphics::CBase64Resources::create();
    wxXmlNode node(wxXML_ELEMENT_NODE, "page");
    p->save(&node, store.get());
    for (wxXmlNode* child = node.GetChildren(); child; child = child->GetNext()) {
        // Just the direct children are renamed; deeper nodes and attributes keep their case, so
        // this covers the page's own search for its children.
        child->SetName(child->GetName().Upper());
    }
    auto read = newPage();
    read->load(&node, store.get());
    EXPECT_EQ(read->getDocument()->getElementCount(), 1);
}

TEST(PageNavigation, Table)
{
    // 0 main, 1 sub-menu 0..4, 2 sub-menu 4..8, 3 chapters of 1, 4 chapters
    // of 2 (first), 5 chapters of 1 (second), 6 chapters of 2 (second),
    // 7 chapters of 5.
    const PageList pages = {
        page(kUsageMainMenu, 0, 0, -1, true), page(kUsageSubMenu, 0, 4),    page(kUsageSubMenu, 4, 8),
        page(kUsageChapter, 0, 6, 1),         page(kUsageChapter, 0, 6, 2), page(kUsageChapter, 6, 12, 1),
        page(kUsageChapter, 6, 12, 2),        page(kUsageChapter, 0, 6, 5),
    };
    // Same arguments, and so the same name and data, as pages[3], but another object. It must not
    // be found, and it has no neighbours although movie 1 has pages in the list.
    const auto stranger = page(kUsageChapter, 0, 6, 1);

    EXPECT_EQ(indexOfPage(pages[5].get(), pages), 5);
    EXPECT_EQ(indexOfPage(stranger.get(), pages), -1);
    EXPECT_EQ(indexOfMainPage(pages), 0);
    EXPECT_EQ(indexOfMainPage(PageList(pages.begin() + 1, pages.end())), -1);

    // Chapter pages of another movie are skipped.
    EXPECT_EQ(previousPageOfKind(pages[4].get(), pages), -1);
    // Going back from 6, page 5 belongs to movie 1 and is passed over, which leaves 4, the earlier
    // page of movie 2.
    EXPECT_EQ(previousPageOfKind(pages[6].get(), pages), 4);
    EXPECT_EQ(previousPageOfKind(pages[5].get(), pages), 3);
    EXPECT_EQ(nextPageOfKind(pages[3].get(), pages), 5);
    EXPECT_EQ(nextPageOfKind(pages[4].get(), pages), 6);
    EXPECT_EQ(nextPageOfKind(pages[6].get(), pages), -1);
    EXPECT_EQ(previousPageOfKind(pages[2].get(), pages), 1);
    EXPECT_EQ(nextPageOfKind(pages[1].get(), pages), 2);
    EXPECT_EQ(previousPageOfKind(stranger.get(), pages), -1);
    EXPECT_EQ(nextPageOfKind(stranger.get(), pages), -1);

    // A sub-menu's parent is the main page; a chapter page's parent is the sub-menu whose range
    // holds its movie. The main page has none, and neither has a chapter page whose movie lies in
    // no range, such as 9: it does not fall back to the main page.
    EXPECT_EQ(parentPage(pages[1].get(), pages), 0);
    EXPECT_EQ(parentPage(pages[7].get(), pages), 2); // movie 5 lies in 4 .. 8
    EXPECT_EQ(parentPage(pages[3].get(), pages), 1);
    EXPECT_EQ(parentPage(pages[0].get(), pages), -1);
    EXPECT_EQ(parentPage(page(kUsageChapter, 0, 6, 9).get(), pages), -1);

    EXPECT_EQ(firstScenesPage(pages), 1);
    EXPECT_EQ(firstChapterPageOfMovie(pages, 2), 4);
    EXPECT_EQ(firstChapterPageOfMovie(pages, 3), -1);
    EXPECT_EQ(submenuPageOfMovie(pages, 3), 1);
    // Ranges include their start and exclude their end: movie 4 belongs to 4..8 and not to 0..4,
    // and movie 8 to neither.
    EXPECT_EQ(submenuPageOfMovie(pages, 4), 2);
    EXPECT_EQ(submenuPageOfMovie(pages, 8), -1);
    EXPECT_EQ(firstScenesPage(PageList()), -1);
}

TEST(Page, ResolveMovies)
{
    auto stored = newSlideshow();
    stored->title = "stored copy";
    auto project = newSlideshow();
    // Same id, different object: the id alone links a stored movie to the project's. The other ids
    // are offsets from it so that none collide by accident.
    project->id = stored->id;
    project->title = "project's";
    auto other = newSlideshow();
    other->id = stored->id + 1;
    auto unmatched = newSlideshow();
    unmatched->id = stored->id + 2;
    auto theme = orvo::createObject<CMovieTheme>();
    theme->id = stored->id + 3;
    theme->addMovie(unmatched.get());

    auto p = newPage();
    auto direct = newMovieImage(stored.get());
    auto lost = newMovieImage(unmatched.get());
    auto themed = newMovieImage(theme.get());
    auto button = newActionButton();
    // This image hangs inside the button and is not an element of the document itself, so
    // resolving has to look into buttons too.
    button->setElement(newMovieImage(stored.get()).get());
    for (const orvo::P<graphics::CGraphicElement>& e :
         {orvo::P<graphics::CGraphicElement>(direct), orvo::P<graphics::CGraphicElement>(lost),
          orvo::P<graphics::CGraphicElement>(themed), orvo::P<graphics::CGraphicElement>(button)}) {
        p->getDocument()->addElement(e);
    }

    p->resolveMovies({other, project});
    EXPECT_EQ(direct->getMovie(), project);
    EXPECT_EQ(lost->getMovie(), unmatched); // no match: unchanged
    auto* embedded = dynamic_cast<CGraphicMovieImage*>(button->getElement().get());
    ASSERT_TRUE(embedded);
    EXPECT_EQ(embedded->getMovie(), project);
    // The theme movie lists the project's movies again.
    EXPECT_EQ(themed->getMovie(), theme);
    // The unmatched movie added above is gone: the list is replaced, not extended, and follows the
    // order passed to resolveMovies().
    ASSERT_EQ(theme->getMovieCount(), 2);
    EXPECT_EQ(theme->getMovieAt(0), other);
    EXPECT_EQ(theme->getMovieAt(1), project);
}
