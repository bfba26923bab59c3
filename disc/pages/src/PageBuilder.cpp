// CPage::buildFromTheme: a theme page's placeholders turned into the page's
// buttons, movie images and texts.

#include "tovrin/data/Page.h"

#include "tovrin/data/ActionButton.h"
#include "tovrin/data/MovieImage.h"
#include "tovrin/data/Theme.h"

#include "graphics/GraphicElementTextReplacer.h"
#include "graphics/skin/SkinButton.h"
#include "orvo/Random.h"
#include "orvo/Singleton.h"
#include "orvo/TimeManager.h"
#include "wxutil/StringLocalizer.h"

#include <cmath>

namespace tovrin::data {

namespace {

// The builder's own generator, apart from the movie ids'.
orvo::P<orvo::CMersenneTwisterRandomNumberGenerator> newBuilderGenerator()
{
    // Seeding from the millisecond clock makes the random choice differ from one program run to
    // the next.
    auto generator = orvo::createObject<orvo::CMersenneTwisterRandomNumberGenerator>();
    generator->seed(static_cast<std::uint32_t>(orvo::getTimeManager()->nowMillis()));
    return generator;
}

// All draws share this one generator, so each build carries on its number stream. A fresh
// generator per build would repeat the same choice for two builds within one millisecond.
ORVO_DEFINE_SINGLETON_ACCESSOR(orvo::CMersenneTwisterRandomNumberGenerator, getBuilderGenerator,
                               &newBuilderGenerator)

constexpr std::size_t kRandomSequenceLength = 10;

// Ten draws from a pool that is refilled with every movie when empty.
MovieList drawRandomSequence(const MovieList& movies)
{
    MovieList sequence;
    // Without this return the refill below would leave the pool empty, and pool.size() - 1 would
    // wrap around to a huge index.
    if (movies.empty()) {
        return sequence;
    }
    MovieList pool;
    while (sequence.size() < kRandomSequenceLength) {
        if (pool.empty()) {
            pool = movies;
        }
        const std::uint32_t value = getBuilderGenerator()->next();
        // Scales the 32-bit draw to 0 up to, but not including, the pool size. With three movies
        // left, 3000000000 / 4294967296 is about 0.698, times 3 is about 2.09, so index 2 is
        // taken.
        auto index = static_cast<std::size_t>(std::trunc(value * (1.0 / 4294967296.0) * double(pool.size())));
        // Holds the index on the last entry should the floating-point product ever round up to the
        // pool size.
        index = std::min(index, pool.size() - 1);
        sequence.push_back(pool[index]);
        // A drawn movie leaves the pool, so it can't come again before all the others have had
        // their turn. With three movies, draws 0 to 2, 3 to 5 and 6 to 8 each hold every movie
        // once, and draw 9 opens a fourth round.
        pool.erase(pool.begin() + std::ptrdiff_t(index));
    }
    return sequence;
}

void replaceText(graphics::CGraphicElement& element, const wxString& text)
{
    // The pattern "*" stands for the element's whole text, so "placeholder" with the title "Summer
    // 2024" becomes just "Summer 2024".
    graphics::CGraphicElementTextReplacer replacer;
    replacer.addReplacement("*", text);
    replacer.replaceInElement(element);
}

wxString localized(const char* key, const char* english)
{
    return wxutil::localizeToWxString(orvo::String(key), orvo::String(english));
}

// What one build knows about the page and its movies.
class CBuild {
public:
    // The random sequence is drawn once here, so within one build equal content indexes show the
    // same random movie. The page, the lists and the movie start are held by reference or pointer
    // and must outlive this object.
    CBuild(CPage& page, const std::int32_t* movieStart, const MovieList& movies, const PageList& pages,
           const wxString& title, std::int32_t movieIndex)
        : m_page(page), m_movieStart(movieStart), m_movies(movies), m_pages(pages), m_title(title),
          m_movieIndex(movieIndex), m_random(drawRandomSequence(movies))
    {
    }

    // The movie number an element stands for; none without a movie start.
    // Negative numbers count as no slot.
    bool slot(const graphics::CGraphicElement& element, std::int32_t& n) const
    {
        if (!m_movieStart) {
            return false;
        }
        // A start of 4 and a content index of 1 give movie 5. A negative index can still be valid:
        // start 1 and index -1 give movie 0.
        n = *m_movieStart + element.getContentIndex();
        return n >= 0;
    }
    bool isChapterPage() const { return m_page.getUsage() == kUsageChapter; }
    // The page's movie on a chapter page.
    CMovie* pageMovie() const
    {
        return m_movieIndex >= 0 && m_movieIndex < std::int32_t(m_movies.size())
                   ? m_movies[m_movieIndex].get()
                   : nullptr;
    }
    bool hasChapter(std::int32_t n) const
    {
        CMovie* movie = pageMovie();
        // Only the upper bound is tested here and in hasMovie; slot() has already refused negative
        // numbers.
        return movie && n < movie->getChapterCount();
    }
    bool hasMovie(std::int32_t n) const { return n < std::int32_t(m_movies.size()); }
    // The slot exists: chapter n of the page's movie, or movie n.
    bool slotExists(const graphics::CGraphicElement& element, std::int32_t& n) const
    {
        // slot() has to run first because it fills n. After a true result n is a valid chapter of
        // a non-null page movie on a chapter page, and a valid index into m_movies elsewhere; the
        // fill methods index without further checks on that ground.
        return slot(element, n) && (isChapterPage() ? hasChapter(n) : hasMovie(n));
    }

    bool fillRandomImage(CGraphicMovieImage& image) const
    {
        if (m_movies.empty() || m_random.empty()) {
            return false;
        }
        // The index wraps around the ten draws, so 12 takes draw 2. The cast to unsigned keeps a
        // negative index in range as well: -1 becomes 4294967295 and takes draw 5.
        const auto index = static_cast<std::uint32_t>(image.getContentIndex()) % m_random.size();
        image.setMovie(m_random[index].get());
        image.setScaleMode(kScaleFitting);
        return true;
    }

    bool fillButton(CGraphicActionButton& button) const
    {
        const wxString& id = button.getContentId();
        // In all the fill methods a false result means that the caller leaves the element off the
        // page. The id must already be set on the button, since it decides the label and action.
        CAction& action = *button.getAction();
        if (id == "$play") {
            button.setLabel(localized("tovrin.CPage.Play", "Play"));
            action.setType(kActionPlayAll);
            return true;
        }
        const struct {
            const char* id;
            const char* key;
            const char* english;
        } navigation[] = {
            {"$scenes", "tovrin.CPage.Scenes", "Scenes"},
            {"$prev", "tovrin.CPage.Previous", "Previous"},
            {"$up", "tovrin.CPage.Up", "Up"},
            {"$next", "tovrin.CPage.Next", "Next"},
        };
        for (const auto& row : navigation) {
            if (id != row.id) {
                continue;
            }
            const std::int32_t target = navigationTarget(id);
            // No page to lead to, for example "$next" on the last page of its kind: the button is
            // dropped rather than left without a target.
            if (target < 0) {
                return false;
            }
            button.setLabel(localized(row.key, row.english));
            action.setType(kActionChangePage);
            action.setChangePageType(kGotoPage);
            action.setPageName(m_pages[target]->getName());
            return true;
        }
        if (id == "$image.movie") {
            return fillMovieButton(button, action);
        }
        // A button with an unknown id stays on the page, with its label and action as they were
        // created.
        return true;
    }

    bool fillOther(graphics::CGraphicElement& element) const
    {
        const wxString& id = element.getContentId();
        std::int32_t n = 0;
        // This test comes before the type checks, so it holds for an element of whatever type. One
        // that passes is still treated by its type below.
        if (id == "$dependent.movie" && !slotExists(element, n)) {
            return false;
        }
        if (element.getType() == graphics::kTypeText) {
            return fillText(element);
        }
        if (element.getType() == graphics::kTypeMirror) {
            return id != "$mirror.movie" || slotExists(element, n);
        }
        // A movie image that gets this far is given a random movie whatever its content id says;
        // only the content index matters.
        if (auto* image = orvo::dynamicCast<CGraphicMovieImage>(&element)) {
            return fillRandomImage(*image);
        }
        return true;
    }

private:
    std::int32_t navigationTarget(const wxString& id) const
    {
        if (id == "$scenes") {
            return firstScenesPage(m_pages);
        }
        if (id == "$prev") {
            return previousPageOfKind(&m_page, m_pages);
        }
        if (id == "$up") {
            return parentPage(&m_page, m_pages);
        }
        // "$next" is the remaining case; fillButton passes just the four ids of its table.
        return nextPageOfKind(&m_page, m_pages);
    }

    bool fillMovieButton(CGraphicActionButton& button, CAction& action) const
    {
        std::int32_t n = 0;
        if (!slotExists(button, n)) {
            return false;
        }
        // On a chapter page n is a chapter number, so the movie has to come from the page and not
        // from m_movies[n].
        CMovie* movie = isChapterPage() ? pageMovie() : m_movies[n].get();
        auto image = newMovieImage(movie);
        image->setScaleMode(kScaleFitting);
        // A chapter page's button plays chapter n of the page's movie. Elsewhere the button leads
        // to the movie's first chapter page if there is one, and otherwise plays the movie
        // directly.
        if (isChapterPage()) {
            action.setType(kActionPlay);
            action.setMovieId(movie->id);
            action.setChapter(n);
            image->setChapter(n);
        } else if (const std::int32_t f = firstChapterPageOfMovie(m_pages, n); f >= 0) {
            action.setType(kActionChangePage);
            action.setChangePageType(kGotoPage);
            action.setPageName(m_pages[f]->getName());
        } else {
            action.setType(kActionPlay);
            action.setMovieId(movie->id);
        }
        button.setElement(image.get());
        return true;
    }

    bool fillText(graphics::CGraphicElement& text) const
    {
        const wxString& id = text.getContentId();
        std::int32_t n = 0;
        if (id == "$title.movie") {
            if (!slotExists(text, n)) {
                return false;
            }
            replaceText(text, isChapterPage() ? pageMovie()->getChapter(n)->getName() : m_movies[n]->title);
            return true;
        }
        if (id == "$title") {
            replaceText(text, m_title);
            // An empty title removes the text from the page instead of leaving a blank element.
            return !m_title.empty();
        }
        return true;
    }

    CPage& m_page;
    // Points at the caller's counter and is read anew for every slot, so the counter must not move
    // while placeholders are being filled.
    const std::int32_t* m_movieStart;
    const MovieList& m_movies;
    const PageList& m_pages;
    wxString m_title;
    std::int32_t m_movieIndex;
    MovieList m_random;
};

} // namespace

void CPage::buildFromTheme(CTheme* theme, CThemeFormat* format, graphics::CGraphicContainer* document,
                           std::int32_t* movieStart, const MovieList& movies, const PageList& pages,
                           const wxString& title, std::int32_t movieIndex)
{
    const CBuild build(*this, movieStart, movies, pages, title, movieIndex);

    // The start, end and index stored in these datas record which movies the page covers. Without
    // a movie start neither "moviestart" nor "movieend" is written.
    const orvo::P<graphics::CXDatas> data = document->getXDatas();
    data->setString("theme", theme->getName());
    if (movieStart) {
        data->setInt("moviestart", *movieStart);
    }
    data->setInt("movieindex", movieIndex);

    // Kept so that the box can be set again once the document has been cleared.
    const graphics::CDoubleRect box = document->getContentBox();
    document->beginUpdate();

    // Work on a clone, as the loop below replaces and fills elements and the theme's own format
    // must stay reusable for other pages.
    const orvo::P<graphics::CGraphicContainer> clone = format->getDocument()->clone();
    // The tag marks what came from the theme, and the next build finds and removes those elements
    // by it. It is set before the loop so that replacements inherit it with the other tags.
    clone->addTagToAll("theme");
    const orvo::P<graphics::CGraphicDocument> content = graphics::CGraphicDocument::create();

    // Clears out the previous build's elements and the old backgrounds; what remains is the page's
    // own and is carried over further down.
    for (const char* tag : {"theme", "background", "acquired-background"}) {
        document->removeElementsWithTag(tag);
    }

    orvo::P<graphics::skin::CGraphicSkinButton> smallButton;
    orvo::P<graphics::skin::CGraphicSkinButton> largeButton;
    for (std::int32_t i = 0; i < clone->getElementCount(); ++i) {
        const orvo::P<graphics::CGraphicElement> element = clone->getElementUnchecked(i);
        auto* skinned = orvo::dynamicCast<graphics::skin::CGraphicSkinButton>(element.get());
        if (element->getContentId().empty()) {
            content->addElement(element);
        } else if (skinned) {
            const bool random = element->getContentId() == "$image.movie.random";
            orvo::P<graphics::CGraphicElement> replacement;
            orvo::P<CGraphicMovieImage> image;
            orvo::P<CGraphicActionButton> button;
            if (random) {
                image = newMovieImage();
                image->setSkin(skinned->getSkin().get());
                replacement = image;
            } else {
                button = newActionButton();
                button->setSkin(skinned->getSkin());
                replacement = button;
            }
            // The local pointer keeps the placeholder alive after it has left the clone, so its
            // tags and geometry can still be copied.
            clone->replaceElementRecursive(element.get(), replacement);
            // The placeholder's tags go over too ("focused-control" names
            // the page's focus); "theme" is among them.
            for (const wxString& tag : element->getTags()) {
                replacement->addTag(tag);
            }
            replacement->setSize(element->getSize());
            replacement->setCenter(element->getCenter());
            // Content id and index must be in place before the fill call below, which reads both
            // from the replacement.
            replacement->setContentId(element->getContentId());
            replacement->setContentIndex(element->getContentIndex());
            replacement->setGroups(element->getGroups());
            if (random ? build.fillRandomImage(*image) : build.fillButton(*button)) {
                content->addElement(replacement);
            }
        } else if (build.fillOther(*element)) {
            content->addElement(element);
        }
        // This runs even for a placeholder that was just dropped, so a "$next" button without a
        // target still supplies its skin. If several carry the same size tag, the last one counts.
        if (element->hasTag("button")) {
            if (element->hasTag("small")) {
                smallButton = skinned;
            }
            if (element->hasTag("large")) {
                largeButton = skinned;
            }
        }
    }

    // The page's own elements follow the theme's, so they end up last in the document. Those
    // tagged "small" or "large" take over the new theme's matching skin, if it has one.
    for (std::int32_t i = 0; i < document->getElementCount(); ++i) {
        const orvo::P<graphics::CGraphicElement> element = document->getElementUnchecked(i);
        if (auto* skinned = orvo::dynamicCast<graphics::skin::CGraphicSkinButton>(element.get())) {
            if (smallButton && skinned->hasTag("small")) {
                skinned->setSkin(smallButton->getSkin());
            }
            if (largeButton && skinned->hasTag("large")) {
                skinned->setSkin(largeButton->getSkin());
            }
        }
        content->addElement(element);
    }

    // The elements live on in content while the document is emptied and refilled.
    document->clear();
    document->setContentBox(box);
    document->addElementsFrom(*content);
    document->endUpdate();

    // Advances the caller's counter by the slots the format offers, not by the movies that filled
    // them, so start 3 with four slots gives 7 for the next page. "movieend" is one past the last
    // slot. This must come after the loops because build reads the same counter.
    if (movieStart) {
        *movieStart += format->countMovieSlots();
        data->setInt("movieend", *movieStart);
    }
}

} // namespace tovrin::data
