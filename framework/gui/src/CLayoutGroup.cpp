/*
 * Groups layout items and lays them out through a manager if one is set, or else by running each
 * pass over the items itself. Without a manager, doLayout resets the flags, hands down the size as
 * hints, refines until no item asks for another pass and then places the items. Hints and sizes
 * cross between the group's outer measure and the manager's inner one by way of toInnerLayoutHints
 * and toOuterLayoutHints. The item list and each item's parent link change together, through
 * addItem and the removal methods.
 */
#include "orvo/gui/CLayoutGroup.h"

#include <algorithm>

namespace orvo::gui {

CLayoutGroup::CLayoutGroup(ILayoutGroup* parent, ILayoutManager* manager, IBase* data)
    : m_parentGroup(parent), m_manager(manager), m_data(data)
{
    m_items.reserve(10);
}

CLayoutGroup::~CLayoutGroup()
{
    // Skipped if dispose has already released the items.
    if (!m_disposed) {
        removeAllItems();
        m_disposed = true;
    }
}

void CLayoutGroup::dispose()
{
    if (!m_disposed) {
        removeAllItems();
        m_disposed = true;
    }
}

bool CLayoutGroup::sameName(const String& a, const String& b)
{
    // A null name matches nothing, not even another null name, so unnamed items are not found by a
    // search.
    return !a->isNull() && !b->isNull() && a->compareTo(b.get()) == 0;
}

void CLayoutGroup::setBounds(const CRect& bounds)
{
    m_position = {bounds.x, bounds.y};
    m_size = {bounds.width, bounds.height};
}

CRect CLayoutGroup::getBounds()
{
    return {m_position.x, m_position.y, m_size.width, m_size.height};
}

void CLayoutGroup::resetLayoutFlags()
{
    if (m_manager) {
        m_manager->resetLayoutFlags();
    } else {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            // The index loop and the local reference let an item change the list during its call
            // without breaking the iteration or being destroyed under it. The other passes do the
            // same.
            P<ILayoutItem> item = m_items[i];
            item->resetLayoutFlags();
        }
    }
    m_hints.horizontalFlag = false;
    m_hints.verticalFlag = false;
}

bool CLayoutGroup::refineLayoutHints(std::int32_t pass)
{
    if (m_manager) {
        return m_manager->refineLayoutHints(pass);
    }
    bool again = false;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        P<ILayoutItem> item = m_items[i];
        // The call stands before the "or" on purpose: the other way round, items after the first
        // that returned true would miss this pass.
        again = item->refineLayoutHints(pass) || again;
    }
    return again;
}

void CLayoutGroup::finishLayout()
{
    if (m_manager) {
        m_manager->finishLayout();
        return;
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        P<ILayoutItem> item = m_items[i];
        item->finishLayout();
    }
}

void CLayoutGroup::placeAt(CPoint position)
{
    m_position = position;
    // The size comes from the stored hints, so setLayoutHints has to run before placeAt.
    m_size = {m_hints.width, m_hints.height};
    if (m_manager) {
        m_manager->placeAt(getChildOrigin(position));
        return;
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        P<ILayoutItem> item = m_items[i];
        // Without a manager the items stay where they are; the call only makes them take on their
        // new size.
        item->placeAt(item->getPosition());
    }
}

void CLayoutGroup::setLayoutHints(const LayoutHints& hints)
{
    if (m_manager) {
        m_manager->setLayoutHints(toInnerLayoutHints(hints));
    }
    // The group keeps the outer hints while the manager above got the inner ones.
    m_hints = hints;
}

LayoutHints CLayoutGroup::computeLayoutHints(std::int32_t kind)
{
    LayoutHints hints;
    if (m_manager) {
        hints = m_manager->computeLayoutHints(kind);
    }
    return toOuterLayoutHints(hints);
}

bool CLayoutGroup::hasSizeConstraint()
{
    return m_manager && m_manager->hasSizeConstraint();
}

void CLayoutGroup::constrainSize(CSize* size)
{
    // The size is constrained in inner measure and converted back, so limits set by the manager
    // apply to the content and not to the group's border.
    LayoutHints hints = toInnerLayoutHints({size->width, size->height, true, true});
    if (m_manager) {
        m_manager->constrainSize(&hints);
    }
    LayoutHints outer = toOuterLayoutHints(hints);
    *size = {outer.width, outer.height};
}

void CLayoutGroup::doLayout()
{
    CSize size = getSize();
    if (m_manager) {
        // The manager gets the inner size and the child origin and runs the whole layout itself;
        // the passes below are for groups without one.
        LayoutHints inner = toInnerLayoutHints({size.width, size.height, true, true});
        CPoint origin = getChildOrigin(getPosition());
        m_manager->doLayout({origin.x, origin.y, inner.width, inner.height});
        return;
    }
    resetLayoutFlags();
    setLayoutHints({size.width, size.height, true, true});
    // Repeats as long as at least one item wants another pass, so it ends only when all of them
    // return false.
    while (refineLayoutHints(0)) {
    }
    placeAt(getPosition());
}

void CLayoutGroup::bringToFront()
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        P<ILayoutItem> item = m_items[i];
        item->bringToFront();
    }
}

void CLayoutGroup::removeFromParentGroup()
{
    if (m_parentGroup) {
        // Holds the parent during the call, since removeItem clears m_parentGroup on the way.
        P<ILayoutGroup> parent(m_parentGroup);
        parent->removeItem(this);
    }
}

bool CLayoutGroup::setParentGroup(ILayoutGroup* group)
{
    m_parentGroup = group;
    return true;
}

void CLayoutGroup::clearParentGroup(ILayoutGroup* group)
{
    // A former parent that lets go late must not cut the link to the present one.
    if (m_parentGroup == group) {
        m_parentGroup = nullptr;
    }
}

void CLayoutGroup::setLayout(ILayoutManager* manager)
{
    // Keeps the new manager alive while the old one is detached, which matters when both are the
    // same object.
    P<ILayoutManager> keep(manager);
    if (m_manager) {
        m_manager->attach(nullptr);
    }
    m_manager = manager;
    if (m_manager) {
        m_manager->attach(checkedCast<ILayoutClient>(static_cast<ILayoutGroup*>(this)));
    }
}

P<ILayoutGroup> CLayoutGroup::addSubGroup(ILayoutManager* manager, IBase* data, ILayoutItem* before)
{
    P<CLayoutGroup> group = createObject<CLayoutGroup>(self(), manager, data);
    addItem(group.get(), before);
    return P<ILayoutGroup>(group.get());
}

bool CLayoutGroup::dissolveSubGroup(ILayoutGroup* group, ILayoutGroup* target)
{
    // removeItem drops the list's reference, but the group is still read below.
    P<ILayoutGroup> keep(group);
    if (!removeItem(group)) {
        return false;
    }
    ILayoutGroup* into = target ? target : self();
    for (std::int32_t i = 0; i < group->getItemCount(); ++i) {
        // addItem does not take an item out of its old group, so the count stays steady during the
        // loop. Items are appended to the target and do not take the dissolved group's place.
        into->addItem(group->getItem(i).get(), nullptr);
    }
    return true;
}

bool CLayoutGroup::addItem(ILayoutItem* item, ILayoutItem* before)
{
    // A null "before", or one that is not in the list, appends the item.
    auto at = before ? std::find_if(m_items.begin(), m_items.end(),
                                    [before](const P<ILayoutItem>& entry) { return entry.get() == before; })
                     : m_items.end();
    m_items.insert(at, P<ILayoutItem>(item));
    return item->setParentGroup(self());
}

bool CLayoutGroup::removeItem(ILayoutItem* item)
{
    if (!item) {
        return false;
    }
    P<ILayoutItem> keep(item);
    // Happens before the search, so the link is cleared even if the item turns out not to be
    // listed.
    item->clearParentGroup(self());
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [item](const P<ILayoutItem>& entry) { return entry.get() == item; });
    if (it == m_items.end()) {
        return false;
    }
    m_items.erase(it);
    return true;
}

void CLayoutGroup::removeAllItems()
{
    std::vector<P<ILayoutItem>> items;
    // The list is already empty when the items are told, so a call back into this group finds
    // nothing half removed. The references go at the end of the method.
    items.swap(m_items);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        (*it)->clearParentGroup(self());
    }
}

P<ILayoutItem> CLayoutGroup::findItem(const String& name, bool recursive)
{
    std::vector<P<ILayoutItem>> items = m_items;
    for (const auto& item : items) {
        if (sameName(item->getName(), name)) {
            return item;
        }
    }
    // All direct items are tried before any subgroup, so a match at this level wins over a deeper
    // one in an earlier group.
    if (recursive) {
        for (const auto& item : items) {
            if (auto* group = dynamicCast<ILayoutGroup>(item.get())) {
                if (P<ILayoutItem> found = group->findItem(name, true)) {
                    return found;
                }
            }
        }
    }
    return nullptr;
}

} // namespace orvo::gui
