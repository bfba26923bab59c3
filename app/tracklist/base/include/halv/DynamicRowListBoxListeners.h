#pragma once

// What the row list box tells its owner. The list box holds raw pointers to
// them and owns none; every call comes on the GUI thread.

namespace halv {

class CDynamicRowListBox;
class CDynamicRowListBoxRowItem;

class IDynamicRowItemChangeListener {
public:
    virtual ~IDynamicRowItemChangeListener() = default;
    // A click added the item to the selection.
    virtual void onSelectionChanged(CDynamicRowListBox* box, CDynamicRowListBoxRowItem* item) = 0;
    // The item was removed from its row.
    virtual void onItemsChanged(CDynamicRowListBox* box, CDynamicRowListBoxRowItem* item) = 0;
};

class IDynamicRowListBoxSelectTimeListener {
public:
    virtual ~IDynamicRowListBoxSelectTimeListener() = default;
    // A click hit no item: kind 1 left or double click, kind 2 right click.
    virtual void onSelectTime(CDynamicRowListBox* box, double time, int kind) = 0;
};

class IDynamicRowListBoxDragListener {
public:
    virtual ~IDynamicRowListBoxDragListener() = default;
    virtual void onDragBegin(CDynamicRowListBox* box, int rowIndex, int itemIndex) = 0;
    virtual void onDragMove(CDynamicRowListBox* box, int rowIndex, int itemIndex) = 0;
    // Released, not cancelled; x is the mouse x plus the scroll offset.
    virtual void onDragEnd(CDynamicRowListBox* box, int rowIndex, int itemIndex, int x) = 0;
};

class IDynamicRowListBoxResizeListener {
public:
    virtual ~IDynamicRowListBoxResizeListener() = default;
    virtual void onResizeBegin(CDynamicRowListBox* box, int rowIndex, int itemIndex) = 0;
    // Before each edge move; both preset to -1, a value of at most 0 is no
    // limit.
    virtual void onResizeUpdate(CDynamicRowListBox* box, int rowIndex, int itemIndex, double& minimum,
                                double& maximum) = 0;
    virtual void onResizeEnd(CDynamicRowListBox* box, int rowIndex, int itemIndex, int x) = 0;
};

} // namespace halv
