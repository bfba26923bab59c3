/*
 * Wraps the plug-in's C error object as an IError by passing calls through its function table.
 * adoptPluginError is the way in for a pointer that may be null, and the wrapper then owns one
 * reference until it is destroyed.
 */
#include "PluginError.h"

#include "orvo/String.h"
#include "vantel/vantel.h"

namespace vantel {

CPluginError::CPluginError(VantelError* error) : m_error(error) {}

CPluginError::~CPluginError()
{
    // Gives back the reference taken over in the constructor; m_error is not tested here.
    m_error->functions->release(m_error);
}

std::int32_t CPluginError::getCode() const
{
    return m_error->functions->getCode(m_error);
}

const char* CPluginError::getString() const
{
    return m_error->functions->getString(m_error);
}

const char* CPluginError::getWhat() const
{
    return m_error->functions->getWhat(m_error);
}

std::int32_t CPluginError::getAdditionalCode() const
{
    return m_error->functions->getAdditionalCode(m_error);
}

const char* CPluginError::getXML() const
{
    return m_error->functions->getXML(m_error);
}

} // namespace vantel

namespace vantel {

orvo::P<IError> adoptPluginError(VantelError* error)
{
    if (!error)
        return orvo::P<IError>();
    return orvo::P<IError>(new CPluginError(error), orvo::takeOver);
}

} // namespace vantel
