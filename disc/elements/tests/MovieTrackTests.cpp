// The content producer's movie placement and tracks, and the resource file
// named in authoring filters.

#include "ElementTestSupport.h"

#include "tovrin/data/MovieImage.h"
#include "tovrin/data/MovieInfileFactory.h"

#include "graphics/GraphicImage.h"
#include "graphics/vantel/InfileCreator.h"
#include "testsupport/StringText.h"

namespace {

using namespace tovrin::data;
namespace ix = vantel::infilexml;

std::string text(const orvo::String& value)
{
    return testsupport::utf8(value);
}

// A slideshow whose description holds a single video track of the full length. Its duration is set
// to the same value, which the looping test compares with the time asked for.
orvo::P<CSlideshow> showOf(double length)
{
    orvo::P<ix::CInfile> infile = ix::newInfile();
    const orvo::P<ix::CTrack> track = newTrack(0, 0, length);
    track->setItem(ix::newVideo(0, length, "file:///pic.jpg").get());
    infile->getVideoTracklist()->addTrack(track.get());
    orvo::P<CSlideshow> show = newSlideshow();
    show->setInfile(*infile);
    show->duration = length;
    return show;
}

TEST(MovieTracks, FullPageMovieImagesGetAMovieLayerOfTheirOwn)
{
    REQUIRE_DISPLAY();
    const graphics::CDoubleRect box(0, 0, 720, 405);
    struct Case {
        const char* name;
        double x;
        double y;
        double width;
        bool movie;
        std::int32_t kind;
    };
    // The corner is allowed a small tolerance: 0.01 still counts as the page's corner, 0.02 does
    // not, and a negative x such as -5 passes. An image 700 wide on a 720 page is not full-page,
    // and a plain picture never gets a movie layer, whatever its size.
    for (const Case& c : {Case{"at -5", -5, 0, 720, true, 1}, Case{"at 0.01", 0.01, 0.01, 720, true, 1},
                          Case{"at 0.02", 0.02, 0, 720, true, 0}, Case{"narrower", 0, 0, 700, true, 0},
                          Case{"a picture", 0, 0, 720, false, 0}}) {
        SCOPED_TRACE(c.name);
        orvo::P<graphics::CGraphicElement> element =
            c.movie ? orvo::P<graphics::CGraphicElement>(newMovieImage(showOf(3).get()))
                    : graphics::CGraphicImage::create();
        element->setSize(c.width, 405);
        element->setTopLeft(graphics::CDoublePoint(c.x, c.y));
        const orvo::P<graphics::CGraphicLayers> layers = graphics::vantel::newLayers();
        placeMovieElement(layers.get(), element.get(), box);
        // A second movie image follows, but only the front layer is checked: a later placement
        // must not move or change the layer of the first element.
        placeMovieElement(layers.get(), newMovieImage(showOf(3).get()).get(), box);
        ASSERT_FALSE(layers->getLayers().empty());
        EXPECT_EQ(layers->getLayers().front()->getKind(), c.kind);
    }
}

TEST(MovieTracks, TwoImagesOfOneMovieShareItsDescription)
{
    REQUIRE_DISPLAY();
    const orvo::P<CSlideshow> show = showOf(4);
    show->id = 5;
    const orvo::P<ix::CInfile> page = ix::newInfile();
    const orvo::P<ix::CVideoTracklist> tracks = ix::newVideoTracklist();
    // The same movie is placed by two separate images, for 10 and for 3 seconds. The two calls
    // after them, with a plain picture and with an image that has no movie, must return false and
    // add no track, which the count of 2 below confirms.
    EXPECT_TRUE(createMovieTracksFor(page.get(), tracks.get(), newMovieImage(show.get()).get(), 10));
    EXPECT_TRUE(createMovieTracksFor(page.get(), tracks.get(), newMovieImage(show.get()).get(), 3));
    EXPECT_FALSE(createMovieTracksFor(page.get(), tracks.get(), graphics::CGraphicImage::create().get(), 3));
    EXPECT_FALSE(createMovieTracksFor(page.get(), tracks.get(), newMovieImage().get(), 3));

    ASSERT_EQ(page->getInfileCount(), 1);
    const orvo::P<ix::CInfile> movie = page->getInfile(0);
    // The id is "movie" and the show's id, here 5; the video items refer to the shared description
    // by it.
    EXPECT_EQ(text(movie->getId()), "movie5");
    EXPECT_EQ(movie->getSource().get(), static_cast<orvo::IBase*>(show.get()));
    // The show's own list has one track, so its description carries two more.
    EXPECT_EQ(movie->getVideoTracklist()->getTrackCount(), 3);
    ASSERT_EQ(tracks->getTrackCount(), 2);
    // 10 s of a 4 s movie loops it; 3 s plays it once.
    const orvo::P<ix::CTrack> first = tracks->getTrack(0);
    EXPECT_EQ(first->getIndex(), 0);
    EXPECT_EQ(first->getDuration(), 10);
    const auto* loop = orvo::dynamicCast<ix::CLoop>(first->getItem().get());
    ASSERT_TRUE(loop);
    const auto* video = orvo::dynamicCast<ix::CVideo>(loop->getItem().get());
    ASSERT_TRUE(video);
    EXPECT_EQ(text(video->getInfileId()), "movie5");
    // The loop wraps one full pass of 4 seconds, while the track around it lasts the 10 seconds
    // asked for.
    EXPECT_EQ(video->getDuration(), 4);
    const orvo::P<ix::CTrack> second = tracks->getTrack(1);
    EXPECT_EQ(second->getIndex(), 1);
    EXPECT_TRUE(orvo::dynamicCast<ix::CVideo>(second->getItem().get()));
}

TEST(MovieTracks, AuthoringFiltersNameAValidResourceFile)
{
    const orvo::P<ix::CAuthoringFilter> tagged = ix::newAuthoringFilter(5);
    // Counting first keeps the test independent of how many parameters a new filter starts with;
    // the tag must be appended at exactly this index.
    const int before = tagged->getParamCount();
    tagAuthoringFilter(tagged.get(), wxFileName("/tmp/job/tovrin0000ABCDtmp.zip"));
    ASSERT_EQ(tagged->getParamCount(), before + 1);
    const auto* param = orvo::dynamicCast<ix::CString>(tagged->getParam(before).get());
    ASSERT_TRUE(param);
    EXPECT_EQ(text(param->getName()), "attachments");
    EXPECT_EQ(text(param->getValue()), "file:///tmp/job/tovrin0000ABCDtmp.zip");

    const orvo::P<ix::CAuthoringFilter> untouched = ix::newAuthoringFilter(5);
    // An empty file name is not valid, so the filter must keep its initial number of parameters.
    tagAuthoringFilter(untouched.get(), wxFileName());
    EXPECT_EQ(untouched->getParamCount(), before);
}

} // namespace
