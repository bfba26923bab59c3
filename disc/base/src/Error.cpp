/*
 * Builds the disc errors on the framework's error class and clones each as its own type.
 */
#include "yrk/filesystem/Error.h"

namespace yrk::filesystem {

CError::CError(const orvo::String& text, const orvo::String& type) : orvo::CError(text, type) {}

orvo::P<orvo::CException> CError::clone() const
{
    return orvo::P<orvo::CException>(new CError(*this), orvo::takeOver);
}

CEncodeError::CEncodeError(const orvo::String& text, const orvo::String& infileId, const orvo::String& type)
    : CError(text, type), m_infileId(infileId)
{
}

// Without this override a clone would be a plain CError and lose the infile id.
orvo::P<orvo::CException> CEncodeError::clone() const
{
    return orvo::P<orvo::CException>(new CEncodeError(*this), orvo::takeOver);
}

} // namespace yrk::filesystem
