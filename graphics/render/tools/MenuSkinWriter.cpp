// Writes the default menu theme's skin package (data/themes/menu/
// default.grskn): the button skin "menu.button" with all six states and the
// shape skin "menu.shape". Its pictures are drawn here; the output is
// committed. Needs a display (wx bitmaps).
//
//     velmora_menu_skin_writer <output.grskn>

#include "graphics/skin/Package.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace graphics::skin;

namespace {

struct Look {
    wxColour top;
    wxColour bottom;
    wxColour border;
};

// A rounded button face with a vertical gradient and soft edges.
wxBitmap buttonFace(const Look& look, int width = 64, int height = 28, double radius = 7)
{
    wxImage image(width, height, false);
    image.InitAlpha();
    for (int y = 0; y < height; ++y) {
        const double t = double(y) / (height - 1);
        for (int x = 0; x < width; ++x) {
            const double cx = std::clamp(x + 0.5, radius, width - radius);
            const double cy = std::clamp(y + 0.5, radius, height - radius);
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double cover = std::clamp(radius - d + 0.5, 0.0, 1.0);
            const bool edge = d > radius - 1.5 || x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const auto mix = [t](unsigned char a, unsigned char b) {
                return static_cast<unsigned char>(std::lround(a + (b - a) * t));
            };
            if (edge) {
                image.SetRGB(x, y, look.border.Red(), look.border.Green(), look.border.Blue());
            } else {
                image.SetRGB(x, y, mix(look.top.Red(), look.bottom.Red()),
                             mix(look.top.Green(), look.bottom.Green()),
                             mix(look.top.Blue(), look.bottom.Blue()));
            }
            image.SetAlpha(x, y, static_cast<unsigned char>(std::lround(cover * 255)));
        }
    }
    return wxBitmap(image);
}

orvo::P<CAnimationLayer> faceLayer(const Look& look)
{
    auto layer = CAnimationLayer::create();
    layer->setAttachmentBitmap(buttonFace(look));
    layer->scalingEnabled = true;
    layer->scalingProportional = false;
    layer->scaleMargins = graphics::CScaleMargins(8, 8, 8, 8);
    return layer;
}

orvo::P<CTextLayer> labelLayer(const wxColour& colour, const wxColour& halo)
{
    auto layer = CTextLayer::create();
    layer->font = wxFontInfo(14).FaceName("DejaVu Sans").Bold();
    layer->colour = colour;
    layer->haloEnabled = true;
    layer->haloColour = halo;
    layer->shadowColour = wxColour(0, 0, 0, 110);
    layer->shadowOffset = graphics::CDoublePoint(1, 1);
    layer->horizontalAlignment = 0.5;
    layer->verticalAlignment = 0.5;
    layer->contentMargins = graphics::CScaleMargins(2, 1, 2, 1);
    return layer;
}

orvo::P<CPackage> menuPackage()
{
    const Look normal{wxColour(250, 250, 250), wxColour(228, 228, 226), wxColour(192, 191, 188)};
    // The hover tint: the same face washed with the theme's blue.
    const Look hover{wxColour(235, 243, 253), wxColour(205, 224, 248), wxColour(53, 132, 228)};
    const Look hoverLow{wxColour(244, 247, 251), wxColour(222, 230, 240), wxColour(153, 193, 241)};
    const Look down{wxColour(190, 214, 245), wxColour(160, 195, 240), wxColour(26, 95, 180)};
    const Look disabled{wxColour(240, 240, 239), wxColour(232, 232, 231), wxColour(214, 213, 211)};
    const Look selected{wxColour(98, 160, 234), wxColour(53, 132, 228), wxColour(26, 95, 180)};
    const wxColour ink(46, 52, 54);
    const wxColour light(255, 255, 255);

    auto button = CButtonSkin::create("menu.button");
    const struct {
        const char* state;
        Look look;
        wxColour text;
        wxColour halo;
    } states[] = {
        {"hover", hover, ink, light},   {"hover_low", hoverLow, ink, light},
        {"down", down, ink, light},     {"disabled", disabled, wxColour(154, 153, 150), light},
        {"normal", normal, ink, light}, {"selected", selected, light, wxColour(26, 95, 180)},
    };
    for (const auto& s : states) {
        orvo::P<CState> state = button->findState(s.state);
        state->addLayer(faceLayer(s.look));
        state->addLayer(labelLayer(s.text, s.halo));
    }

    auto shape = CShapeSkin::create("menu.shape");
    auto outline = faceLayer(Look{wxColour(255, 255, 255), wxColour(255, 255, 255), wxColour(255, 255, 255)});
    shape->findState("normal")->addLayer(outline);

    auto package = CPackage::create();
    package->addSkin(button);
    package->addSkin(shape);
    return package;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.grskn>\n", argv[0]);
        return 2;
    }
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "needs a display\n");
        return 1;
    }
    wxInitAllImageHandlers();
    const bool saved = menuPackage()->save(wxString::FromUTF8(argv[1]));
    wxEntryCleanup();
    if (!saved) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
