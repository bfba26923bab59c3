#pragma once

// A disc-menu page document turned into a show description in infile XML:
// each layer of static graphics travels as an embedded graphic document in
// an authoring filter, the tracks of each movie element come from the
// factory, black-frame and merge filters fill in where needed, and the sound
// is one silent track of the page's duration.
//
// The factory (the content producer) sorts the page's elements into layers
// and makes a movie element's tracks; the creator passes itself to it as an
// identity. A creator serves one page and one createInfile call, on one
// thread. Errors of the document writer, the infile model and the factory
// pass through.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicLayers.h"
#include "graphics/ResourceStore.h"
#include "graphics/TransformMatrix.h"

#include "vantel/infilexml/InfileFilters.h"

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <cstdint>

namespace graphics::vantel {

// The mark of every element that belongs to disc menus; found through the
// framework cast (delegates and sub-objects included).
class IElement : public virtual orvo::IBase {};

// What the factory is told the creator is; no operations of its own.
class IInfileCreator : public virtual orvo::IBase {};

class IInfileFactory : public virtual orvo::IBase {
public:
    // Sorts one top-level element of the page into the layers; the box is
    // the page's content box.
    virtual void placeElement(IInfileCreator* creator, CGraphicLayers* layers, CGraphicElement* element,
                              const CDoubleRect& contentBox) = 0;
    // Fills the empty track list with the tracks that render the movie
    // element. The matrices map page coordinates to the render size.
    virtual void createMovieTracks(IInfileCreator* creator, ::vantel::infilexml::CInfile* show,
                                   ::vantel::infilexml::CVideoTracklist* tracks, CGraphicElement* element,
                                   const CMatrixStack& matrices, double duration,
                                   const CDoubleSize& renderSize) = 0;
    // Told of every authoring filter made, with the creator's store (null
    // when it has none).
    virtual void filterCreated(::vantel::infilexml::CAuthoringFilter* filter,
                               IResourceOutputStore* store) = 0;
};

class CInfileCreator : public orvo::CObject, public virtual IInfileCreator {
public:
    // Both are held by reference.
    CInfileCreator(CGraphicDocument* document, IInfileFactory* factory);
    ~CInfileCreator() override;

    // The store the embedded documents write their resources to; null (the
    // start) embeds them as base64 in the documents themselves.
    void setResourceStore(IResourceOutputStore* store);

    // The page as a show of the duration at the render size. Without a
    // factory it throws orvo::CError "infile creator has no factory" before
    // it touches the document.
    orvo::P<::vantel::infilexml::CInfile> createInfile(double duration, const CDoubleSize& renderSize);

    const orvo::P<CGraphicLayers>& getLayers() const { return m_layers; }

protected:
    // The steps of createInfile: each adds tracks to the list, numbering
    // them from `number` on, which it moves past the tracks it adds.
    void addStaticLayer(CGraphicLayer* layer, ::vantel::infilexml::CVideoTracklist* tracks,
                        std::int32_t& number, double duration);
    void addMovieLayer(CGraphicLayer* layer, ::vantel::infilexml::CInfile* show,
                       ::vantel::infilexml::CVideoTracklist* tracks, std::int32_t& number, double duration);
    // One authoring-filter track that carries the document.
    void writeGraphicDocument(CGraphicDocument* document, ::vantel::infilexml::CVideoTracklist* tracks,
                              std::int32_t& number, double duration);
    void addBlackFrame(::vantel::infilexml::CVideoTracklist* tracks, std::int32_t& number, double duration);
    void addMergeFilter(::vantel::infilexml::CVideoTracklist* tracks, std::int32_t& number, double duration);

private:
    orvo::P<CGraphicDocument> m_document;
    orvo::P<CGraphicLayers> m_layers;
    CDoubleSize m_renderSize;
    orvo::P<IInfileFactory> m_factory;
    orvo::P<IResourceOutputStore> m_store;
};

orvo::P<CGraphicLayers> newLayers();
// The infile model's filters of the duration.
using ::vantel::infilexml::newAuthoringFilter;
using ::vantel::infilexml::newBlackFrameFilter;
using ::vantel::infilexml::newMergeFilter;

} // namespace graphics::vantel
