/*
 * Serialises a LanguagePack into the bytes of a "URESFILE" chunk file and returns them as a
 * string. The chunks go through one ChunkBuilder, header first and string table last, with an
 * end() for each begin(). The order of the put calls is the file format: CResourceFile reads the
 * same fields in the same order.
 */
#include "ChunkBuilder.h"
#include "LanguagePack.h"

#include <limits>

namespace langpack {

std::string writeLanguagePack(const LanguagePack& pack)
{
    // Counts are stored as signed 32-bit integers, so this must pass before the casts below.
    if (pack.extras.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
        pack.entries.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("too many entries for a language pack");

    ChunkBuilder file("URESFILE");
    // The reader looks for "lang" only before any chunk other than "RSID".
    file.begin("lang");
    file.putText(pack.code);
    file.putText(pack.textC);
    file.putText(pack.textD);
    file.end();

    file.begin("apid");
    file.putText(pack.module);
    file.putText(pack.application);
    file.end();

    if (pack.comment) {
        file.begin("cmnt");
        file.putText(*pack.comment);
        file.end();
    }
    if (!pack.extras.empty()) {
        file.begin("xdid");
        file.putInt32(static_cast<int32_t>(pack.extras.size()));
        for (const auto& [key, value] : pack.extras) {
            file.putText(key);
            file.putText(value);
        }
        file.end();
    }
    if (pack.version) {
        file.begin("vers");
        file.putInt32(*pack.version);
        file.end();
    }

    file.begin("STMP");
    // "data" is nested in "STMP", so the first of the two end() calls closes "data".
    file.begin("data");
    file.putInt32(static_cast<int32_t>(pack.entries.size()));
    for (const Entry& entry : pack.entries) {
        // An entry is five items, and readStringTable takes exactly these: value, key, text and
        // two further texts.
        file.putInt32(0);
        file.putText(entry.key);
        file.putText(entry.text);
        file.putAbsentText();
        file.putAbsentText();
    }
    file.end();
    file.end();
    return file.finish();
}

} // namespace langpack
