#pragma once

// Language packs ("*.kvoLang", one per module and language) described by
// their headers, the packs of one module, and the system's language code.

#include "orvo/LanguageCode.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/StringLocalizer.h"

#include <wx/string.h>

#include <vector>

namespace wxutil {

// One pack, made from its header only.
class CLanguageInfo : public orvo::CObject {
public:
    // Reads the header; throws chf::CChunkError or orvo::CException when the
    // file is no readable pack.
    explicit CLanguageInfo(const wxString& path);

    const wxString& getPath() const { return m_path; }
    const wxString& getModuleName() const { return m_moduleName; }
    const CLanguageCode& getCode() const { return m_code; }
    const wxString& getCodeText() const { return m_codeText; }
    // English names of the code's first and second parts; empty when the
    // tables do not know them.
    const wxString& getLanguageName() const { return m_languageName; }
    const wxString& getCountryName() const { return m_countryName; }
    // The header's further texts as they stand (the names shown for the
    // pack, and the module's second text).
    const wxString& getHeaderTextC() const { return m_headerTextC; }
    const wxString& getHeaderTextD() const { return m_headerTextD; }
    const wxString& getHeaderTextB() const { return m_headerTextB; }

private:
    wxString m_path;
    wxString m_moduleName;
    CLanguageCode m_code;
    wxString m_codeText;
    wxString m_languageName;
    wxString m_countryName;
    wxString m_headerTextC;
    wxString m_headerTextD;
    wxString m_headerTextB;
};

orvo::P<CLanguageInfo> createLanguageInfo(const wxString& path);

// The packs of one module in one folder, in the order of their file names.
class CLocalePacks : public orvo::CObject {
public:
    // Lists "<prefix>*.kvoLang" (files only) and keeps every readable pack
    // whose module name equals moduleName exactly, or every readable pack when
    // moduleName is empty. Unreadable files are left out.
    CLocalePacks(const wxString& folder, const wxString& prefix, const wxString& moduleName);

    // The index of the pack that best matches the code, or -1: the most
    // common leading parts; among equals the pack with fewer parts, then the
    // earlier one.
    int findBestPack(const wxString& code) const;
    // Stores every entry of the pack at the index in the localizer (key,
    // text). -1 loads nothing and succeeds. false when the pack cannot be
    // read; nothing is stored then.
    bool loadPack(int index, orvo::IStringLocalizer* localizer) const;

    int getCount() const { return static_cast<int>(m_packs.size()); }
    orvo::P<CLanguageInfo> getPack(int index) const { return m_packs.at(static_cast<std::size_t>(index)); }
    const wxString& getModuleName() const { return m_moduleName; }

private:
    std::vector<orvo::P<CLanguageInfo>> m_packs;
    wxString m_moduleName;
};

orvo::P<CLocalePacks> createLocalePacks(const wxString& folder, const wxString& prefix,
                                        const wxString& moduleName);

// wx's system language as a code ("de-de"); "en-us" when wx cannot tell it.
CLanguageCode getSystemLanguageCode();
// The same mapping for a wx language number.
CLanguageCode languageCodeForWxLanguage(int language);

} // namespace wxutil
