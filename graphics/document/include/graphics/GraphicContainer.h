#pragma once

// The ordered element collection behind every document, the paint context
// handed to every paint operation, and the document class with its XML.

#include "graphics/GraphicElement.h"
#include "graphics/XData.h"
#include "orvo/SmartPointers.h"

#include <cstdint>
#include <vector>

class wxDC;
class wxXmlNode;

namespace graphics {

class CGraphicContainer;
class CGraphicDocumentMask;

// The record of one paint pass. Not owned: the drawing context and the
// container.
class CPaintContext {
public:
    CPaintContext(wxDC* target, CGraphicContainer* paintedContainer);

    // A context for another target: everything but dc and container copied.
    CPaintContext derive(wxDC* target, CGraphicContainer* paintedContainer) const;

    wxDC* dc;
    // Document to target pixels; all zero until the creator sets it.
    CTransformMatrix matrix;
    CDoubleRect targetRect;
    CDoubleRect visibleRect;
    CDoubleRect documentRect;
    bool quality = false;
    // 0 output, 1 and 2 editor displays, 5 table editing, 6 skinned buttons
    // follow their highlighted and pressed flags.
    std::int32_t mode = 0;
    // Paint directly on the target, without an intermediate bitmap.
    bool direct = false;
    // 1 in a context derived for an intermediate bitmap.
    std::int32_t offscreen = 0;
    CGraphicContainer* container;
    // 0 millimetres at the target's resolution, 1 the zoom, else 1 pixel.
    std::int32_t unitMode = 0;
    // The unit mode of the editor's views and of every picture of a document
    // in the show: texts are laid out at one pixel per document unit and then
    // scaled by the matrix, so they keep their size against the page at any
    // output size.
    static constexpr std::int32_t kUnitModePixels = 2;
    // The unit mode of credits pages, one screen 100 units wide: millimetres
    // at the 96 ppi of offscreen effect DCs, so a text of 28 pt is about 9.9
    // units high and fits the box a module made for it. Every painter of a
    // credits page (editor, previews, show frame, movie) uses it.
    static constexpr std::int32_t kUnitModeCredits = 0;
    double zoom = 1.0;
    // Milliseconds until a repaint is wanted; 0 never.
    std::int32_t refreshInterval = 0;
    // The shared anti-aliasing graphics context of the drawing layer (its
    // TEffectGraphicsContext, an orvo object); empty here.
    orvo::P<orvo::IBase> graphicsContext;
};

class CGraphicContainer : public IGraphicListener {
public:
    CGraphicContainer();
    ~CGraphicContainer() override;
    // Shallow: shares the elements and the extra data; registers nothing.
    CGraphicContainer& operator=(const CGraphicContainer& other);

    void onElementChanged(CGraphicBase* element) override;
    virtual void beginUpdate();
    virtual std::int32_t endUpdate();
    virtual void recalcBoundingBox();
    virtual void clear();
    virtual void paint(CPaintContext& context);
    // Paints through the mask document: only where it draws (not black) does
    // the container replace the target's pixels. Without a mask, or with an
    // empty one, a plain paint.
    void paintMasked(CPaintContext& context, CGraphicDocumentMask* mask);

    // A deep copy as a new document.
    orvo::P<CGraphicContainer> clone() const;
    // Appends copies of the other's elements; copies its extra data.
    void copyFrom(const CGraphicContainer& other);

    std::int32_t getElementCount() const { return std::int32_t(m_elements.size()); }
    bool isEmpty() const { return m_elements.empty(); }
    // The index must lie below the count.
    orvo::P<CGraphicElement> getElement(std::int32_t index) const;
    orvo::P<CGraphicElement> getElementUnchecked(std::int32_t index) const;
    void addElement(const orvo::P<CGraphicElement>& element);
    void addElementsFrom(const CGraphicContainer& other);
    void addElementsFromUnchecked(const CGraphicContainer& other);
    std::int32_t indexOf(const CGraphicElement* element) const;
    // The highest occurrence only.
    bool removeElement(CGraphicElement* element);
    bool removeElementsWithTag(const wxString& tag);
    void replaceElement(CGraphicElement* oldElement, const orvo::P<CGraphicElement>& newElement);
    void replaceElementRecursive(CGraphicElement* oldElement, const orvo::P<CGraphicElement>& newElement);
    void moveElementTo(CGraphicElement* element, std::int32_t index);

    bool hasElementWithTag(const wxString& tag) const;
    orvo::P<CGraphicElement> findElementWithTag(const wxString& tag) const;
    void setAllVisible(bool visible);
    void addTagToAll(const wxString& tag);
    void transformElements(const CTransformMatrix& matrix);
    // Stretches the content box onto the rectangle; a content box with a
    // zero extent leaves the elements as they are.
    void fitInto(const CDoubleRect& rect);
    // Topmost element whose flags meet the mask and that holds the point.
    orvo::P<CGraphicElement> hitTest(double x, double y, CPaintContext& context, std::uint32_t mask);

    CDoubleRect getBoundingBox();
    void setContentBox(const CDoubleRect& rect);
    bool hasContentBox() const { return m_hasContentBox; }
    CDoubleRect getContentBox();
    orvo::P<CXDatas> getXDatas() const { return m_xdatas; }
    std::int32_t getUpdateDepth() const { return m_updateDepth; }

    void paintInRect(CPaintContext& context, const CDoubleRect& rect);

    // The document XML: "version", "bounding-box", "content-box", one node
    // per element through the store, "xdata".
    void writeXml(wxXmlNode* node, IResourceOutputStore* store);
    // Replaces the elements by those of the node. Errors leave the elements
    // read so far.
    void readXml(wxXmlNode* node, IResourceInputStore* store);

private:
    void dropAll();

    std::vector<orvo::P<CGraphicElement>> m_elements;
    std::int32_t m_updateDepth = 0;
    bool m_boundsValid = false;
    CDoubleRect m_boundingBox;
    bool m_hasContentBox = false;
    CDoubleRect m_contentBox;
    orvo::P<CXDatas> m_xdatas;
};

class CGraphicDocument : public CGraphicContainer {
public:
    static orvo::P<CGraphicDocument> create();
};

} // namespace graphics
