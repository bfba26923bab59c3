/*
 * Builds the preview's errors from a numeric code or a plug-in error object. Both ways end in the
 * constructor that takes a code, which turns the number into the framework error's type text
 * through codeName and keeps the number itself.
 */
#include "vantel/wx/preview/PreviewError.h"

#include "vantel/Error.h"
#include "wxutil/WxString.h"

#include <wx/string.h>

namespace vantel::wx::preview {

CwxPreviewError::CwxPreviewError(std::int32_t code, const wxString& message)
    : orvo::CError(wxutil::fromWxString(message), wxutil::fromWxString(codeName(code))), m_code(code)
{
}

namespace {

// Turns a null text into an empty string, so absent plug-in texts need no check by the caller.
wxString utf8(const char* text)
{
    return text ? wxString::FromUTF8(text) : wxString();
}

// The four labels are written even when error is null; the last three then have nothing after
// them.
wxString pluginErrorText(const vantel::IError* error, const wxString& message)
{
    return "Message: " + message + "\nString: " + utf8(error ? error->getString() : nullptr) +
           "\nWhat: " + utf8(error ? error->getWhat() : nullptr) +
           "\nXml: " + utf8(error ? error->getXML() : nullptr);
}

} // namespace

CwxPreviewError::CwxPreviewError(const vantel::IError* error, const wxString& message)
    : CwxPreviewError(kVantelError, pluginErrorText(error, message))
{
}

// Copies the object as a CwxPreviewError, so code, type and message survive when it is held as a
// CException.
orvo::P<orvo::CException> CwxPreviewError::clone() const
{
    return orvo::createObject<CwxPreviewError>(*this);
}

wxString CwxPreviewError::codeName(std::int32_t code)
{
    switch (code) {
    case kUndefinedError:
        return "undefinedError";
    case kVantelErrorCode:
        // Differs from the name of code 7 only in its capitals, so type texts must be compared
        // with case.
        return "vantelerror";
    case kInvalidSkinManagerPath:
        return "invalidSkinManagerPath";
    case kInvalidSkinFile:
        return "invalidSkinFile";
    case kXmlError:
        return "XMLError";
    case kCouldNotCreateExtractor:
        return "CouldNotCreateExtractor";
    case kVantelError:
        return "VantelError";
    default:
        return wxString::Format("undefined code %d", static_cast<int>(code));
    }
}

} // namespace vantel::wx::preview
