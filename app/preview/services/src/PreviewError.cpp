#include "vantel/wx/preview/PreviewError.h"

#include "wxutil/WxString.h"

#include <wx/string.h>

namespace vantel::wx::preview {

CwxPreviewError::CwxPreviewError(std::int32_t code, const wxString& message)
    : orvo::CError(wxutil::fromWxString(message), wxutil::fromWxString(codeName(code))), m_code(code)
{
}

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
