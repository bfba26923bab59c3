#pragma once

// The filled figure: rectangle, rounded rectangle, ellipse or free form,
// filled with a brush or a left-to-right two-colour gradient and outlined
// with a pen; drawn anti-aliased, honouring rotation and mirroring.

#include "graphics/GraphicElement.h"

#include <wx/brush.h>
#include <wx/pen.h>

#include <vector>

namespace graphics {

class CFreeForm;

class CGraphicShape : public CGraphicElement {
public:
    enum ShapeType : std::int32_t { kRectangle = 0, kRoundedRectangle, kEllipse, kFreeForm };

    CGraphicShape();
    // Size, then centre from the rectangle; then pen and brush.
    CGraphicShape(const CDoubleRect& rect, const wxPen& pen, const wxBrush& brush);
    ~CGraphicShape() override;
    static orvo::P<CGraphicElement> create();
    static orvo::P<CGraphicShape> create(const CDoubleRect& rect, const wxPen& pen, const wxBrush& brush);

    // The name; else the free form's name for a free-form shape; else the
    // shape type's name.
    wxString getDisplayName() const override;
    void paint(CPaintContext& context) override;
    orvo::P<CGraphicElement> clone() const override;
    // The free form is shared with the other shape.
    void copyFrom(const CGraphicElement* other) override;
    std::int32_t getType() const override { return kTypeShape; }
    wxString getTypeName() const override { return wxString(); }
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    // An unknown "shape" text throws wxutil::CWXError.
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

    wxPen getPen() const { return m_pen; }
    void setPen(const wxPen& pen) { m_pen = pen; }
    wxBrush getBrush() const { return m_brush; }
    void setBrush(const wxBrush& brush) { m_brush = brush; }
    CGradient getGradient() const { return m_gradient; }
    void setGradient(const CGradient& gradient) { m_gradient = gradient; }
    std::int32_t getShapeType() const { return m_shapeType; }
    void setShapeType(std::int32_t type) { m_shapeType = type; }
    // Document units.
    double getCornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    orvo::P<CFreeForm> getFreeForm() const;
    void setFreeForm(const orvo::P<CFreeForm>& freeForm);

    // The outline's vertices mapped into the shape's unrotated rectangle;
    // empty but for a free-form shape whose outline box has an area.
    std::vector<CDoublePoint> getFreeFormOutline() const;

    // Localised; wxutil::CWXError for a type outside 0..3.
    static wxString getShapeTypeName(std::int32_t type);

private:
    wxPen m_pen;
    wxBrush m_brush;
    CGradient m_gradient;
    std::int32_t m_shapeType = kRectangle;
    double m_cornerRadius = 5.0;
    orvo::P<CFreeForm> m_freeForm;
};

// "rectangle", "rounded-rectangle", "ellipse", "free-form"; other values
// throw wxutil::CWXError.
wxString ShapeTypeToXml(std::int32_t type);
// Any case; an unknown text throws wxutil::CWXError.
std::int32_t ShapeTypeFromXml(const wxString& text);

} // namespace graphics
