#pragma once

// The disc model's element factory, asked by the document readers for type
// names the graphics library does not make itself. The application
// registers one at start-up.

#include "graphics/GraphicElement.h"

namespace tovrin::data {

class CGraphicElementFactory : public orvo::CObject, public graphics::IGraphicElementFactory {
public:
    // Ignoring case: "tovrin-state-button-action" and the empty name give a
    // new action button, "movie-image" a new movie image; null otherwise.
    orvo::P<graphics::CGraphicElement> createElement(const wxString& typeName) override;
};

} // namespace tovrin::data
