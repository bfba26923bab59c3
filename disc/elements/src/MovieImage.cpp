/*
 * Draws a movie as a picture element: through its animation when there is one, otherwise from the
 * movie's large thumbnail. ensureAnimation() builds the animation on demand from the movie, the
 * chapter and the scale mode, and the setters of these three drop it, so that it is built again
 * with the new values. Painting goes through the skin's "normal" state, with paintCustomLayer()
 * placing the picture in a layer, or straight to paintPicture(). contentTransform() also serves
 * the action button.
 */
#include "tovrin/data/MovieImage.h"

#include "tovrin/data/ModelLog.h"
#include "tovrin/data/ModelValues.h"
#include "tovrin/data/MovieAnimation.h"
#include "tovrin/data/ScaleDrawing.h"

#include "graphics/EffectDC.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/GraphicContainer.h"
#include "graphics/XmlValues.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/xml/xml.h>

#include <typeinfo>

namespace tovrin::data {

using graphics::CDoubleRect;
using graphics::CTransformMatrix;

// Read from the right: move the centre to the origin, scale, move to the content's centre. With
// centre (100, 50), size 200 by 100 and a 100 by 50 content rectangle centred on (40, 30), the
// corner (0, 0) becomes (-100, -50), then (-50, -25), then (-10, 5), which is the rectangle's own
// corner.
CTransformMatrix contentTransform(const CDoubleRect& content, const graphics::CDoublePoint& centre,
                                  const graphics::CDoubleSize& size)
{
    const graphics::CDoublePoint target = content.getCenter();
    // A side of zero keeps the scale 1 instead of dividing by zero.
    const double sx = size.width != 0 ? content.width / size.width : 1;
    const double sy = size.height != 0 ? content.height / size.height : 1;
    return CTransformMatrix::product(
        CTransformMatrix::translation(target.x, target.y),
        CTransformMatrix::product(CTransformMatrix::scaling(sx, sy),
                                  CTransformMatrix::translation(-centre.x, -centre.y)));
}

CGraphicMovieImage::CGraphicMovieImage() : m_painter(graphics::skin::CStatePainter::create()) {}

CGraphicMovieImage::CGraphicMovieImage(CMovie* movie) : CGraphicMovieImage()
{
    setMovie(movie);
}

CGraphicMovieImage::~CGraphicMovieImage() = default;

void CGraphicMovieImage::releaseAnimation()
{
    CGraphicAnimationImage::setAnimation(nullptr);
}

void CGraphicMovieImage::setMovie(CMovie* movie)
{
    m_movie = movie;
    releaseAnimation();
}

void CGraphicMovieImage::setChapter(std::int32_t chapter)
{
    m_chapter = chapter;
    releaseAnimation();
}

void CGraphicMovieImage::setScaleMode(std::int32_t mode)
{
    m_scaleMode = mode;
    releaseAnimation();
}

wxString CGraphicMovieImage::getHint() const
{
    return m_movie ? m_movie->title : CGraphicAnimationImage::getHint();
}

// Movie and skin are shared with the original, not duplicated, and the clone starts without an
// animation.
orvo::P<graphics::CGraphicElement> CGraphicMovieImage::clone() const
{
    orvo::P<CGraphicMovieImage> copy = newMovieImage();
    copy->copyFrom(this);
    copy->setMovie(m_movie.get());
    return copy;
}

void CGraphicMovieImage::copyFrom(const graphics::CGraphicElement* other)
{
    CGraphicAnimationImage::copyFrom(other);
    if (const auto* image = dynamic_cast<const CGraphicMovieImage*>(other)) {
        m_skin = image->m_skin;
        setMovie(image->m_movie.get());
        m_chapter = image->m_chapter;
        m_scaleMode = image->m_scaleMode;
    }
    // Outside the cast, so that no animation is left after copying from another kind of element
    // either.
    releaseAnimation();
}

void CGraphicMovieImage::writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store)
{
    writeXmlAttributes(node, store);
    // Chapter 0 means the start of the movie and is left out.
    if (m_chapter > 0) {
        graphics::writeXmlInt(node, "chapter", m_chapter);
    }
    graphics::setXmlAttribute(node, "scale-mode", scaleModeToText(m_scaleMode));
    if (m_skin) {
        store->writeResource(graphics::newXmlChild(node, "skin"), m_skin->getTypeName(), m_skin.get());
    }
    if (m_movie) {
        store->writeResource(graphics::newXmlChild(node, "movie"), movieTypeToText(m_movie->getType()),
                             m_movie.get());
    }
}

void CGraphicMovieImage::readXml(wxXmlNode* node, graphics::IResourceInputStore* store)
{
    readXmlAttributes(node, store);
    if (graphics::readXmlInt(node, "chapter", m_chapter) && m_chapter < 0) {
        m_chapter = 0;
    }
    wxString mode;
    if (graphics::getXmlAttribute(node, "scale-mode", mode) && !mode.empty()) {
        m_scaleMode = scaleModeFromText(mode);
    }
    if (wxXmlNode* child = graphics::findXmlChild(node, "movie")) {
        const wxString type = store->getTypeName(child);
        // Cleared first, so a type that newMovie() cannot make leaves no movie here instead of the
        // old one.
        m_movie = nullptr;
        if (const orvo::P<CMovie> fresh = newMovie(movieTypeFromText(type))) {
            orvo::P<graphics::IReusableResource> read;
            store->readResource(read, child, type, fresh.get());
            // Taken from read and not from fresh: the object the store hands back is the one that
            // counts.
            m_movie = orvo::dynamicCast<CMovie>(read.get());
        }
    }
    if (wxXmlNode* child = graphics::findXmlChild(node, "skin")) {
        const wxString type = store->getTypeName(child);
        m_skin = nullptr;
        if (const orvo::P<graphics::skin::CSkin> fresh = graphics::skin::createSkin(type)) {
            orvo::P<graphics::IReusableResource> read;
            store->readResource(read, child, type, fresh.get());
            m_skin = dynamic_cast<graphics::skin::CSkin*>(read.get());
        }
    }
}

void CGraphicMovieImage::play()
{
    if (!getAnimation() && m_movie) {
        ensureAnimation(600, 600);
    }
    CGraphicAnimationImage::play();
}

// Replaces the present animation with a new one; null without a movie. A size below 1 falls back
// to the movie's own and then to 600: width 0 gives 720 for a movie 720 wide, and 600 for one
// whose width is 0.
orvo::P<graphics::animation::IAnimation> CGraphicMovieImage::ensureAnimation(std::int32_t width,
                                                                             std::int32_t height)
{
    releaseAnimation();
    if (!m_movie) {
        return nullptr;
    }
    std::int32_t w = width >= 1 ? width : m_movie->width;
    if (w == 0) {
        w = 600;
    }
    std::int32_t h = height >= 1 ? height : m_movie->height;
    if (h == 0) {
        h = 600;
    }
    double start = 0;
    if (m_chapter > 0) {
        if (const orvo::P<CChapter> chapter = m_movie->getChapter(m_chapter)) {
            start = chapter->getTimestamp();
        } else {
            logModelWarning(wxString::Format("movie image: chapter %d of %d chapters; playing from the start",
                                             m_chapter, m_movie->getChapterCount()));
        }
    }
    SExtractorSettings settings;
    m_movie->getExtractorSettings(&settings, 0, w, h);
    const orvo::P<vantel::infilexml::CInfile> infile = m_movie->makeInfile(0);
    const wxBitmap* poster = m_movie->getThumbnailLarge();
    // The animation copies the settings with their texts in its constructor, so the local record
    // can end with this method. Without a thumbnail it gets an invalid bitmap, which it treats as
    // having no poster.
    const orvo::P<CMovieAnimation> animation = orvo::createObject<CMovieAnimation>(
        w, poster ? *poster : wxBitmap(), m_movie->isMovieFile(), settings, infile.get(),
        m_movie->aspectRatio, m_movie->width, m_movie->height, start, m_scaleMode);
    CGraphicAnimationImage::setAnimation(animation);
    return animation;
}

void CGraphicMovieImage::drawMovieFrame(graphics::TEffectGraphicsContext& gc, const CDoubleRect& rect)
{
    if (!m_movie) {
        return;
    }
    // An animation shows its own poster until its extractor is there, so the thumbnail is used
    // only when there is no animation.
    if (const orvo::P<graphics::animation::IAnimation> animation = getAnimation()) {
        animation->paint(gc, rect);
    } else if (const wxBitmap* thumbnail = m_movie->getThumbnailLarge()) {
        drawScaledBitmap(gc, rect, *thumbnail, m_scaleMode);
    }
}

void CGraphicMovieImage::paintPicture(graphics::CPaintContext& context)
{
    const CDoubleRect rect =
        CTransformMatrix::transformRect(context.matrix, CDoubleRect::fromCenter(getCenter(), getSize()));
    stepFrame(context);
    // Within a skin layer the context brings a graphics context; the picture goes into that one,
    // in its place among the layers, and paint() flushes it at the end. Otherwise one is made on
    // the DC and flushed here.
    if (auto* gc = dynamic_cast<graphics::TEffectGraphicsContext*>(context.graphicsContext.get())) {
        drawMovieFrame(*gc, rect);
        return;
    }
    if (!context.dc) {
        return;
    }
    try {
        graphics::CMemoryGCEffectDC dc(*context.dc);
        const orvo::P<graphics::TEffectGraphicsContext> gc = graphics::TEffectGraphicsContext::create(dc);
        drawMovieFrame(*gc, rect);
        gc->getGraphicsContext()->Flush();
    } catch (const std::bad_cast&) {
        // Pictures paint onto memory DCs only.
    }
}

void CGraphicMovieImage::paint(graphics::CPaintContext& context)
{
    // Without a skin, a "normal" state or a DC the picture is painted plainly, with no layers
    // around it.
    const orvo::P<graphics::skin::CState> normal = m_skin ? m_skin->findState("normal") : nullptr;
    if (!normal || !context.dc) {
        paintPicture(context);
        return;
    }
    try {
        graphics::CMemoryGCEffectDC dc(*context.dc);
        const orvo::P<graphics::TEffectGraphicsContext> gc = graphics::TEffectGraphicsContext::create(dc);
        m_painter->paint(normal.get(), context, *gc, CDoubleRect::fromCenter(getCenter(), getSize()), this,
                         nullptr, this);
        gc->getGraphicsContext()->Flush();
    } catch (const std::bad_cast&) {
        paintPicture(context);
    }
}

void CGraphicMovieImage::paintCustomLayer(graphics::skin::CLayer* layer, graphics::CPaintContext& context,
                                          graphics::TEffectGraphicsContext& gc, const CDoubleRect& rect,
                                          graphics::skin::ITextSource*, graphics::skin::IAnimationSource*)
{
    graphics::CPaintContext derived = context.derive(context.dc, context.container);
    // paintPicture() transforms the element's rectangle by this matrix, so the picture comes to
    // fill the layer's content rectangle.
    derived.matrix = contentTransform(layer->getContentRect(rect), getCenter(), getSize());
    derived.graphicsContext = &gc;
    // What the skin has drawn so far is put out before the picture goes on top.
    gc.getGraphicsContext()->Flush();
    paintPicture(derived);
    // paintPicture() works on the derived context, so the interval has to be handed back to the
    // caller's.
    context.refreshInterval = derived.refreshInterval;
}

orvo::P<CGraphicMovieImage> newMovieImage(CMovie* movie)
{
    return movie ? orvo::createObject<CGraphicMovieImage>(movie) : orvo::createObject<CGraphicMovieImage>();
}

} // namespace tovrin::data
