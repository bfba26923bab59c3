/*
 * Provides the geometry, flags, tags and change notification that graphic elements share. Position
 * is stored as a centre, an unrotated size and a rotation in whole degrees; corners, bounding
 * boxes and polygons are derived from these on request. Setters for geometry and visibility end in
 * notifyChanged, which tells the registered listeners, such as a container that must recompute its
 * bounds. Plain flags and tags change without a notification.
 */
#include "graphics/GraphicBase.h"

#include "graphics/XmlValues.h"

#include <algorithm>
#include <cmath>

namespace graphics {

CGraphicBase::CGraphicBase() = default;

CGraphicBase::~CGraphicBase() = default;

wxString CGraphicBase::getName() const
{
    return m_name;
}

wxString CGraphicBase::getDisplayName() const
{
    return m_name;
}

// Works from the unrotated size, so for a rotated element this is not the corner of
// getBoundingRect(). A 100 by 50 element centred at (0, 0) gives (-50, -25), although at 90
// degrees its bounding box starts at (-25, -50).
CDoublePoint CGraphicBase::getTopLeft() const
{
    CDoubleSize s = getSize();
    return getCenter().subtract(CDoublePoint(s.width * 0.5, s.height * 0.5));
}

void CGraphicBase::setTopLeft(const CDoublePoint& point)
{
    CDoubleSize s = getSize();
    // Only the centre is stored, so a later setSize() grows the element around its centre and
    // moves the top left again. Set the size first, then the corner.
    setCenter(point + CDoublePoint(s.width * 0.5, s.height * 0.5));
}

CDoublePoint CGraphicBase::getCenter() const
{
    return m_center;
}

void CGraphicBase::setCenter(const CDoublePoint& point)
{
    m_center = point;
    notifyChanged();
}

CDoubleSize CGraphicBase::getSize() const
{
    return m_size;
}

void CGraphicBase::setSize(const CDoubleSize& size)
{
    m_size = size;
    notifyChanged();
}

// Sets the unrotated size from a wanted bounding size. At a right angle the request is simply
// turned back, so 40 by 20 at 90 degrees is stored as 20 by 40. At other angles the rotated
// outline is stretched by the ratio of wanted to current bounding size, and its side lengths
// become the new size.
void CGraphicBase::setRotatedSize(const CDoubleSize& requested)
{
    if (isRightAngle(m_rotation)) {
        CDoubleSize s = CTransformMatrix::transformSize(
            CTransformMatrix::rotation(degreesToRadians(-m_rotation)), requested);
        // Turning a size can make its components negative, hence the absolute values.
        setSize(CDoubleSize(std::fabs(s.width), std::fabs(s.height)));
        return;
    }
    CDoubleSize r = getRotatedSize();
    // A zero current extent gives no usable factor: the size stays.
    if (r.width == 0 || r.height == 0 || !std::isfinite(r.width) || !std::isfinite(r.height)) {
        return;
    }
    double sx = requested.width / r.width;
    double sy = requested.height / r.height;
    CMatrixStack stack;
    stack.push(CTransformMatrix::scaling(sx, sy));
    // The matrix pushed last is applied first: the outline is rotated, then scaled along the
    // document axes. The other order would scale along the element's own sides.
    stack.push(CTransformMatrix::rotation(degreesToRadians(m_rotation)));
    CPolygon p = CPolygon::fromCenterRect(0, 0, m_size.width, m_size.height, 9);
    CPolygon q = CTransformMatrix::transformPolygon(stack, p);
    // Measuring the sides drops the skew that uneven scaling causes, so the request is met only
    // approximately. A 100 by 100 square at 45 degrees has a bounding size of about 141; doubling
    // just the width gives sides of about 158 each.
    double w = q.getPoint(3).subtract(q.getPoint(2)).length();
    double h = q.getPoint(0).subtract(q.getPoint(3)).length();
    if (!std::isfinite(w) || !std::isfinite(h)) {
        return;
    }
    // The floor of 1 keeps an element from collapsing to a zero extent, which would leave the next
    // call without a usable factor.
    setSize(CDoubleSize(std::max(w, 1.0), std::max(h, 1.0)));
}

CDoubleSize CGraphicBase::getRotatedSize() const
{
    double r = degreesToRadians(getRotation());
    CDoubleSize s = getSize();
    // Each side contributes its projection on both axes. The absolute values matter because sine
    // and cosine turn negative in other quadrants. At 90 degrees, 100 by 50 gives 50 by 100.
    return CDoubleSize(std::fabs(std::cos(r) * s.width) + std::fabs(s.height * std::sin(r)),
                       std::fabs(s.height * std::cos(r)) + std::fabs(s.width * std::sin(r)));
}

void CGraphicBase::setRotation(double degrees)
{
    // Fractions are cut off, so 45.9 is stored as 45. The stored value lies between 0 and 360
    // inclusive, and both ends occur, so code comparing rotations must treat 0 and 360 as the same
    // angle.
    double r = std::trunc(degrees);
    if (!std::isfinite(r)) {
        r = 0;
    }
    r = std::fmod(r, 360.0);
    if (r == 0) {
        r = 0; // no negative zero
    }
    // fmod keeps the sign; whole turns above 0 end at 360 as the stepwise
    // subtraction does.
    if (r < 0) {
        // For -450, fmod leaves -90, which becomes 270.
        r += 360;
    } else if (r == 0 && std::trunc(degrees) > 0) {
        // 720 ends at 360, whereas 0 and -360 end at 0.
        r = 360;
    }
    m_rotation = r;
    notifyChanged();
}

double CGraphicBase::getRotation() const
{
    return m_rotation;
}

void CGraphicBase::setAttributeFlag(int index, bool value)
{
    // An index outside 0 to 2 is ignored here and reads as false in getAttributeFlag(). Unlike
    // setVisible(), this does not notify the listeners.
    if (index >= 0 && index < 3) {
        m_switches[index] = value;
    }
}

bool CGraphicBase::getAttributeFlag(int index) const
{
    return index >= 0 && index < 3 && m_switches[index];
}

CDoubleRect CGraphicBase::getBoundingRect() const
{
    return CDoubleRect::fromCenter(getCenter(), getRotatedSize());
}

CPolygon CGraphicBase::getBoundingPolygon() const
{
    CDoubleRect r = getBoundingRect();
    return CPolygon::fromRect(r.x, r.y, r.width, r.height, 9);
}

CPolygon CGraphicBase::getRotatedPolygon() const
{
    CDoubleSize s = getSize();
    // The outline is built around the origin because the rotation turns about the origin; only
    // afterwards is it moved to the element's centre.
    CPolygon p = CPolygon::fromCenterRect(0, 0, s.width, s.height, 9);
    CPolygon q =
        CTransformMatrix::transformPolygon(CTransformMatrix::rotation(degreesToRadians(getRotation())), p);
    q.translate(m_center.x, m_center.y);
    return q;
}

void CGraphicBase::paint(CPaintContext&) {}

void CGraphicBase::setFlags(std::uint32_t flags)
{
    m_flags = flags;
}

std::uint32_t CGraphicBase::getFlags() const
{
    return m_flags;
}

bool CGraphicBase::hasFlagBit1() const
{
    return (getFlags() & kFlagSelected) != 0;
}

void CGraphicBase::setFlagBit1(bool on)
{
    setFlagBit(kFlagSelected, on);
}

int CGraphicBase::getHoverCursor() const
{
    return -1;
}

bool CGraphicBase::isEmpty() const
{
    return false;
}

// Transforms the bounding box and fits the element to the result. m_rotation is left alone, so a
// rotation in the matrix moves and resizes the element but does not turn it.
void CGraphicBase::applyTransformation(const CTransformMatrix& matrix)
{
    CDoubleRect b = CDoubleRect::fromCenter(getCenter(), getRotatedSize());
    CDoubleRect t = CTransformMatrix::transformRect(matrix, b);
    setCenter(t.getCenter());
    setRotatedSize(t.getSize());
}

wxString CGraphicBase::getHint() const
{
    return wxString();
}

void CGraphicBase::setVisible(bool on)
{
    m_switches[kSwitchVisible] = on;
    notifyChanged();
}

bool CGraphicBase::isRotatedOffAxis() const
{
    return !isRightAngle(m_rotation);
}

// The list holds plain pointers and owns nothing, so a listener must remove itself before it is
// destroyed. Adding the same listener twice gets it called twice; removeListener() drops every
// entry of it.
void CGraphicBase::addListener(IGraphicListener* listener)
{
    m_listeners.push_back(listener);
}

void CGraphicBase::removeListener(IGraphicListener* listener)
{
    // Going backwards keeps the indices still to be visited valid after an erase.
    for (std::size_t i = m_listeners.size(); i-- > 0;) {
        if (m_listeners[i] == listener) {
            m_listeners.erase(m_listeners.begin() + std::ptrdiff_t(i));
        }
    }
}

bool CGraphicBase::hasListener(IGraphicListener* listener) const
{
    return std::find(m_listeners.rbegin(), m_listeners.rend(), listener) != m_listeners.rend();
}

void CGraphicBase::notifyChanged()
{
    // The length is read again before each call: a listener may leave.
    for (std::size_t i = 0; i < m_listeners.size(); ++i) {
        m_listeners[i]->onElementChanged(this);
    }
}

void CGraphicBase::addTag(const wxString& name)
{
    checkXmlName(name, "tag");
    m_tags[name] = true;
}

void CGraphicBase::removeTag(const wxString& name)
{
    // A name that can never be carried is not entered.
    if (isXmlName(name)) {
        // Removal records the name as false and does not erase it, which is why getTags() filters
        // by value.
        m_tags[name] = false;
    }
}

bool CGraphicBase::hasTag(const wxString& name)
{
    if (!isXmlName(name)) {
        return false;
    }
    // Looking up an unknown name enters it as false, so this method cannot be const.
    return m_tags[name];
}

std::vector<wxString> CGraphicBase::getTags() const
{
    std::vector<wxString> tags;
    for (const auto& [name, on] : m_tags) {
        if (on) {
            tags.push_back(name);
        }
    }
    return tags;
}

wxString CGraphicBase::getTagsText() const
{
    wxString text;
    for (const wxString& name : getTags()) {
        if (!text.empty()) {
            text += ",";
        }
        text += name;
    }
    return text;
}

} // namespace graphics
