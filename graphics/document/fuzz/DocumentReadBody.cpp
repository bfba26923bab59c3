/*
 * Parses a byte buffer as XML, reads its root into a new graphic document and writes that document
 * out again, reporting only whether all of it succeeded. The probe element is registered first, so
 * that input naming it reaches the store's readers for rich text, pictures and memory blocks.
 * Unparsable input and framework exceptions both end as false.
 */
#include "DocumentReadBody.h"

#include "graphics/Base64Resources.h"
#include "graphics/GraphicContainer.h"
#include "orvo/Exceptions.h"
#include "wxutil/XmlLoader.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/xml/xml.h>

namespace graphics::fuzz {

namespace {

class CProbe : public CGraphicElement {
public:
    orvo::P<CGraphicElement> clone() const override { return orvo::createObject<CProbe>(); }
    std::int32_t getType() const override { return kTypeImage; }
    wxString getTypeName() const override { return "fuzz-probe"; }
    void readXml(wxXmlNode* node, IResourceInputStore* store) override
    {
        readXmlAttributes(node, store);
        // A null result is an ordinary outcome for each of these reads; what does come back is
        // used once.
        if (auto text = store->readRichText(node, "richtext")) {
            text->GetText();
        }
        wxFileName fileName;
        if (auto bitmap = store->readImageReference(node, "image", fileName, nullptr)) {
            bitmap->GetWidth();
        }
        if (auto block = store->readMemory(node, "memory")) {
            block->getSize();
        }
    }
};

class CProbeFactory : public orvo::CObject, public virtual IGraphicElementFactory {
public:
    orvo::P<CGraphicElement> createElement(const wxString& typeName) override
    {
        // The false makes the comparison ignore case.
        if (typeName.IsSameAs("fuzz-probe", false)) {
            return orvo::createObject<CProbe>();
        }
        return nullptr;
    }
};

} // namespace

void registerProbeFactory()
{
    static bool done = false;
    // Both read functions call this for every input, so the flag keeps the factory from being
    // registered again.
    if (!done) {
        done = true;
        orvo::P<CProbeFactory> factory = orvo::createObject<CProbeFactory>();
        registerElementFactory(factory.get());
    }
}

bool readDocumentBytes(const std::uint8_t* data, std::size_t size)
{
    registerProbeFactory();
    // Silences wx's log messages until the function returns.
    wxLogNull quiet;
    wxXmlDocument xml;
    if (!wxutil::loadXml(xml, reinterpret_cast<const char*>(data), size) || !xml.GetRoot()) {
        return false;
    }
    try {
        orvo::P<CGraphicDocument> document = CGraphicDocument::create();
        orvo::P<CBase64Resources> store = CBase64Resources::create();
        document->readXml(xml.GetRoot(), store.get());
        document->getBoundingBox();
        // What was read writes back out.
        wxXmlNode out(wxXML_ELEMENT_NODE, "doc");
        // Writing gets a new store, because one store serves a single read or a single write.
        orvo::P<CBase64Resources> writer = CBase64Resources::create();
        document->writeXml(&out, writer.get());
        return true;
    } catch (const orvo::CException&) {
        return false;
    }
}

} // namespace graphics::fuzz
