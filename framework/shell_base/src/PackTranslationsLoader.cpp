/*
 * Turns a map of texts into a binary message catalogue in memory and gives it to wx as the
 * catalogue of one domain; other domains go to the base class and its files. The image is built
 * anew for each load from the entries the loader holds, which do not change after construction.
 */
#include "PackTranslationsLoader.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace wxutil {

namespace {

// Writes the low byte first whatever the machine's byte order. It overwrites four bytes that must
// already exist and does not extend the string.
void putWord(std::string& out, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
}

} // namespace

// Lays out a 28-byte header, the table of originals, the table of translations and then the texts.
// With two usable entries count is 3, so the tables start at 28 and 52 and the texts at 76.
std::string buildMessageCatalogueImage(const PackCatalogue& entries)
{
    // The header entry (empty original) declares the charset.
    std::vector<std::pair<std::string, std::string>> strings;
    strings.emplace_back("", "Content-Type: text/plain; charset=UTF-8\n");
    // The map iterates in byte order and the empty header text sorts first, which gives the sorted
    // originals that a lookup by binary search needs.
    for (const auto& [original, translation] : entries) {
        // An entry without translation is left out, so wx shows the original text. An empty
        // original would clash with the header entry.
        if (!original.empty() && !translation.empty())
            strings.emplace_back(original, translation);
    }
    const std::size_t count = strings.size();
    const std::size_t headerSize = 28;
    const std::size_t originalTable = headerSize;
    const std::size_t translationTable = originalTable + 8 * count;
    std::size_t dataOffset = translationTable + 8 * count;

    std::string image(dataOffset, '\0');
    putWord(image, 0, 0x950412de);
    putWord(image, 4, 0);
    putWord(image, 8, static_cast<std::uint32_t>(count));
    putWord(image, 12, static_cast<std::uint32_t>(originalTable));
    putWord(image, 16, static_cast<std::uint32_t>(translationTable));
    putWord(image, 20, 0); // no hash table
    putWord(image, 24, static_cast<std::uint32_t>(dataOffset));
    // A table slot holds length and offset. The length leaves out the closing zero, and the offset
    // is the image's size before the text is added, so the slot must be filled first.
    auto append = [&](std::size_t table, std::size_t index, const std::string& text) {
        putWord(image, table + 8 * index, static_cast<std::uint32_t>(text.size()));
        putWord(image, table + 8 * index + 4, static_cast<std::uint32_t>(image.size()));
        image += text;
        image += '\0';
    };
    for (std::size_t i = 0; i < count; ++i)
        append(originalTable, i, strings[i].first);
    for (std::size_t i = 0; i < count; ++i)
        append(translationTable, i, strings[i].second);
    return image;
}

CPackTranslationsLoader::CPackTranslationsLoader(const wxString& domain, const wxString& language,
                                                 PackCatalogue entries)
    : m_domain(domain), m_language(language), m_entries(std::move(entries))
{
}

wxMsgCatalog* CPackTranslationsLoader::LoadCatalog(const wxString& domain, const wxString& language)
{
    // For the loader's own domain the requested language is not looked at: the same entries are
    // served for whichever one wx picks.
    if (domain != m_domain)
        return wxFileTranslationsLoader::LoadCatalog(domain, language);
    const std::string image = buildMessageCatalogueImage(m_entries);
    wxCharBuffer data(image.size());
    // Copied by size, because the image contains zero bytes.
    std::memcpy(data.data(), image.data(), image.size());
    return wxMsgCatalog::CreateFromData(data, domain);
}

wxArrayString CPackTranslationsLoader::GetAvailableTranslations(const wxString& domain) const
{
    if (domain != m_domain)
        return wxFileTranslationsLoader::GetAvailableTranslations(domain);
    wxArrayString languages;
    languages.Add(m_language);
    // "de_DE" also offers "de". A name without an underscore is listed twice.
    languages.Add(m_language.BeforeFirst('_'));
    return languages;
}

} // namespace wxutil
