#include "TitleDrawer.h"

#include "graphics/BGRAPixels.h"
#include "graphics/Base64Resources.h"
#include "graphics/DocumentFrames.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/skin/Package.h"
#include "graphics/skin/SkinButton.h"
#include "halv/SkinElementFactory.h"
#include "orvo/Exceptions.h"
#include "wxutil/GuiThread.h"
#include "wxutil/XmlLoader.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/filefn.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>

namespace vantel::wx::handler {

namespace {

// Menu pages hold skinned buttons; the program registers their factory at
// start-up, a process that did not (the slave program) gets it here.
void ensureSkinElements()
{
    static const bool registered = [] {
        try {
            graphics::CSheetItemFormat::NewInstance("skin-button");
        } catch (...) {
            graphics::registerElementFactory(halv::createSkinElementFactory().get());
        }
        return true;
    }();
    (void)registered;
}

// The packages of a skin path: the one file, or every ".grskn" of a folder.
// What cannot be read adds nothing.
orvo::P<graphics::skin::CPackages> loadPackages(const char* skinPath)
{
    if (!skinPath || !*skinPath)
        return nullptr;
    try {
        orvo::P<graphics::skin::CPackages> packages = graphics::skin::CPackages::create();
        const wxString path = wxString::FromUTF8(skinPath);
        if (wxDirExists(path)) {
            packages->addDirectory(path, "*.grskn");
        } else {
            const orvo::P<graphics::skin::CPackage> package = graphics::skin::CPackage::create();
            package->load(path);
            packages->addPackage(package);
        }
        return packages;
    } catch (...) {
        return nullptr;
    }
}

// Skinned buttons whose skin id a package holds take the package's skin.
void applyPackages(graphics::CGraphicContainer& page, const graphics::skin::CPackages& packages)
{
    for (std::int32_t i = 0; i < page.getElementCount(); ++i) {
        auto* button = dynamic_cast<graphics::skin::CGraphicSkinButton*>(page.getElement(i).get());
        if (!button || !button->getSkin() || button->getSkin()->getId().empty())
            continue;
        try {
            const orvo::P<graphics::skin::CSkin> skin = packages.findSkin(button->getSkin()->getId());
            if (skin && skin->getTypeName() == button->getSkin()->getTypeName())
                button->setSkin(skin);
        } catch (const orvo::CException&) {
            // Not in the packages: the page's own skin stays.
        }
    }
}

// The content box grown about its centre to the layer's shape: a page of
// another shape sits centred in the frame, as the editor's view shows it,
// at the same scale.
graphics::CDoubleRect centredViewport(const graphics::CDoubleRect& box, std::int32_t width,
                                      std::int32_t height)
{
    const double scale = std::min(width / box.width, height / box.height);
    const double w = width / scale;
    const double h = height / scale;
    return graphics::CDoubleRect(box.x - (w - box.width) / 2, box.y - (h - box.height) / 2, w, h);
}

} // namespace

std::int32_t drawTitleDocument(void* /*user*/, const char* base64, std::size_t length, const char* skinPath,
                               std::int32_t width, std::int32_t height, std::uint8_t* pixels,
                               std::int32_t stride)
{
    // Called by the plug-in through a C pointer: nothing may leave it.
    try {
        if (!base64 || !pixels || width < 1 || height < 1 || !wxTheApp || !wxutil::isGuiThread())
            return 0;
        const auto bytes = graphics::base64Decode(wxString::FromUTF8(base64, length));
        if (!bytes || bytes->empty())
            return 0;
        wxXmlDocument xml;
        if (!wxutil::loadXml(xml, reinterpret_cast<const char*>(bytes->data()), bytes->size()) ||
            !xml.GetRoot() || xml.GetRoot()->GetName() != "graphicdocument")
            return 0;
        ensureSkinElements();
        const orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
        const orvo::P<graphics::CBase64Resources> store = graphics::CBase64Resources::create();
        document->readXml(xml.GetRoot(), store.get());
        if (const orvo::P<graphics::skin::CPackages> packages = loadPackages(skinPath))
            applyPackages(*document, *packages);
        const graphics::CDoubleRect viewport = document->hasContentBox()
                                                   ? document->getContentBox()
                                                   : graphics::CDoubleRect(0, 0, width, height);
        if (!(viewport.width > 0) || !(viewport.height > 0))
            return 0;
        wxBitmap bitmap = graphics::makeTransparentBitmap(width, height);
        graphics::renderContainerScaled(bitmap, document.get(), width, height,
                                        centredViewport(viewport, width, height));
        return graphics::copyBitmapToBGRA(bitmap, pixels, width, height, stride) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace vantel::wx::handler
