#pragma once

// A layout group: position, size, hints, the ordered items and an optional
// layout manager that arranges them. Without a manager a pass keeps every
// item where it is. Windows are groups too and override the hooks below.

#include "orvo/gui/Layout.h"

#include <vector>

namespace orvo::gui {

class CLayoutGroup : public CObject, public virtual ILayoutGroup, public virtual ILayoutClient {
public:
    explicit CLayoutGroup(ILayoutGroup* parent = nullptr, ILayoutManager* manager = nullptr,
                          IBase* data = nullptr);
    ~CLayoutGroup() override;

    // ILayoutItem
    void setName(const String& name) override { m_name = name; }
    String getName() override { return m_name; }
    void setPosition(CPoint position) override { m_position = position; }
    CPoint getPosition() override { return m_position; }
    void setSize(CSize size) override { m_size = size; }
    CSize getSize() override { return m_size; }
    void setBounds(const CRect& bounds) override;
    CRect getBounds() override;
    void resetLayoutFlags() override;
    bool refineLayoutHints(std::int32_t pass) override;
    void finishLayout() override;
    void placeAt(CPoint position) override;
    void setLayoutHints(const LayoutHints& hints) override;
    LayoutHints getLayoutHints() override { return m_hints; }
    LayoutHints computeLayoutHints(std::int32_t kind) override;
    bool hasSizeConstraint() override;
    void constrainSize(CSize* size) override;
    void doLayout() override;
    void bringToFront() override;
    void setData(IBase* data) override { m_data = data; }
    P<IBase> getData() override { return m_data; }
    P<ILayoutGroup> getParentGroup() override { return m_parentGroup; }
    void removeFromParentGroup() override;
    bool setParentGroup(ILayoutGroup* group) override;
    void clearParentGroup(ILayoutGroup* group) override;

    // ILayoutGroup and ILayoutClient
    void setLayout(ILayoutManager* manager) override;
    P<ILayoutManager> getLayout() override { return m_manager; }
    P<ILayoutGroup> addSubGroup(ILayoutManager* manager, IBase* data, ILayoutItem* before) override;
    bool dissolveSubGroup(ILayoutGroup* group, ILayoutGroup* target) override;
    bool addItem(ILayoutItem* item, ILayoutItem* before) override;
    bool removeItem(ILayoutItem* item) override;
    void removeAllItems() override;
    std::int32_t getItemCount() override { return static_cast<std::int32_t>(m_items.size()); }
    P<ILayoutItem> getItem(std::int32_t index) override { return m_items[static_cast<std::size_t>(index)]; }
    P<ILayoutItem> findItemConst(const String& name, bool recursive) override
    {
        return findItem(name, recursive);
    }
    P<ILayoutItem> findItem(const String& name, bool recursive) override;

    // Hooks through which a window changes its children's coordinates.
    virtual LayoutHints toInnerLayoutHints(const LayoutHints& hints) { return hints; }
    virtual LayoutHints toOuterLayoutHints(const LayoutHints& hints) { return hints; }
    virtual CPoint getChildOrigin(CPoint point) { return point; }
    // Removes every item once.
    virtual void dispose();

    // Names equal over their whole text; a null name matches nothing.
    static bool sameName(const String& a, const String& b);

private:
    ILayoutGroup* self() { return static_cast<ILayoutGroup*>(this); }

    String m_name{null};
    CPoint m_position;
    CSize m_size;
    LayoutHints m_hints;
    ILayoutGroup* m_parentGroup;
    P<ILayoutManager> m_manager;
    P<IBase> m_data;
    std::vector<P<ILayoutItem>> m_items;
    bool m_disposed = false;
};

} // namespace orvo::gui
