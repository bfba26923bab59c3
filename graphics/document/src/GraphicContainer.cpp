/*
 * Keeps an ordered list of elements, paints and hit-tests them, and reads and writes them as XML.
 * List order is paint order: later elements cover earlier ones, so hit tests run from the end. The
 * container listens to its elements, and a change marks the bounding box stale until
 * getBoundingBox() recomputes it. Bulk changes are wrapped in beginUpdate() and endUpdate(), which
 * must be paired. Elements are shared by pointer, and several methods walk a copy of the list so
 * that it may change meanwhile.
 */
#include "graphics/GraphicContainer.h"

#include "graphics/GraphicMirror.h"
#include "graphics/XmlValues.h"

#include <wx/xml/xml.h>

#include <cmath>
#include <map>

namespace graphics {

// ---- CPaintContext ----

CPaintContext::CPaintContext(wxDC* target, CGraphicContainer* paintedContainer)
    : dc(target), container(paintedContainer)
{
    matrix.clear();
}

// Matrix, rectangles and modes carry over by copying. Changes made to the derived context do not
// flow back, so a caller interested in them has to copy them itself, as paintMasked() does with
// refreshInterval.
CPaintContext CPaintContext::derive(wxDC* target, CGraphicContainer* paintedContainer) const
{
    CPaintContext copy(*this);
    copy.dc = target;
    copy.container = paintedContainer;
    return copy;
}

// ---- CGraphicContainer ----

CGraphicContainer::CGraphicContainer() : m_xdatas(CXDatas::create()) {}

CGraphicContainer::~CGraphicContainer()
{
    ++m_updateDepth;
    // Elements may outlive the container through other pointers, and they hold only a plain
    // pointer to it as listener. Clearing unregisters it before that pointer dangles.
    clear();
}

// Copies the element pointers, not the elements, and registers no listener. Use copyFrom() for
// independent elements that report their changes to this container.
CGraphicContainer& CGraphicContainer::operator=(const CGraphicContainer& other)
{
    if (this != &other) {
        m_elements = other.m_elements;
        m_boundsValid = other.m_boundsValid;
        m_boundingBox = other.m_boundingBox;
        m_hasContentBox = other.m_hasContentBox;
        m_contentBox = other.m_contentBox;
        m_xdatas = other.m_xdatas;
    }
    return *this;
}

void CGraphicContainer::onElementChanged(CGraphicBase*)
{
    m_boundsValid = false;
}

void CGraphicContainer::beginUpdate()
{
    ++m_updateDepth;
}

// Calls may nest. When the outermost one ends, the bounds are marked stale, and the depth is held
// at 0 so that a surplus call cannot drive it negative.
std::int32_t CGraphicContainer::endUpdate()
{
    --m_updateDepth;
    if (m_updateDepth < 1) {
        m_updateDepth = 0;
        m_boundsValid = false;
    }
    return m_updateDepth;
}

void CGraphicContainer::recalcBoundingBox()
{
    m_boundingBox = CDoubleRect();
    if (!m_elements.empty()) {
        // Starting from the first element keeps the origin out of the result: a single element
        // spanning 10 to 20 gives 10 to 20, not 0 to 20. Hidden elements count as well, since
        // visibility is not tested.
        CDoubleRect first = m_elements.front()->getBoundingRect();
        CDoublePoint topLeft = first.getAnchor(0);
        CDoublePoint bottomRight = first.getAnchor(1);
        for (const auto& element : m_elements) {
            CDoubleRect r = element->getBoundingRect();
            topLeft = CDoublePoint::minimum(topLeft, r.getAnchor(0));
            bottomRight = CDoublePoint::maximum(bottomRight, r.getAnchor(1));
        }
        m_boundingBox = CDoubleRect::fromCorners(topLeft, bottomRight);
    }
    m_boundsValid = true;
}

void CGraphicContainer::dropAll()
{
    for (const auto& element : m_elements) {
        // Unregister before the list lets go of the elements; afterwards there is no way left to
        // reach them from here.
        element->removeListener(this);
    }
    m_elements.clear();
}

void CGraphicContainer::clear()
{
    dropAll();
    m_boundsValid = false;
    m_hasContentBox = false;
}

void CGraphicContainer::paint(CPaintContext& context)
{
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        // The local pointer keeps the element alive, and the index is checked against the current
        // size on each round, so painting may alter the list.
        orvo::P<CGraphicElement> element = m_elements[i];
        if (element->isVisible()) {
            element->paint(context);
        }
    }
}

// The rectangle is compared with the elements' bounding rectangles, so it has to be in document
// units and not in target pixels.
void CGraphicContainer::paintInRect(CPaintContext& context, const CDoubleRect& rect)
{
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        orvo::P<CGraphicElement> element = m_elements[i];
        if (element->isVisible() && element->getBoundingRect().intersects(rect)) {
            element->paint(context);
        }
    }
}

orvo::P<CGraphicContainer> CGraphicContainer::clone() const
{
    orvo::P<CGraphicDocument> copy = CGraphicDocument::create();
    static_cast<CGraphicContainer&>(*copy) = *this;
    // The assignment brought over shared pointers, which are dropped here before copyFrom() adds
    // real copies. Calling clear() instead would also lose the content box that was just assigned.
    copy->m_elements.clear();
    copy->copyFrom(*this);
    return copy;
}

// Appends clones of the other container's elements and replaces the xdata; elements already
// present stay. Afterwards, mirrors in this container are redirected from the originals to their
// clones.
void CGraphicContainer::copyFrom(const CGraphicContainer& other)
{
    beginUpdate();
    // Copy first: the other may be this container itself.
    orvo::P<CXDatas> xdatas = other.m_xdatas ? other.m_xdatas->clone() : CXDatas::create();
    // Without this separate list, copying a container into itself would keep extending the very
    // list it walks.
    std::vector<orvo::P<CGraphicElement>> sources = other.m_elements;
    m_xdatas = xdatas;
    std::map<const CGraphicElement*, orvo::P<CGraphicElement>> copies;
    for (const auto& source : sources) {
        orvo::P<CGraphicElement> copy = source->clone();
        // Remembers which clone belongs to which original, for redirecting the mirrors below. That
        // must wait until all clones exist, as a mirror may come before the elements it shows.
        copies[source.get()] = copy;
        addElement(copy);
    }
    // Mirrors that showed elements of the other container show their copies.
    std::vector<orvo::P<CGraphicElement>> own = m_elements;
    for (const auto& element : own) {
        if (element->getType() != kTypeMirror) {
            continue;
        }
        auto* mirror = orvo::checkedCast<CGraphicMirror>(element.get());
        orvo::P<CGraphicDocument> shown = mirror->getDocument();
        if (!shown) {
            continue;
        }
        // A new document is filled, so the one the mirror held so far is left unchanged for others
        // that may show it.
        orvo::P<CGraphicDocument> redirected = CGraphicDocument::create();
        for (std::int32_t i = 0; i < shown->getElementCount(); ++i) {
            orvo::P<CGraphicElement> x = shown->getElementUnchecked(i);
            auto found = copies.find(x.get());
            // An element that was not copied stays shared. A mirror showing A and X, of which only
            // A was copied, then shows the copy of A and the same X.
            redirected->addElement(found != copies.end() ? found->second : x);
        }
        mirror->setDocument(redirected);
    }
    endUpdate();
}

orvo::P<CGraphicElement> CGraphicContainer::getElement(std::int32_t index) const
{
    // at() throws std::out_of_range for a bad index. A negative one is caught too, because it
    // turns into a huge unsigned value.
    return orvo::checkedCast<CGraphicElement>(m_elements.at(std::size_t(index)).get());
}

orvo::P<CGraphicElement> CGraphicContainer::getElementUnchecked(std::int32_t index) const
{
    return m_elements.at(std::size_t(index));
}

// A null element is ignored. Duplicates are not checked, so an element added twice is also painted
// twice. The explicit onElementChanged() call marks the bounds stale, since adding a listener does
// not by itself report a change.
void CGraphicContainer::addElement(const orvo::P<CGraphicElement>& element)
{
    if (!element) {
        return;
    }
    m_elements.push_back(element);
    element->addListener(this);
    onElementChanged(element.get());
}

void CGraphicContainer::addElementsFrom(const CGraphicContainer& other)
{
    beginUpdate();
    // The elements are added as they are, not cloned, so both containers then share them. Walking
    // a copy of the list allows the other container to be this one.
    std::vector<orvo::P<CGraphicElement>> sources = other.m_elements;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        addElement(orvo::checkedCast<CGraphicElement>(sources[i].get()));
    }
    endUpdate();
}

void CGraphicContainer::addElementsFromUnchecked(const CGraphicContainer& other)
{
    beginUpdate();
    std::vector<orvo::P<CGraphicElement>> sources = other.m_elements;
    for (const auto& element : sources) {
        addElement(element);
    }
    endUpdate();
}

std::int32_t CGraphicContainer::indexOf(const CGraphicElement* element) const
{
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        if (m_elements[i].get() == element) {
            return std::int32_t(i);
        }
    }
    return -1;
}

bool CGraphicContainer::removeElement(CGraphicElement* element)
{
    for (std::size_t i = m_elements.size(); i-- > 0;) {
        if (m_elements[i].get() == element) {
            // Holds the element while its entry is erased, as the list may own the last reference.
            orvo::P<CGraphicElement> keep = m_elements[i];
            keep->removeListener(this);
            m_elements.erase(m_elements.begin() + std::ptrdiff_t(i));
            return true;
        }
    }
    return false;
}

bool CGraphicContainer::removeElementsWithTag(const wxString& tag)
{
    bool removed = false;
    // Going backwards means that an erase shifts only entries already visited.
    for (std::size_t i = m_elements.size(); i-- > 0;) {
        if (i < m_elements.size() && m_elements[i]->hasTag(tag)) {
            orvo::P<CGraphicElement> keep = m_elements[i];
            keep->removeListener(this);
            m_elements.erase(m_elements.begin() + std::ptrdiff_t(i));
            removed = true;
        }
    }
    return removed;
}

// The new element takes over the old one's index and thus its place in the paint order. If the old
// element is not found or the new one is null, nothing changes.
void CGraphicContainer::replaceElement(CGraphicElement* oldElement,
                                       const orvo::P<CGraphicElement>& newElement)
{
    std::int32_t index = indexOf(oldElement);
    if (index < 0 || !newElement) {
        return;
    }
    orvo::P<CGraphicElement> keep = m_elements[std::size_t(index)];
    m_elements[std::size_t(index)] = newElement;
    // Removing comes before adding so that replacing an element by itself leaves it registered;
    // the other order would strip the new registration.
    keep->removeListener(this);
    newElement->addListener(this);
}

// Also follows mirrors into the documents they show, at any depth. No record is kept of documents
// already visited, so mirrors must not form a cycle.
void CGraphicContainer::replaceElementRecursive(CGraphicElement* oldElement,
                                                const orvo::P<CGraphicElement>& newElement)
{
    replaceElement(oldElement, newElement);
    std::vector<orvo::P<CGraphicElement>> elements = m_elements;
    for (const auto& element : elements) {
        if (auto* mirror = dynamic_cast<CGraphicMirror*>(element.get())) {
            if (orvo::P<CGraphicDocument> shown = mirror->getDocument()) {
                shown->replaceElementRecursive(oldElement, newElement);
            }
        }
    }
}

void CGraphicContainer::moveElementTo(CGraphicElement* element, std::int32_t index)
{
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        if (m_elements[i].get() == element && std::int32_t(i) != index) {
            orvo::P<CGraphicElement> moved = orvo::checkedCast<CGraphicElement>(m_elements[i].get());
            m_elements.erase(m_elements.begin() + std::ptrdiff_t(i));
            // The index counts positions after the element has been taken out. Moving A to 2 in A,
            // B, C gives B, C, A. Negative values mean the front, and values past the end mean the
            // end.
            std::size_t at = index < 0 ? 0 : std::min(std::size_t(index), m_elements.size());
            m_elements.insert(m_elements.begin() + std::ptrdiff_t(at), moved);
            return;
        }
    }
}

bool CGraphicContainer::hasElementWithTag(const wxString& tag) const
{
    return bool(findElementWithTag(tag));
}

// Returns the first match in paint order, the bottommost one, whereas hitTest() prefers the
// topmost.
orvo::P<CGraphicElement> CGraphicContainer::findElementWithTag(const wxString& tag) const
{
    for (const auto& element : m_elements) {
        if (element->hasTag(tag)) {
            return element;
        }
    }
    return nullptr;
}

void CGraphicContainer::setAllVisible(bool visible)
{
    beginUpdate();
    std::vector<orvo::P<CGraphicElement>> elements = m_elements;
    for (const auto& element : elements) {
        element->setVisible(visible);
    }
    endUpdate();
}

void CGraphicContainer::addTagToAll(const wxString& tag)
{
    beginUpdate();
    for (const auto& element : m_elements) {
        element->addTag(tag);
    }
    endUpdate();
}

void CGraphicContainer::transformElements(const CTransformMatrix& matrix)
{
    beginUpdate();
    std::vector<orvo::P<CGraphicElement>> elements = m_elements;
    for (const auto& element : elements) {
        element->applyTransformation(matrix);
    }
    endUpdate();
}

// Scales width and height independently, so proportions change when the two rectangles differ in
// shape.
void CGraphicContainer::fitInto(const CDoubleRect& rect)
{
    CDoubleRect s = getContentBox();
    // A zero extent would store infinities or "nan" in every element.
    if (s.width == 0 || s.height == 0 || !std::isfinite(rect.width / s.width) ||
        !std::isfinite(rect.height / s.height)) {
        return;
    }
    CMatrixStack stack;
    stack.push(CTransformMatrix::translationTo(rect.getCenter()));
    stack.push(CTransformMatrix::scaling(rect.width / s.width, rect.height / s.height));
    // Pushed last, applied first: the content centre goes to the origin, is scaled there and then
    // moves to the target centre. Fitting (0, 0, 100, 50) into (0, 0, 200, 200) scales by 2 and 4,
    // and the corner (100, 50) becomes (50, 25), then (100, 100), then (200, 200).
    stack.push(CTransformMatrix::translationTo(-s.getCenter()));
    transformElements(stack);
}

orvo::P<CGraphicElement> CGraphicContainer::hitTest(double x, double y, CPaintContext& context,
                                                    std::uint32_t mask)
{
    for (std::size_t i = m_elements.size(); i-- > 0;) {
        orvo::P<CGraphicElement> element = m_elements[i];
        // One bit in common with the mask is enough for an element to take part.
        if ((element->getFlags() & mask) == 0 || !element->containsPoint(x, y)) {
            continue;
        }
        // Only elements carrying this tag let a hit fall through to what lies below where they are
        // transparent; others take it anywhere containsPoint() agrees.
        if (element->hasTag("transparent-hit") && element->isTransparentAt(x, y, context)) {
            continue;
        }
        return element;
    }
    return nullptr;
}

CDoubleRect CGraphicContainer::getBoundingBox()
{
    if (!m_boundsValid) {
        recalcBoundingBox();
    }
    return m_boundingBox;
}

void CGraphicContainer::setContentBox(const CDoubleRect& rect)
{
    m_contentBox = rect;
    m_hasContentBox = true;
}

CDoubleRect CGraphicContainer::getContentBox()
{
    // An explicitly set box wins over the computed one, so content may be given a margin or a
    // fixed frame regardless of its elements.
    return m_hasContentBox ? m_contentBox : getBoundingBox();
}

// ---- document XML ----

void CGraphicContainer::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlInt(node, "version", 1);
    // Written for readers of the XML; readXml() does not take this value back but leaves the
    // bounds to be recomputed from the elements.
    writeXmlRect(node, "bounding-box", getBoundingBox());
    if (m_hasContentBox) {
        writeXmlRect(node, "content-box", m_contentBox);
    }
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        orvo::P<CGraphicElement> element = m_elements[i];
        wxString nodeName = GraphicTypeToXml(element->getType());
        wxString typeName = element->getTypeName();
        if (typeName.empty()) {
            // Elements without a type name of their own are stored under the node name, the same
            // fallback that readXml() uses for the resource type.
            typeName = nodeName;
        }
        wxXmlNode* child = newXmlChild(node, nodeName);
        store->writeResource(child, typeName, element.get());
    }
    if (m_xdatas && !m_xdatas->isEmpty()) {
        m_xdatas->writeXml(newXmlChild(node, "xdata"), store);
    }
}

void CGraphicContainer::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    beginUpdate();
    // The destructor calls endUpdate() even when reading throws, so the update depth stays
    // balanced.
    struct EndUpdate {
        CGraphicContainer* container;
        ~EndUpdate() { container->endUpdate(); }
    } guard{this};

    // dropAll() leaves the content box alone, which the next lines set or unset according to the
    // XML.
    dropAll();
    wxXmlNode* contentBox = findXmlChild(node, "content-box");
    m_hasContentBox = contentBox != nullptr;
    if (contentBox) {
        readXmlRect(node, "content-box", m_contentBox);
    }
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) {
            continue;
        }
        const wxString& name = child->GetName();
        const bool tableContent = name == "table-content";
        // Skips siblings such as the boxes and the xdata. The name "table-content" is let through
        // separately and yields a table element.
        if (!tableContent && !isGraphicTypeXml(name)) {
            continue;
        }
        orvo::P<CGraphicElement> fresh;
        if (tableContent) {
            fresh = createElementOfType(kTypeTable);
        } else {
            std::int32_t type = GraphicTypeFromXml(name);
            wxString typeName;
            // The type name comes from the node's attribute if it is not empty, otherwise from the
            // store. If both are empty, the node name alone decides through the numeric type.
            if (!getXmlAttribute(child, "type-name", typeName) || typeName.empty()) {
                typeName = store->getTypeName(child);
            }
            fresh = typeName.empty() ? createElementOfType(type) : CSheetItemFormat::NewInstance(typeName);
        }
        wxString resourceType = store->getTypeName(child);
        if (resourceType.empty()) {
            resourceType = name;
        }
        orvo::P<IReusableResource> shared;
        store->readResource(shared, child, resourceType, fresh.get());
        // What readResource() leaves in the shared pointer is added, not the fresh element, so the
        // store has the last word on which object the container holds.
        addElement(orvo::checkedCast<CGraphicElement>(shared.get()));
    }
    if (wxXmlNode* xdata = findXmlChild(node, "xdata")) {
        // Starting with a new set keeps earlier entries from mixing with those read.
        m_xdatas = CXDatas::create();
        m_xdatas->readXml(xdata, store);
    }
}

// ---- CGraphicDocument ----

orvo::P<CGraphicDocument> CGraphicDocument::create()
{
    return orvo::createObject<CGraphicDocument>();
}

} // namespace graphics
