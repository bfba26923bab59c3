#pragma once

// Skin packages: ".grskn" zip files holding "package.xml" (root "project",
// one child per skin named by its type) and the skins' pictures as
// "image<N>.png" or ".jpg"; and a collection of packages searched by skin
// id. GUI thread only.

#include "graphics/skin/Skin.h"

#include <wx/string.h>

#include <set>
#include <vector>

class wxInputStream;
class wxXmlNode;

namespace graphics::skin {

class CPackage : public orvo::CObject {
public:
    static orvo::P<CPackage> create();

    virtual void writeSkins(wxXmlNode* root, IResourceOutputStore* store);
    // Appends the skins of root's children; other element names are skipped.
    virtual void readSkins(wxXmlNode* root, IResourceInputStore* store);
    // Appends the file's skins. A file that cannot be read, is no zip, lacks
    // "package.xml" or holds XML that does not parse adds nothing; a
    // malformed "unique" throws orvo::CParseError.
    virtual void load(const wxString& fileName);
    // The same from a seekable stream.
    void load(wxInputStream& stream);
    // Replaces the file; false when it could not be written completely.
    virtual bool save(const wxString& fileName);
    virtual void clear() { m_skins.clear(); }

    // The first skin of that id, ignoring case; null when none.
    orvo::P<CSkin> findSkin(const wxString& id) const;
    std::size_t getSkinCount() const { return m_skins.size(); }
    orvo::P<CSkin> getSkin(std::size_t index) const { return m_skins.at(index); }
    void addSkin(const orvo::P<CSkin>& skin) { m_skins.push_back(skin); }

private:
    std::vector<orvo::P<CSkin>> m_skins;
};

class CPackages : public orvo::CObject {
public:
    static orvo::P<CPackages> create();

    // Loads every file of the folder matching the pattern (not recursing);
    // a folder that cannot be opened adds nothing.
    void addDirectory(const wxString& folder, const wxString& pattern);
    // Throws wxutil::CWXError "Could not add package. Skin added twice? : "
    // plus the id when a skin id (case-sensitive) is known already or comes
    // twice; a refused package records none of its ids.
    void addPackage(const orvo::P<CPackage>& package);
    // The skin from the first package that has it (ignoring case); throws
    // orvo::CError "Could not find skin" when none has.
    orvo::P<CSkin> findSkin(const wxString& id) const;
    std::size_t getPackageCount() const { return m_packages.size(); }

private:
    std::vector<orvo::P<CPackage>> m_packages;
    std::set<wxString> m_ids;
};

} // namespace graphics::skin
