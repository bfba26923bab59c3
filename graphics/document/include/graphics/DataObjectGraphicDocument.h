#pragma once

// The graphic document package, the clipboard's own format
// "corvanta.graphics.graphic-document": a zip archive with one entry per
// resource (pictures always png, or ico when they came from an icon file)
// and, last, "graphic-document.xml" (UTF-8, root "project") holding the
// container's XML. The bytes are outside input: reading refuses what does not
// fit and never throws for damaged data.

#include <wx/dataobj.h>

#include <cstdint>
#include <vector>

namespace graphics {

class CGraphicContainer;

class CDataObjectGraphicDocument : public wxCustomDataObject {
public:
    static const char* const kFormatId;

    CDataObjectGraphicDocument();

    // Builds the package of the container and makes it the object's data.
    void writeDocument(CGraphicContainer& container);
    // False when the data holds no "graphic-document.xml" entry; true when it
    // does, also when its XML does not load (the container is then left as
    // it was). Errors of the document reader propagate.
    bool readDocument(CGraphicContainer& container);

    // The package of a container as bytes, and the reading of such bytes;
    // the data object's operations are these over its data.
    static std::vector<std::uint8_t> writePackage(CGraphicContainer& container);
    static bool readPackage(const void* bytes, std::size_t count, CGraphicContainer& container);
};

} // namespace graphics
