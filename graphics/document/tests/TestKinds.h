/*
 * A factory turns a type name into a fresh box, which takes its state from XML, writes it back,
 * and draws itself while counting completed draws. The registration function connects the factory
 * to the graphics module, so it must run before elements are looked up by that name. The listener
 * stands apart and just tallies change calls for a test to compare.
 */
#pragma once

// A small element kind made by a factory, as other modules add theirs: it
// reports the rectangle type, names itself "test-box", keeps a memory block
// and paints its rectangle in one colour with a chosen alpha.

#include "graphics/GraphicContainer.h"
#include "graphics/ResourceStore.h"
#include "graphics/XmlValues.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/xml/xml.h>

#include <cmath>
#include <cstring>

namespace testkinds {

class CTestBox : public graphics::CGraphicElement {
public:
    static orvo::P<CTestBox> create() { return orvo::createObject<CTestBox>(); }

    orvo::P<graphics::CGraphicElement> clone() const override
    {
        // paintCount is not carried over, so a clone starts at 0 whatever its source has drawn.
        orvo::P<CTestBox> copy = create();
        copy->copyFrom(this);
        copy->alpha = alpha;
        copy->payload = payload;
        return copy;
    }
    std::int32_t getType() const override { return graphics::kTypeRectangle; }
    wxString getTypeName() const override { return "test-box"; }

    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override
    {
        writeXmlAttributes(node, store);
        graphics::writeXmlInt(node, "alpha", alpha);
        if (!payload.empty()) {
            graphics::CMemoryBlock block;
            block.append(payload.data(), payload.size());
            store->writeMemory(node, "payload", block);
        }
    }
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override
    {
        readXmlAttributes(node, store);
        graphics::readXmlInt(node, "alpha", alpha);
        // Without a block the old payload stays. The explicit size keeps zero bytes inside the
        // data.
        if (auto block = store->readMemory(node, "payload")) {
            payload.assign(reinterpret_cast<const char*>(block->getData()), block->getSize());
        }
    }

    // Fills the element's box on the target with (200, 30, 30, alpha).
    void paint(graphics::CPaintContext& context) override
    {
        graphics::CDoubleRect r = graphics::CTransformMatrix::transformRect(
            context.matrix, graphics::CDoubleRect::fromCenter(getCenter(), getSize()));
        // Width and height may be negative, so the size uses absolute values and the corner the
        // smaller edge: x 50 with width -20 draws 20 pixels from 30.
        int w = int(std::fabs(r.width));
        int h = int(std::fabs(r.height));
        // Truncation turns 0.9 into 0; such a box draws nothing and is not counted.
        if (w <= 0 || h <= 0) {
            return;
        }
        wxImage image(w, h);
        image.SetRGB(wxRect(0, 0, w, h), 200, 30, 30);
        // GetAlpha returns null until the alpha plane exists. It holds one byte per pixel, hence w
        // * h.
        image.InitAlpha();
        std::memset(image.GetAlpha(), alpha, std::size_t(w) * std::size_t(h));
        context.dc->DrawBitmap(wxBitmap(image, 32), int(std::min(r.x, r.x + r.width)),
                               int(std::min(r.y, r.y + r.height)), true);
        ++paintCount;
    }

    int alpha = 255;
    int paintCount = 0;
    std::string payload;
};

class CTestFactory : public orvo::CObject, public virtual graphics::IGraphicElementFactory {
public:
    orvo::P<graphics::CGraphicElement> createElement(const wxString& typeName) override
    {
        // Case is ignored, so "Test-Box" matches too; other names yield null.
        if (typeName.IsSameAs("test-box", false)) {
            return CTestBox::create();
        }
        return nullptr;
    }
};

// Registers the factory once per process.
inline void registerTestFactory()
{
    static bool done = false;
    if (!done) {
        done = true;
        orvo::P<CTestFactory> factory = orvo::createObject<CTestFactory>();
        graphics::registerElementFactory(factory.get());
    }
}

// Counts notifications.
class CCountingListener : public graphics::IGraphicListener {
public:
    void onElementChanged(graphics::CGraphicBase*) override { ++count; }
    int count = 0;
};

} // namespace testkinds
