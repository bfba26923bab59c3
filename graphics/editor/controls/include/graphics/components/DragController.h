#pragma once

// The base of every mouse drag and what a drag works on: the drag infos with
// their alignment candidates, the candidate and result records and the
// snapping that the move, resize and guide-line drags share. Controls hand
// out drag controllers (handles do), so these live with them. GUI thread
// only.
//
// Coordinates: pointer positions are device pixels of the editor window
// with the view transform (document to device); everything stored and
// compared is in document units.

#include "graphics/Geometry.h"
#include "graphics/GraphicElement.h"
#include "graphics/TransformMatrix.h"
#include "graphics/components/GuideLine.h"
#include "graphics/components/Operation.h"
#include "orvo/Object.h"
#include "orvo/SmartPointers.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace graphics {
class CGraphicContainer;
class CPaintContext;
} // namespace graphics

namespace graphics::components {

class CGraphicControl;
class CGraphicControls;

// Candidate kinds: one bit each, naming the axis a candidate aligns and
// where it comes from; and the masks the controllers select them by.
enum DragKind : std::uint32_t {
    kDragElementEdgeX = 0x0001, // corners of an element's box, free-form outline points
    kDragElementEdgeY = 0x0002,
    kDragControlCenterX = 0x0010,
    kDragControlCenterY = 0x0020,
    kDragControlEdgeX = 0x0040, // corners of a control's box
    kDragControlEdgeY = 0x0080,
    kDragElementCenterX = 0x0100,
    kDragElementCenterY = 0x0200,
    kDragPageCenterX = 0x0400, // centre of the content box
    kDragPageCenterY = 0x0800,
    kDragPageEdgeX = 0x1000, // corners of the content box
    kDragPageEdgeY = 0x2000,
    kDragGuideLineX = 0x4000, // a line of type 1
    kDragGuideLineY = 0x8000, // a line of type 0

    kDragMaskObjects = 0x30C3,        // edges and corners of elements, controls and the page
    kDragMaskCenters = 0x0C30,        // centres of controls and the page
    kDragMaskElementCenters = 0x0300, // element centres
    kDragMaskGuideLines = 0xC000,
    kDragMaskObjectsX = 0x1041,
    kDragMaskObjectsY = 0x2082,
    kDragMaskAxisX = 0x5551, // every x kind
};

// Snapping allows 4 device pixels, in document units at the mean of the
// transform's two scale factors: 8 / (scaleX + scaleY); 0 (no snapping) when
// that sum is not positive.
double snapDistance(const graphics::CTransformMatrix& viewTransform);

// One alignment candidate.
class CDragInfo : public orvo::CObject {
public:
    graphics::CDoublePoint getPoint() const { return m_point; }
    void setPoint(const graphics::CDoublePoint& point) { m_point = point; }
    std::uint32_t getKind() const { return m_kind; }
    void setKind(std::uint32_t kind) { m_kind = kind; }
    // The element it belongs to; none for the page, controls and guide lines.
    graphics::CGraphicElement* getElement() const { return m_element.get(); }
    void setElement(graphics::CGraphicElement* element) { m_element = element; }
    CGuideLine* getGuideLine() const { return m_guideLine.get(); }
    void setGuideLine(CGuideLine* line) { m_guideLine = line; }

private:
    graphics::CDoublePoint m_point;
    std::uint32_t m_kind = 4;
    orvo::P<graphics::CGraphicElement> m_element;
    orvo::P<CGuideLine> m_guideLine;
};

orvo::P<CDragInfo> makeDragInfo();

// One alignment a drag step found.
class CDragResult : public orvo::CObject {
public:
    void setKind(std::uint32_t kind) { m_kind = kind; }
    std::uint32_t getKind() const { return m_kind; }
    void setCandidatePoint(const graphics::CDoublePoint& point) { m_candidatePoint = point; }
    graphics::CDoublePoint getCandidatePoint() const { return m_candidatePoint; }
    // The matched point of the dragged content after snapping.
    void setSnappedPoint(const graphics::CDoublePoint& point) { m_snappedPoint = point; }
    graphics::CDoublePoint getSnappedPoint() const { return m_snappedPoint; }
    void setElement(graphics::CGraphicElement* element) { m_element = element; }
    orvo::P<graphics::CGraphicElement> getElement() const { return m_element; }
    void setGuideLine(CGuideLine* line) { m_guideLine = line; }
    CGuideLine* getGuideLine() const { return m_guideLine.get(); }

    // A red line from the candidate to the snapped point, both through the
    // context's matrix, for the edge and corner kinds only (element,
    // control and page); centres and guide lines draw nothing.
    void paint(graphics::CPaintContext& context);

private:
    graphics::CDoublePoint m_candidatePoint;
    graphics::CDoublePoint m_snappedPoint;
    std::uint32_t m_kind = 1;
    orvo::P<graphics::CGraphicElement> m_element;
    orvo::P<CGuideLine> m_guideLine;
};

orvo::P<CDragResult> makeDragResult();

using DragResults = std::vector<orvo::P<CDragResult>>;

// What a drag works on: the dragged elements with their united bounds and
// common rotation, the container, controls and guide lines whose points are
// the alignment candidates, built once at the first query after a change.
class CDragInfos : public orvo::CObject {
public:
    CDragInfos();
    ~CDragInfos() override;

    virtual void clearElements();
    // The first element gives the bounds and the rotation; each further one
    // is united into the bounds and sets the rotation to 0 unless its own
    // equals it within 1e-4.
    virtual void addElement(graphics::CGraphicElement* element);
    virtual void addGuideLine(CGuideLine* line);
    // The first entry that is this line; nothing when it is absent.
    virtual void removeGuideLine(CGuideLine* line);

    void setContainer(graphics::CGraphicContainer* container);
    graphics::CGraphicContainer* getContainer() const { return m_container.get(); }
    void setControls(CGraphicControls* controls);
    CGraphicControls* getControls() const { return m_controls.get(); }
    // Selected elements are candidates too (the guide-line drag).
    void setIncludeSelected(bool include);
    bool getIncludeSelected() const { return m_includeSelected; }

    // All zero while there is no element.
    graphics::CDoubleRect getBounds() const { return m_bounds; }
    double getRotation() const { return m_rotation; }
    // The truncated rotation is no multiple of 90.
    bool hasOddRotation() const;
    std::int32_t getElementCount() const { return std::int32_t(m_elements.size()); }
    // Indexes below the counts.
    graphics::CGraphicElement* getElement(std::int32_t index) const { return m_elements.at(index).get(); }
    std::int32_t getGuideLineCount() const { return std::int32_t(m_guideLines.size()); }
    CGuideLine* getGuideLine(std::int32_t index) const { return m_guideLines.at(index).get(); }

    // The candidates, built first when they are not up to date. A shape
    // element (type 10) that is no CGraphicShape raises orvo::CCastError.
    std::int32_t getCandidateCount();
    CDragInfo* getCandidate(std::int32_t index);
    // Some candidate has a kind of the mask.
    bool hasCandidateOfKinds(std::uint32_t mask);
    void addCandidate(CDragInfo* candidate);

    // Matches the point against the candidates of the mask with the caller's
    // running state: a candidate strictly nearer than that axis's best
    // distance empties the axis's results and becomes the offset; one at
    // the same signed offset (within 1e-4) is a tie and joins the results.
    // True when this call appended a result.
    bool matchPoint(std::uint32_t mask, double x, double y, double& bestX, double& bestY, double& offsetX,
                    double& offsetY, DragResults& resultsX, DragResults& resultsY);
    // One point (resizing) or the rectangle's top-left, bottom-right and
    // centre with one shared state (moving, guide lines), within the
    // distance; the results are the x ones, then the y ones. True when
    // anything matched; the caller then adds the offsets.
    bool alignPoint(std::uint32_t mask, double x, double y, double distance, double& offsetX, double& offsetY,
                    DragResults& results);
    bool alignRect(std::uint32_t mask, const graphics::CDoubleRect& rect, double distance, double& offsetX,
                   double& offsetY, DragResults& results);

protected:
    // Page, elements, controls, guide lines, in this order.
    virtual void computeCandidates();

private:
    void ensureCandidates();
    void addCandidateAt(const graphics::CDoublePoint& point, std::uint32_t kind,
                        graphics::CGraphicElement* element, CGuideLine* line = nullptr);

    std::vector<orvo::P<graphics::CGraphicElement>> m_elements;
    std::vector<orvo::P<CGuideLine>> m_guideLines;
    std::vector<orvo::P<CDragInfo>> m_candidates;
    orvo::P<graphics::CGraphicContainer> m_container;
    double m_rotation = 0;
    bool m_candidatesValid = false;
    bool m_includeSelected = false;
    graphics::CDoubleRect m_bounds;
    orvo::P<CGraphicControls> m_controls;
};

orvo::P<CDragInfos> makeDragInfos();

// A drag from the button press to the release: it changes the dragged
// elements live at each step, paints its feedback, names cursor, tool tip
// and status hint, and at the end yields one operation (none after a
// cancel). finish and cancel put the elements back into their start state,
// so running that operation makes the change.
class CDragController : public orvo::CObject {
public:
    // The cursors of drags and handles (wx stock ids); -1 the arrow.
    enum : std::int32_t {
        kCursorArrow = -1,
        kCursorHand = 6,
        kCursorSizeNESW = 18,
        kCursorSizeNS = 19,
        kCursorSizeNWSE = 20,
        kCursorSizeWE = 21,
    };
    // How the editor paints during the drag: no background cache, a cached
    // background under the dragged elements, or one with them hidden.
    enum : std::int32_t { kCacheNone = 0, kCacheBelow = 1, kCacheHidden = 2 };

    // Either pointer may be null; the start point is the inverse of the
    // transform applied to the device point.
    CDragController(CGraphicControl* control, CDragInfos* dragInfos, double x, double y,
                    const graphics::CTransformMatrix& viewTransform);
    ~CDragController() override;

    // One step at the device point; true when the view must be laid out and
    // repainted.
    virtual bool drag(int x, int y, const graphics::CTransformMatrix& viewTransform) = 0;
    virtual bool updateHandles() { return true; }
    // After finish, when the drag ended normally.
    virtual orvo::P<COperation> getOperation() = 0;
    virtual void begin() = 0;
    virtual void cancel() = 0;
    virtual void finish() = 0;
    // True: the editor cancels the drag when the pointer leaves the window.
    virtual bool cancelOnLeave() { return false; }
    // A button pressed during the drag: an operation for the editor to run,
    // or none; endDrag asks it to cancel the drag.
    virtual orvo::P<COperation> onButtonDown(int x, int y, bool& endDrag);
    virtual wxString getToolTip() { return wxString(); }
    // The feedback over the document; the context's matrix maps document to
    // device pixels.
    virtual void paintOverlay(graphics::CPaintContext& context);
    virtual std::int32_t getCursor() { return kCursorArrow; }
    // The editor draws the dragged content as a translucent picture.
    virtual bool usesDragImage() = 0;
    virtual bool usesBackgroundCache() { return m_cacheMode != kCacheNone; }
    virtual std::int32_t getCacheMode() { return m_cacheMode; }
    virtual void setCacheMode(std::int32_t mode) { m_cacheMode = mode; }
    virtual bool isActive() { return m_active; }
    virtual void setActive(bool active) { m_active = active; }
    // Markup for the status line ("img[KEY_ALT]" and the like).
    virtual wxString getStatusHint() { return wxString(); }
    // True: the overlay is painted after the rulers.
    virtual bool paintsOverlayLast() { return false; }
    virtual bool showsHandles() { return true; }

    void setLimitRect(const graphics::CDoubleRect& rect);
    bool hasLimitRect() const { return m_hasLimitRect; }
    graphics::CDoubleRect getLimitRect() const { return m_limitRect; }
    wxPoint getLastPosition() const { return m_lastPosition; }
    orvo::P<CDragInfos> getDragInfos() const { return m_dragInfos; }
    CGraphicControl* getControl() const { return m_control.get(); }
    graphics::CDoublePoint getStartPoint() const { return m_startPoint; }

protected:
    orvo::P<CGraphicControl> m_control;
    wxPoint m_lastPosition{0, 0};
    graphics::CDoublePoint m_startPoint;
    orvo::P<CDragInfos> m_dragInfos;
    graphics::CDoubleRect m_limitRect;
    bool m_hasLimitRect = false;
    bool m_active = true;
    std::int32_t m_cacheMode = kCacheBelow;
};

// The key placeholders "%ALTKEY%", "%CONTROLKEY%" and "%SHIFTKEY%" replaced
// by the markup of the key pictures "KEY_ALT", "KEY_CONTROL", "KEY_SHIFT".
wxString formatKeyHint(const wxString& text);

// The frame of an alignment's source element: red (255, 0, 0), width 3, no
// fill, around its bounding rectangle in device pixels (the integral bounds,
// or the rectangle truncated with truncate). Nothing for none or for an
// element tagged "background".
void paintSourceFrame(graphics::CPaintContext& context, graphics::CGraphicElement* element,
                      bool truncate = false);

} // namespace graphics::components
