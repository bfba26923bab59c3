// The list view's states: selected ranges, the focused item, state images,
// and the LVN_ITEMCHANGED / LVN_ODSTATECHANGED notifications of changes.

#include "comctl32/ListView.h"

#include <algorithm>

namespace winapi::detail {

// --- RangeSet ---

bool RangeSet::contains(int i) const
{
    // The map holds each range's first item with its last, both inclusive. upper_bound finds the
    // first range starting after i, so only the one before it can contain i: with 2..5 and 9..12,
    // item 7 leads back to 2..5 and is not in it.
    auto it = m_ranges.upper_bound(i);
    if (it == m_ranges.begin())
        return false;
    --it;
    return i <= it->second;
}

// Merges the new range with those it overlaps or touches, so that neighbours stay one entry.
// Adding 5..7 to 2..4 and 8..9 first takes in 2..4, then 8..9, and stores 2..9.
void RangeSet::add(int from, int to)
{
    if (from > to)
        return;
    auto it = m_ranges.upper_bound(from);
    if (it != m_ranges.begin()) {
        auto before = std::prev(it);
        // from - 1 would overflow at INT_MIN, where no earlier range can exist anyway; the loop
        // below guards to + 1 at INT_MAX in the same way.
        if (from != INT_MIN && before->second >= from - 1) {
            from = before->first;
            to = std::max(to, before->second);
            it = m_ranges.erase(before);
        }
    }
    while (it != m_ranges.end() && (to == INT_MAX || it->first <= to + 1)) {
        to = std::max(to, it->second);
        it = m_ranges.erase(it);
    }
    m_ranges.emplace(from, to);
}

// Rebuilds the map from what lies outside the removed part. A range cut in the middle leaves two
// pieces: 2..9 without 4..6 becomes 2..3 and 7..9.
void RangeSet::remove(int from, int to)
{
    if (from > to)
        return;
    std::map<int, int> kept;
    for (const auto& [a, b] : m_ranges) {
        if (b < from || a > to) {
            kept.emplace(a, b);
            continue;
        }
        if (a < from)
            kept.emplace(a, from - 1);
        if (b > to)
            kept.emplace(to + 1, b);
    }
    m_ranges.swap(kept);
}

long long RangeSet::size() const
{
    // 64 bits, because a range from 0 to INT_MAX holds one item more than an int can count.
    long long total = 0;
    for (const auto& [a, b] : m_ranges)
        total += static_cast<long long>(b) - a + 1;
    return total;
}

// The first contained item at or after from, or -1. With 2..5 and 9..12, 4 gives 4, 6 gives 9 and
// 13 gives -1.
int RangeSet::next(int from) const
{
    auto it = m_ranges.upper_bound(from);
    if (it != m_ranges.begin()) {
        auto before = std::prev(it);
        if (before->second >= from)
            return from;
    }
    return it == m_ranges.end() ? -1 : it->first;
}

// Shifts the ranges for an item inserted at i, which is itself not contained. A range reaching
// across i is split: inserting at 4 turns 2..5 into 2..3 and 5..6.
void RangeSet::insertAt(int i)
{
    std::map<int, int> moved;
    for (const auto& [a, b] : m_ranges) {
        if (b < i) {
            moved.emplace(a, b);
        } else if (a >= i) {
            moved.emplace(a + 1, b + 1);
        } else {
            moved.emplace(a, i - 1);
            moved.emplace(i + 1, b + 1);
        }
    }
    m_ranges.swap(moved);
}

// Removes i and moves later items down by one. It rebuilds through add because ranges can come to
// touch: erasing 4 from 2..3 and 5..6 leaves 2..5. A range consisting of i alone disappears.
void RangeSet::eraseAt(int i)
{
    RangeSet moved;
    for (const auto& [a, b] : m_ranges) {
        if (b < i)
            moved.add(a, b);
        else if (a > i)
            moved.add(a - 1, b - 1);
        else if (a != b)
            moved.add(a, b - 1);
    }
    m_ranges.swap(moved.m_ranges);
}

// --- states ---

namespace {

// Owner-data changes of more items than this are one notification with item -1.
constexpr long long kItemNotificationLimit = 64;

int itemCount(const ListViewState& s)
{
    return s.ownerData ? s.count : static_cast<int>(s.items.size());
}

// The map holds only items that differ from the default, so a missing entry means the default
// image.
UINT stateImageOf(const ListViewState& s, int item)
{
    auto it = s.stateImages.find(item);
    return it == s.stateImages.end() ? s.defaultStateImage : it->second;
}

void setStateImage(ListViewState& s, int item, UINT bits)
{
    bits &= LVIS_STATEIMAGEMASK;
    // An entry equal to the default is erased, which keeps the map down to the exceptions.
    if (bits == s.defaultStateImage)
        s.stateImages.erase(item);
    else
        s.stateImages[item] = bits;
}

void notifyItemChanged(HWND window, const ListViewState& s, int item, UINT oldState, UINT newState)
{
    NMLISTVIEW note{};
    note.iItem = item;
    note.uOldState = oldState;
    note.uNewState = newState;
    note.uChanged = LVIF_STATE;
    if (!s.ownerData && item >= 0 && item < static_cast<int>(s.items.size()))
        note.lParam = s.items[static_cast<std::size_t>(item)].param;
    notifyParent(window, note.hdr, LVN_ITEMCHANGED);
}

// Applies state bits to one item without notifying; the state before.
UINT applyState(ListViewState& s, int item, UINT state, UINT mask)
{
    const UINT old = itemState(s, item);
    if (mask & LVIS_SELECTED) {
        if (state & LVIS_SELECTED)
            s.selected.add(item, item);
        else
            s.selected.remove(item, item);
    }
    if (mask & LVIS_FOCUSED) {
        // Clearing the focus of an item that does not have it changes nothing, so another item's
        // focus survives.
        if (state & LVIS_FOCUSED)
            s.focus = item;
        else if (s.focus == item)
            s.focus = -1;
    }
    // Replaces only the masked state image bits and keeps the rest of the item's current image.
    if (mask & LVIS_STATEIMAGEMASK)
        setStateImage(s, item, (stateImageOf(s, item) & ~mask) | (state & mask));
    return old;
}

// Changes one item and notifies when its state moved; re-reads the state
// afterwards, as the parent may change it again while notified.
void changeItem(HWND window, ListViewState& s, int item, UINT state, UINT mask)
{
    const UINT old = applyState(s, item, state, mask);
    const UINT now = itemState(s, item);
    // Setting a state the item already has neither repaints nor notifies.
    if (old != now) {
        invalidateItem(window, s, item);
        notifyItemChanged(window, s, item, old, now);
    }
}

// Deselects every selected item but those from `keep` to `keepTo`, each
// notified; in owner-data mode clearing all (keep -1) or many is one
// notification with item -1.
void deselectOthers(HWND window, ListViewState& s, int keep, int keepTo)
{
    // A copy, because s.selected changes while the items are being deselected.
    RangeSet others = s.selected;
    if (keep >= 0)
        others.remove(keep, keepTo);
    if (others.empty())
        return;
    if (s.ownerData && (keep < 0 || others.size() > kItemNotificationLimit)) {
        for (const auto& [a, b] : others.ranges())
            s.selected.remove(a, b);
        InvalidateRect(window, nullptr, FALSE);
        notifyItemChanged(window, s, -1, LVIS_SELECTED, 0);
        return;
    }
    std::vector<int> items;
    for (const auto& [a, b] : others.ranges())
        for (int i = a; i <= b; ++i)
            items.push_back(i);
    for (int i : items) {
        // A deselected item that also has the focus loses both in one change, so the parent gets
        // one notification for it.
        const bool loseFocus = s.focus == i && i != keep;
        changeItem(window, s, i, 0, LVIS_SELECTED | (loseFocus ? LVIS_FOCUSED : 0));
    }
}

// Only takes the focus away from the old item; the caller gives it to the new one.
void moveFocus(HWND window, ListViewState& s, int item)
{
    if (s.focus >= 0 && s.focus != item)
        changeItem(window, s, s.focus, 0, LVIS_FOCUSED);
}

} // namespace

// Assembled from the state images, the selection and the focus, which are stored apart. Bits kept
// by the parent under the callback mask are not asked for here; painting merges them in.
UINT itemState(const ListViewState& s, int item)
{
    UINT state = stateImageOf(s, item);
    if (s.selected.contains(item))
        state |= LVIS_SELECTED;
    if (s.focus == item)
        state |= LVIS_FOCUSED;
    return state;
}

bool statesInCallback(const ListViewState& s)
{
    return (s.callbackMask & LVIS_STATEIMAGEMASK) != 0;
}

void setItemStateMessage(HWND window, ListViewState& s, int item, UINT state, UINT mask)
{
    const int count = itemCount(s);
    const bool single = (styleOf(window) & LVS_SINGLESEL) != 0;
    if (item >= 0) {
        if (item >= count)
            return;
        // The others go first, so the parent is not told of a second selected item in a
        // single-selection list.
        if (single && (mask & LVIS_SELECTED) && (state & LVIS_SELECTED))
            deselectOthers(window, s, item, item);
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            moveFocus(window, s, item);
        changeItem(window, s, item, state, mask);
        return;
    }
    // Every item; the focus belongs to one item only.
    mask &= ~LVIS_FOCUSED;
    // Selecting every item is impossible with single selection, so the bit leaves the mask when
    // state sets it. Deselecting every item still passes.
    if (single)
        mask &= ~(state & LVIS_SELECTED);
    if (!mask || count == 0)
        return;
    if (s.ownerData) {
        if (mask & LVIS_SELECTED) {
            s.selected.clear();
            if (state & LVIS_SELECTED)
                s.selected.add(0, count - 1);
        }
        if (mask & LVIS_STATEIMAGEMASK) {
            // With the exceptions gone, the new default applies to every item at once, whatever
            // the count.
            s.stateImages.clear();
            s.defaultStateImage = state & mask & LVIS_STATEIMAGEMASK;
        }
        InvalidateRect(window, nullptr, FALSE);
        // One notification stands for all items. The old state is the opposite of the new one
        // within the mask, not what each item had: selecting all reports 0 before and
        // LVIS_SELECTED after.
        notifyItemChanged(window, s, -1, ~state & mask, state & mask);
        return;
    }
    // Both limits matter: the first leaves out items added during the notifications, the second
    // stops when items were removed.
    for (int i = 0; i < count && i < itemCount(s); ++i)
        changeItem(window, s, i, state, mask);
}

// Applies a click or key. Plain selects one item, control toggles it, shift selects from the
// anchor. A negative item means empty space and clears the selection unless control is held.
void selectByUser(HWND window, ListViewState& s, int item, bool control, bool shift)
{
    const bool single = (styleOf(window) & LVS_SINGLESEL) != 0;
    if (single)
        control = shift = false;
    if (item < 0) {
        if (!control)
            deselectOthers(window, s, -1, -1);
        return;
    }
    if (shift) {
        // The anchor is left alone here, so repeated shift clicks turn around the same item: with
        // anchor 3, item 7 selects 3..7 and item 1 afterwards selects 1..3.
        const int from = s.anchor >= 0 ? s.anchor : (s.focus >= 0 ? s.focus : 0);
        const int lo = std::min(from, item);
        const int hi = std::max(from, item);
        if (!control)
            deselectOthers(window, s, lo, hi);
        moveFocus(window, s, item);
        if (s.ownerData) {
            RangeSet before = s.selected;
            s.selected.add(lo, hi);
            const bool focusChanged = s.focus != item;
            s.focus = item;
            InvalidateRect(window, nullptr, FALSE);
            // Adding a range cannot shrink the set, so equal sizes mean that nothing new was
            // selected.
            if (before.size() != s.selected.size()) {
                NMLVODSTATECHANGE note{};
                note.iFrom = lo;
                note.iTo = hi;
                note.uNewState = LVIS_SELECTED;
                note.uOldState = 0;
                notifyParent(window, note.hdr, LVN_ODSTATECHANGED);
            }
            if (focusChanged)
                notifyItemChanged(window, s, item, itemState(s, item) & ~LVIS_FOCUSED, itemState(s, item));
        } else {
            // The clicked item is left for last, where it gets selection and focus in one change.
            for (int i = lo; i <= hi && i < itemCount(s); ++i)
                if (i != item)
                    changeItem(window, s, i, LVIS_SELECTED, LVIS_SELECTED);
            changeItem(window, s, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        return;
    }
    s.anchor = item;
    if (control) {
        moveFocus(window, s, item);
        // Control toggles the selection, but the focus moves to the item either way.
        const UINT toggled = s.selected.contains(item) ? 0 : LVIS_SELECTED;
        changeItem(window, s, item, toggled | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return;
    }
    deselectOthers(window, s, item, item);
    // Needed when the focused item was not selected, as deselectOthers passes over such an item.
    moveFocus(window, s, item);
    changeItem(window, s, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void toggleCheck(HWND window, ListViewState& s, int item)
{
    // When the parent keeps the state images, a stored change would have no effect on what is
    // shown.
    if (item < 0 || item >= itemCount(s) || statesInCallback(s))
        return;
    // Image 2 is checked and turns into 1; any other value, including 0 for no image, turns into
    // 2.
    const UINT image = stateImageOf(s, item) >> 12;
    changeItem(window, s, item, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

void selectAll(HWND window, ListViewState& s)
{
    if (styleOf(window) & LVS_SINGLESEL)
        return;
    setItemStateMessage(window, s, -1, LVIS_SELECTED, LVIS_SELECTED);
}

// Moves everything kept by index to make room for the new item, which starts unselected with the
// default state image. A focus or anchor of -1 stays as it is.
void itemInserted(ListViewState& s, int index)
{
    s.selected.insertAt(index);
    std::map<int, UINT> moved;
    for (const auto& [i, bits] : s.stateImages)
        moved.emplace(i >= index ? i + 1 : i, bits);
    s.stateImages.swap(moved);
    if (s.focus >= index)
        ++s.focus;
    if (s.anchor >= index)
        ++s.anchor;
}

// Has to run while the item is still in place, since the notification reads its parameter by
// index. itemRemoved then shifts the indexes.
void beforeItemRemoved(HWND window, ListViewState& s, int index)
{
    const UINT old = itemState(s, index);
    if (!(old & (LVIS_SELECTED | LVIS_FOCUSED)))
        return;
    s.selected.remove(index, index);
    if (s.focus == index)
        s.focus = -1;
    notifyItemChanged(window, s, index, old, itemState(s, index));
}

// The counterpart of itemInserted: the item's own entries are dropped and later ones move down, so
// a state image at 5 is found at 4 after item 3 goes. A focus or anchor on the removed item
// becomes -1 and does not pass to a neighbour.
void itemRemoved(ListViewState& s, int index)
{
    s.selected.eraseAt(index);
    std::map<int, UINT> moved;
    for (const auto& [i, bits] : s.stateImages)
        if (i != index)
            moved.emplace(i > index ? i - 1 : i, bits);
    s.stateImages.swap(moved);
    if (s.focus == index)
        s.focus = -1;
    else if (s.focus > index)
        --s.focus;
    if (s.anchor == index)
        s.anchor = -1;
    else if (s.anchor > index)
        --s.anchor;
}

// Forgets the states of items from count on and sends no notification. The default state image
// stays, even when the list becomes empty.
void statesTruncated(ListViewState& s, int count)
{
    if (count <= 0) {
        s.selected.clear();
        s.stateImages.clear();
    } else {
        s.selected.remove(count, INT_MAX);
        s.stateImages.erase(s.stateImages.lower_bound(count), s.stateImages.end());
    }
    if (s.focus >= count)
        s.focus = -1;
    if (s.anchor >= count)
        s.anchor = -1;
}

} // namespace winapi::detail
