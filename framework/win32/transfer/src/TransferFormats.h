#pragma once

// What both data-object adapters share: the Windows formats, the layout of the
// in-process object format, and text helpers.

#include "orvo/String.h"
#include "winapi/ole32/dataobject.h"

#include <cstdint>
#include <string>

namespace orvo::win32::transfer {

// The registered name of the in-process object format begins with this.
inline constexpr char16_t kObjectFormatPrefix[] = u"orvo.objectPtr:";
inline constexpr char16_t kURLFormatName[] = u"UniformResourceLocatorW";

// The in-process object format's block: the process id, then the token.
inline constexpr std::size_t kObjectBlockSize = 4 + 8;

struct ObjectReference {
    std::uint32_t processId = 0;
    std::uint64_t token = 0;
};

void writeObjectReference(unsigned char* block, const ObjectReference& reference);
ObjectReference readObjectReference(const unsigned char* block);

// "orvo.objectPtr:contentType=" + the escaped content type + "&format=" + the
// escaped format name.
std::u16string objectFormatName(const String& contentType, const String& formatName);
winapi::CLIPFORMAT registerFormat(const std::u16string& name);
winapi::CLIPFORMAT urlFormat();

// The id written into and expected in object blocks.
std::uint32_t currentProcessId();

// Same format, aspect, index and medium, and target devices both absent or of
// the same bytes.
bool sameDescription(const winapi::FORMATETC& a, const winapi::FORMATETC& b);

// The UTF-16 code units of a text; empty for the null String.
std::u16string unitsOf(const String& text);

} // namespace orvo::win32::transfer
