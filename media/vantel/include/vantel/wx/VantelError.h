#pragma once

// A failure the disc-authoring plug-in reported to the process-wide binding:
// a framework error with empty type and text that holds the plug-in's error
// object (possibly none). Copies share that object; it is released once,
// with the last copy.

#include "orvo/Exceptions.h"
#include "vantel/Error.h"

#include <string>

namespace vantel::wx::handler {

class CVantelError : public orvo::CError {
public:
    explicit CVantelError(orvo::P<vantel::IError> error, std::string text = std::string());
    orvo::P<orvo::CException> clone() const override;

    // The error's detail and XML (UTF-8); null without an error object.
    const char* getWhat() const;
    const char* getXML() const;
    // The error's message, or the own text without an error object.
    const char* getMessage() const;

    const orvo::P<vantel::IError>& getError() const { return m_error; }

private:
    orvo::P<vantel::IError> m_error;
    std::string m_text;
};

} // namespace vantel::wx::handler
