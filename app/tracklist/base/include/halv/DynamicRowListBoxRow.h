#pragma once

// Rows of the row list box: the interface, a row of items and an empty
// spacer row. GUI thread only.

#include "halv/DynamicRowListBoxRowItem.h"

#include <cstdint>
#include <vector>

class wxDC;

namespace halv {

class CDynamicRowListBox;

class IDynamicRowListBoxRow : public virtual orvo::IBase {
public:
    virtual int getItemCount() = 0;
    // The index must lie within the item count.
    virtual orvo::P<CDynamicRowListBoxRowItem> getItem(int index) = 0;
    // Calls the item's onRemoved hook, then erases it.
    virtual void removeItemAt(int index) = 0;
    // Not owned; null for a row never added to a list box.
    virtual CDynamicRowListBox* getListBox() = 0;
    virtual void setListBox(CDynamicRowListBox* box) = 0;
    virtual int getHeight() = 0;
    // The largest end among visible items, 0 without any.
    virtual double getLength() = 0;
    // The part of [from, to] that whole items fill; an item longer than the
    // window that reaches into it is cut at its end. [from, to] when nothing
    // lies inside.
    virtual void getTimeRange(double from, double to, double& first, double& last) = 0;
    virtual void draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context) = 0;
    // The item under the window point: the highest hit priority wins, the
    // later item on equal priority. dx, dy: its top-left pixel minus the
    // point. Outputs are untouched without a hit.
    virtual orvo::P<CDynamicRowListBoxRowItem> hitTest(const CDynamicRowListBoxPaintContext& context, int x,
                                                       int y, int& dx, int& dy, int& index) = 0;
    virtual void invalidateItems() = 0;
};

class CDynamicRowListBoxRowImpl : public orvo::CObject, public IDynamicRowListBoxRow {
public:
    using ItemList = std::vector<orvo::P<CDynamicRowListBoxRowItem>>;

    CDynamicRowListBoxRowImpl() = default;

    int getItemCount() override { return int(m_items.size()); }
    orvo::P<CDynamicRowListBoxRowItem> getItem(int index) override { return m_items[std::size_t(index)]; }
    void removeItemAt(int index) override;
    CDynamicRowListBox* getListBox() override { return m_listBox; }
    void setListBox(CDynamicRowListBox* box) override { m_listBox = box; }
    int getHeight() override { return m_height; }
    double getLength() override;
    void getTimeRange(double from, double to, double& first, double& last) override;
    // Culls by the context's visible range (items sorted by start); the
    // hovered and selected items' marks are drawn after all items.
    void draw(wxDC& dc, const CDynamicRowListBoxPaintContext& context) override;
    orvo::P<CDynamicRowListBoxRowItem> hitTest(const CDynamicRowListBoxPaintContext& context, int x, int y,
                                               int& dx, int& dy, int& index) override;
    void invalidateItems() override;

    // The row keeps a reference.
    virtual void addItem(CDynamicRowListBoxRowItem* item);
    // Without the onRemoved hook; nothing for an item not in the row.
    virtual void removeItem(CDynamicRowListBoxRowItem* item);
    // New takes old's index; nothing when old is not in the row.
    virtual void replaceItem(CDynamicRowListBoxRowItem* oldItem, CDynamicRowListBoxRowItem* newItem);
    // Without hooks.
    virtual void clear() { m_items.clear(); }

    // Stable, by start.
    void sortItems();
    void moveItemToFront(CDynamicRowListBoxRowItem* item);
    void moveItemToBack(CDynamicRowListBoxRowItem* item);

    const ItemList& items() const { return m_items; }
    // -1 when the item is not in the row.
    int indexOf(const CDynamicRowListBoxRowItem* item) const;

protected:
    void setHeight(std::int32_t height) { m_height = height; }

private:
    ItemList m_items;
    CDynamicRowListBox* m_listBox = nullptr;
    std::int32_t m_height = 50;
};

class CDynamicRowListBoxRowSpacer : public orvo::CObject, public IDynamicRowListBoxRow {
public:
    explicit CDynamicRowListBoxRowSpacer(std::int32_t height) : m_height(height) {}

    int getItemCount() override { return 0; }
    orvo::P<CDynamicRowListBoxRowItem> getItem(int) override { return nullptr; }
    void removeItemAt(int) override {}
    CDynamicRowListBox* getListBox() override { return nullptr; }
    void setListBox(CDynamicRowListBox*) override {}
    int getHeight() override { return m_height; }
    double getLength() override { return 0; }
    void getTimeRange(double from, double to, double& first, double& last) override
    {
        first = from;
        last = to;
    }
    void draw(wxDC&, const CDynamicRowListBoxPaintContext&) override {}
    orvo::P<CDynamicRowListBoxRowItem> hitTest(const CDynamicRowListBoxPaintContext&, int, int, int&, int&,
                                               int&) override
    {
        return nullptr;
    }
    void invalidateItems() override {}

private:
    std::int32_t m_height;
};

} // namespace halv
