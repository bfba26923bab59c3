#pragma once

// The catalogue of transition and filter plug-ins found in the animations
// and filter folders: one list of ordinary entries (animations, then
// filters) and fixed places for the plug-ins of special use. Filled once by
// loadPlugins, read afterwards; GUI thread only.

#include "halv/PluginItem.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <exception>
#include <vector>

namespace halv {

// Ends a load when a description raised an application error; carries the
// number 1 and no text.
class CPluginLoadFailure : public std::exception {
public:
    int getCode() const { return 1; }
    const char* what() const noexcept override { return ""; }
};

class CPluginManager : public orvo::CObject {
public:
    CPluginManager();
    ~CPluginManager() override;

    // The folders the descriptions are read from.
    void setFolders(const wxFileName& animationsFolder, const wxFileName& filterFolder);

    // Reads every "transition*.xml" of the animations folder and every
    // "filter*.xml" of the filter folder (any depth, hidden included). True
    // when the list is not empty and the animations of use 1-3 and the
    // filters of use 100-103 are present and usable. halv::CError kind 8
    // for a folder that cannot be read; CPluginLoadFailure when a
    // description raised an application error.
    bool loadPlugins();

    int getAnimationCount() const { return int(m_list.size()); }
    // The index must lie in the list.
    orvo::P<CPluginItem> getAnimation(int index) const { return m_list[std::size_t(index)]; }
    // Empty outside the list.
    wxString getAnimationName(int index) const;
    // -2 for the random animation's name, else the first entry of that
    // display name (letter case ignored), else -1.
    int findAnimationByName(const wxString& name) const;

    // Null while the place is empty.
    orvo::P<CPluginItem> getRandomAnimation() const { return m_random; }
    orvo::P<CPluginItem> getSpecialAnimation() const { return m_picture; }
    orvo::P<CPluginItem> getAlternativeAnimation() const { return m_alternativePicture; }
    orvo::P<CPluginItem> getSpecialFilter() const { return m_fade; }
    orvo::P<CPluginItem> getDocumentFilter() const { return m_document; }
    orvo::P<CPluginItem> getDocumentOverlayFilter() const { return m_documentOverlay; }
    orvo::P<CPluginItem> getFilter103() const { return m_filter103; }
    orvo::P<CPluginItem> getFilter105() const { return m_filter105; }

private:
    void loadAnimations();
    void loadFilters();

    wxFileName m_animationsFolder;
    wxFileName m_filterFolder;
    std::vector<orvo::P<CPluginItem>> m_list;
    orvo::P<CPluginItem> m_random;
    orvo::P<CPluginItem> m_picture;
    orvo::P<CPluginItem> m_alternativePicture;
    orvo::P<CPluginItem> m_fade;
    orvo::P<CPluginItem> m_document;
    orvo::P<CPluginItem> m_documentOverlay;
    orvo::P<CPluginItem> m_filter103;
    orvo::P<CPluginItem> m_filter105;
};

} // namespace halv
