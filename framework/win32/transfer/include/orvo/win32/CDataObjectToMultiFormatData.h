#pragma once

// Reads an OLE data object (a drop from another program, or the clipboard)
// into an IMultiFormatData, all at once in the constructor: a file drop
// becomes "multipleURIs" ("stringEnum", and "string" for a single file),
// "UniformResourceLocatorW" becomes "uri" / "string", and the in-process
// object format gives back the object it stands for when it was made by this
// process and its token is still live. The first content type read wins;
// entries of another one are ignored. Other formats are ignored.

#include "orvo/Array.h"
#include "orvo/HashTable.h"
#include "orvo/win32/MultiFormatData.h"
#include "winapi/ole32/dataobject.h"

namespace orvo::win32 {

class CDataObjectToMultiFormatData : public CObject, public virtual IMultiFormatData {
public:
    explicit CDataObjectToMultiFormatData(winapi::IDataObject* dataObject);
    ~CDataObjectToMultiFormatData() override;

    // "" when nothing was accepted.
    String getContentType() override;
    bool hasFormat(const String& format) override;
    P<IConstEnum> getFormats() override;
    P<IBase> getData(const String& format) override;
    P<IBase> getDataTakingName(P<IString> format) override;

private:
    void read();
    void readMedium(const String& name, winapi::CLIPFORMAT format, const unsigned char* bytes,
                    std::size_t size);
    void add(const String& contentType, const String& formatName, IBase* object);

    String m_contentType;
    TSimpleHashTable<String, P<IBase>> m_objects;
    P<IArray> m_formatNames;
    winapi::IDataObject* m_dataObject; // AddRef in the constructor, Release in the destructor
};

} // namespace orvo::win32
