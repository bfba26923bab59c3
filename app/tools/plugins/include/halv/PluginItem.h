#pragma once

// A plug-in description: a transition (animation) or filter, read from its
// XML file in the animations or filter folder. GUI thread only.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace halv {

class CPluginParams;
class IExtraParams;

class CPluginItem : public orvo::CObject {
public:
    ~CPluginItem() override;

    // Reads the description at the full path; true when the item is
    // accepted. halv::CError from a parameter passes.
    virtual bool readDescription(const wxString& path) = 0;

    wxString getName() const { return m_name; }
    wxString getTextId() const { return m_textId; }
    double getDefaultDuration() const { return m_defaultDuration; }
    std::int32_t getSpecialUse() const { return m_specialUse; }
    std::int32_t getUseOnly() const { return m_useOnly; }
    bool isHidden() const { return m_hidden; }
    // The source text is not empty.
    bool isUsable() const { return !m_source.empty(); }
    // The description's folder joined with the rendering file.
    wxFileName getSourceFile() const { return m_sourceFile; }
    // Not owning; may be null. The faded icon (alpha at most 120).
    const wxBitmap* getIcon() const { return m_fadedIcon.get(); }
    const wxBitmap* getOpaqueIcon() const { return m_icon.get(); }
    // A blank 24 x 24 bitmap when the description names no menu icon.
    const wxBitmap* getMenuIcon() const { return m_menuIcon.get(); }
    const std::vector<orvo::P<CPluginParams>>& getParameters() const { return m_parameters; }
    // A new set holding the parameters' own values (shared), in order.
    orvo::P<IExtraParams> createExtraParams() const;

protected:
    CPluginItem();
    // Both kinds: the root's name and the source element's name.
    bool read(const wxString& path, const wxString& rootName, const wxString& sourceElement);

private:
    wxString m_folder;
    wxString m_textId;
    wxString m_name = "No Transition Name";
    wxString m_source;
    double m_defaultDuration = 4.0;
    std::int32_t m_specialUse = 0;
    std::int32_t m_useOnly = 0;
    bool m_hidden = true;
    std::vector<orvo::P<CPluginParams>> m_parameters;
    wxFileName m_sourceFile;
    std::unique_ptr<wxBitmap> m_icon;
    std::unique_ptr<wxBitmap> m_fadedIcon;
    std::unique_ptr<wxBitmap> m_menuIcon;
};

// "transitionfile" with a "sequence": accepted when usable and not hidden.
class CAnimationItem : public CPluginItem {
public:
    bool readDescription(const wxString& path) override;
};

// "filterfile" with a "filter": accepted when usable and not hidden, and
// always with special use 100.
class CFilterItem : public CPluginItem {
public:
    bool readDescription(const wxString& path) override;
};

} // namespace halv
