#pragma once

// vantel::IError over the plug-in's C error object.

#include "orvo/SmartPointers.h"
#include "vantel/Error.h"

struct VantelError;

namespace vantel {

class CPluginError : public orvo::CObject, public IError {
public:
    // Takes over the object's reference; must not be null.
    explicit CPluginError(VantelError* error);
    ~CPluginError() override;
    CPluginError(const CPluginError&) = delete;
    CPluginError& operator=(const CPluginError&) = delete;

    std::int32_t getCode() const override;
    const char* getString() const override;
    const char* getWhat() const override;
    std::int32_t getAdditionalCode() const override;
    const char* getXML() const override;

private:
    VantelError* m_error;
};

} // namespace vantel

namespace vantel {

// The plug-in's error as a vantel::IError, taking over its reference; none
// for null.
orvo::P<IError> adoptPluginError(VantelError* error);

} // namespace vantel
