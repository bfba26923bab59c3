/*
 * Builds the pieces of a disc project that the producer tests put together, and reads the produced
 * description back in forms that are easy to compare. The makers stack up: pictures go into skins,
 * skins into action buttons, and picture shows into slideshow movies. Coordinates are in the units
 * of a 160 by 90 page, which page() sets as the content box. The readers walk the description's
 * entries in their stored order and give null when an id is not found.
 */
#include "ProducerTestSupport.h"

#include "tovrin/data/ElementFactory.h"
#include "tovrin/data/Page.h"

#include "graphics/skin/SkinButton.h"
#include "wxutil/WxString.h"

#include <mutex>
#include <regex>

namespace producertest {

using namespace tovrin::data;
namespace ix = vantel::infilexml;

void registerElementFactories()
{
    // Every test's set-up comes through here, so the once flag keeps the handlers and factories
    // from being registered again. The image handlers are needed to load and save PNG files
    // through wxImage.
    static std::once_flag once;
    std::call_once(once, [] {
        wxInitAllImageHandlers();
        graphics::registerElementFactory(
            orvo::createObject<graphics::skin::CGraphicElementSkinFactory>().get());
        graphics::registerElementFactory(orvo::createObject<CGraphicElementFactory>().get());
    });
}

wxImage solidPicture(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    // A new wxImage has no alpha channel, and SetAlpha needs one. Colours given without an alpha
    // value are opaque, so they are stored as 255.
    image.InitAlpha();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            image.SetAlpha(x, y, colour.Alpha());
        }
    }
    return image;
}

orvo::P<graphics::skin::CButtonSkin> pictureSkin(const wxImage& picture)
{
    const orvo::P<graphics::skin::CButtonSkin> skin = graphics::skin::CButtonSkin::create("test-skin");
    // Going by index reaches every state the skin has without naming them. Each state gets a layer
    // of its own, so a test can add to one state and leave the others alone.
    for (std::size_t i = 0; i < skin->getStateCount(); ++i) {
        const orvo::P<graphics::skin::CAnimationLayer> layer = graphics::skin::CAnimationLayer::create();
        // The depth of 32 keeps the picture's alpha channel in the bitmap.
        layer->setAttachmentBitmap(wxBitmap(picture, 32));
        skin->getState(i)->addLayer(layer);
    }
    return skin;
}

orvo::P<CGraphicActionButton> actionButton(graphics::skin::CSkin* skin, double x, double y, double width,
                                           double height)
{
    const orvo::P<CGraphicActionButton> button =
        orvo::createObject<CGraphicActionButton>(orvo::P<graphics::skin::CSkin>(skin));
    button->setSize(graphics::CDoubleSize(width, height));
    // Callers give the top left corner, but the element is placed by its centre: a 40 by 20 button
    // at (10, 30) has its centre at (30, 40).
    button->setCenter(graphics::CDoublePoint(x + width / 2, y + height / 2));
    return button;
}

orvo::P<CGraphicActionButton> playButton(graphics::skin::CSkin* skin, double x, double y,
                                         std::int32_t movieId, std::int32_t chapter)
{
    // The fixed size of 40 by 20 is what the tests count on when they work out button widths and
    // gaps.
    const orvo::P<CGraphicActionButton> button = actionButton(skin, x, y, 40, 20);
    button->getAction()->setType(kActionPlay);
    button->getAction()->setMovieId(movieId);
    button->getAction()->setChapter(chapter);
    return button;
}

orvo::P<CGraphicActionButton> pageButton(graphics::skin::CSkin* skin, double x, double y,
                                         std::int32_t changePageType, const wxString& pageName)
{
    const orvo::P<CGraphicActionButton> button = actionButton(skin, x, y, 40, 20);
    button->getAction()->setType(kActionChangePage);
    button->getAction()->setChangePageType(changePageType);
    // The name matters for a jump to a named page. For the main page or for going back, callers
    // leave it empty.
    button->getAction()->setPageName(pageName);
    return button;
}

orvo::P<ix::CInfile> pictureShow(double duration)
{
    const orvo::P<ix::CInfile> show = ix::newInfile();
    show->setId("slideshow");
    // The picture and the silence share one duration, and it is set on the tracks, their items and
    // both tracklists so that all of them agree.
    const orvo::P<ix::CTrack> video = ix::newTrack(0, 0, duration);
    video->setItem(ix::newVideo(0, duration, "file:///pictures/beach.jpg").get());
    show->getVideoTracklist()->addTrack(video.get());
    show->getVideoTracklist()->setDuration(duration);
    const orvo::P<ix::CTrack> audio = ix::newTrack(0, 0, duration);
    audio->setItem(ix::newSilentAudio(duration).get());
    show->getAudioTracklist()->addTrack(audio.get());
    show->getAudioTracklist()->setDuration(duration);
    return show;
}

orvo::P<CSlideshow> slideshow(const wxString& title, double duration)
{
    const orvo::P<CSlideshow> movie = newSlideshow();
    movie->title = title;
    movie->setInfile(*pictureShow(duration));
    // The tests expect this width in the movie's entry, whatever the size of the disc's own
    // picture.
    movie->setWidth(1920);
    movie->setHeight(1080);
    return movie;
}

orvo::P<CPage> page(const wxString& name, bool main, std::int32_t usage)
{
    const orvo::P<CPage> result = newPage(name);
    result->setMain(main);
    result->setUsage(usage);
    result->getDocument()->setContentBox(graphics::CDoubleRect(0, 0, 160, 90));
    return result;
}

// Gives UTF-8, so ids and titles can be compared with plain literals and print readably when a
// check fails.
std::string text(const orvo::String& value)
{
    return std::string(wxutil::toWxString(value).utf8_str());
}

std::size_t filesLike(const std::filesystem::path& folder, const std::string& pattern)
{
    const std::regex expression(pattern);
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // The pattern must match the whole file name and not just a part of it. Subfolders are not
        // searched.
        count += std::regex_match(entry.path().filename().string(), expression) ? 1 : 0;
    }
    return count;
}

std::vector<std::string> infileIds(const yrk::discmenuxml::CContent& content)
{
    std::vector<std::string> ids;
    for (int i = 0; i < content.getInfiles()->getInfileCount(); ++i) {
        // Nothing is sorted or merged, so comparing with a list checks the order and catches
        // duplicates too.
        ids.push_back(text(content.getInfiles()->getInfile(i)->getId()));
    }
    return ids;
}

orvo::P<yrk::discmenuxml::CPage> menuPage(const yrk::discmenuxml::CContent& content, const std::string& id)
{
    const orvo::P<yrk::discmenuxml::CPages> pages = content.getMenu()->getPages();
    for (int i = 0; i < pages->getPageCount(); ++i) {
        // The first page with the id wins. Callers that go on to use the result should check it
        // for null first.
        if (text(pages->getPage(i)->getId()) == id) {
            return pages->getPage(i);
        }
    }
    return nullptr;
}

orvo::P<yrk::discmenuxml::CInfile> infileEntry(const yrk::discmenuxml::CContent& content,
                                               const std::string& id)
{
    for (int i = 0; i < content.getInfiles()->getInfileCount(); ++i) {
        if (text(content.getInfiles()->getInfile(i)->getId()) == id) {
            return content.getInfiles()->getInfile(i);
        }
    }
    return nullptr;
}

} // namespace producertest
