#pragma once

// The file system of the disc a project produces, as a tree: a volume (the
// root folder) of folders and files, each with its name on the disc and,
// optionally, the path on this computer it comes from. Beside it, the
// process-wide path manager with the three folders movies resolve against.
//
// Items are used by one thread at a time.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class wxXmlNode;

namespace graphics {
class IResourceInputStore;
class IResourceOutputStore;
} // namespace graphics

namespace tovrin::data {

class CVolumeFolder;

class CVolumeItem : public orvo::CObject {
public:
    // "name", and "origin" when the origin is valid; the store is handed on
    // to the children unused.
    virtual void save(wxXmlNode* node, graphics::IResourceOutputStore* store) const;
    // Absent attributes, and an empty "origin", leave their fields.
    virtual void load(wxXmlNode* node, graphics::IResourceInputStore* store);
    virtual bool isFolder() const = 0;
    // Name and origin, not the parent; throws orvo::CCastError for an item
    // of the other kind (a folder before it changes anything, a file after
    // copying name and origin).
    virtual void copyFrom(const CVolumeItem* item);

    wxString getName() const { return m_name; }
    void setName(const wxString& name) { m_name = name; }
    wxFileName getOrigin() const { return m_origin; }
    void setOrigin(const wxFileName& origin) { m_origin = origin; }
    // The folder that added the item last; null for the root and detached
    // items. No reference is held.
    CVolumeFolder* getParent() const { return m_parent; }

protected:
    CVolumeItem() = default;
    CVolumeItem(const wxString& name, const wxFileName& origin) : m_name(name), m_origin(origin) {}
    void copyNameAndOrigin(const CVolumeItem& item);

private:
    friend class CVolumeFolder;

    wxString m_name;
    wxFileName m_origin;
    CVolumeFolder* m_parent = nullptr;
};

class CVolumeFolder : public CVolumeItem {
public:
    CVolumeFolder() = default;
    CVolumeFolder(const wxString& name, const wxFileName& origin) : CVolumeItem(name, origin) {}

    // Then one child element per child, "folder" or "file".
    void save(wxXmlNode* node, graphics::IResourceOutputStore* store) const override;
    // Then appends a new item for every child element named "folder" or
    // "file" (ignoring case); other elements are skipped.
    void load(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    bool isFolder() const override { return true; }
    // Then appends deep copies of the other folder's children.
    void copyFrom(const CVolumeItem* item) override;

    // The same as removeAll.
    virtual void clear();
    // Releases every child; their parent links stay as they are.
    virtual void removeAll();
    // Appends the item and makes this folder its parent; a former parent
    // keeps it.
    virtual void addChild(CVolumeItem* item);
    // Finds the item by identity, clears its parent and releases it; not a
    // child: nothing happens.
    virtual void removeChild(CVolumeItem* item);

    int getChildCount() const { return static_cast<int>(m_children.size()); }
    // The index must lie below the count.
    orvo::P<CVolumeItem> getChild(int index) const { return m_children[static_cast<std::size_t>(index)]; }

private:
    std::vector<orvo::P<CVolumeItem>> m_children;
};

// The root, named by the message "tvr.CVolume.Root" ("Root").
class CVolume : public CVolumeFolder {
public:
    CVolume();
};

class CVolumeFile : public CVolumeItem {
public:
    CVolumeFile() = default;
    CVolumeFile(const wxString& name, const wxFileName& origin) : CVolumeItem(name, origin) {}

    // Then "size".
    void save(wxXmlNode* node, graphics::IResourceOutputStore* store) const override;
    void load(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    bool isFolder() const override { return false; }
    // Then the size.
    void copyFrom(const CVolumeItem* item) override;

    // Bytes on the disc.
    std::int64_t getSize() const { return m_size; }
    void setSize(std::int64_t size) { m_size = size; }

private:
    std::int64_t m_size = 0;
};

// Three folders (directory-form file names), empty until assigned.
class CPathManager : public orvo::CObject {
public:
    wxFileName getFirstFolder() const { return m_firstFolder; }
    void setFirstFolder(const wxFileName& folder) { m_firstFolder = folder; }
    wxFileName getSecondFolder() const { return m_secondFolder; }
    void setSecondFolder(const wxFileName& folder) { m_secondFolder = folder; }
    wxFileName getThemeFolder() const { return m_themeFolder; }
    void setThemeFolder(const wxFileName& folder) { m_themeFolder = folder; }

private:
    wxFileName m_firstFolder;
    wxFileName m_secondFolder;
    wxFileName m_themeFolder;
};

orvo::P<CVolume> newVolume();
orvo::P<CVolumeFolder> newVolumeFolder();
orvo::P<CVolumeFile> newVolumeFile();
orvo::P<CPathManager> newPathManager();
// The process's one path manager, made on first use; any thread.
const orvo::P<CPathManager>& getPathManager();

} // namespace tovrin::data
