#pragma once

// The preview's error: a framework error whose type is the name of a
// numbered code.

#include "orvo/Exceptions.h"

#include <cstdint>

class wxString;

namespace vantel {
class IError;
}

namespace vantel::wx::preview {

// Marks the preview's errors.
class IwxPreviewError : public virtual orvo::IBase {};

class CwxPreviewError : public IwxPreviewError, public orvo::CError {
public:
    enum Code : std::int32_t {
        kUndefinedError = 0,
        kVantelErrorCode = 1,
        kInvalidSkinManagerPath = 2,
        kInvalidSkinFile = 3,
        // No name: "undefined code 4".
        kNoAudioFormat = 4,
        kXmlError = 5,
        kCouldNotCreateExtractor = 6,
        kVantelError = 7,
    };

    // The message as text, the code's name as type.
    CwxPreviewError(std::int32_t code, const wxString& message);
    // A plug-in failure: type "VantelError", text "Message: <message>\nString:
    // <string>\nWhat: <what>\nXml: <xml>" with the error object's texts (UTF-8;
    // empty without an object, which may be null). The object is not kept.
    CwxPreviewError(const vantel::IError* error, const wxString& message);
    orvo::P<orvo::CException> clone() const override;

    std::int32_t getCode() const { return m_code; }

    // "undefined code <n>" for numbers without a name.
    static wxString codeName(std::int32_t code);

private:
    std::int32_t m_code;
};

} // namespace vantel::wx::preview
