#pragma once

// Drop lists: a closed field that opens a list of texts to choose one from.
// The portable drop list owns the items and the selected index; the core
// drop list mirrors the texts and reports the user's choice back.

#include "orvo/String.h"
#include "orvo/gui/CoreControls.h"
#include "orvo/gui/Window.h"

#include <cstdint>

namespace orvo::gui {

class IDropListItem : public virtual IBase {
public:
    virtual String getText() = 0;
};

class IDropList : public virtual IWindow {
public:
    // Named apart from the layout group's items.
    virtual std::int32_t getListItemCount() = 0;
    // Null outside the items.
    virtual P<IDropListItem> getListItem(std::int32_t index) = 0;
    virtual std::int32_t indexOfItem(IDropListItem* item) = 0;
    // The index the control shows as selected, -1 for none.
    virtual void selectionChanged(std::int32_t index) = 0;
    virtual std::int32_t getSelectedIndex() = 0;
};

class ICoreDropList : public virtual ICoreTextDisplay {
public:
    virtual void itemInserting(std::int32_t index, IDropListItem* item) = 0;
    virtual void itemInserted(std::int32_t index, IDropListItem* item) = 0;
    virtual void itemRemoving(IDropListItem* item, std::int32_t index) = 0;
    virtual void itemRemoved(IDropListItem* item, std::int32_t index) = 0;
    virtual void itemsClearing() = 0;
    virtual void itemsCleared() = 0;
    virtual std::int32_t indexOfItem(IDropListItem* item) = 0;
    virtual void setSelectedIndex(std::int32_t index) = 0;
    // The new text of a known item; the control's answer, -1 for an unknown
    // item or a refused insertion.
    virtual std::int32_t itemChanged(IDropListItem* item) = 0;
};

} // namespace orvo::gui
