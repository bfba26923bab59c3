#pragma once

// The layout model: every window is a layout item and a group of items; a
// group delegates the arranging to an attached layout manager and keeps its
// items where they are without one.

#include "orvo/String.h"
#include "orvo/gui/Geometry.h"

#include <cstdint>

namespace orvo::gui {

class ILayoutGroup;

class ILayoutItem : public virtual IBase {
public:
    virtual void setName(const String& name) = 0;
    virtual String getName() = 0;
    // The setters store only; no layout runs.
    virtual void setPosition(CPoint position) = 0;
    virtual CPoint getPosition() = 0;
    virtual void setSize(CSize size) = 0;
    virtual CSize getSize() = 0;
    virtual void setBounds(const CRect& bounds) = 0;
    virtual CRect getBounds() = 0;

    // A layout pass: reset, refine with pass 0, 1, ... until no item asks
    // for another pass, then place.
    virtual void resetLayoutFlags() = 0;
    virtual bool refineLayoutHints(std::int32_t pass) = 0;
    virtual void finishLayout() = 0;
    // Places the item at the point with the size of its hints.
    virtual void placeAt(CPoint position) = 0;
    virtual void setLayoutHints(const LayoutHints& hints) = 0;
    virtual LayoutHints getLayoutHints() = 0;
    // Kinds 0, 1 and 2 (the layout manager gives them their meaning).
    virtual LayoutHints computeLayoutHints(std::int32_t kind) = 0;
    virtual bool hasSizeConstraint() = 0;
    virtual void constrainSize(CSize* size) = 0;
    virtual void doLayout() = 0;
    virtual void bringToFront() = 0;

    virtual void setData(IBase* data) = 0;
    virtual P<IBase> getData() = 0;
    virtual P<ILayoutGroup> getParentGroup() = 0;
    virtual void removeFromParentGroup() = 0;
    // The group is not counted.
    virtual bool setParentGroup(ILayoutGroup* group) = 0;
    // Forgets the group only when it is the argument.
    virtual void clearParentGroup(ILayoutGroup* group) = 0;
};

// The items of a group as its layout manager sees them.
class ILayoutClient : public virtual IBase {
public:
    virtual std::int32_t getItemCount() = 0;
    // 0 <= index < getItemCount().
    virtual P<ILayoutItem> getItem(std::int32_t index) = 0;
};

// The placement rules of a group. None is part of the toolkit.
class ILayoutManager : public virtual IBase {
public:
    // The group as a client, or null when the manager is taken off.
    virtual void attach(ILayoutClient* client) = 0;
    virtual void resetLayoutFlags() = 0;
    // False ends the refine loop.
    virtual bool refineLayoutHints(std::int32_t pass) = 0;
    virtual void finishLayout() = 0;
    virtual void placeAt(CPoint origin) = 0;
    virtual void setLayoutHints(const LayoutHints& innerHints) = 0;
    virtual LayoutHints computeLayoutHints(std::int32_t kind) = 0;
    virtual bool hasSizeConstraint() = 0;
    // May change the hints' size in place.
    virtual void constrainSize(LayoutHints* hints) = 0;
    virtual void doLayout(const CRect& area) = 0;
};

class ILayoutGroup : public virtual ILayoutItem {
public:
    // Detaches the old manager and attaches the new one, also when they are
    // the same.
    virtual void setLayout(ILayoutManager* manager) = 0;
    virtual P<ILayoutManager> getLayout() = 0;
    // A new group of this group, inserted before `before` (appended when null
    // or not an item).
    virtual P<ILayoutGroup> addSubGroup(ILayoutManager* manager, IBase* data, ILayoutItem* before) = 0;
    // Moves the sub-group's items to the target (null: this group); false
    // when the group is not an item here.
    virtual bool dissolveSubGroup(ILayoutGroup* group, ILayoutGroup* target) = 0;
    virtual bool addItem(ILayoutItem* item, ILayoutItem* before) = 0;
    virtual bool removeItem(ILayoutItem* item) = 0;
    virtual void removeAllItems() = 0;
    virtual std::int32_t getItemCount() = 0;
    virtual P<ILayoutItem> getItem(std::int32_t index) = 0;
    virtual P<ILayoutItem> findItemConst(const String& name, bool recursive) = 0;
    // Direct items before nested ones; the earlier item among equals.
    virtual P<ILayoutItem> findItem(const String& name, bool recursive) = 0;
};

} // namespace orvo::gui
