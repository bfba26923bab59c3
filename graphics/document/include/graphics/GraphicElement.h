#pragma once

// The graphic element: the base of every kind that stands in a document. It
// adds ids that tie it to its owner's content, colouring, the modified mark,
// a hint, group membership and the common element XML; elements are
// reusable resources of the stores. Also the element type table, creation
// by type name with the factory registry, and the placeholder text helpers.

#include "graphics/GraphicBase.h"
#include "graphics/ResourceStore.h"
#include "orvo/SmartPointers.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace graphics {

class CGraphicElement : public CGraphicBase, public virtual IReusableResource {
public:
    CGraphicElement();
    CGraphicElement(const CGraphicElement&) = delete;
    CGraphicElement& operator=(const CGraphicElement&) = delete;
    ~CGraphicElement() override;

    wxString getDisplayName() const override;
    wxString getHint() const override;

    // Inside the element's own rectangle turned by its rotation.
    virtual bool containsPoint(double x, double y) const;
    // Pixel-exact: renders the element at the context's matrix (cached until
    // its area on the target changes) and answers alpha < 10; outside the
    // area always true. Needs the GUI thread.
    virtual bool isTransparentAt(double x, double y, CPaintContext& context);
    virtual orvo::P<CGraphicElement> clone() const = 0;
    virtual void copyFrom(const CGraphicElement* other);
    virtual std::int32_t getType() const = 0;
    // Empty for the built-in kinds; kinds made by factories give their name.
    virtual wxString getTypeName() const = 0;
    virtual void setColoured(bool on);
    virtual bool isColoured() const;
    virtual void setHint(const wxString& hint);
    virtual void clearContent();
    virtual bool intersectsElement(CGraphicElement* other);

    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override { writeXmlAttributes(node, store); }
    void readXml(wxXmlNode* node, IResourceInputStore* store) override { readXmlAttributes(node, store); }
    std::int64_t getUniqueId() const override { return m_uniqueId; }

    void writeXmlAttributes(wxXmlNode* node, IResourceOutputStore* store);
    void readXmlAttributes(wxXmlNode* node, IResourceInputStore* store);

    const wxString& getContentId() const { return m_contentId; }
    void setContentId(const wxString& id) { m_contentId = id; }
    std::int32_t getContentIndex() const { return m_contentIndex; }
    void setContentIndex(std::int32_t index) { m_contentIndex = index; }
    const wxString& getTextId() const { return m_textId; }
    void setTextId(const wxString& id) { m_textId = id; }
    bool isModified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }
    std::int32_t getUserData() const { return m_userData; }
    void setUserData(std::int32_t value) { m_userData = value; }
    // The object the element belongs to (a track item holding the element's
    // document); not owned: the owner outlives its elements or is kept alive
    // by whoever keeps the element out of it. Not copied by copyFrom.
    orvo::IBase* getUserObject() const { return m_userObject; }
    void setUserObject(orvo::IBase* owner) { m_userObject = owner; }
    void dropAlphaMask() { m_alphaMask.reset(); }
    // The hint set on the element, without any fallback text.
    const wxString& getOwnHint() const { return m_hint; }

    bool isInGroup(std::int32_t n);
    void addToGroup(std::int32_t n) { m_groups[n] = true; }
    void removeFromGroup(std::int32_t n) { m_groups[n] = false; }
    std::vector<std::int32_t> getGroups() const;
    void setGroups(const std::vector<std::int32_t>& numbers);
    bool hasGroups() const;
    bool isInSameGroup(CGraphicElement* other);

private:
    std::int64_t m_uniqueId;
    std::map<std::int32_t, bool> m_groups;
    bool m_coloured = true;
    bool m_modified = false;
    wxString m_contentId;
    std::int32_t m_contentIndex = 0;
    wxString m_textId;
    wxString m_hint;
    std::int32_t m_userData = 0;
    orvo::IBase* m_userObject = nullptr;
    std::unique_ptr<std::uint8_t[]> m_alphaMask;
    CDoubleRect m_alphaMaskArea;
};

// Type ids 0..18 and their XML names ("base", "paper", ... "label").
enum GraphicType : std::int32_t {
    kTypeBase = 0,
    kTypePaper,
    kTypeImage,
    kTypeText,
    kTypeTextCircle,
    kTypeTable,
    kTypeLine,
    kTypePoint,
    kTypeCircle,
    kTypeRectangle,
    kTypeShape,
    kTypeArrow,
    kTypeDimension,
    kTypeCustom,
    kTypeDummy,
    kTypeStateButton,
    kTypeAnimation,
    kTypeMirror,
    kTypeLabel,
    kTypeCount
};

// Throws wxutil::CWXError for an id outside the table.
wxString GraphicTypeToXml(std::int32_t type);
// Case-insensitive; throws wxutil::CWXError for an unknown name.
std::int32_t GraphicTypeFromXml(const wxString& name);
bool isGraphicTypeXml(const wxString& name);
// Localised; "Unknown" for the kinds without a display name.
wxString getElementTypeDisplayName(std::int32_t type);

class IGraphicElementFactory : public virtual orvo::IBase {
public:
    // Empty when the factory does not make that name.
    virtual orvo::P<CGraphicElement> createElement(const wxString& typeName) = 0;
};

// Appends to the process-wide registry (filled at start-up, before any
// document is read; not locked afterwards).
void registerElementFactory(IGraphicElementFactory* factory);

class CSheetItemFormat {
public:
    // Built-in names make the built-in kinds; other names go to the
    // factories in registration order. Never empty: unknown names throw
    // wxutil::CWXError.
    static orvo::P<CGraphicElement> NewInstance(const wxString& typeName);
};

orvo::P<CGraphicElement> createElementOfType(std::int32_t type);

// The built-in creator of a type id, or null while its kind is absent.
using ElementCreator = orvo::P<CGraphicElement> (*)();
ElementCreator getBuiltInCreator(std::int32_t type);

class ITextIdResolver : public virtual orvo::IBase {
public:
    virtual wxString resolveText(const wxString& textId) = 0;
    // The automatic texts the resolver offers, in its order (none unless a
    // resolver lists them); the display name defaults to the id.
    virtual std::int32_t getTextIdCount() { return 0; }
    virtual wxString getTextId(std::int32_t) { return wxString(); }
    virtual wxString getDisplayName(const wxString& textId) { return textId; }
};

// The process-wide resolver of automatic texts; none unless a host set one
// (owners then take their fallback texts).
orvo::P<ITextIdResolver> getTextIdResolver();
// Not owned beyond a reference; null removes it. GUI thread.
void setTextIdResolver(ITextIdResolver* resolver);

wxString copyText(const wxString& text);
// Replaces every "%NAME%"; true when at least one was replaced.
bool replacePlaceholder(wxString& text, const wxString& name, const wxString& value);
bool formatIndex(wxString& text, const wxString& name, int value);
wxString formatPlaceholder(const wxString& text, const wxString& name, const wxString& value);

} // namespace graphics
