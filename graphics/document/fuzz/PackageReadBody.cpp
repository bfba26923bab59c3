/*
 * Reads a document package from bytes, measures the document and packs it again, turning framework
 * exceptions into false.
 */
#include "PackageReadBody.h"

#include "DocumentReadBody.h"
#include "graphics/DataObjectGraphicDocument.h"
#include "graphics/GraphicContainer.h"
#include "orvo/Exceptions.h"

#include <wx/log.h>

namespace graphics::fuzz {

bool readPackageBytes(const std::uint8_t* data, std::size_t size)
{
    // The package's XML may name the probe element, so its factory must be known before reading
    // starts.
    registerProbeFactory();
    wxLogNull quiet;
    try {
        orvo::P<CGraphicDocument> document = CGraphicDocument::create();
        if (!CDataObjectGraphicDocument::readPackage(data, size, *document)) {
            return false;
        }
        document->getBoundingBox();
        CDataObjectGraphicDocument::writePackage(*document);
        return true;
    } catch (const orvo::CException&) {
        return false;
    }
}

} // namespace graphics::fuzz
