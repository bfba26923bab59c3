#pragma once

// The disc-menu content producer: turns a filled disc project into the
// description of the disc's menus (display settings, an infile entry for
// every movie and page picture the menus reach, the pages with their
// buttons, state pictures, actions, navigation and highlight palette).
// Pages and movies are produced breadth-first from the main page, each
// once. It writes one resource zip and one PNG per button into the job
// folder, which stays the caller's to remove.
//
// Button rectangles are fractions of the page's content box; the box's
// origin is not subtracted (theme pages start at (0, 0)).
//
// One producer serves one produce call, on the GUI thread. Errors of its
// callees pass through; files made so far stay in the job folder.

#include "tovrin/data/ActionButton.h"
#include "tovrin/data/Project.h"

#include "graphics/TransformMatrix.h"
#include "graphics/ZipResources.h"
#include "graphics/skin/Skin.h"
#include "graphics/vantel/InfileCreator.h"

#include "yrk/discmenuxml/DiscMenuXml.h"

#include "orvo/IURI.h"

#include <wx/colour.h>
#include <wx/filename.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace tovrin::data {

class CDiscMenuContentProducer : public orvo::CObject, public virtual graphics::vantel::IInfileFactory {
public:
    using Palette = std::vector<wxColour>;

    CDiscMenuContentProducer(CProject* project, const wxFileName& jobFolder);
    ~CDiscMenuContentProducer() override;

    orvo::P<yrk::discmenuxml::CContent> produce();

    void placeElement(graphics::vantel::IInfileCreator* creator, graphics::CGraphicLayers* layers,
                      graphics::CGraphicElement* element, const graphics::CDoubleRect& contentBox) override;
    void createMovieTracks(graphics::vantel::IInfileCreator* creator, vantel::infilexml::CInfile* show,
                           vantel::infilexml::CVideoTracklist* tracks, graphics::CGraphicElement* element,
                           const graphics::CMatrixStack& matrices, double duration,
                           const graphics::CDoubleSize& renderSize) override;
    void filterCreated(vantel::infilexml::CAuthoringFilter* filter,
                       graphics::IResourceOutputStore* store) override;

    // The button alone in the file at menu pixels (the unrotated size
    // through the matrix), its rotated bounding box's top-left at the
    // origin; the rectangle of its visible pixels.
    graphics::CDoubleRect renderButtonPicture(graphics::CGraphicElement* button, const wxFileName& file,
                                              const graphics::CTransformMatrix& matrix);
    // Colour pass and mask pass, saved as PNG. A picture without a visible
    // pixel gives (0, 0, 0, 0). A failed save throws halv::CError
    // "button picture could not be written: %s".
    graphics::CDoubleRect renderToPng(graphics::CGraphicDocument* document,
                                      const graphics::CDoubleRect& bounds, const graphics::CDoubleSize& size,
                                      const graphics::CTransformMatrix& matrix, const wxFileName& file);
    // The colours of the skin state "hover_low" (any case); a layer whose
    // kind does not match its class throws orvo::CCastError.
    static void collectHoverColours(CGraphicActionButton* button, Palette& palette);
    static void collectLayerBitmapColours(graphics::skin::CLayer* layer, Palette& palette);
    static void collectTextLayerColours(graphics::skin::CLayer* layer, Palette& palette);
    // Appended unless a colour whose four channels all lie within 19 is in.
    static void addPaletteColour(const wxColour& colour, Palette& palette);

    const wxFileName& getResourceFile() const { return m_resourceFile; }
    std::int32_t getMenuWidth() const { return m_menuWidth; }
    std::int32_t getMenuHeight() const { return m_menuHeight; }

protected:
    struct Run;
    struct NamedButton {
        orvo::P<CGraphicActionButton> button;
        wxString name;
    };

    orvo::P<yrk::discmenuxml::CInfile> createMovieInfile(Run& run, CMovie* movie);
    orvo::P<yrk::discmenuxml::CInfile> fillPage(Run& run, CPage* page);
    orvo::P<yrk::discmenuxml::CInfile>
    createHoverInfile(Run& run, CPage* page, graphics::CGraphicDocument* buttons, double duration);
    void addButtons(Run& run, yrk::discmenuxml::CPage* node, graphics::CGraphicContainer* copy,
                    graphics::CGraphicDocument* buttonDocument, const std::vector<NamedButton>& buttons,
                    Palette& palette);

private:
    orvo::P<CProject> m_project;
    std::int32_t m_menuWidth = 0;
    std::int32_t m_menuHeight = 0;
    double m_pageDuration = 0;
    wxFileName m_jobFolder;
    wxFileName m_resourceFile;
};

} // namespace tovrin::data
