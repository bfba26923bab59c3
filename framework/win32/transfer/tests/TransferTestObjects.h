/*
 * Supplies both ends of a transfer in memory, with helpers that turn strings into framework
 * objects or clipboard bytes and back. makeData wraps named objects as input for the writing
 * adapter, while CFixedDataObject gives prebuilt blocks to the reading one, which learns the
 * formats from an enumerator that keeps its owner alive. The byte builders make the blocks, and
 * globalCopy puts them into global memory anew for each GetData. Text helpers return marker
 * strings for objects of the wrong kind, so a failed comparison shows what was there.
 */
#pragma once

// Test doubles for the data-object adapters: multi-format data with fixed
// entries and a data object offering fixed blocks.

#include "orvo/Array.h"
#include "orvo/win32/MultiFormatData.h"
#include "winapi/kernel32/memory.h"
#include "winapi/ole32/dataobject.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace orvo::win32::test {

// A null text and an empty one both give an empty string, so callers cannot tell them apart by the
// result.
inline std::u16string unitsOf(const String& text)
{
    if (text->isNull()) {
        return {};
    }
    // The converted text is held in a variable because the copy below reads from its buffer. The
    // data size is in bytes, hence the division by 2.
    const String units = text.toUTF16();
    return std::u16string(static_cast<const char16_t*>(units->getData()),
                          static_cast<std::size_t>(units->getDataSize()) / 2);
}

// A null object and one that is not a text both give the marker, which no test expects, so the
// comparison fails with a readable value instead of a crash.
inline std::u16string unitsOf(const P<IBase>& object)
{
    IString* text = object ? dynamicCast<IString>(object.get()) : nullptr;
    return text ? unitsOf(String(text)) : u"<not a text>";
}

inline P<IConstEnum> textEnum(const std::vector<const char16_t*>& texts)
{
    P<IArray> array = createArray();
    for (const char16_t* text : texts) {
        array->add(String::fromUTF16Text(text).get());
    }
    return array->getConstEnum();
}

// Reads a whole enumerator into a vector. The marker entry keeps a missing or wrong object apart
// from an enumerator that is merely empty, which gives an empty vector.
inline std::vector<std::u16string> textsOf(const P<IBase>& object)
{
    std::vector<std::u16string> texts;
    IConstEnum* items = object ? dynamicCast<IConstEnum>(object.get()) : nullptr;
    if (!items) {
        return {u"<not an enumerator>"};
    }
    // The enumerator may be shared and already read to its end, so it is rewound first. It is left
    // at its end afterwards.
    items->reset();
    while (items->hasNext()) {
        PC<IBase> item = items->next();
        texts.push_back(unitsOf(P<IBase>(const_cast<IBase*>(item.get()))));
    }
    return texts;
}

// Looks entries up by comparing names in order, so the first of two equal names wins. The names
// are kept as bare pointers and must outlive the object; the entry objects are held by reference.
class CTestMultiFormatData : public CObject, public virtual IMultiFormatData {
public:
    CTestMultiFormatData(const char16_t* contentType,
                         std::vector<std::pair<const char16_t*, P<IBase>>> entries)
        : m_contentType(String::fromUTF16Text(contentType)), m_entries(std::move(entries))
    {
    }
    String getContentType() override { return m_contentType; }
    // An entry whose object is null counts as absent, in line with what getData returns.
    bool hasFormat(const String& format) override { return getData(format) != nullptr; }
    P<IConstEnum> getFormats() override
    {
        P<IArray> names = createArray();
        for (const auto& entry : m_entries) {
            names->add(String::fromUTF16Text(entry.first).get());
        }
        return names->getConstEnum();
    }
    P<IBase> getData(const String& format) override
    {
        for (const auto& entry : m_entries) {
            if (unitsOf(format) == entry.first) {
                return entry.second;
            }
        }
        return nullptr;
    }
    P<IBase> getDataTakingName(P<IString> format) override { return getData(String(std::move(format))); }

private:
    String m_contentType;
    std::vector<std::pair<const char16_t*, P<IBase>>> m_entries;
};

inline P<IMultiFormatData> makeData(const char16_t* contentType,
                                    std::vector<std::pair<const char16_t*, P<IBase>>> entries)
{
    return P<IMultiFormatData>(new CTestMultiFormatData(contentType, std::move(entries)), takeOver);
}

// The temporary String ends with this statement; the returned pointer holds a reference of its own
// that keeps the text alive.
inline P<IBase> text(const char16_t* value)
{
    return P<IBase>(String::fromUTF16Text(value).get());
}

inline winapi::FORMATETC describe(winapi::CLIPFORMAT format, winapi::DWORD tymed = winapi::TYMED_HGLOBAL)
{
    winapi::FORMATETC description{};
    description.cfFormat = format;
    description.dwAspect = winapi::DVASPECT_CONTENT;
    // An index of -1 stands for the whole content, the usual value for data that is not split into
    // pages.
    description.lindex = -1;
    description.tymed = tymed;
    return description;
}

// Copies as many bytes as GlobalSize reports, zeros included, so the length can be compared as
// well. Movable memory has an address only while locked, so the copy is made before the unlock.
inline std::string bytesOf(winapi::HGLOBAL memory)
{
    const std::size_t size = winapi::GlobalSize(memory);
    const void* data = winapi::GlobalLock(memory);
    std::string bytes(static_cast<const char*>(data), size);
    winapi::GlobalUnlock(memory);
    return bytes;
}

// Gives the caller ownership of a movable block. For no bytes the lock is skipped, as a movable
// block of size zero has no memory to point to.
inline winapi::HGLOBAL globalCopy(const std::string& bytes)
{
    winapi::HGLOBAL memory = winapi::GlobalAlloc(winapi::GMEM_MOVEABLE, bytes.size());
    if (!bytes.empty()) {
        std::memcpy(winapi::GlobalLock(memory), bytes.data(), bytes.size());
        winapi::GlobalUnlock(memory);
    }
    return memory;
}

// Writes each unit low byte first, so "/" becomes 2F 00. No terminator is added; callers append
// two zero bytes where they want one.
inline std::string wideBytes(std::u16string_view text)
{
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Builds a CF_HDROP block: a 20-byte header, the paths each with a terminator, and one more
// terminator to end the list. A wide drop of "/a" has 20 + 4 + 2 + 2 = 28 bytes. Narrow paths keep
// only the low byte of each unit, so their characters must not go beyond U+00FF.
inline std::string fileDrop(const std::vector<std::u16string>& paths, bool wide = true)
{
    std::string bytes(20, '\0');
    // The list starts right after the header. The offset's other three bytes stay zero, and byte
    // 16 is the low byte of the flag for wide paths.
    bytes[0] = 20;
    bytes[16] = wide ? 1 : 0;
    for (const std::u16string& path : paths) {
        if (wide) {
            bytes += wideBytes(path) + std::string(2, '\0');
        } else {
            bytes += std::string(path.begin(), path.end()) + '\0';
        }
    }
    return bytes + std::string(wide ? 2 : 1, '\0');
}

// A data object that offers fixed blocks in its formats, in order. GetData of
// an entry marked failing fails. Made with new; the last Release deletes it.
class CFixedDataObject final : public winapi::IDataObject {
public:
    // An aggregate, so tests can write entries in braces and leave out the last field for a block
    // that is delivered normally.
    struct Entry {
        winapi::FORMATETC description;
        std::string bytes;
        bool fails = false;
    };

    explicit CFixedDataObject(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    winapi::HRESULT QueryInterface(winapi::REFIID, void** object) override
    {
        *object = nullptr;
        return winapi::E_NOINTERFACE;
    }
    winapi::ULONG AddRef() override { return static_cast<winapi::ULONG>(++m_count); }
    // Returns a literal 0 after the delete because m_count no longer exists then.
    winapi::ULONG Release() override
    {
        if (--m_count == 0) {
            delete this;
            return 0;
        }
        return static_cast<winapi::ULONG>(m_count);
    }
    int getCount() const { return m_count; }

    // Matches on the format id alone, and the first match decides: if that entry fails, later ones
    // with the same id are not tried. The medium is global memory whatever the entry's description
    // says.
    winapi::HRESULT GetData(winapi::FORMATETC* format, winapi::STGMEDIUM* medium) override
    {
        for (const Entry& entry : m_entries) {
            if (entry.description.cfFormat == format->cfFormat) {
                if (entry.fails) {
                    return winapi::DV_E_FORMATETC;
                }
                medium->tymed = winapi::TYMED_HGLOBAL;
                medium->hGlobal = globalCopy(entry.bytes);
                // With no release object set, ReleaseStgMedium frees the block itself, so each
                // call has to hand out a fresh copy.
                medium->pUnkForRelease = nullptr;
                return winapi::S_OK;
            }
        }
        return winapi::DV_E_FORMATETC;
    }
    winapi::HRESULT GetDataHere(winapi::FORMATETC*, winapi::STGMEDIUM*) override { return winapi::E_NOTIMPL; }
    winapi::HRESULT QueryGetData(winapi::FORMATETC*) override { return winapi::E_NOTIMPL; }
    winapi::HRESULT GetCanonicalFormatEtc(winapi::FORMATETC*, winapi::FORMATETC*) override
    {
        return winapi::E_NOTIMPL;
    }
    winapi::HRESULT SetData(winapi::FORMATETC*, winapi::STGMEDIUM*, winapi::BOOL) override
    {
        return winapi::E_NOTIMPL;
    }
    winapi::HRESULT EnumFormatEtc(winapi::DWORD, winapi::IEnumFORMATETC** formats) override
    {
        *formats = new CFormats(this);
        return winapi::S_OK;
    }
    winapi::HRESULT DAdvise(winapi::FORMATETC*, winapi::DWORD, winapi::IAdviseSink*, winapi::DWORD*) override
    {
        return winapi::OLE_E_ADVISENOTSUPPORTED;
    }
    winapi::HRESULT DUnadvise(winapi::DWORD) override { return winapi::OLE_E_ADVISENOTSUPPORTED; }
    winapi::HRESULT EnumDAdvise(winapi::IEnumSTATDATA**) override { return winapi::OLE_E_ADVISENOTSUPPORTED; }

private:
    // Walks the owner's entries in place without copying them. Its reference to the owner keeps
    // them valid even if the caller lets go of the data object first.
    class CFormats final : public winapi::IEnumFORMATETC {
    public:
        explicit CFormats(CFixedDataObject* owner) : m_owner(owner) { m_owner->AddRef(); }
        winapi::HRESULT QueryInterface(winapi::REFIID, void** object) override
        {
            *object = nullptr;
            return winapi::E_NOINTERFACE;
        }
        winapi::ULONG AddRef() override { return static_cast<winapi::ULONG>(++m_count); }
        winapi::ULONG Release() override
        {
            if (--m_count == 0) {
                // The owner is released while m_owner can still be read. This may be the owner's
                // last reference and delete it.
                m_owner->Release();
                delete this;
                return 0;
            }
            return static_cast<winapi::ULONG>(m_count);
        }
        // Returns S_FALSE as soon as fewer records than asked for were copied. With two entries
        // read one at a time, the calls give S_OK, S_OK and then S_FALSE with 0 fetched. The
        // fetched pointer may be null.
        winapi::HRESULT Next(winapi::ULONG count, winapi::FORMATETC* records, winapi::ULONG* fetched) override
        {
            winapi::ULONG copied = 0;
            while (copied < count && m_index < m_owner->m_entries.size()) {
                records[copied++] = m_owner->m_entries[m_index++].description;
            }
            if (fetched) {
                *fetched = copied;
            }
            return copied < count ? winapi::S_FALSE : winapi::S_OK;
        }
        winapi::HRESULT Skip(winapi::ULONG) override { return winapi::E_NOTIMPL; }
        winapi::HRESULT Reset() override
        {
            m_index = 0;
            return winapi::S_OK;
        }
        winapi::HRESULT Clone(winapi::IEnumFORMATETC**) override { return winapi::E_NOTIMPL; }

    private:
        // Private, so the object cannot be put on the stack or deleted from outside; Release is
        // the way to end it.
        ~CFormats() = default;
        CFixedDataObject* m_owner;
        std::size_t m_index = 0;
        int m_count = 1;
    };

    std::vector<Entry> m_entries;
    // Starts at 1 for the creator, who has to call Release once even if nobody else took a
    // reference.
    int m_count = 1;
};

} // namespace orvo::win32::test
