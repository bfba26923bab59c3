/*
 * Presents an IMultiFormatData to Windows as an OLE data object whose contents are rendered into
 * global memory on request. The constructor reads the content type and format names and passes the
 * clipboard formats they allow to offer, which fills m_descriptions (distinct FORMATETCs) and
 * m_formats (the format name behind a description). GetData and GetDataHere look a request up with
 * findAssoc; render then fetches the object from m_data afresh and builds a file drop, an address
 * text or a reference into the process-wide object table. The token of such a reference stays in
 * its association until the destructor drops it.
 */
#include "orvo/win32/CMultiFormatDataToDataObject.h"

#include "TransferFormats.h"
#include "TransferObjectTable.h"
#include "orvo/Exceptions.h"
#include "orvo/Pathes.h"
#include "orvo/URI.h"
#include "winapi/kernel32/memory.h"

#include <cstring>
#include <vector>

namespace orvo::win32 {

using namespace winapi;
using transfer::unitsOf;

namespace {

static_assert(sizeof(DROPFILES) == 20, "the file-drop header is 20 bytes");

// Compares unit by unit without converting the ASCII side to a String. A null text has no units,
// so it equals nothing but an empty string.
bool equals(const String& text, const char* ascii)
{
    const std::u16string units = unitsOf(text);
    const std::size_t length = std::strlen(ascii);
    if (units.size() != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        // The cast keeps a char above 0x7F from being sign-extended before it is compared with a
        // 16-bit unit.
        if (units[i] != static_cast<unsigned char>(ascii[i])) {
            return false;
        }
    }
    return true;
}

// The object as a text; the null String when it is none.
String asText(IBase* object)
{
    IString* text = object ? dynamicCast<IString>(object) : nullptr;
    return text ? String(text) : String(null);
}

String asText(const PC<IBase>& object)
{
    return asText(const_cast<IBase*>(object.get()));
}

bool isFileURI(const String& text)
{
    // The null test comes first so that no CURI is built from a null String.
    return !text->isNull() && CURI(text).hasScheme(String("file"));
}

void appendUnits(std::vector<unsigned char>& bytes, const std::u16string& units)
{
    // Low byte first, as Windows expects UTF-16: 'a' (0x0061) becomes 61 00. The terminator is a
    // full unit, hence two zero bytes, and it is written even when there are no units.
    for (char16_t unit : units) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
}

// A DROPFILES header (wide paths at offset 20), the paths each with its NUL,
// and the closing NUL.
std::vector<unsigned char> fileDropBlock(const std::vector<std::u16string>& paths)
{
    // Value initialization leaves the drop point and the non-client flag at zero.
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = 1;
    std::vector<unsigned char> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    for (const std::u16string& path : paths) {
        appendUnits(bytes, path);
    }
    // The list ends with an empty string. For "/a" and "/b" the block is 20 + 6 + 6 + 2 = 34
    // bytes; without paths it is the header and one NUL, 22 bytes.
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::u16string windowsPath(const String& uriText)
{
    const CURI uri(uriText);
    return unitsOf(getPathes()->uriToPath(&uri, false));
}

// Puts the bytes into the medium's memory: a new block when there is none,
// else the existing one, which must be large enough.
HRESULT store(const std::vector<unsigned char>& bytes, HGLOBAL& memory)
{
    HGLOBAL target = memory;
    if (!target) {
        target = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!target) {
            return E_OUTOFMEMORY;
        }
    } else if (GlobalSize(target) < bytes.size()) {
        return STG_E_MEDIUMFULL;
    }
    void* data = GlobalLock(target);
    if (!data) {
        // A null memory means the block was allocated above and has no other owner yet. A block
        // passed in by the caller is left for the caller to free.
        if (!memory) {
            GlobalFree(target);
        }
        return E_OUTOFMEMORY;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(target);
    // Assigned last, so a failure leaves the caller's handle as it was.
    memory = target;
    return S_OK;
}

} // namespace

// Decides what to offer from the data as it is now; render fetches it again later and copes with
// changes itself. The order of the offer calls is the order in which the enumerator reports the
// formats: file drop, then address text, then the object format.
CMultiFormatDataToDataObject::CMultiFormatDataToDataObject(IMultiFormatData* data) : m_data(data)
{
    const String contentType = m_data->getContentType();
    P<IConstEnum> formats = m_data->getFormats();
    while (formats && formats->hasNext()) {
        const String formatName = asText(formats->next());
        if (formatName->isNull()) {
            continue;
        }
        if (equals(contentType, IMultiFormatData::kContentTypeURI) &&
            equals(formatName, IMultiFormatData::kFormatString)) {
            P<IBase> object = m_data->getData(formatName);
            if (isFileURI(asText(object.get()))) {
                offer(contentType, formatName, CF_HDROP, false);
            }
            offer(contentType, formatName, transfer::urlFormat(), false);
        } else if (equals(contentType, IMultiFormatData::kContentTypeMultipleURIs) &&
                   equals(formatName, IMultiFormatData::kFormatStringEnum)) {
            P<IBase> object = m_data->getData(formatName);
            if (IConstEnum* uris = object ? dynamicCast<IConstEnum>(object.get()) : nullptr) {
                // The enumerator's position is unknown when it arrives, so it is rewound before
                // the scan, and again afterwards because the scan may stop partway.
                uris->reset();
                // Stays true for an empty list, which is therefore offered as a file drop without
                // paths. One entry that is not a file URI, or not a text, rules the file drop out.
                bool allFiles = true;
                while (allFiles && uris->hasNext()) {
                    allFiles = isFileURI(asText(uris->next()));
                }
                uris->reset();
                if (allFiles) {
                    offer(contentType, formatName, CF_HDROP, false);
                }
                // The address format holds a single text, so a list qualifies with exactly one
                // entry, whatever its scheme.
                if (uris->getCount() == 1) {
                    offer(contentType, formatName, transfer::urlFormat(), false);
                }
            }
        }
        // Offered for any named format, whatever the content type, and without checking that
        // getData yields an object; render makes that check.
        offer(contentType, formatName,
              transfer::registerFormat(transfer::objectFormatName(contentType, formatName)), true);
    }
}

CMultiFormatDataToDataObject::~CMultiFormatDataToDataObject()
{
    // A token is 0 until its object format has been rendered. After this loop, blocks handed out
    // earlier no longer lead to an object through this data object's tokens.
    for (const FormatAssoc& assoc : m_formats) {
        if (assoc.token != 0) {
            transfer::removeObject(assoc.token);
        }
    }
}

// Records one association and reuses an equal description if there is one. A format name listed
// twice thus gives two associations but a single enumerated format.
void CMultiFormatDataToDataObject::offer(const String& contentType, const String& formatName,
                                         CLIPFORMAT format, bool isObject)
{
    FORMATETC wanted{};
    wanted.cfFormat = format;
    wanted.ptd = nullptr;
    wanted.dwAspect = DVASPECT_CONTENT;
    wanted.lindex = -1;
    wanted.tymed = TYMED_HGLOBAL;

    const FORMATETC* description = nullptr;
    for (auto it = m_descriptions.rbegin(); it != m_descriptions.rend() && !description; ++it) {
        if (transfer::sameDescription(**it, wanted)) {
            description = it->get();
        }
    }
    if (!description) {
        // Held by unique_ptr because the associations keep raw pointers to the descriptions: the
        // vector may move its elements as it grows, but the FORMATETCs stay where they are.
        m_descriptions.push_back(std::make_unique<FORMATETC>(wanted));
        description = m_descriptions.back().get();
    }
    FormatAssoc assoc;
    assoc.contentType = contentType;
    assoc.formatName = formatName;
    assoc.description = description;
    assoc.isObject = isObject;
    m_formats.push_back(assoc);
}

// Searches from the back, so the association offered last wins when several share a description.
// The result points into m_formats and is mutable because render stores the token in it.
CMultiFormatDataToDataObject::FormatAssoc*
CMultiFormatDataToDataObject::findAssoc(const FORMATETC& description)
{
    for (auto it = m_formats.rbegin(); it != m_formats.rend(); ++it) {
        if (transfer::sameDescription(*it->description, description)) {
            return &*it;
        }
    }
    return nullptr;
}

// Builds the complete block in bytes first and leaves the choice between a new and an existing
// medium to store. A null memory asks for a new block. Data that no longer supports an offered
// format gives DV_E_FORMATETC, except for a list that has stopped being one, which throws.
HRESULT CMultiFormatDataToDataObject::render(FormatAssoc& assoc, HGLOBAL& memory)
{
    const CLIPFORMAT format = assoc.description->cfFormat;
    std::vector<unsigned char> bytes;

    if (assoc.isObject) {
        P<IBase> object = m_data->getData(assoc.formatName);
        if (!object) {
            return DV_E_FORMATETC;
        }
        // The token keeps the object alive for as long as this data object.
        if (assoc.token == 0) {
            assoc.token = transfer::addObject(object.get());
        } else {
            transfer::replaceObject(assoc.token, object.get());
        }
        bytes.resize(transfer::kObjectBlockSize);
        transfer::writeObjectReference(bytes.data(), {transfer::currentProcessId(), assoc.token});
    } else if (equals(assoc.contentType, IMultiFormatData::kContentTypeURI) &&
               equals(assoc.formatName, IMultiFormatData::kFormatString)) {
        const String text = asText(m_data->getData(assoc.formatName).get());
        if (text->isNull()) {
            return DV_E_FORMATETC;
        }
        if (format == CF_HDROP) {
            bytes = fileDropBlock({windowsPath(text)});
        } else if (format == transfer::urlFormat()) {
            appendUnits(bytes, unitsOf(text));
        } else {
            return DV_E_FORMATETC;
        }
    } else if (equals(assoc.contentType, IMultiFormatData::kContentTypeMultipleURIs) &&
               equals(assoc.formatName, IMultiFormatData::kFormatStringEnum)) {
        P<IBase> object = m_data->getData(assoc.formatName);
        IConstEnum* uris = object ? dynamicCast<IConstEnum>(object.get()) : nullptr;
        if (!uris) {
            // The constructor offers these formats after a successful cast to IConstEnum, so
            // reaching this point means the data has changed since. It is reported as an exception
            // and not as an HRESULT.
            throw CCastError(object.get(), typeid(IConstEnum));
        }
        uris->reset();
        if (format == CF_HDROP) {
            // One list of paths both sizes and fills the block.
            std::vector<std::u16string> paths;
            while (uris->hasNext()) {
                std::u16string path = windowsPath(asText(uris->next()));
                // An empty path would add a bare NUL, which a reader takes for the end of the
                // list, hiding the paths after it.
                if (!path.empty()) {
                    paths.push_back(std::move(path));
                }
            }
            bytes = fileDropBlock(paths);
        } else if (format == transfer::urlFormat() && uris->getCount() == 1 && uris->hasNext()) {
            appendUnits(bytes, unitsOf(asText(uris->next())));
        } else {
            return DV_E_FORMATETC;
        }
    } else {
        return DV_E_FORMATETC;
    }
    return store(bytes, memory);
}

HRESULT CMultiFormatDataToDataObject::QueryInterface(REFIID iid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    // Both ids get the same IDataObject pointer, since COM compares IUnknown pointers to tell
    // whether two interfaces belong to one object.
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// Forwards to the framework's own count, so COM and framework references keep the object alive
// together. The result is a fixed 1 and says nothing about the count.
ULONG CMultiFormatDataToDataObject::AddRef()
{
    addRef();
    return 1;
}

ULONG CMultiFormatDataToDataObject::Release()
{
    // May destroy the object, so no member is touched afterwards.
    release();
    return 1;
}

HRESULT CMultiFormatDataToDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium) {
        return E_POINTER;
    }
    if (!(format->tymed & TYMED_HGLOBAL)) {
        return DV_E_TYMED;
    }
    // The medium is filled in before the lookup, so a failure from here on leaves it without
    // memory to free. The null hGlobal also makes store allocate a block, which then belongs to
    // the caller.
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
    FormatAssoc* assoc = findAssoc(*format);
    if (!assoc) {
        return DV_E_FORMATETC;
    }
    return render(*assoc, medium->hGlobal);
}

// Renders into the block the caller supplies in medium->hGlobal; one that is too small gives
// STG_E_MEDIUMFULL. The medium must be exactly TYMED_HGLOBAL here, while GetData tests just for
// that bit.
HRESULT CMultiFormatDataToDataObject::GetDataHere(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium) {
        return E_POINTER;
    }
    if (format->tymed != TYMED_HGLOBAL) {
        return DV_E_TYMED;
    }
    FormatAssoc* assoc = findAssoc(*format);
    if (!assoc) {
        return DV_E_FORMATETC;
    }
    return render(*assoc, medium->hGlobal);
}

// Answers from the descriptions without touching the data, so S_OK does not promise that a later
// GetData succeeds.
HRESULT CMultiFormatDataToDataObject::QueryGetData(FORMATETC* format)
{
    if (!format) {
        return E_POINTER;
    }
    if (!(format->tymed & TYMED_HGLOBAL)) {
        return DV_E_TYMED;
    }
    for (const auto& description : m_descriptions) {
        if (transfer::sameDescription(*description, *format)) {
            return S_OK;
        }
    }
    return DV_E_FORMATETC;
}

// Rendering does not depend on a target device, so the canonical form is the same description
// without one.
HRESULT CMultiFormatDataToDataObject::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out)
{
    if (!in || !out) {
        return E_POINTER;
    }
    *out = *in;
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT CMultiFormatDataToDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL)
{
    return E_NOTIMPL;
}

HRESULT CMultiFormatDataToDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats)
{
    // Tested before the pointer, so DATADIR_SET gives E_NOTIMPL even when formats is null.
    if (direction == DATADIR_SET) {
        return E_NOTIMPL;
    }
    if (!formats) {
        return E_POINTER;
    }
    *formats = new CFormatEnum(this);
    return S_OK;
}

HRESULT CMultiFormatDataToDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CMultiFormatDataToDataObject::DUnadvise(DWORD)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CMultiFormatDataToDataObject::EnumDAdvise(IEnumSTATDATA**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

// --- CFormatEnum ----------------------------------------------------------------

CMultiFormatDataToDataObject::CFormatEnum::CFormatEnum(CMultiFormatDataToDataObject* dataObject)
    : m_dataObject(dataObject)
{
}

HRESULT CMultiFormatDataToDataObject::CFormatEnum::QueryInterface(REFIID iid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID_IEnumFORMATETC) {
        *object = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CMultiFormatDataToDataObject::CFormatEnum::AddRef()
{
    addRef();
    return 1;
}

ULONG CMultiFormatDataToDataObject::CFormatEnum::Release()
{
    release();
    return 1;
}

// Copies up to count descriptions and moves on by the number copied. With three formats, calls for
// two return 2 with S_OK, then 1 with S_FALSE, then 0 with S_FALSE. A null fetched is accepted for
// any count.
HRESULT CMultiFormatDataToDataObject::CFormatEnum::Next(ULONG count, FORMATETC* records, ULONG* fetched)
{
    if (!records) {
        return E_POINTER;
    }
    ULONG copied = 0;
    while (copied < count && m_index < m_dataObject->getDescriptionCount()) {
        records[copied++] = m_dataObject->getDescription(m_index++);
    }
    if (fetched) {
        *fetched = copied;
    }
    return copied < count ? S_FALSE : S_OK;
}

HRESULT CMultiFormatDataToDataObject::CFormatEnum::Skip(ULONG count)
{
    // Comparing count with what is left, instead of adding it to m_index first, keeps a huge count
    // from overflowing; the cast below then always fits. With three formats and m_index at 2,
    // Skip(2) moves to the end and returns S_FALSE.
    const auto left = static_cast<ULONG>(m_dataObject->getDescriptionCount() - m_index);
    if (left < count) {
        m_index = m_dataObject->getDescriptionCount();
        return S_FALSE;
    }
    m_index += static_cast<std::int32_t>(count);
    return S_OK;
}

HRESULT CMultiFormatDataToDataObject::CFormatEnum::Reset()
{
    m_index = 0;
    return S_OK;
}

HRESULT CMultiFormatDataToDataObject::CFormatEnum::Clone(IEnumFORMATETC** copy)
{
    if (!copy) {
        return E_POINTER;
    }
    *copy = new CFormatEnum(m_dataObject.get());
    return S_OK;
}

} // namespace orvo::win32
