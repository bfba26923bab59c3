/*
 * Builds the disc-menu error; clone() copies the whole object, so the copy keeps its own class.
 */
#include "yrk/discmenuxml/DiscMenuError.h"

namespace yrk::discmenuxml {

CDiscMenuError::CDiscMenuError(const orvo::String& text, const orvo::String& type) : orvo::CError(text, type)
{
}

orvo::P<orvo::CException> CDiscMenuError::clone() const
{
    return orvo::P<orvo::CException>(new CDiscMenuError(*this), orvo::takeOver);
}

} // namespace yrk::discmenuxml
