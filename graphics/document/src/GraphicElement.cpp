/*
 * Holds what the graphic kinds share: the table of type names, creation of elements by name, and
 * the base element's hit testing, copying, grouping and XML form. Creation looks a name up in the
 * type table and calls a built-in creator, while names outside the table are offered to the
 * registered factories. An element's tags and groups live in maps from key to on/off, and copying,
 * group tests and XML all work on these. The transparency test paints the element into a bitmap
 * and keeps its alpha values for later queries.
 */
#include "graphics/GraphicElement.h"

#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/WXError.h"
#include "graphics/XmlValues.h"
#include "orvo/Localize.h"
#include "wxutil/WxString.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace graphics {

// ---- type table ----

namespace {

struct TypeEntry {
    const char* xmlName;
    const char* displayKey;
    const char* displayDefault;
};

// The row index is the type number, so the rows must stay in the order of the kType constants. A
// null display key marks a kind that has no name to show to the user.
constexpr TypeEntry kTypes[kTypeCount] = {
    {"base", nullptr, nullptr},
    {"paper", "graphics.GraphicElementType.Paper", "Paper"},
    {"image", "graphics.GraphicElementType.Image", "Image"},
    {"text", "graphics.GraphicElementType.Text", "Text"},
    {"text-circle", "graphics.GraphicElementType.TextCircle", "Circular Text"},
    {"table", "graphics.GraphicElementType.Table", "Table"},
    {"line", "graphics.GraphicElementType.Line", "Line"},
    {"point", "graphics.GraphicElementType.Point", "Point"},
    {"circle", "graphics.GraphicElementType.Circle", "Circle"},
    {"rectangle", nullptr, nullptr},
    {"shape", "graphics.GraphicElementType.Shape", "Shape"},
    {"arrow", nullptr, nullptr},
    {"dimension", "graphics.GraphicElementType.Dimension", "Dimension"},
    {"custom", nullptr, nullptr},
    {"dummy", nullptr, nullptr},
    {"state-button", "graphics.GraphicElementType.StateButton", "Button"},
    {"animation", nullptr, nullptr},
    {"mirror", "graphics.GraphicElementType.Mirror", "Mirror"},
    {"label", nullptr, nullptr},
};

// A static inside the function is built on first use, so factories can also be registered while
// other globals are still being initialised.
std::vector<orvo::P<IGraphicElementFactory>>& factories()
{
    static std::vector<orvo::P<IGraphicElementFactory>> list;
    return list;
}

} // namespace

wxString GraphicTypeToXml(std::int32_t type)
{
    // The number indexes the table directly, so it has to be checked first.
    if (type < 0 || type >= kTypeCount) {
        throw wxutil::CWXError("GraphicTypeToXml. Unknwown type");
    }
    return kTypes[type].xmlName;
}

// Compares without regard to case and returns the row index, so "Text-Circle" gives 4. An unknown
// name throws; isGraphicTypeXml asks the same question without an exception.
std::int32_t GraphicTypeFromXml(const wxString& name)
{
    for (std::int32_t i = 0; i < kTypeCount; ++i) {
        if (name.IsSameAs(kTypes[i].xmlName, false)) {
            return i;
        }
    }
    throw wxutil::CWXError("GraphicTypeFromXml. Unknwown type:" + name);
}

bool isGraphicTypeXml(const wxString& name)
{
    for (const TypeEntry& entry : kTypes) {
        if (name.IsSameAs(entry.xmlName, false)) {
            return true;
        }
    }
    return false;
}

wxString getElementTypeDisplayName(std::int32_t type)
{
    // Numbers outside the table and kinds without a display key both end in the same fixed,
    // untranslated word.
    if (type < 0 || type >= kTypeCount || !kTypes[type].displayKey) {
        return "Unknown";
    }
    return wxutil::toWxString(orvo::localizeText(kTypes[type].displayKey, kTypes[type].displayDefault));
}

void registerElementFactory(IGraphicElementFactory* factory)
{
    // Null is dropped here because NewInstance calls each entry without checking it.
    if (factory) {
        factories().emplace_back(factory);
    }
}

// Returns a non-null element or throws. A name found in the type table is never passed on to the
// factories, so a factory cannot replace a built-in kind such as "text".
orvo::P<CGraphicElement> CSheetItemFormat::NewInstance(const wxString& typeName)
{
    if (isGraphicTypeXml(typeName)) {
        std::int32_t type = GraphicTypeFromXml(typeName);
        // These kinds have a row in the table but cannot be created by name.
        if (type == kTypeBase || type == kTypeCustom || type == kTypeAnimation) {
            throw wxutil::CWXError("CSheetItemFormat.NewInstance unknwown type");
        }
        // A kind without a creator, or a creator that returns null, falls through to the exception
        // at the end.
        if (ElementCreator creator = getBuiltInCreator(type)) {
            orvo::P<CGraphicElement> element = creator();
            if (element) {
                return element;
            }
        }
    } else {
        // Factories are asked in the order of registration, and the first non-null element wins.
        for (const auto& factory : factories()) {
            orvo::P<CGraphicElement> element = factory->createElement(typeName);
            if (element) {
                return element;
            }
        }
    }
    throw wxutil::CWXError("CSheetItemFormat.NewInstance unknwown type: " + typeName);
}

orvo::P<CGraphicElement> createElementOfType(std::int32_t type)
{
    return CSheetItemFormat::NewInstance(GraphicTypeToXml(type));
}

namespace {

// One resolver serves the whole process; the getter and setter below both work on this static.
orvo::P<ITextIdResolver>& textIdResolver()
{
    static orvo::P<ITextIdResolver> resolver;
    return resolver;
}

} // namespace

orvo::P<ITextIdResolver> getTextIdResolver()
{
    return textIdResolver();
}

void setTextIdResolver(ITextIdResolver* resolver)
{
    textIdResolver() = resolver;
}

// ---- placeholders ----

wxString copyText(const wxString& text)
{
    // Building from the character pointer makes a new string instead of copying the object, so
    // text after an embedded null character is lost.
    return wxString(text.wc_str());
}

// The name is passed without its percent signs, and each occurrence is replaced: name "n" with
// value "3" turns "%n% of %n%" into "3 of 3". The result tells whether there was a match.
bool replacePlaceholder(wxString& text, const wxString& name, const wxString& value)
{
    return text.Replace("%" + name + "%", value) > 0;
}

bool formatIndex(wxString& text, const wxString& name, int value)
{
    return replacePlaceholder(text, name, wxString::Format("%d", value));
}

// Works on a copy, so the caller's text stays as it was, unlike with replacePlaceholder.
wxString formatPlaceholder(const wxString& text, const wxString& name, const wxString& value)
{
    wxString copy = text;
    replacePlaceholder(copy, name, value);
    return copy;
}

// ---- CGraphicElement ----

CGraphicElement::CGraphicElement() : m_uniqueId(newSerialId()) {}

CGraphicElement::~CGraphicElement() = default;

wxString CGraphicElement::getDisplayName() const
{
    wxString name = getName();
    return name.empty() ? getElementTypeDisplayName(getType()) : name;
}

wxString CGraphicElement::getHint() const
{
    // The prompt to edit appears only while the element has no hint of its own, can be edited by
    // double click and is still empty.
    if (m_hint.empty() && isDoubleClickEditable() && isEmpty()) {
        return wxutil::toWxString(
            orvo::localizeText("graphics.CGraphicElement.ClickToEdit", "Double click to edit"));
    }
    return m_hint;
}

// The point is in the same coordinates as the element's centre and size; no paint matrix is
// involved, unlike in isTransparentAt.
bool CGraphicElement::containsPoint(double x, double y) const
{
    return isPointInRotatedRect(CDoubleRect::fromCenter(getCenter(), getSize()), getRotation(),
                                CDoublePoint(x, y));
}

// Takes a point in element coordinates, maps it to device pixels with the context's matrix and
// looks up the painted alpha there. An alpha below 10 out of 255 counts as transparent, and so
// does a point outside the painted area.
bool CGraphicElement::isTransparentAt(double x, double y, CPaintContext& context)
{
    // The bounds enclose the rotated outline after the transformation, and p is measured from
    // their upper left corner, which becomes pixel 0,0 of the mask.
    CDoubleRect b = CTransformMatrix::transformPolygon(context.matrix, getRotatedPolygon()).getBounds();
    CDoublePoint p =
        CTransformMatrix::transformPoint(context.matrix, CDoublePoint(x, y)).subtract(CDoublePoint(b.x, b.y));
    if (!CDoubleRect(0, 0, b.width, b.height).containsPoint(p)) {
        return true;
    }
    // The area is bounded so that a hostile zoom cannot ask for a huge bitmap.
    constexpr double kMaxPixels = 16384.0 * 16384.0;
    // The size test is written as a negation so that a NaN width or height also ends here. It
    // comes before the casts to int, which need values in range.
    if (!(b.width >= 1 && b.height >= 1) || b.width * b.height > kMaxPixels) {
        return true;
    }
    const int w = int(b.width);
    const int h = int(b.height);
    // Painting is the costly part, so the mask is kept as long as the device area stays the same
    // within the tolerance.
    if (!m_alphaMask || !m_alphaMaskArea.isNear(b, 0.001)) {
        wxImage blank(w, h);
        blank.InitAlpha();
        // InitAlpha alone would leave the image opaque. With zeros, pixels that the element does
        // not paint read as transparent.
        std::memset(blank.GetAlpha(), 0, std::size_t(w) * std::size_t(h));
        wxBitmap bitmap(blank, 32);
        {
            // An effect DC, so that kinds which ask their target for effects
            // find them.
            CMemoryEffectDC dc(bitmap);
            CPaintContext derived = context.derive(&dc, nullptr);
            CMatrixStack stack;
            // The shift must act after the context's matrix, as it does for p, so that the corner
            // of the area falls on pixel 0,0.
            stack.push(CTransformMatrix::translation(-b.x, -b.y));
            stack.push(context.matrix);
            derived.matrix = stack.getMatrix();
            paint(derived);
        }
        // The DC has gone out of scope by now, so drawing has ended before the bitmap is read.
        wxImage image = bitmap.ConvertToImage();
        auto mask = std::make_unique<std::uint8_t[]>(std::size_t(w) * std::size_t(h));
        // Without an alpha channel of the expected size nothing is known about single pixels, so
        // the whole area is taken as opaque.
        if (image.HasAlpha() && image.GetWidth() == w && image.GetHeight() == h) {
            std::memcpy(mask.get(), image.GetAlpha(), std::size_t(w) * std::size_t(h));
        } else {
            std::memset(mask.get(), 255, std::size_t(w) * std::size_t(h));
        }
        m_alphaMask = std::move(mask);
        m_alphaMaskArea = b;
    }
    // The stride comes from the area the mask was built for, because the present width may differ
    // from it within the tolerance.
    const int rowLength = int(m_alphaMaskArea.width);
    const int column = std::clamp(int(p.x), 0, w - 1);
    const int row = std::clamp(int(p.y), 0, h - 1);
    return m_alphaMask[std::size_t(row) * std::size_t(rowLength) + std::size_t(column)] < 10;
}

// Copies the shared state, but neither the unique id nor the hint, so a clone keeps the id it got
// when it was constructed.
void CGraphicElement::copyFrom(const CGraphicElement* other)
{
    // Copying from itself must stop here: clearing m_tags and m_groups below would empty the
    // source before it is read.
    if (!other || other == this) {
        return;
    }
    setCenter(other->getCenter());
    setModified(other->isModified());
    setSize(other->getSize());
    setRotation(other->getRotation());
    setFlags(other->getFlags());
    setName(other->getName());
    setColoured(other->isColoured());
    setAttributeFlag(kSwitchMirrorX, other->getAttributeFlag(kSwitchMirrorX));
    setAttributeFlag(kSwitchMirrorY, other->getAttributeFlag(kSwitchMirrorY));
    setModified(other->isModified());
    setContentId(other->getContentId());
    setContentIndex(other->getContentIndex());
    setTextId(other->getTextId());
    setVisible(other->isVisible());
    m_tags.clear();
    for (const wxString& tag : other->getTags()) {
        m_tags[tag] = true;
    }
    m_groups.clear();
    for (std::int32_t n : other->getGroups()) {
        m_groups[n] = true;
    }
}

void CGraphicElement::setColoured(bool on)
{
    m_coloured = on;
}

bool CGraphicElement::isColoured() const
{
    return m_coloured;
}

void CGraphicElement::setHint(const wxString& hint)
{
    m_hint = hint;
}

void CGraphicElement::clearContent() {}

// Tests only pairs of circles, rectangles and shapes; other pairs, including a rectangle with a
// shape, count as not intersecting.
bool CGraphicElement::intersectsElement(CGraphicElement* other)
{
    if (!other) {
        return false;
    }
    CGraphicElement* a = this;
    CGraphicElement* b = other;
    // Ordering the two by type number means a mixed pair is tested one way round only. A circle
    // comes before rectangle and shape in the type table, so it always ends up in a.
    if (b->getType() < a->getType()) {
        std::swap(a, b);
    }
    const std::int32_t ta = a->getType();
    const std::int32_t tb = b->getType();
    // A circle's diameter is its width.
    if (ta == kTypeCircle && (tb == kTypeRectangle || tb == kTypeShape)) {
        return isPointNearRect(b->getBoundingRect(), a->getCenter(), a->getSize().width);
    }
    if (ta == kTypeCircle && tb == kTypeCircle) {
        return circlesOverlap(a->getCenter(), a->getSize().width, b->getCenter(), b->getSize().width);
    }
    if ((ta == kTypeRectangle && tb == kTypeRectangle) || (ta == kTypeShape && tb == kTypeShape)) {
        return rectsIntersect(a->getBoundingRect(), b->getBoundingRect());
    }
    return false;
}

// Looking up an unknown number with operator[] adds it to the map with the value false, which is
// why this method is not const. Code that reads m_groups must therefore test the value and not
// just the presence of a key.
bool CGraphicElement::isInGroup(std::int32_t n)
{
    return m_groups[n];
}

std::vector<std::int32_t> CGraphicElement::getGroups() const
{
    std::vector<std::int32_t> numbers;
    for (const auto& [n, on] : m_groups) {
        if (on) {
            numbers.push_back(n);
        }
    }
    return numbers;
}

// Replaces the former groups; a number given twice ends up as one entry.
void CGraphicElement::setGroups(const std::vector<std::int32_t>& numbers)
{
    m_groups.clear();
    for (std::int32_t n : numbers) {
        m_groups[n] = true;
    }
}

bool CGraphicElement::hasGroups() const
{
    // Checking whether the map is empty would not do, since isInGroup can leave entries that are
    // off.
    return std::any_of(m_groups.begin(), m_groups.end(), [](const auto& entry) { return entry.second; });
}

// One shared number is enough. The call on the other element may add entries that are off to its
// map.
bool CGraphicElement::isInSameGroup(CGraphicElement* other)
{
    if (!other) {
        return false;
    }
    for (std::int32_t n : getGroups()) {
        if (other->isInGroup(n)) {
            return true;
        }
    }
    return false;
}

// Writes the shared state to the node. The mirror switches, the modified flag, the content values
// and the text id appear only when they are set, which keeps the usual element short.
void CGraphicElement::writeXmlAttributes(wxXmlNode* node, IResourceOutputStore*)
{
    setXmlAttribute(node, "name", getName());
    writeXmlPointChild(node, "center", m_center);
    writeXmlSize(node, "size", m_size);
    writeXmlBool(node, "coloured", m_coloured);
    if (m_switches[kSwitchMirrorX]) {
        writeXmlBool(node, "mirror-x", true);
    }
    if (m_switches[kSwitchMirrorY]) {
        writeXmlBool(node, "mirror-y", true);
    }
    writeXmlDouble(node, "rotation", m_rotation);
    writeXmlBool(node, "visible", m_switches[kSwitchVisible]);
    if (m_modified) {
        writeXmlBool(node, "modified", true);
    }
    if (!m_contentId.empty()) {
        setXmlAttribute(node, "content-id", m_contentId);
    }
    if (m_contentIndex > 0) {
        writeXmlInt(node, "content-index", m_contentIndex);
    }
    if (!m_textId.empty()) {
        setXmlAttribute(node, "text-id", m_textId);
    }
    std::vector<wxString> tags = getTags();
    // A tag is written as the name of a child element, so tags that are not valid XML names are
    // left out. Only the local list is filtered; the element keeps them.
    tags.erase(std::remove_if(tags.begin(), tags.end(), [](const wxString& t) { return !isXmlName(t); }),
               tags.end());
    if (!tags.empty()) {
        wxXmlNode* tagsNode = newXmlChild(node, "tags");
        for (const wxString& tag : tags) {
            newXmlChild(tagsNode, tag);
        }
    }
    if (hasGroups()) {
        wxXmlNode* groupsNode = newXmlChild(node, "groups");
        for (std::int32_t n : getGroups()) {
            writeXmlInt(newXmlChild(groupsNode, "group"), "nr", n);
        }
    }
}

// Reads the names that writeXmlAttributes uses, so both must change together. Values go straight
// into the members without passing through the setters.
void CGraphicElement::readXmlAttributes(wxXmlNode* node, IResourceInputStore*)
{
    getXmlAttribute(node, "name", m_name);
    readXmlPointChild(node, "center", m_center);
    readXmlSize(node, "size", m_size);
    readXmlBool(node, "coloured", m_coloured);
    readXmlBool(node, "mirror-x", m_switches[kSwitchMirrorX]);
    readXmlBool(node, "mirror-y", m_switches[kSwitchMirrorY]);
    getXmlAttribute(node, "content-id", m_contentId);
    readXmlInt(node, "content-index", m_contentIndex);
    getXmlAttribute(node, "text-id", m_textId);
    readXmlDouble(node, "rotation", m_rotation);
    readXmlBool(node, "visible", m_switches[kSwitchVisible]);
    readXmlBool(node, "modified", m_modified);
    // Clearing first means that a node without "tags" leaves the element with no tags; groups are
    // treated alike below.
    m_tags.clear();
    if (wxXmlNode* tagsNode = findXmlChild(node, "tags")) {
        for (wxXmlNode* child = tagsNode->GetChildren(); child; child = child->GetNext()) {
            // Skips text and comment nodes between the children and applies the same name check as
            // the writer.
            if (child->GetType() == wxXML_ELEMENT_NODE && isXmlName(child->GetName())) {
                m_tags[child->GetName()] = true;
            }
        }
    }
    m_groups.clear();
    if (wxXmlNode* groupsNode = findXmlChild(node, "groups")) {
        for (wxXmlNode* child = groupsNode->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE) {
                continue;
            }
            // Zero lies below the accepted range, so a child that supplies no number is ignored.
            std::int32_t n = 0;
            readXmlInt(child, "nr", n);
            if (n >= 1) {
                m_groups[n] = true;
            }
        }
    }
}

} // namespace graphics
