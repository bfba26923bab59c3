#pragma once

// An error the disc-authoring plug-in reported: the application's error
// interface over the plug-in's error object, which it holds (possibly null).

#include "halv/Error.h"
#include "orvo/SmartPointers.h"
#include "vantel/Error.h"

namespace halv {

class CVantelError : public IError {
public:
    explicit CVantelError(orvo::P<vantel::IError> error);
    CVantelError(const CVantelError& other) = default;
    CVantelError& operator=(const CVantelError& other) = default;
    virtual ~CVantelError() = default;

    void destroy() override;
    // 0 and null texts without an error object.
    std::int32_t getCode() const override;
    const char* getString() const override;
    const char* getWhat() const override;
    const char* getXML() const override;

    const orvo::P<vantel::IError>& getError() const { return m_error; }

private:
    orvo::P<vantel::IError> m_error;
};

} // namespace halv
