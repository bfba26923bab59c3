#pragma once

// Data put on the clipboard or dragged: one content type and named formats,
// each giving an object.

#include "orvo/Enumerators.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

namespace orvo {

class IMultiFormatData : public virtual IBase {
public:
    // Content types and format names.
    static constexpr char kContentTypeURI[] = "uri";                   // one address
    static constexpr char kContentTypeMultipleURIs[] = "multipleURIs"; // a list of addresses
    static constexpr char kFormatString[] = "string";                  // a text
    static constexpr char kFormatStringEnum[] = "stringEnum";          // an IConstEnum of texts

    virtual String getContentType() = 0;
    virtual bool hasFormat(const String& format) = 0;
    // The format names (texts), in their order.
    virtual P<IConstEnum> getFormats() = 0;
    // The object for the format, or null.
    virtual P<IBase> getData(const String& format) = 0;
    // As getData; the name is released afterwards.
    virtual P<IBase> getDataTakingName(P<IString> format) = 0;
};

} // namespace orvo
