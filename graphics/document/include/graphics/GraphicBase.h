#pragma once

// The element base: centre, unrotated size and rotation in whole degrees,
// mirror and visibility switches, the view-state flag word, name, tags and
// the listeners that hear about geometry changes. Only the geometry setters
// (centre, size, rotation, visibility) notify, synchronously.

#include "graphics/Geometry.h"
#include "graphics/TransformMatrix.h"
#include "orvo/Object.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <vector>

namespace graphics {

class CGraphicBase;
class CPaintContext;

class IGraphicListener : public orvo::CObject {
public:
    virtual void onElementChanged(CGraphicBase* element) = 0;
};

class CGraphicBase : public orvo::CObject {
public:
    enum : std::uint32_t {
        kFlagDefault = 0x01,
        kFlagSelected = 0x02,
        kFlagHighlighted = 0x04,
        kFlagBit3 = 0x08,
        kFlagSelectable = 0x10,
        kFlagDoubleClickEditable = 0x20,
        kFlagPressed = 0x100,
    };
    enum { kSwitchMirrorX = 0, kSwitchMirrorY = 1, kSwitchVisible = 2 };

    CGraphicBase();
    ~CGraphicBase() override;

    virtual wxString getName() const;
    virtual wxString getDisplayName() const;
    virtual CDoublePoint getTopLeft() const;
    virtual void setTopLeft(const CDoublePoint& point);
    virtual CDoublePoint getCenter() const;
    virtual void setCenter(const CDoublePoint& point);
    virtual CDoubleSize getSize() const;
    virtual void setSize(const CDoubleSize& size);
    // The size whose rotated bounding box has the requested extents.
    virtual void setRotatedSize(const CDoubleSize& size);
    virtual CDoubleSize getRotatedSize() const;
    // Truncated to whole degrees and brought into 0..360 (360 stays 360).
    virtual void setRotation(double degrees);
    virtual double getRotation() const;
    // Indexes 0 (mirror-x), 1 (mirror-y), 2 (visible); others are ignored
    // (get answers false). No notification.
    virtual void setAttributeFlag(int index, bool value);
    virtual bool getAttributeFlag(int index) const;
    virtual CDoubleRect getBoundingRect() const;
    virtual CPolygon getBoundingPolygon() const;
    virtual CPolygon getRotatedPolygon() const;
    virtual void paint(CPaintContext& context);
    virtual void setFlags(std::uint32_t flags);
    virtual std::uint32_t getFlags() const;
    virtual bool hasFlagBit1() const;
    virtual void setFlagBit1(bool on);
    virtual int getHoverCursor() const;
    virtual bool isEmpty() const;
    // Moves and resizes the bounding box by the matrix; notifies twice.
    virtual void applyTransformation(const CTransformMatrix& matrix);
    virtual wxString getHint() const;

    void setName(const wxString& name) { m_name = name; }
    void setCenter(double x, double y) { setCenter(CDoublePoint(x, y)); }
    void setSize(double w, double h) { setSize(CDoubleSize(w, h)); }
    void setRotatedSize(double w, double h) { setRotatedSize(CDoubleSize(w, h)); }
    void setVisible(bool on);
    bool isVisible() const { return m_switches[kSwitchVisible]; }
    bool isRotatedOffAxis() const;
    bool isSelectable() const { return (getFlags() & kFlagSelectable) != 0; }
    void setSelectable(bool on) { setFlagBit(kFlagSelectable, on); }
    bool isHighlighted() const { return (getFlags() & kFlagHighlighted) != 0; }
    void setHighlighted(bool on) { setFlagBit(kFlagHighlighted, on); }
    void setPressed(bool on) { setFlagBit(kFlagPressed, on); }
    bool hasFlagBit3() const { return (getFlags() & kFlagBit3) != 0; }
    bool isDoubleClickEditable() const { return (getFlags() & kFlagDoubleClickEditable) != 0; }
    void orFlags(std::uint32_t bits) { setFlags(getFlags() | bits); }

    // Listeners are not owned and not counted; duplicates are kept.
    void addListener(IGraphicListener* listener);
    // Removes every entry of the listener.
    void removeListener(IGraphicListener* listener);
    bool hasListener(IGraphicListener* listener) const;
    void notifyChanged();

    // Tag names become XML element names: a name that is no XML name throws
    // wxutil::CWXError.
    void addTag(const wxString& name);
    // The entry stays, as false.
    void removeTag(const wxString& name);
    bool hasTag(const wxString& name);
    std::vector<wxString> getTags() const;
    // The carried tags joined with ",", in case-sensitive order.
    wxString getTagsText() const;

protected:
    void setFlagBit(std::uint32_t bit, bool on) { setFlags(on ? (getFlags() | bit) : (getFlags() & ~bit)); }

    // Raw access for the readers, which store without setters.
    std::vector<IGraphicListener*> m_listeners;
    CDoublePoint m_center;
    CDoubleSize m_size;
    wxString m_name;
    double m_rotation = 0;
    std::uint32_t m_flags = kFlagDefault;
    bool m_switches[3] = {false, false, true};
    std::map<wxString, bool> m_tags;
};

} // namespace graphics
