#pragma once

// Offers an IMultiFormatData as an OLE data object: an address ("uri" /
// "string") or a list of them ("multipleURIs" / "stringEnum") also as a file
// drop (CF_HDROP) and "UniformResourceLocatorW", and every format as the
// in-process object format. The formats are found once, in the constructor;
// rendering asks the wrapped data again each time. Used on the thread that
// runs the clipboard or drag calls.
//
// The in-process object format ("orvo.objectPtr:contentType=...&format=...")
// carries this process's id and an opaque 64-bit token that stands for the
// object in a table of this process (TransferObjects). The token stays valid,
// and the object alive, as long as this data object exists.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"
#include "orvo/win32/MultiFormatData.h"
#include "winapi/ole32/dataobject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvo::win32 {

class CMultiFormatDataToDataObject : public CObject, public winapi::IDataObject {
public:
    // One offered format: which content and format it renders, in which
    // Windows description, and whether it is the in-process object format.
    struct FormatAssoc {
        String contentType;
        String formatName;
        const winapi::FORMATETC* description = nullptr; // one of m_descriptions
        bool isObject = false;
        std::uint64_t token = 0; // the object format's token, 0 until first rendered
    };

    class CFormatEnum;

    explicit CMultiFormatDataToDataObject(IMultiFormatData* data);
    ~CMultiFormatDataToDataObject() override;

    // IUnknown: IID_IUnknown and IID_IDataObject; AddRef and Release map to
    // the framework count and return 1.
    winapi::HRESULT QueryInterface(winapi::REFIID iid, void** object) override;
    winapi::ULONG AddRef() override;
    winapi::ULONG Release() override;

    winapi::HRESULT GetData(winapi::FORMATETC* format, winapi::STGMEDIUM* medium) override;
    winapi::HRESULT GetDataHere(winapi::FORMATETC* format, winapi::STGMEDIUM* medium) override;
    winapi::HRESULT QueryGetData(winapi::FORMATETC* format) override;
    winapi::HRESULT GetCanonicalFormatEtc(winapi::FORMATETC* in, winapi::FORMATETC* out) override;
    winapi::HRESULT SetData(winapi::FORMATETC* format, winapi::STGMEDIUM* medium,
                            winapi::BOOL release) override;
    winapi::HRESULT EnumFormatEtc(winapi::DWORD direction, winapi::IEnumFORMATETC** formats) override;
    winapi::HRESULT DAdvise(winapi::FORMATETC* format, winapi::DWORD flags, winapi::IAdviseSink* sink,
                            winapi::DWORD* connection) override;
    winapi::HRESULT DUnadvise(winapi::DWORD connection) override;
    winapi::HRESULT EnumDAdvise(winapi::IEnumSTATDATA** advises) override;

    // The distinct descriptions, in the order first offered.
    std::int32_t getDescriptionCount() const { return static_cast<std::int32_t>(m_descriptions.size()); }
    const winapi::FORMATETC& getDescription(std::int32_t index) const { return *m_descriptions[index]; }

private:
    void offer(const String& contentType, const String& formatName, winapi::CLIPFORMAT format, bool isObject);
    // Null when no offered format has the description.
    FormatAssoc* findAssoc(const winapi::FORMATETC& description);
    winapi::HRESULT render(FormatAssoc& assoc, winapi::HGLOBAL& memory);

    std::vector<FormatAssoc> m_formats;
    std::vector<std::unique_ptr<winapi::FORMATETC>> m_descriptions;
    P<IMultiFormatData> m_data;
};

// Walks the descriptions of a data object.
class CMultiFormatDataToDataObject::CFormatEnum : public CObject, public winapi::IEnumFORMATETC {
public:
    explicit CFormatEnum(CMultiFormatDataToDataObject* dataObject);

    winapi::HRESULT QueryInterface(winapi::REFIID iid, void** object) override;
    winapi::ULONG AddRef() override;
    winapi::ULONG Release() override;

    // Null records give E_POINTER.
    winapi::HRESULT Next(winapi::ULONG count, winapi::FORMATETC* records, winapi::ULONG* fetched) override;
    winapi::HRESULT Skip(winapi::ULONG count) override;
    winapi::HRESULT Reset() override;
    winapi::HRESULT Clone(winapi::IEnumFORMATETC** copy) override;

private:
    P<CMultiFormatDataToDataObject> m_dataObject;
    std::int32_t m_index = 0;
};

} // namespace orvo::win32
