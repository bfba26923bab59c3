/*
 * A drop list that owns its items and the selected index and tells its core window about changes
 * to them. Each item points back to its list, which is how a text change reaches the core.
 * Insertions, removals and clearing are announced to the core before and after the change, and the
 * selected index is adjusted in between. A selection reported through selectionChanged is stored
 * and passed to the listeners.
 */
#include "orvo/gui/CDropList.h"

#include "orvo/gui/NotifySnapshot.h"

namespace orvo::gui {

void CDropListItem::setText(const String& text)
{
    m_text = text;
    if (ICoreDropList* core = m_list ? m_list->coreList() : nullptr) {
        core->itemChanged(this);
    }
}

CDropList::CDropList(const IValueList* properties, IWindowSystem* windowSystem)
    : CWindow(properties, windowSystem)
{
}

CDropList::~CDropList()
{
    // Items may outlive the list through other references; without this, a later setText would
    // follow a pointer to a destroyed list.
    for (auto& item : m_items) {
        item->m_list = nullptr;
    }
}

P<IDropListItem> CDropList::getListItem(std::int32_t index)
{
    if (index < 0 || index >= getListItemCount()) {
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(index)];
}

std::int32_t CDropList::indexOfItem(IDropListItem* item)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (static_cast<IDropListItem*>(m_items[i].get()) == item) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void CDropList::selectionChanged(std::int32_t index)
{
    // Stored before the listeners run, so the list already holds the new index when they are
    // called.
    m_selected = index;
    notifySnapshot(m_listeners, [this, index](IDropListSelectionListener* listener) {
        listener->selectionChanged(this, index);
    });
}

ICoreDropList* CDropList::coreList()
{
    return dynamicCast<ICoreDropList>(coreWindow().get());
}

bool CDropList::insertItem(std::int32_t index, CDropListItem* item)
{
    if (index == -1) {
        index = getListItemCount();
    }
    // An item belongs to one list at a time, so one that still has a list is refused. An index
    // equal to the count is allowed and appends, as -1 does.
    if (!item || item->m_list || index < 0 || index > getListItemCount()) {
        return false;
    }
    P<CDropListItem> held(item);
    if (ICoreDropList* core = coreList()) {
        core->itemInserting(index, item);
    }
    m_items.insert(m_items.begin() + index, held);
    item->m_list = this;
    // Keeps the same item selected: with 2 selected, inserting at 1 or 2 makes it 3, while
    // inserting at 3 leaves it. No selection, -1, is below every valid index and stays.
    if (m_selected >= index) {
        ++m_selected;
    }
    if (ICoreDropList* core = coreList()) {
        core->itemInserted(index, item);
    }
    return true;
}

bool CDropList::removeItem(std::int32_t index)
{
    if (index < 0 || index >= getListItemCount()) {
        return false;
    }
    // This reference keeps the item alive after the erase, for the back pointer and the
    // itemRemoved notice.
    P<CDropListItem> item = m_items[static_cast<std::size_t>(index)];
    if (ICoreDropList* core = coreList()) {
        core->itemRemoving(item.get(), index);
    }
    m_items.erase(m_items.begin() + index);
    item->m_list = nullptr;
    // With 3 selected, removing 1 gives 2, removing 3 gives -1 and removing 5 changes nothing. The
    // selection listeners are not called here.
    if (m_selected == index) {
        m_selected = -1;
    } else if (m_selected > index) {
        --m_selected;
    }
    if (ICoreDropList* core = coreList()) {
        core->itemRemoved(item.get(), index);
    }
    return true;
}

void CDropList::clearItems()
{
    if (ICoreDropList* core = coreList()) {
        core->itemsClearing();
    }
    std::vector<P<CDropListItem>> items;
    // The list is already empty while the items are unlinked, and they are released only on
    // return, after itemsCleared.
    items.swap(m_items);
    for (auto& item : items) {
        item->m_list = nullptr;
    }
    m_selected = -1;
    if (ICoreDropList* core = coreList()) {
        core->itemsCleared();
    }
}

void CDropList::setSelectedIndex(std::int32_t index)
{
    // With a core window the request goes to it alone, and m_selected is not touched here;
    // selectionChanged is what stores a reported index.
    if (ICoreDropList* core = coreList()) {
        core->setSelectedIndex(index);
        return;
    }
    // Any index outside the items means no selection: with three items 2 is kept, 3 becomes -1.
    m_selected = index >= 0 && index < getListItemCount() ? index : -1;
}

void CDropList::makeCoreWindow()
{
    P<IWindowSystem> system = getWindowSystem();
    if (!system) {
        return;
    }
    P<IBase> made = system->getCoreWindowFactory(factory::kCoreDropList);
    P<ICoreDropList> created = checkedCast<ICoreDropListFactory>(made.get())->create(this, nullptr, false);
    setCoreWindow(created.get());
    if (created) {
        created->setLayoutHints(getLayoutHints());
        // Bounds are passed on only for a list inside a parent window; the layout hints are passed
        // either way.
        if (getParentWindow()) {
            created->setBounds(getBounds());
        }
    }
}

} // namespace orvo::gui
