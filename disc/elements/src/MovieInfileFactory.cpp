/*
 * Sorts page elements into graphic layers, turns a movie element into a looped track of a show,
 * and hands a resource file's URI to an authoring filter. The three functions share no state and
 * work on objects the caller passes in. The track function returns false and adds nothing when the
 * element holds no movie.
 */
#include "tovrin/data/MovieInfileFactory.h"

#include "tovrin/data/MovieImage.h"

#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

namespace tovrin::data {

namespace ix = vantel::infilexml;

void placeMovieElement(graphics::CGraphicLayers* layers, graphics::CGraphicElement* element,
                       const graphics::CDoubleRect& contentBox)
{
    // Layer 1 is only for a movie image with exactly the content box's size and an origin no
    // greater than 0.01. In a 720 x 480 box, a movie of that size at (0, 0) gets 1, while at (5,
    // 0) it stays in 0.
    std::int32_t kind = 0;
    if (dynamic_cast<CGraphicMovieImage*>(element)) {
        const graphics::CDoubleRect box = element->getBoundingRect();
        if (box.width == contentBox.width && box.height == contentBox.height && box.x <= 0.01 &&
            box.y <= 0.01) {
            kind = 1;
        }
    }
    layers->getOrAddLayer(kind)->addElement(element);
}

bool createMovieTracksFor(ix::CInfile* show, ix::CVideoTracklist* tracks, graphics::CGraphicElement* element,
                          double duration)
{
    auto* image = dynamic_cast<CGraphicMovieImage*>(element);
    const orvo::P<CMovie> movie = image ? image->getMovie() : nullptr;
    if (!movie) {
        return false;
    }
    const orvo::P<ix::CInfile> looped = movie->makeLoopedInfile(0.0, duration);
    for (int i = 0; i < looped->getInfileCount(); ++i) {
        show->addInfile(looped->getInfile(i).get());
    }
    const orvo::String id = wxutil::fromWxString(movie->makeDefaultId());
    looped->setId(id);
    looped->setSource(movie.get());
    // An infile already found under this id is kept, and the video below refers to it by the id
    // alone.
    if (!show->findInfile(id)) {
        show->addInfile(looped.get());
    }
    const orvo::P<ix::CVideo> video = ix::CVideo::create(0, movie->duration, id);
    const orvo::P<ix::CTrack> track = ix::newTrack(tracks->getTrackCount(), 0, duration);
    track->setItemLooped(video.get(), movie->duration, duration);
    tracks->addTrack(track.get());
    return true;
}

void tagAuthoringFilter(ix::CAuthoringFilter* filter, const wxFileName& resourceFile)
{
    if (!resourceFile.IsOk() || !resourceFile.HasName()) {
        return;
    }
    filter->addParam(ix::newStringParam("attachments",
                                        wxutil::fromWxString(wxutil::fileUriText(resourceFile.GetFullPath())))
                         .get());
}

} // namespace tovrin::data
