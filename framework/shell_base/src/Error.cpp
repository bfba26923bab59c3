/*
 * Keeps an error as a numeric kind and C strings that the object owns. copyText makes each copy
 * with new[], matching the delete[] calls in the destructor, and passes null through as null. The
 * kind's name is looked up once at construction and then travels with the copies.
 */
#include "halv/Error.h"

#include <wx/string.h>

#include <cstring>

namespace halv {

namespace {

char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    // The extra byte is the terminator, which the memcpy of length + 1 bytes brings along.
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

const char* CError::kindName(std::int32_t kind)
{
    switch (kind) {
    case kFileNotFoundError:
        return "FileNotFoundError";
    case kJuxError:
        return "Halvern_JUXError";
    case kInternalError:
        return "InternalError";
    case kMissingPlugin:
        return "MissingPlugin";
    case kMissingResource:
        return "MissingResource";
    case kAnimationMissing:
        return "AnimationMissing";
    case kAnimationError:
        return "AnimationError";
    case kXMLError:
        return "XMLError";
    case kFileNotReadable:
        return "FileNotReadable";
    case kFreeImageError:
        return "FreeImageError";
    case kProjectXmlError:
        return "ProjectXmlError";
    case kTarvelError:
        return "TarvelError";
    case kCouldNotCreateDirectory:
        return "CouldNotCreateDirectory";
    default:
        return "unknown";
    }
}

CError::CError() = default;

// The buffer behind utf8_str() ends with this initializer, so the text has to be copied. The kind
// name is a literal but is copied too, because the destructor frees it.
CError::CError(std::int32_t kind, const wxString& message)
    : m_kind(kind), m_message(copyText(message.utf8_str().data())), m_kindName(copyText(kindName(kind)))
{
}

CError::CError(const CError& other)
    : m_kind(other.m_kind), m_message(copyText(other.m_message)), m_kindName(copyText(other.m_kindName)),
      m_xml(copyText(other.m_xml))
{
}

CError& CError::operator=(const CError& other)
{
    if (this != &other) {
        // Allocation happens in the local copy, so a failing new[] leaves this object unchanged.
        // After the swaps the copy holds the old strings and frees them.
        CError copy(other);
        std::swap(m_kind, copy.m_kind);
        std::swap(m_message, copy.m_message);
        std::swap(m_kindName, copy.m_kindName);
        std::swap(m_xml, copy.m_xml);
    }
    return *this;
}

CError::~CError()
{
    delete[] m_message;
    delete[] m_kindName;
    delete[] m_xml;
}

void CError::destroy()
{
    // The object must have come from new and must not be touched after this call.
    delete this;
}

} // namespace halv
