#pragma once
// Internal: the title drawer the binding installs in the plug-in.

#include "vantel/vantel.h"

#include <cstddef>
#include <cstdint>

namespace vantel::wx::handler {

// VantelTitleRenderFunction: decodes the base64 text of a saved graphic
// document, reads it with the base64 store and draws it with the drawing
// layer into width x height B, G, R, A pixels with alpha. The document's
// content box (else the frame's own rectangle) is scaled onto the picture
// and centred in it, as the editor's view shows the page.
// With a skin path (a ".grskn" package or a folder of them), skinned buttons
// whose skin id a package holds are drawn with the package's skin.
// 0 off the GUI thread, without a wx application, or for a text that is no
// graphic document. Never throws.
std::int32_t drawTitleDocument(void* user, const char* base64, std::size_t length, const char* skinPath,
                               std::int32_t width, std::int32_t height, std::uint8_t* pixels,
                               std::int32_t stride);

// VantelCreditsRenderFunction: reads the base64 text of a saved "credits"
// element (the last one read is kept for the next layers) and lays out or
// draws one layer: the background (a picture fitted to the width and
// centred; the gradient picture tinted with the colour and stretched to the
// frame; else the colour), a page
// framed by the first page's content box, or a strip of the scrolling page
// at width / 100 pixels a unit whose view is 100 x 100 height / width
// units. 0 off the GUI thread, without a wx application, or for a text that
// is no credits element. Never throws.
std::int32_t drawCreditsDocument(void* user, const char* base64, std::size_t length, const char* gradientPath,
                                 std::int32_t width, std::int32_t height, std::int32_t layer,
                                 VantelCreditsLayout* layout, std::uint8_t* pixels, std::int32_t stride);

} // namespace vantel::wx::handler
