#pragma once

// A plain portable drop list: its items and selected index, mirrored into the
// core drop list while there is one. GUI thread only.

#include "orvo/gui/CWindow.h"
#include "orvo/gui/CoreWindowFactories.h"
#include "orvo/gui/DropList.h"

#include <vector>

namespace orvo::gui {

class CDropList;

class IDropListSelectionListener : public virtual IBase {
public:
    // The index the control shows as selected, -1 for none.
    virtual void selectionChanged(IDropList* list, std::int32_t index) = 0;
};

class CDropListItem : public CObject, public virtual IDropListItem {
public:
    explicit CDropListItem(const String& text) : m_text(text) {}
    String getText() override { return m_text; }
    void setText(const String& text);

private:
    friend class CDropList;
    String m_text;
    CDropList* m_list = nullptr;
};

class CDropList : public CWindow, public virtual IDropList {
public:
    explicit CDropList(const IValueList* properties = nullptr, IWindowSystem* windowSystem = nullptr);
    ~CDropList() override;

    // IDropList
    std::int32_t getListItemCount() override { return static_cast<std::int32_t>(m_items.size()); }
    P<IDropListItem> getListItem(std::int32_t index) override;
    std::int32_t indexOfItem(IDropListItem* item) override;
    // Stores the index and tells the selection listeners, last added first.
    void selectionChanged(std::int32_t index) override;
    std::int32_t getSelectedIndex() override { return m_selected; }

    // Index -1 appends; an item already in a list is refused (false).
    bool insertItem(std::int32_t index, CDropListItem* item);
    bool removeItem(std::int32_t index);
    void clearItems();
    // With a core, the index the control accepts becomes the selection.
    void setSelectedIndex(std::int32_t index);

    void addSelectionListener(IDropListSelectionListener* listener) { m_listeners.addWeak(listener); }
    bool removeSelectionListener(IDropListSelectionListener* listener)
    {
        return m_listeners.removeListener(listener);
    }

    // The core drop list, or null.
    ICoreDropList* coreList();

protected:
    void makeCoreWindow() override;

private:
    std::vector<P<CDropListItem>> m_items;
    std::int32_t m_selected = -1;
    TFrailArray<IDropListSelectionListener> m_listeners;
};

} // namespace orvo::gui
