/*
 * Describes language packs and picks and loads the one that fits a wanted language. A
 * CLanguageInfo reads just a pack's header data, while CLocalePacks collects the infos of a
 * folder's packs for one module. findBestPack then gives an index into that list, and loadPack
 * reads that file again, this time with its strings, and passes them to a localizer. The last
 * functions turn wx language numbers into the lower-case, hyphenated codes that packs are compared
 * with.
 */
#include "wxutil/LanguageInfo.h"

#include "chf/ChunkError.h"
#include "chf/MemoryStream.h"
#include "chf/ResourceFile.h"
#include "orvo/Exceptions.h"
#include "wxutil/IsoTables.h"
#include "wxutil/WxString.h"

#include <wx/intl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace wxutil {

namespace {

wxString wideText(const char16_t* text)
{
    return toWxString(orvo::String::fromUTF16Text(text ? text : u""));
}

// A code part as Latin-1 for the ISO tables; other characters become '?',
// which no table row holds.
std::string toLatin1(const std::u16string& text)
{
    std::string out;
    for (char16_t unit : text)
        out += unit < 0x100 ? static_cast<char>(unit) : '?';
    return out;
}

wxString utf8Name(const char* text)
{
    return toWxString(orvo::String::fromUTF8(text, -1));
}

// Packs are small: each is read in one go and parsed from memory, which
// spares the reader's many small reads and seeks on the file.
constexpr std::uintmax_t kLargestPack = 64u << 20;

// Throws CChunkError when the size cannot be determined, exceeds 64 MiB or the bytes cannot all be
// read; what the parser throws passes through. withStrings chooses between the whole file and the
// header data alone.
void readPack(const wxString& path, bool withStrings, chf::CResourceFile& file)
{
    const std::filesystem::path name(path.utf8_string());
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(name, error);
    if (error || size > kLargestPack)
        throw chf::CChunkError("unreadable language pack " + name.string());
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::ifstream in(name, std::ios::binary);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw chf::CChunkError("unreadable language pack " + name.string());
    chf::Ref<chf::CMemoryStream> stream = chf::CMemoryStream::create(bytes);
    if (withStrings)
        file.read(*stream);
    else
        file.readInfo(*stream);
}

} // namespace

CLanguageInfo::CLanguageInfo(const wxString& path) : m_path(path)
{
    chf::CResourceFile file;
    readPack(path, false, file);
    m_moduleName = wideText(file.getHeaderTextA());
    // The code text can be null; it then parses as an empty code and is shown as an empty text.
    const char16_t* codeText = file.getLanguageHeader().codeText.get();
    m_code.parse(codeText ? std::u16string(codeText) : std::u16string());
    m_codeText = wideText(codeText);
    // For "pt-br" the language table is asked for "pt" and, below, the country table for "br". A
    // part found in no table leaves its name unset and does not reject the pack.
    const int language = findIsoLanguage(toLatin1(m_code.getFirstPart()).c_str());
    if (language >= 0)
        m_languageName = utf8Name(isoLanguageName(language));
    if (m_code.getPartCount() > 1) {
        const int country = findIsoCountry(toLatin1(m_code.getPart(1)).c_str());
        if (country >= 0)
            m_countryName = utf8Name(isoCountryName(country));
    }
    m_headerTextC = wideText(file.getHeaderTextC());
    m_headerTextD = wideText(file.getHeaderTextD());
    m_headerTextB = wideText(file.getHeaderTextB());
}

orvo::P<CLanguageInfo> createLanguageInfo(const wxString& path)
{
    return orvo::createObject<CLanguageInfo>(path);
}

CLocalePacks::CLocalePacks(const wxString& folder, const wxString& prefix, const wxString& moduleName)
    : m_moduleName(moduleName)
{
    namespace fs = std::filesystem;
    const std::string wantedPrefix = prefix.utf8_string();
    const std::string suffix = ".kvoLang";
    std::vector<fs::path> files;
    std::error_code error;
    // A folder that cannot be opened sets the error and ends the loop before its first pass, which
    // leaves the list empty.
    for (fs::directory_iterator it(fs::path(folder.utf8_string()), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The length test comes first: it keeps the subtraction for the suffix from wrapping below
        // zero and stops prefix and suffix from sharing characters.
        if (name.size() < wantedPrefix.size() + suffix.size() ||
            name.compare(0, wantedPrefix.size(), wantedPrefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::error_code kindError;
        if (it->is_regular_file(kindError))
            files.push_back(it->path());
    }
    // The directory's order is unspecified here, and it decides ties.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    for (const fs::path& file : files) {
        orvo::P<CLanguageInfo> info;
        try {
            info = createLanguageInfo(wxString::FromUTF8(file.string()));
        } catch (const chf::CChunkError&) {
            // One unreadable pack is left out and the remaining files are still tried.
            continue;
        } catch (const orvo::CException&) {
            continue;
        }
        // An empty module name accepts the packs of every module; otherwise the names must agree
        // in case too.
        if (moduleName.empty() || info->getModuleName() == moduleName)
            m_packs.push_back(info);
    }
}

// Gives the index of the pack sharing the most parts with the code, or -1 when none shares any. On
// a tie the pack with fewer parts wins: if "de-ch" and "de" each share one part with the wanted
// code, "de" is taken. If the part counts are equal as well, the earlier file name stays.
int CLocalePacks::findBestPack(const wxString& code) const
{
    CLanguageCode wanted(toUtf16(code));
    int best = -1;
    int bestCount = 0;
    for (std::size_t i = 0; i < m_packs.size(); ++i) {
        const CLanguageCode& candidate = m_packs[i]->getCode();
        const int common = wanted.countCommonParts(candidate);
        if (common < 1 || common < bestCount)
            continue;
        // m_packs[best] is valid here: bestCount is 0 until a pack has been chosen, and common is
        // at least 1.
        if (common == bestCount && candidate.getPartCount() >= m_packs[best]->getCode().getPartCount())
            continue;
        best = static_cast<int>(i);
        bestCount = common;
    }
    return best;
}

bool CLocalePacks::loadPack(int index, orvo::IStringLocalizer* localizer) const
{
    // -1 is findBestPack's answer for no match. Loading nothing then counts as success, and the
    // localizer may even be null.
    if (index == -1)
        return true;
    if (index < 0 || index >= getCount() || !localizer)
        return false;
    chf::CResourceFile file;
    try {
        // The whole pack is parsed before the first setText, so a file that fails to read leaves
        // the localizer untouched.
        readPack(m_packs[static_cast<std::size_t>(index)]->getPath(), true, file);
    } catch (const chf::CChunkError&) {
        return false;
    } catch (const orvo::CException&) {
        return false;
    }
    // Keys are unique within a pack.
    chf::CResourceFile::CStringIterator it(file.getStringTable());
    while (it.next()) {
        const auto& entry = it.getEntry();
        if (entry.key.isAbsent())
            continue;
        // An entry with a key but no text is stored as an empty text, unlike one without a key,
        // which is skipped.
        const char16_t* text = entry.text.get();
        localizer->setText(orvo::String::fromUTF16Text(entry.key.get()),
                           orvo::String::fromUTF16Text(text ? text : u""));
    }
    return true;
}

orvo::P<CLocalePacks> createLocalePacks(const wxString& folder, const wxString& prefix,
                                        const wxString& moduleName)
{
    return orvo::createObject<CLocalePacks>(folder, prefix, moduleName);
}

CLanguageCode languageCodeForWxLanguage(int language)
{
    wxString name;
    // Both special numbers name no concrete language, so they skip the lookup and end at "en-us",
    // as does a number for which wx has no name.
    if (language != wxLANGUAGE_UNKNOWN && language != wxLANGUAGE_DEFAULT)
        name = wxLocale::GetLanguageCanonicalName(language);
    if (name.empty())
        return CLanguageCode(u"en-us");
    // "pt_BR" becomes "pt-br".
    name.MakeLower();
    name.Replace("_", "-");
    return CLanguageCode(toUtf16(name));
}

CLanguageCode getSystemLanguageCode()
{
    return languageCodeForWxLanguage(wxLocale::GetSystemLanguage());
}

} // namespace wxutil
