#pragma once

// wxutil::CWXError: the framework error raised with a wx text by the
// graphics library's name-to-value lookups and checks.

#include "orvo/Exceptions.h"

#include <wx/string.h>

namespace wxutil {

class CWXError : public orvo::CError {
public:
    explicit CWXError(const wxString& message);
    orvo::P<orvo::CException> clone() const override;
    const wxString& getMessage() const { return m_message; }

private:
    wxString m_message;
};

} // namespace wxutil
