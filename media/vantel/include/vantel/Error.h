#pragma once

// The disc-authoring plug-in's error object seen from C++: code, message,
// what failed, an additional code and the same as XML. Texts are UTF-8 and
// live as long as the object (null when the plug-in gives none).

#include "orvo/Object.h"

#include <cstdint>

namespace vantel {

class IError : public virtual orvo::IBase {
public:
    virtual std::int32_t getCode() const = 0;
    virtual const char* getString() const = 0;
    virtual const char* getWhat() const = 0;
    virtual std::int32_t getAdditionalCode() const = 0;
    virtual const char* getXML() const = 0;
};

} // namespace vantel
