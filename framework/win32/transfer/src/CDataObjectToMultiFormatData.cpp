/*
 * Takes a snapshot of a data object's global-memory formats as named objects under one content
 * type. During construction, read() walks the offered formats, copies each block and hands it to
 * readMedium, which recognises the format and parses the bytes. Results go through add(), which
 * keeps a table for lookup and a list for the order of names. The getters use only these two and
 * the content type, so they never ask the data object again. Because the first content type wins,
 * the order in which the source lists its formats matters.
 */
#include "orvo/win32/CDataObjectToMultiFormatData.h"

#include "TransferFormats.h"
#include "TransferObjectTable.h"
#include "orvo/Exceptions.h"
#include "orvo/Pathes.h"
#include "winapi/kernel32/memory.h"

#include <cstring>
#include <vector>

namespace orvo::win32 {

using namespace winapi;
using transfer::unitsOf;

namespace {

// Zero bytes after a copied block, so that texts in it always end.
constexpr std::size_t kPadding = 10;

String textOf(const std::u16string& units)
{
    return String::fromUTF16(units.data(), static_cast<int>(units.size()));
}

bool startsWith(const std::u16string& text, std::u16string_view prefix, std::size_t from = 0)
{
    // The length test comes first because substr throws when its start lies past the end.
    return text.size() >= from + prefix.size() &&
           std::u16string_view(text).substr(from, prefix.size()) == prefix;
}

// The NUL-terminated UTF-16 text at the offset; the block must end in
// padding so that the text ends within it.
std::u16string wideTextAt(const unsigned char* bytes, std::size_t size, std::size_t& offset)
{
    std::u16string text;
    while (offset + 2 <= size) {
        // Low byte first: the bytes 0xAC 0x20 give the unit 0x20AC.
        const auto unit = static_cast<char16_t>(bytes[offset] | bytes[offset + 1] << 8);
        // Advanced before the test for zero, so the terminator is consumed and the next call
        // starts at the following text.
        offset += 2;
        if (unit == 0) {
            break;
        }
        text += unit;
    }
    return text;
}

// The NUL-terminated code-page (one byte per character) text at the offset.
std::u16string narrowTextAt(const unsigned char* bytes, std::size_t size, std::size_t& offset)
{
    std::u16string text;
    while (offset < size) {
        const unsigned char byte = bytes[offset++];
        if (byte == 0) {
            break;
        }
        // Each byte becomes the unit of the same value, so 0xE9 becomes U+00E9; no code-page table
        // is consulted.
        text += static_cast<char16_t>(byte);
    }
    return text;
}

// The paths of a file-drop block, wide or narrow as its header says; false
// when the block is shorter than the offset of its paths.
bool readFileDrop(const unsigned char* bytes, std::size_t size, std::vector<std::u16string>& paths)
{
    if (size < 4) {
        return false;
    }
    // The header's first field, low byte first: 20, 0, 0, 0 means the paths start at byte 20. The
    // top byte is widened before the shift so that it cannot spill into the sign of an int.
    std::size_t offset = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::size_t>(bytes[3]) << 24;
    // An offset equal to the size passes and gives no paths, since reading starts in the zero
    // padding.
    if (offset > size) {
        return false;
    }
    // Bytes 16 to 19 hold the wide flag. A block shorter than the header counts as wide, and
    // testing the size first keeps these bytes from being read past its end.
    const bool wide =
        size < sizeof(DROPFILES) || bytes[16] != 0 || bytes[17] != 0 || bytes[18] != 0 || bytes[19] != 0;
    // The caller must supply kPadding zero bytes after the block. They end a last path that lacks
    // its terminator and provide the empty text that stops the loop. A list "a", "b" and an empty
    // text gives two paths.
    const std::size_t end = size + kPadding;
    for (;;) {
        std::u16string path = wide ? wideTextAt(bytes, end, offset) : narrowTextAt(bytes, end, offset);
        if (path.empty()) {
            return true;
        }
        paths.push_back(std::move(path));
    }
}

// Closes the medium however reading it ends.
class MediumGuard {
public:
    explicit MediumGuard(STGMEDIUM& medium) : m_medium(medium) {}
    ~MediumGuard() { ReleaseStgMedium(&m_medium); }
    MediumGuard(const MediumGuard&) = delete;
    MediumGuard& operator=(const MediumGuard&) = delete;

private:
    STGMEDIUM& m_medium;
};

std::u16string formatName(CLIPFORMAT format)
{
    std::vector<char16_t> buffer(1000);
    int length;
    for (;;) {
        length = GetClipboardFormatNameW(format, buffer.data(), static_cast<int>(buffer.size()));
        // A name that fills the buffer may have been cut off, so it is asked for again with twice
        // the room: 999 units in a buffer of 1000 lead to a retry with 2000.
        if (length < static_cast<int>(buffer.size()) - 1) {
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    // Predefined formats such as CF_HDROP have no registered name and give an empty text here,
    // which is why readMedium tests that one by number.
    return std::u16string(buffer.data(), static_cast<std::size_t>(length > 0 ? length : 0));
}

} // namespace

CDataObjectToMultiFormatData::CDataObjectToMultiFormatData(IDataObject* dataObject)
    : m_contentType(""), m_objects(0, 0.8, 2.0), m_formatNames(createArray()), m_dataObject(dataObject)
{
    // A null data object is allowed and leaves an empty result.
    if (m_dataObject) {
        m_dataObject->AddRef();
        read();
    }
}

CDataObjectToMultiFormatData::~CDataObjectToMultiFormatData()
{
    if (m_dataObject) {
        m_dataObject->Release();
    }
}

void CDataObjectToMultiFormatData::read()
{
    IEnumFORMATETC* formats = nullptr;
    if (FAILED(m_dataObject->EnumFormatEtc(DATADIR_GET, &formats)) || !formats) {
        return;
    }
    // Releases the enumerator on every way out of the function, including an exception.
    struct EnumGuard {
        IEnumFORMATETC* formats;
        ~EnumGuard() { formats->Release(); }
    } enumGuard{formats};

    FORMATETC description{};
    ULONG fetched = 0;
    while (formats->Next(1, &description, &fetched) == S_OK && fetched == 1) {
        // An exact comparison, so a description that combines global memory with another medium is
        // skipped too.
        if (description.tymed != TYMED_HGLOBAL) {
            continue;
        }
        const std::u16string name = formatName(description.cfFormat);
        STGMEDIUM medium{};
        if (FAILED(m_dataObject->GetData(&description, &medium))) {
            continue;
        }
        // Set up as soon as GetData succeeds, so each later continue still releases the medium.
        MediumGuard guard(medium);
        if (medium.tymed != TYMED_HGLOBAL || !medium.hGlobal) {
            continue;
        }
        const std::size_t size = GlobalSize(medium.hGlobal);
        // The zero-filled copy supplies the padding the text readers rely on, and lets the memory
        // be unlocked before any parsing. An empty block is not locked at all and consists of
        // padding only.
        std::vector<unsigned char> block(size + kPadding, 0);
        if (size > 0) {
            const void* data = GlobalLock(medium.hGlobal);
            if (!data) {
                continue;
            }
            std::memcpy(block.data(), data, size);
            GlobalUnlock(medium.hGlobal);
        }
        // Caught for each format, so one that fails does not cost the remaining ones.
        try {
            readMedium(textOf(name), description.cfFormat, block.data(), size);
        } catch (const CException&) {
            // Data that cannot be had is skipped.
        }
    }
}

void CDataObjectToMultiFormatData::readMedium(const String& nameText, CLIPFORMAT format,
                                              const unsigned char* bytes, std::size_t size)
{
    const std::u16string name = unitsOf(nameText);
    if (!startsWith(name, transfer::kObjectFormatPrefix)) {
        if (format == CF_HDROP) {
            std::vector<std::u16string> paths;
            if (!readFileDrop(bytes, size, paths)) {
                return;
            }
            P<IArray> uris = createArray();
            for (const std::u16string& path : paths) {
                try {
                    uris->add(String(pathToURI(textOf(path))->toString()).get());
                } catch (const CException&) {
                    // A path that cannot become a URI is left out.
                }
            }
            // Added even when no path could be converted; an empty drop still sets the content
            // type and offers an empty list.
            add(String(IMultiFormatData::kContentTypeMultipleURIs),
                String(IMultiFormatData::kFormatStringEnum), uris->getConstEnum().get());
            // Counts the converted addresses, not the paths: two paths of which one fails also
            // give the single "string".
            if (uris->getCount() == 1) {
                add(String(IMultiFormatData::kContentTypeMultipleURIs),
                    String(IMultiFormatData::kFormatString), uris->get(0));
            }
        } else if (name == transfer::kURLFormatName) {
            std::size_t offset = 0;
            add(String(IMultiFormatData::kContentTypeURI), String(IMultiFormatData::kFormatString),
                textOf(wideTextAt(bytes, size + kPadding, offset)).get());
        }
        return;
    }

    // The reference is read through a bare pointer, so the size must be checked before it.
    if (size != transfer::kObjectBlockSize) {
        return;
    }
    const transfer::ObjectReference reference = transfer::readObjectReference(bytes);
    // A token is looked up in this process's own table, so one from another process would mean
    // nothing here.
    if (reference.processId != transfer::currentProcessId()) {
        return;
    }
    // "contentType=" type "&format=" name ["&" ...], taken as they stand.
    std::size_t at = std::char_traits<char16_t>::length(transfer::kObjectFormatPrefix);
    static constexpr std::u16string_view contentTypeKey = u"contentType=";
    static constexpr std::u16string_view formatKey = u"format=";
    if (!startsWith(name, contentTypeKey, at)) {
        return;
    }
    // For "contentType=uri&format=string" after a prefix of p units, the type starts at p + 12,
    // the ampersand is at p + 15 and the format name starts at p + 23.
    at += contentTypeKey.size();
    const std::size_t amp = name.find(u'&', at);
    if (amp == std::u16string::npos || !startsWith(name, formatKey, amp + 1)) {
        return;
    }
    const std::u16string contentType = name.substr(at, amp - at);
    const std::size_t formatStart = amp + 1 + formatKey.size();
    // A further ampersand ends the format name, and whatever follows it is ignored.
    const std::size_t formatEnd = name.find(u'&', formatStart);
    const std::u16string formatName = name.substr(
        formatStart, formatEnd == std::u16string::npos ? std::u16string::npos : formatEnd - formatStart);
    P<IBase> object = transfer::findObject(reference.token);
    // An object that is no longer in the table adds nothing, so it does not fix the content type
    // either.
    if (object) {
        add(textOf(contentType), textOf(formatName), object.get());
    }
}

void CDataObjectToMultiFormatData::add(const String& contentType, const String& formatName, IBase* object)
{
    const std::u16string current = unitsOf(m_contentType);
    // Until a content type is set, any is accepted; afterwards only entries of the same type get
    // through.
    if (!current.empty() && current != unitsOf(contentType)) {
        return;
    }
    m_contentType = contentType;
    // The first object for a name stays. Skipping repeats in both places keeps the name list free
    // of duplicates and in step with the table.
    if (!m_objects.find(formatName)) {
        m_objects.put(formatName, P<IBase>(object));
        m_formatNames->add(formatName.get());
    }
}

String CDataObjectToMultiFormatData::getContentType()
{
    return m_contentType;
}

bool CDataObjectToMultiFormatData::hasFormat(const String& format)
{
    return m_objects.find(format) != nullptr;
}

P<IConstEnum> CDataObjectToMultiFormatData::getFormats()
{
    return m_formatNames->getConstEnum();
}

P<IBase> CDataObjectToMultiFormatData::getData(const String& format)
{
    auto* node = m_objects.find(format);
    // An unknown format gives a null pointer, not an exception.
    return node ? node->value : P<IBase>();
}

P<IBase> CDataObjectToMultiFormatData::getDataTakingName(P<IString> format)
{
    return getData(String(std::move(format)));
}

} // namespace orvo::win32
