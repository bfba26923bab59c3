/*
 * Draws a rectangle, rounded rectangle, ellipse or free form with a pen and a brush or gradient.
 * paint() sets up a transform for mirroring and rotation and then draws the upright shape, so no
 * case has to deal with angles. A free form takes its outline from the points of a CFreeForm
 * document, fitted to the element's size. The shape type is a number that indexes kShapeTypes,
 * which links it to its XML word and its localized name.
 */
#include "graphics/GraphicShape.h"

#include "ElementPainting.h"
#include "graphics/EffectGraphicsContext.h"
#include "graphics/FreeForm.h"
#include "graphics/WXError.h"
#include "graphics/XmlValues.h"
#include "orvo/Localize.h"
#include "wxutil/WxString.h"

#include <wx/graphics.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace graphics {

namespace {

struct ShapeTypeText {
    const char* xml;
    const char* key;
    const char* english;
};

// The position in this table is the shape type's number, so the order must agree with the
// enumeration that paint() switches on. The XML words are what saved documents contain; changing
// one makes ShapeTypeFromXml() throw on them.
constexpr ShapeTypeText kShapeTypes[] = {
    {"rectangle", "CGraphicShape.ShapeType.Rectangle", "Rectangle"},
    {"rounded-rectangle", "CGraphicShape.ShapeType.RoundedRectangle", "Rounded Rectangle"},
    {"ellipse", "CGraphicShape.ShapeType.Ellipse", "Ellipse"},
    {"free-form", "CGraphicShape.ShapeType.FreeForm", "Free form"},
};

// The bound follows the table: with four entries, 0 to 3 pass. The name lookups call this before
// indexing.
bool isShapeType(std::int32_t type)
{
    return type >= 0 && type < std::int32_t(std::size(kShapeTypes));
}

} // namespace

wxString ShapeTypeToXml(std::int32_t type)
{
    if (!isShapeType(type)) {
        throw wxutil::CWXError("ShapeTypeToXml. Unknwown type");
    }
    return kShapeTypes[type].xml;
}

std::int32_t ShapeTypeFromXml(const wxString& text)
{
    for (std::int32_t type = 0; type < std::int32_t(std::size(kShapeTypes)); ++type) {
        // Case is ignored, so "Ellipse" and "ellipse" both give 2. A word that is not in the table
        // ends in the exception below.
        if (text.IsSameAs(kShapeTypes[type].xml, false)) {
            return type;
        }
    }
    throw wxutil::CWXError("ShapeTypeFromXml. Unknwown type:" + text);
}

wxString CGraphicShape::getShapeTypeName(std::int32_t type)
{
    if (!isShapeType(type)) {
        throw wxutil::CWXError("ShapeTypeToXml. Unknwown type");
    }
    return wxutil::toWxString(orvo::localizeText(kShapeTypes[type].key, kShapeTypes[type].english));
}

CGraphicShape::CGraphicShape() : m_pen(*wxBLACK_PEN), m_brush(*wxBLACK_BRUSH)
{
    orFlags(kFlagSelectable | kFlagDoubleClickEditable);
}

CGraphicShape::CGraphicShape(const CDoubleRect& rect, const wxPen& pen, const wxBrush& brush)
    : CGraphicShape()
{
    setSize(rect.getSize());
    setCenter(rect.getCenter());
    m_pen = pen;
    m_brush = brush;
}

CGraphicShape::~CGraphicShape() = default;

orvo::P<CGraphicElement> CGraphicShape::create()
{
    return orvo::P<CGraphicElement>(new CGraphicShape(), orvo::takeOver);
}

orvo::P<CGraphicShape> CGraphicShape::create(const CDoubleRect& rect, const wxPen& pen, const wxBrush& brush)
{
    return orvo::P<CGraphicShape>(new CGraphicShape(rect, pen, brush), orvo::takeOver);
}

orvo::P<CFreeForm> CGraphicShape::getFreeForm() const
{
    return m_freeForm;
}

void CGraphicShape::setFreeForm(const orvo::P<CFreeForm>& freeForm)
{
    m_freeForm = freeForm;
}

// The element's own name comes first, then the name of the free form if one is set, then the
// localized type name.
wxString CGraphicShape::getDisplayName() const
{
    if (!getName().empty()) {
        return getName();
    }
    if (m_shapeType == kFreeForm && m_freeForm) {
        return m_freeForm->getDisplayName();
    }
    return getShapeTypeName(m_shapeType);
}

void CGraphicShape::paint(CPaintContext& context)
{
    if (!context.dc) {
        return;
    }
    // The pivot is the centre of the turned outline's bounds, while r is the upright rectangle
    // that gets drawn. Turning r about the pivot puts the shape in its place.
    const CDoublePoint pivot =
        CTransformMatrix::transformPolygon(context.matrix, getRotatedPolygon()).getBounds().getCenter();
    const CDoubleRect r =
        CTransformMatrix::transformRect(context.matrix, CDoubleRect::fromCenter(getCenter(), getSize()));
    std::unique_ptr<CEffectDC> effects = makeGraphicsEffectDC(*context.dc);
    if (!effects) {
        return;
    }
    {
        CEffectDC& dc = *effects;
        dc.setFontCaching(true);
        orvo::P<TEffectGraphicsContext> gc = TEffectGraphicsContext::create(dc);
        wxGraphicsContext& native = *gc->getGraphicsContext();
        // A point passes these steps from last to first: the pivot moves to the origin, then
        // mirroring, rotation and the move back follow. Without the two translations the shape
        // would turn about the origin of the DC.
        native.Translate(pivot.x, pivot.y);
        if (std::fabs(getRotation()) > 0.001) {
            native.Rotate(degreesToRadians(getRotation()));
        }
        // The Y switch negates x, flipping left and right; the X switch negates y, flipping top
        // and bottom.
        native.Scale(getAttributeFlag(kSwitchMirrorY) ? -1 : 1, getAttributeFlag(kSwitchMirrorX) ? -1 : 1);
        native.Translate(-pivot.x, -pivot.y);
        gc->setPen(m_pen);
        // A valid gradient takes precedence over m_brush.
        if (m_gradient.ok) {
            // Always left to right: the direction is carried, not drawn.
            native.SetBrush(gc->createLinearGradientBrush(r.x, r.y, r.x + r.width, r.y, m_gradient.start,
                                                          m_gradient.end));
        } else {
            gc->setBrush(m_brush);
        }
        switch (m_shapeType) {
        case kRectangle:
            gc->drawRectangle(r.x, r.y, r.width, r.height);
            break;
        case kRoundedRectangle: {
            // The radius grows with the mean of both scales: 10 at scales 2 and 1 gives 15. In a
            // rectangle of 20 x 40 that exceeds half the width, so it is cut to 10 and opposite
            // corners cannot overlap.
            double radius = m_cornerRadius * (context.matrix.getScaleX() + context.matrix.getScaleY()) / 2;
            const double halfWidth = r.width / 2;
            const double halfHeight = r.height / 2;
            if (radius > halfWidth || radius > halfHeight) {
                radius = std::min(halfWidth, halfHeight);
            }
            gc->drawRoundedRectangle(r.x, r.y, r.width, r.height, radius);
            break;
        }
        case kEllipse:
            gc->drawEllipse(r.x, r.y, r.width, r.height);
            break;
        case kFreeForm: {
            orvo::P<CGraphicDocument> outline = m_freeForm ? m_freeForm->getDocument() : nullptr;
            // A free form without a document draws nothing, yet still reaches the flush at the
            // end.
            if (!outline) {
                break;
            }
            const CDoubleRect b = outline->getBoundingBox();
            // An outline on one line has no scale.
            if (b.width == 0 || b.height == 0) {
                break;
            }
            // Maps the outline's bounding box onto r. If the box starts at 10 and is 50 wide, and
            // r starts at 100 and is 200 wide, sx is 4 and a point at 35 lands on 100 + 25 * 4 =
            // 200.
            const double sx = r.width / b.width;
            const double sy = r.height / b.height;
            wxGraphicsPath path = gc->createPath();
            bool first = true;
            for (std::int32_t i = 0; i < outline->getElementCount(); ++i) {
                orvo::P<CGraphicElement> vertex = outline->getElementUnchecked(i);
                // Only points shape the outline; other elements in the document are passed over.
                if (vertex->getType() != kTypePoint) {
                    continue;
                }
                const CDoublePoint c = vertex->getCenter();
                const double x = r.x + (c.x - b.x) * sx;
                const double y = r.y + (c.y - b.y) * sy;
                if (first) {
                    path.MoveToPoint(x, y);
                    first = false;
                } else {
                    path.AddLineToPoint(x, y);
                }
            }
            // An outline without points leaves the path empty, so there is nothing to draw. The
            // odd-even rule leaves areas enclosed twice unfilled.
            if (!first) {
                native.DrawPath(path, wxODDEVEN_RULE);
            }
            break;
        }
        default:
            break;
        }
        // Pending drawing is sent out while the effect DC still exists; the block then releases
        // the context before the DC.
        native.Flush();
    }
}

// The result is empty when the shape is not a free form, has no document or has an outline without
// width or height, so callers must expect an empty vector. The element's rotation and mirroring
// are not applied to the points.
std::vector<CDoublePoint> CGraphicShape::getFreeFormOutline() const
{
    std::vector<CDoublePoint> points;
    orvo::P<CGraphicDocument> outline =
        m_shapeType == kFreeForm && m_freeForm ? m_freeForm->getDocument() : nullptr;
    if (!outline) {
        return points;
    }
    const CDoubleRect b = outline->getBoundingBox();
    if (b.width == 0 || b.height == 0) {
        return points;
    }
    const CDoubleSize size = getSize();
    const CDoublePoint centre = getCenter();
    for (std::int32_t i = 0; i < outline->getElementCount(); ++i) {
        orvo::P<CGraphicElement> vertex = outline->getElementUnchecked(i);
        if (vertex->getType() == kTypePoint) {
            const CDoublePoint c = vertex->getCenter();
            points.emplace_back(c.x * (size.width / b.width) + centre.x,
                                c.y * (size.height / b.height) + centre.y);
        }
    }
    return points;
}

orvo::P<CGraphicElement> CGraphicShape::clone() const
{
    orvo::P<CGraphicElement> copy = create();
    copy->copyFrom(this);
    return copy;
}

void CGraphicShape::copyFrom(const CGraphicElement* other)
{
    CGraphicElement::copyFrom(other);
    if (const auto* shape = dynamic_cast<const CGraphicShape*>(other)) {
        m_pen = shape->m_pen;
        m_brush = shape->m_brush;
        m_gradient = shape->m_gradient;
        m_shapeType = shape->m_shapeType;
        m_cornerRadius = shape->m_cornerRadius;
        // The copy refers to the same free form object; its outline is not duplicated.
        m_freeForm = shape->m_freeForm;
    }
}

void CGraphicShape::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    writeXmlAttributes(node, store);
    writeXmlGradient(node, "gradient", m_gradient);
    // Throws for a type outside the table, in which case brush, pen, radius and free form are not
    // written.
    setXmlAttribute(node, "shape", ShapeTypeToXml(m_shapeType));
    writeXmlBrush(node, "brush", m_brush);
    writeXmlPen(node, "pen", m_pen);
    writeXmlDouble(node, "corner-radius", m_cornerRadius);
    if (m_freeForm) {
        m_freeForm->writeXml(newXmlChild(node, "free-form"), store);
    }
}

void CGraphicShape::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    readXmlAttributes(node, store);
    readXmlGradient(node, "gradient", m_gradient);
    wxString shape;
    // A missing or empty attribute keeps the present type. An unknown word throws and leaves the
    // settings below unread.
    if (getXmlAttribute(node, "shape", shape) && !shape.empty()) {
        m_shapeType = ShapeTypeFromXml(shape);
    }
    readXmlBrush(node, "brush", m_brush);
    readXmlPen(node, "pen", m_pen);
    readXmlDouble(node, "corner-radius", m_cornerRadius);
    wxXmlNode* child = findXmlChild(node, "free-form");
    wxString name;
    if (child && getXmlAttribute(child, "name", name) && !name.empty()) {
        // The free form is looked up by name in the manager and then reads its own content from
        // the child. Without a child or a name the present one stays, while a lookup that finds
        // nothing leaves the shape with none.
        m_freeForm = CFreeFormManager::getInstance()->get(name);
        if (m_freeForm) {
            m_freeForm->readXml(child, store);
        }
    }
}

} // namespace graphics
