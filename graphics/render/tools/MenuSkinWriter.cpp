// Writes the default menu theme's skin package (data/themes/menu/
// default.grskn): the button skin "menu.button" with all six states, the
// movie thumbnail's button skin "menu.thumbnail" (a frame around the custom
// layer that shows the movie) and the shape skin "menu.shape". The
// "hover_low" states, a standard-definition disc's highlight, are flat: one
// fill and one text colour, alpha 0 or 255 only, so that a page's highlight
// palette keeps to three colours. Its pictures are drawn here; the output is
// committed. Needs a display (wx bitmaps).
//
//     velmora_menu_skin_writer <output.grskn>

#include "DisplayTool.h"

#include "graphics/skin/Package.h"

#include <wx/image.h>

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

// The same rounded shape in one colour, every pixel opaque or clear.
wxBitmap flatFace(const wxColour& fill, int width = 64, int height = 28, double radius = 7)
{
    wxImage image(width, height, false);
    image.InitAlpha();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double cx = std::clamp(x + 0.5, radius, width - radius);
            const double cy = std::clamp(y + 0.5, radius, height - radius);
            const bool inside = std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius;
            image.SetRGB(x, y, fill.Red(), fill.Green(), fill.Blue());
            image.SetAlpha(x, y, inside ? 255 : 0);
        }
    }
    return wxBitmap(image);
}

// A picture frame of the given border around a clear middle; `soft` adds a
// gradient and an anti-aliased outline, else it is one opaque colour.
wxBitmap frame(const wxColour& outer, const wxColour& inner, int border, bool soft, int width = 64,
               int height = 36)
{
    wxImage image(width, height, false);
    image.InitAlpha();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
            const bool inFrame = edge < border;
            const double t = border > 1 ? double(edge) / (border - 1) : 0;
            const auto mix = [t](unsigned char a, unsigned char b) {
                return static_cast<unsigned char>(std::lround(a + (b - a) * t));
            };
            if (soft) {
                image.SetRGB(x, y, mix(outer.Red(), inner.Red()), mix(outer.Green(), inner.Green()),
                             mix(outer.Blue(), inner.Blue()));
                image.SetAlpha(x, y, inFrame ? (edge == 0 ? 160 : 255) : 0);
            } else {
                image.SetRGB(x, y, outer.Red(), outer.Green(), outer.Blue());
                image.SetAlpha(x, y, inFrame ? 255 : 0);
            }
        }
    }
    return wxBitmap(image);
}

orvo::P<CAnimationLayer> pictureLayer(const wxBitmap& picture, double margin)
{
    auto layer = CAnimationLayer::create();
    layer->setAttachmentBitmap(picture);
    layer->scalingEnabled = true;
    layer->scalingProportional = false;
    layer->scaleMargins = graphics::CScaleMargins(margin, margin, margin, margin);
    return layer;
}

orvo::P<CCustomLayer> movieLayer(double inset)
{
    auto layer = CCustomLayer::create();
    layer->id = "movie";
    layer->contentMargins.leftFactor = layer->contentMargins.rightFactor = inset;
    layer->contentMargins.topFactor = layer->contentMargins.bottomFactor = inset;
    return layer;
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
    const Look down{wxColour(190, 214, 245), wxColour(160, 195, 240), wxColour(26, 95, 180)};
    const Look disabled{wxColour(240, 240, 239), wxColour(232, 232, 231), wxColour(214, 213, 211)};
    const Look selected{wxColour(98, 160, 234), wxColour(53, 132, 228), wxColour(26, 95, 180)};
    const wxColour ink(46, 52, 54);
    const wxColour light(255, 255, 255);

    // The flat highlight: a blue face with white text.
    const wxColour lowFill(53, 132, 228);
    const wxColour lowText(255, 255, 255);

    auto button = CButtonSkin::create("menu.button");
    const struct {
        const char* state;
        Look look;
        wxColour text;
        wxColour halo;
    } states[] = {
        {"hover", hover, ink, light},
        {"down", down, ink, light},
        {"disabled", disabled, wxColour(154, 153, 150), light},
        {"normal", normal, ink, light},
        {"selected", selected, light, wxColour(26, 95, 180)},
    };
    for (const auto& s : states) {
        orvo::P<CState> state = button->findState(s.state);
        state->addLayer(faceLayer(s.look));
        state->addLayer(labelLayer(s.text, s.halo));
    }
    {
        orvo::P<CState> state = button->findState("hover_low");
        state->addLayer(pictureLayer(flatFace(lowFill), 8));
        auto label = labelLayer(lowText, lowText);
        label->haloEnabled = false;
        label->shadowColour = wxColour(0, 0, 0, 0);
        state->addLayer(label);
    }

    // The thumbnail: the movie inside a light frame; a bright frame when
    // highlighted in high definition, the flat blue frame in standard.
    auto thumbnail = CButtonSkin::create("menu.thumbnail");
    const wxBitmap normalFrame = frame(wxColour(255, 255, 255), wxColour(205, 212, 224), 4, true);
    const struct {
        const char* state;
        wxBitmap picture;
        bool movie;
    } thumbnailStates[] = {
        {"normal", normalFrame, true},
        {"hover", frame(wxColour(255, 200, 40), wxColour(255, 245, 200), 4, true), false},
        {"hover_low", frame(lowFill, lowFill, 4, false), false},
        {"down", frame(wxColour(26, 95, 180), wxColour(98, 160, 234), 4, true), true},
        {"disabled", normalFrame, true},
        {"selected", frame(wxColour(26, 95, 180), wxColour(98, 160, 234), 3, true), true},
    };
    for (const auto& s : thumbnailStates) {
        orvo::P<CState> state = thumbnail->findState(s.state);
        if (s.movie) {
            state->addLayer(movieLayer(0.04));
        }
        state->addLayer(pictureLayer(s.picture, 5));
    }

    auto shape = CShapeSkin::create("menu.shape");
    auto outline = faceLayer(Look{wxColour(255, 255, 255), wxColour(255, 255, 255), wxColour(255, 255, 255)});
    shape->findState("normal")->addLayer(outline);

    auto package = CPackage::create();
    package->addSkin(button);
    package->addSkin(thumbnail);
    package->addSkin(shape);
    return package;
}

} // namespace

int main(int argc, char** argv)
{
    return runDisplayTool(argc, argv, 1, "<output.grskn>",
                          [](char** args) { return menuPackage()->save(wxString::FromUTF8(args[1])); });
}
