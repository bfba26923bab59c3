/*
 * Holds the conversions the data-object code relies on: clipboard format ids from names, the
 * 12-byte object reference block, comparison of FORMATETCs and UTF-16 units from Strings. The
 * functions keep no state of their own; registered names live in Windows.
 */
#include "TransferFormats.h"

#include "orvo/URI.h"
#include "winapi/kernel32/system.h"

#include <cstring>

namespace orvo::win32::transfer {

// Writes the low byte first whatever the host's byte order: process id 0x1234 becomes 34 12 00 00.
// The block must hold kObjectBlockSize bytes.
void writeObjectReference(unsigned char* block, const ObjectReference& reference)
{
    for (int i = 0; i < 4; ++i) {
        block[i] = static_cast<unsigned char>(reference.processId >> (8 * i));
    }
    for (int i = 0; i < 8; ++i) {
        block[4 + i] = static_cast<unsigned char>(reference.token >> (8 * i));
    }
}

ObjectReference readObjectReference(const unsigned char* block)
{
    ObjectReference reference;
    for (int i = 0; i < 4; ++i) {
        // Widened before the shift, since a byte would otherwise be shifted as a signed int. The
        // OR relies on the zero defaults of ObjectReference.
        reference.processId |= static_cast<std::uint32_t>(block[i]) << (8 * i);
    }
    for (int i = 0; i < 8; ++i) {
        reference.token |= static_cast<std::uint64_t>(block[4 + i]) << (8 * i);
    }
    return reference;
}

std::u16string objectFormatName(const String& contentType, const String& formatName)
{
    return std::u16string(kObjectFormatPrefix) + u"contentType=" + unitsOf(CURI::escape(contentType)) +
           u"&format=" + unitsOf(CURI::escape(formatName));
}

winapi::CLIPFORMAT registerFormat(const std::u16string& name)
{
    // Registering a known name again returns the same id, so callers need not cache it.
    return static_cast<winapi::CLIPFORMAT>(winapi::RegisterClipboardFormatW(name.c_str()));
}

winapi::CLIPFORMAT urlFormat()
{
    return registerFormat(kURLFormatName);
}

std::uint32_t currentProcessId()
{
    return winapi::GetCurrentProcessId();
}

bool sameDescription(const winapi::FORMATETC& a, const winapi::FORMATETC& b)
{
    if (a.cfFormat != b.cfFormat || a.dwAspect != b.dwAspect || a.lindex != b.lindex || a.tymed != b.tymed) {
        return false;
    }
    if (!a.ptd || !b.ptd) {
        return !a.ptd && !b.ptd;
    }
    // Sizes are compared first, so memcmp stays within both blocks.
    return a.ptd->tdSize == b.ptd->tdSize && std::memcmp(a.ptd, b.ptd, a.ptd->tdSize) == 0;
}

std::u16string unitsOf(const String& text)
{
    if (text->isNull()) {
        return {};
    }
    const String units = text.toUTF16();
    // getDataSize counts bytes, hence the halving.
    return std::u16string(static_cast<const char16_t*>(units->getData()),
                          static_cast<std::size_t>(units->getDataSize()) / 2);
}

} // namespace orvo::win32::transfer
