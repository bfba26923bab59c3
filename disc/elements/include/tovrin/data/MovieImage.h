#pragma once

// The "movie-image" element of a disc menu page: a movie's large thumbnail
// while the page is edited, its moving picture (a movie animation made on
// the first play) when it plays, optionally framed by a skin whose custom
// layer shows the picture. GUI thread only.

#include "tovrin/data/Movie.h"

#include "graphics/animation/AnimationElement.h"
#include "graphics/skin/Skin.h"
#include "graphics/vantel/InfileCreator.h"

#include <cstdint>

namespace tovrin::data {

class CGraphicMovieImage : public graphics::animation::CGraphicAnimationImage,
                           public graphics::vantel::IElement,
                           public graphics::skin::ITextSource,
                           public graphics::skin::ICustomLayerPainter {
public:
    CGraphicMovieImage();
    explicit CGraphicMovieImage(CMovie* movie);
    ~CGraphicMovieImage() override;

    void paint(graphics::CPaintContext& context) override;
    bool isEmpty() const override { return !m_movie; }
    // The movie's title; the base hint without a movie.
    wxString getHint() const override;
    // Shares movie and skin.
    orvo::P<graphics::CGraphicElement> clone() const override;
    // Movie and skin by reference, chapter and scale mode copied; the
    // animation is released.
    void copyFrom(const graphics::CGraphicElement* other) override;
    wxString getTypeName() const override { return "movie-image"; }
    // The element, "chapter" (above 0 only), "scale-mode", the shared "skin"
    // and "movie"; no animation child.
    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    // A "chapter" below 0 reads as 0. The animation held stays.
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override;

    // Builds the animation first when there is a movie and none is held.
    void play() override;
    bool hasAnimation() const override { return bool(m_movie); }

    wxString getText(const wxString& key) override { return wxString(); }
    void paintCustomLayer(graphics::skin::CLayer* layer, graphics::CPaintContext& context,
                          graphics::TEffectGraphicsContext& gc, const graphics::CDoubleRect& rect,
                          graphics::skin::ITextSource* textSource,
                          graphics::skin::IAnimationSource* animationSource) override;

    // The animation comes only from the movie: both do nothing.
    void setAnimation(const orvo::P<graphics::animation::IAnimation>&) {}
    void writeAnimation(wxXmlNode*, graphics::IResourceOutputStore*) {}

    // Releases the held animation, then makes a movie animation of the
    // wanted size (the movie's frame size below 1, 600 when that is 0)
    // starting at the chapter's time stamp. A chapter beyond the movie's
    // chapters starts at 0 (logged). Only while there is a movie.
    orvo::P<graphics::animation::IAnimation> ensureAnimation(std::int32_t width, std::int32_t height);
    // The held animation, else the thumbnail by the scale mode; nothing
    // without a movie.
    void drawMovieFrame(graphics::TEffectGraphicsContext& gc, const graphics::CDoubleRect& rect);

    orvo::P<CMovie> getMovie() const { return m_movie; }
    // These three release the animation.
    void setMovie(CMovie* movie);
    void setChapter(std::int32_t chapter);
    void setScaleMode(std::int32_t mode);
    std::int32_t getChapter() const { return m_chapter; }
    std::int32_t getScaleMode() const { return m_scaleMode; }
    orvo::P<graphics::skin::CSkin> getSkin() const { return m_skin; }
    void setSkin(graphics::skin::CSkin* skin) { m_skin = skin; }

private:
    // The element's picture through a context (its graphics context when it
    // carries one, else an effect DC over its memory DC).
    void paintPicture(graphics::CPaintContext& context);
    void releaseAnimation();

    orvo::P<CMovie> m_movie;
    std::int32_t m_chapter = 0;
    orvo::P<graphics::skin::CSkin> m_skin;
    orvo::P<graphics::skin::CStatePainter> m_painter;
    std::int32_t m_scaleMode = 0;
};

orvo::P<CGraphicMovieImage> newMovieImage(CMovie* movie = nullptr);

// The transformation that maps an element's rectangle (centre, size) onto a
// content rectangle: to the content centre, scaled by content over element
// size, after moving the element's centre to the origin.
graphics::CTransformMatrix contentTransform(const graphics::CDoubleRect& content,
                                            const graphics::CDoublePoint& centre,
                                            const graphics::CDoubleSize& size);

} // namespace tovrin::data
