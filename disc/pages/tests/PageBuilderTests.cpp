/*
 * Tests how a theme format's placeholders become a page's elements. Each test puts placeholders
 * into the shared format, adds movies and pages as needed, runs build() on a page and then looks
 * up the resulting elements by content id. The format, movies and pages live in the fixture, so a
 * test can build several pages from the same layout. Placeholders are added in the order in which
 * the checks later expect to find them.
 */
#include "tovrin/data/ActionButton.h"
#include "tovrin/data/MovieImage.h"
#include "tovrin/data/Page.h"
#include "tovrin/data/Theme.h"

#include "graphics/GraphicMirror.h"
#include "graphics/GraphicText.h"
#include "graphics/skin/SkinButton.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

using namespace tovrin::data;

namespace {

class PageBuilder : public ::testing::Test {
protected:
    orvo::P<graphics::CGraphicElement> button(const char* id, std::int32_t index = 0,
                                              std::initializer_list<const char*> tags = {})
    {
        // The fixed size, the group and the centre that shifts with the index give the tests known
        // values to find again on the element that replaces this placeholder.
        auto b = graphics::skin::CGraphicSkinButton::create(m_skin);
        b->setContentId(id);
        b->setContentIndex(index);
        b->setSize(20, 8);
        b->setCenter(30 + index, 40);
        b->setGroups({3});
        for (const char* tag : tags) {
            b->addTag(tag);
        }
        m_format->getDocument()->addElement(b);
        return b;
    }
    orvo::P<graphics::CGraphicElement> text(const char* id, std::int32_t index = 0)
    {
        auto t = graphics::CGraphicText::create();
        static_cast<graphics::CGraphicText&>(*t).setText("placeholder", false);
        t->setContentId(id);
        t->setContentIndex(index);
        m_format->getDocument()->addElement(t);
        return t;
    }
    // Registers an element of another type, such as a mirror or a movie image, as a placeholder.
    orvo::P<graphics::CGraphicElement> element(orvo::P<graphics::CGraphicElement> e, const char* id,
                                               std::int32_t index = 0)
    {
        e->setContentId(id);
        e->setContentIndex(index);
        m_format->getDocument()->addElement(e);
        return e;
    }
    void movies(int count, int chapters = 0)
    {
        for (int i = 0; i < count; ++i) {
            auto movie = newSlideshow();
            // Ids start at 1000 so that a check can tell a movie's id from its index: movie 5 has
            // id 1005. A second call in one test would start again at 1000.
            movie->id = 1000 + i;
            movie->title = wxString::Format("Movie %d", i);
            for (int c = 0; c < chapters; ++c) {
                auto chapter = newChapter();
                chapter->setName(wxString::Format("Chapter %d.%d", i, c));
                movie->addChapter(chapter.get());
            }
            m_movies.push_back(movie);
        }
    }
    orvo::P<CPage> addPage(const char* name, std::int32_t usage, std::int32_t start, std::int32_t end,
                           std::int32_t movie = -1)
    {
        auto p = newPage(name);
        p->setUsage(usage);
        p->setMain(usage == kUsageMainMenu);
        // Stores the same values a real build would, so the navigation and chapter page lookups
        // can work with pages that were never built.
        const auto data = p->getDocument()->getXDatas();
        data->setInt("moviestart", start);
        data->setInt("movieend", end);
        data->setInt("movieindex", movie);
        m_pages.push_back(p);
        return p;
    }
    void build(CPage& page, std::int32_t* start, const wxString& title = "Disc", std::int32_t movieIndex = -1)
    {
        // Builds into the page's own document. A null start stands for a page without a movie
        // range.
        page.buildFromTheme(&m_theme, m_format.get(), page.getDocument().get(), start, m_movies, m_pages,
                            title, movieIndex);
    }
    // The page's elements with that content id.
    std::vector<orvo::P<graphics::CGraphicElement>> withId(CPage& page, const char* id)
    {
        // The result keeps document order, so position n is the nth surviving placeholder with
        // that id.
        std::vector<orvo::P<graphics::CGraphicElement>> found;
        const auto document = page.getDocument();
        for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
            if (document->getElement(i)->getContentId() == id) {
                found.push_back(document->getElement(i));
            }
        }
        return found;
    }
    CGraphicActionButton* actionButton(CPage& page, const char* id, std::size_t at = 0)
    {
        const auto found = withId(page, id);
        // Null both when there is no such element and when it is not an action button, hence the
        // ASSERT_TRUE before the pointer is used.
        return at < found.size() ? orvo::dynamicCast<CGraphicActionButton>(found[at].get()) : nullptr;
    }
    static CGraphicMovieImage* embedded(CGraphicActionButton* b)
    {
        return orvo::dynamicCast<CGraphicMovieImage>(b->getElement().get());
    }

    orvo::P<graphics::skin::CSkin> m_skin = graphics::skin::CButtonSkin::create("test.button");
    CTheme m_theme;
    // The placeholder helpers add to whichever format this points to at the time of the call.
    orvo::P<CThemeFormat> m_format = orvo::createObject<CThemeFormat>(kScreen169, kUsageMainMenu);
    MovieList m_movies;
    PageList m_pages;
};

} // namespace

TEST_F(PageBuilder, OneMovieMainPage)
{
    movies(1);
    button("$play", 0, {"focused-control"});
    for (const char* id : {"$scenes", "$prev", "$up", "$next"}) {
        button(id);
    }
    button("$image.movie", 0);
    // Index 1 has no movie behind it when there is just one, so only the button with index 0 may
    // survive.
    button("$image.movie", 1);
    button("$custom");
    auto plain = button("");
    auto main = addPage("main", kUsageMainMenu, 0, 0);
    m_pages.clear(); // no pages to lead to
    std::int32_t start = 0;
    build(*main, &start);

    CGraphicActionButton* play = actionButton(*main, "$play");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->getLabel(), "Play");
    EXPECT_EQ(play->getAction()->getType(), kActionPlayAll);
    EXPECT_EQ(play->getSkin(), m_skin);
    EXPECT_TRUE(play->hasTag("theme"));
    EXPECT_TRUE(play->hasTag("focused-control"));
    // Size, centre, groups and tags must all have moved from the placeholder to the new button.
    EXPECT_EQ(play->getSize(), graphics::CDoubleSize(20, 8));
    EXPECT_EQ(play->getCenter(), graphics::CDoublePoint(30, 40));
    EXPECT_EQ(play->getGroups(), std::vector<std::int32_t>{3});
    for (const char* id : {"$scenes", "$prev", "$up", "$next"}) {
        EXPECT_TRUE(withId(*main, id).empty()) << id;
    }
    ASSERT_EQ(withId(*main, "$image.movie").size(), 1u);
    CGraphicActionButton* movie = actionButton(*main, "$image.movie");
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->getContentIndex(), 0);
    // With the page list empty there is no chapter page to lead to, so the button plays the movie
    // itself.
    EXPECT_EQ(movie->getAction()->getType(), kActionPlay);
    EXPECT_EQ(movie->getAction()->getMovieId(), 1000);
    ASSERT_TRUE(embedded(movie));
    EXPECT_EQ(embedded(movie)->getMovie(), m_movies[0]);
    EXPECT_EQ(embedded(movie)->getScaleMode(), kScaleFitting);
    // Any other id: an action button without an action; no id: unchanged.
    ASSERT_TRUE(actionButton(*main, "$custom"));
    EXPECT_EQ(actionButton(*main, "$custom")->getAction()->getType(), kActionUndefined);
    ASSERT_EQ(withId(*main, "").size(), 1u);
    EXPECT_FALSE(orvo::dynamicCast<CGraphicActionButton>(withId(*main, "")[0].get()));
    EXPECT_TRUE(withId(*main, "")[0]->hasTag("theme"));
    // The theme page itself is untouched.
    EXPECT_EQ(m_format->getDocument()->getElementCount(), 9);
    EXPECT_FALSE(plain->hasTag("theme"));
}

TEST_F(PageBuilder, NavigationButtons)
{
    movies(8);
    for (const char* id : {"$scenes", "$prev", "$up", "$next"}) {
        button(id);
    }
    button("$image.movie", 0);
    button("$image.movie", 1);
    addPage("Main", kUsageMainMenu, 0, 0);
    addPage("Movies 1", kUsageSubMenu, 0, 4);
    auto second = addPage("Movies 2", kUsageSubMenu, 4, 8);
    // Its movie index of 4 is what ties this chapter page to movie 4.
    addPage("Chapters of 4", kUsageChapter, 0, 6, 4);
    // From start 4 the placeholders 0 and 1 stand for movies 4 and 5.
    std::int32_t start = 4;
    build(*second, &start);

    const struct {
        const char* id;
        const char* label;
        const char* target;
    } expected[] = {
        {"$scenes", "Scenes", "Movies 1"}, {"$prev", "Previous", "Movies 1"}, {"$up", "Up", "Main"}};
    for (const auto& e : expected) {
        CGraphicActionButton* b = actionButton(*second, e.id);
        ASSERT_TRUE(b) << e.id;
        EXPECT_EQ(b->getLabel(), e.label);
        EXPECT_EQ(b->getAction()->getType(), kActionChangePage);
        EXPECT_EQ(b->getAction()->getChangePageType(), kGotoPage);
        EXPECT_EQ(b->getAction()->getPageName(), e.target);
    }
    // No submenu page follows "Movies 2"; the chapter page after it is of another kind and doesn't
    // count.
    EXPECT_TRUE(withId(*second, "$next").empty());
    // Movie 4 has a chapter page: its button leads there; movie 5 plays.
    CGraphicActionButton* four = actionButton(*second, "$image.movie", 0);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->getAction()->getType(), kActionChangePage);
    EXPECT_EQ(four->getAction()->getPageName(), "Chapters of 4");
    EXPECT_EQ(embedded(four)->getMovie(), m_movies[4]);
    CGraphicActionButton* five = actionButton(*second, "$image.movie", 1);
    ASSERT_TRUE(five);
    EXPECT_EQ(five->getAction()->getType(), kActionPlay);
    EXPECT_EQ(five->getAction()->getMovieId(), 1005);
}

TEST_F(PageBuilder, ChapterPage)
{
    movies(2, 3);
    for (std::int32_t i = 0; i < 4; ++i) {
        button("$image.movie", i);
        text("$title.movie", i);
    }
    m_format = orvo::createObject<CThemeFormat>(kScreen169, kUsageSubMenu);
    for (std::int32_t i = 0; i < 4; ++i) {
        button("$image.movie", i);
        text("$title.movie", i);
    }
    auto chapters = addPage("Chapters", kUsageChapter, 0, 0, 1);
    std::int32_t start = 0;
    // Movie index 1 makes the slots chapters of the second movie, so the expected id is 1001 and
    // the names begin with "Chapter 1.".
    build(*chapters, &start, "Disc", 1);

    // Four placeholders of each kind meet three chapters, so the one with index 3 is dropped.
    ASSERT_EQ(withId(*chapters, "$image.movie").size(), 3u);
    ASSERT_EQ(withId(*chapters, "$title.movie").size(), 3u);
    for (std::size_t n = 0; n < 3; ++n) {
        CGraphicActionButton* b = actionButton(*chapters, "$image.movie", n);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->getAction()->getType(), kActionPlay);
        EXPECT_EQ(b->getAction()->getMovieId(), 1001);
        EXPECT_EQ(b->getAction()->getChapter(), std::int32_t(n));
        EXPECT_EQ(embedded(b)->getMovie(), m_movies[1]);
        EXPECT_EQ(embedded(b)->getChapter(), std::int32_t(n));
        auto* title = dynamic_cast<graphics::CGraphicText*>(withId(*chapters, "$title.movie")[n].get());
        EXPECT_EQ(title->getPlainText(), wxString::Format("Chapter 1.%d", int(n)));
    }
    EXPECT_EQ(chapters->getMovieIndex(), 1);
    // The counter moves by the format's four slots although only three of them were filled.
    EXPECT_EQ(start, 4);
}

TEST_F(PageBuilder, RandomMovies)
{
    // Indexes 0 to 9 lay the whole random sequence open, in order.
    for (std::int32_t i = 0; i < 10; ++i) {
        element(newMovieImage(), "$image.movie.random", i);
    }
    button("$image.movie.random", 12);

    auto empty = addPage("empty", kUsageMainMenu, 0, 0);
    std::int32_t start = 0;
    build(*empty, &start);
    // Without movies there is nothing to draw from, so the image placeholders and the skinned one
    // all disappear.
    EXPECT_TRUE(withId(*empty, "$image.movie.random").empty());

    movies(3);
    // The draws differ from run to run, so the rules are checked over twenty builds instead of
    // against fixed movies. The start stays 0 throughout, because random placeholders don't count
    // as movie slots.
    for (int run = 0; run < 20; ++run) {
        auto main = newPage("main");
        build(*main, &start);
        const auto images = withId(*main, "$image.movie.random");
        // Ten movie images and the one that replaced the skinned button.
        ASSERT_EQ(images.size(), 11u);
        std::vector<CMovie*> sequence;
        for (std::size_t i = 0; i < 10; ++i) {
            auto* image = orvo::dynamicCast<CGraphicMovieImage>(images[i].get());
            ASSERT_TRUE(image && image->getMovie());
            EXPECT_EQ(image->getScaleMode(), kScaleFitting);
            sequence.push_back(image->getMovie().get());
        }
        // With three movies the pool is refilled after draws 2, 5 and 8, so each of these blocks
        // must show all three. Draw 9 begins a new round and has nothing to be compared with.
        for (std::size_t block : {0u, 3u, 6u}) {
            const std::set<CMovie*> seen(sequence.begin() + block, sequence.begin() + block + 3);
            EXPECT_EQ(seen.size(), 3u) << "block " << block << " of run " << run;
        }
        // The skinned placeholder became a movie image: 12 mod 10.
        auto* fromButton = orvo::dynamicCast<CGraphicMovieImage>(images[10].get());
        ASSERT_TRUE(fromButton);
        EXPECT_EQ(fromButton->getMovie().get(), sequence[2]);
        EXPECT_EQ(fromButton->getSkin(), m_skin);
        EXPECT_EQ(fromButton->getScaleMode(), kScaleFitting);
    }
}

TEST_F(PageBuilder, TitlesAndMovieRange)
{
    movies(8);
    text("$title");
    for (std::int32_t i : {0, 1, 2}) {
        text("$title.movie", i);
    }
    // Together with the titles 0 to 2 this uses the indexes 0 to 3, so the format has four slots
    // and the start moves from 3 to 7.
    for (std::int32_t i : {1, 2, 3}) {
        button("$image.movie", i);
    }
    auto sub = addPage("sub", kUsageSubMenu, 0, 0);
    std::int32_t start = 3;
    build(*sub, &start, "Summer 2024");
    EXPECT_EQ(start, 7);
    EXPECT_EQ(sub->getMovieStart(), 3);
    EXPECT_EQ(sub->getMovieEnd(), 7);
    EXPECT_EQ(sub->getMovieEnd() - sub->getMovieStart(), m_format->countMovieSlots());
    EXPECT_EQ(sub->getMovieIndex(), -1);
    auto* title = dynamic_cast<graphics::CGraphicText*>(withId(*sub, "$title")[0].get());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getPlainText(), "Summer 2024");
    // The second title has index 1, and 3 + 1 is movie 4.
    auto* movieTitle = dynamic_cast<graphics::CGraphicText*>(withId(*sub, "$title.movie")[1].get());
    EXPECT_EQ(movieTitle->getPlainText(), "Movie 4");

    auto untitled = newPage("untitled");
    std::int32_t again = 0;
    build(*untitled, &again, "");
    // An empty disc title removes the "$title" text, while the movie titles are unaffected.
    EXPECT_TRUE(withId(*untitled, "$title").empty());
    EXPECT_EQ(withId(*untitled, "$title.movie").size(), 3u);

    // Without a movie start every slot is missing and no range is written.
    auto noStart = newPage("nostart");
    build(*noStart, nullptr);
    EXPECT_TRUE(withId(*noStart, "$title.movie").empty());
    EXPECT_TRUE(withId(*noStart, "$image.movie").empty());
    EXPECT_FALSE(noStart->getDocument()->getXDatas()->getItem("moviestart"));
    EXPECT_FALSE(noStart->getDocument()->getXDatas()->getItem("movieend"));
    // The movie index is stored even without a movie start; -1 means that the page belongs to no
    // movie.
    EXPECT_EQ(noStart->getMovieIndex(), -1);
}

TEST_F(PageBuilder, RebuildingReplacesTheThemeElements)
{
    movies(2);
    button("$play", 0, {"button", "large"});
    // The only page is the main one, so this button has no target and is dropped. Its skin must
    // still reach the page's own small button below.
    button("$next", 0, {"button", "small"});
    text("$title");
    auto main = addPage("main", kUsageMainMenu, 0, 0);
    const auto document = main->getDocument();
    // Set beforehand to show that the box survives the clearing and refilling of the document.
    document->setContentBox(graphics::CDoubleRect(0, 0, 160, 90));
    auto own = graphics::skin::CGraphicSkinButton::create(graphics::skin::CButtonSkin::create("own"));
    own->addTag("small");
    document->addElement(own);
    auto background = graphics::CGraphicText::create();
    // The tag alone is enough to have the element removed, even though no theme put it there.
    background->addTag("background");
    document->addElement(background);

    std::int32_t start = 0;
    build(*main, &start);
    const std::int32_t count = document->getElementCount();
    EXPECT_EQ(count, 3); // "$play", "$title", the page's own button
    // The page's own elements come after the theme's.
    EXPECT_EQ(document->getElement(count - 1), own);
    EXPECT_EQ(own->getSkin(), m_skin); // the theme's small button's skin
    EXPECT_EQ(document->indexOf(background.get()), -1);

    start = 0;
    build(*main, &start);
    // The second build first removes what the first one tagged "theme", so nothing is doubled and
    // the page's own button remains.
    EXPECT_EQ(document->getElementCount(), count);
    EXPECT_EQ(withId(*main, "$play").size(), 1u);
    EXPECT_EQ(document->getElement(count - 1), own);
    EXPECT_EQ(document->getContentBox(), graphics::CDoubleRect(0, 0, 160, 90));
}

TEST_F(PageBuilder, NegativeContentIndexesAreNoSlot)
{
    // Two movies with two chapters each, so slots 0 and 1 exist on both kinds of page and the same
    // counts can be expected for both.
    movies(2, 2);
    button("$image.movie", -1);
    text("$title.movie", -1);
    element(graphics::CGraphicMirror::create(), "$mirror.movie", -1);
    element(graphics::CGraphicText::create(), "$dependent.movie", -1);
    element(graphics::CGraphicMirror::create(), "$mirror.movie", 1);
    element(graphics::CGraphicMirror::create(), "$mirror.movie", 2);
    element(graphics::CGraphicText::create(), "$dependent.movie", 0);
    element(graphics::CGraphicText::create(), "$dependent.movie", 2);
    // Of the mirrors -1, 1 and 2 only 1 has a slot, and of the dependent texts -1, 0 and 2 only 0
    // has one.
    const std::pair<const char*, std::size_t> atZero[] = {
        {"$image.movie", 0}, {"$title.movie", 0}, {"$mirror.movie", 1}, {"$dependent.movie", 1}};
    for (std::int32_t usage : {kUsageMainMenu, kUsageChapter}) {
        SCOPED_TRACE(usage);
        auto p = newPage("p");
        p->setUsage(usage);
        std::int32_t start = 0;
        // The chapter page needs a movie of its own, here movie 0; without one it would have no
        // slots at all.
        build(*p, &start, "Disc", usage == kUsageChapter ? 0 : -1);
        for (const auto& [id, count] : atZero) {
            EXPECT_EQ(withId(*p, id).size(), count) << id;
        }
    }
    // From movie start 1 the index -1 is movie 0.
    auto later = newPage("later");
    std::int32_t start = 1;
    build(*later, &start);
    EXPECT_EQ(withId(*later, "$image.movie").size(), 1u);
    EXPECT_EQ(withId(*later, "$title.movie").size(), 1u);
}
