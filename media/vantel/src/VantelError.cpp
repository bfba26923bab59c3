/*
 * Presents a plug-in error object to the halv side by forwarding each getter to it; with no object
 * held, the code is 0 and the texts are null, so callers must check them.
 */
#include "halv/VantelError.h"

#include <utility>

namespace halv {

CVantelError::CVantelError(orvo::P<vantel::IError> error) : m_error(std::move(error)) {}

void CVantelError::destroy()
{
    delete this;
}

std::int32_t CVantelError::getCode() const
{
    return m_error ? m_error->getCode() : 0;
}

const char* CVantelError::getString() const
{
    return m_error ? m_error->getString() : nullptr;
}

const char* CVantelError::getWhat() const
{
    return m_error ? m_error->getWhat() : nullptr;
}

const char* CVantelError::getXML() const
{
    return m_error ? m_error->getXML() : nullptr;
}

} // namespace halv
