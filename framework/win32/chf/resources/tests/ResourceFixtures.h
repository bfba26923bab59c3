/*
 * Shared helpers that turn plain values into pack bytes and read results back as standard strings,
 * so the tests can compare them directly. Tests write a table with putStringTable, load it with
 * readResources and list it with entriesOf.
 */
#pragma once

#include "ChunkBuilder.h"
#include "LanguagePack.h"
#include "chf/MemoryStream.h"
#include "chf/ResourceFile.h"

#include <string>
#include <vector>

namespace chf::test {

// Shifts the unsigned value, so negative numbers give their two's complement bytes: -2 becomes FE
// FF FF FF.
inline std::string le32(int32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i)));
    return bytes;
}

// Absent and empty both give ""; use isAbsent where the difference matters.
inline std::u16string textOf(const CWideText& text)
{
    return text.isAbsent() ? std::u16string() : std::u16string(text.get(), text.getLength());
}

// A "STMP" chunk with one "data" table of key/text entries.
inline void putStringTable(langpack::ChunkBuilder& file,
                           const std::vector<std::pair<std::u16string, std::u16string>>& entries)
{
    file.begin("STMP");
    file.begin("data");
    file.putInt32(static_cast<int32_t>(entries.size()));
    for (const auto& [key, text] : entries) {
        // Entry layout: a number, then four texts, of which the tests fill the key and the text.
        file.putInt32(7);
        file.putText(key);
        file.putText(text);
        file.putAbsentText();
        file.putAbsentText();
    }
    file.end();
    file.end();
}

// The table's entries in iteration order.
inline std::vector<std::pair<std::u16string, std::u16string>> entriesOf(const CResourceFile& resources)
{
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    CResourceFile::CStringIterator it(resources.getStringTable());
    // next must succeed before the first getKey.
    while (it.next())
        entries.emplace_back(textOf(it.getKey()), textOf(it.getText()));
    return entries;
}

// A CChunkError passes through to the caller, and resources then holds what was read before it.
inline void readResources(CResourceFile& resources, const std::string& bytes)
{
    auto stream = CMemoryStream::create(bytes);
    resources.read(*stream);
}

} // namespace chf::test
