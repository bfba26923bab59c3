/*
 * Runs edit operations, groups them and keeps them in an undo list. A group runs its children as
 * one unit: if a child fails, the finished ones are undone in reverse order, and both group
 * classes share the same helper functions for this. The history runs an operation itself in add
 * and stores it only when that succeeds, so callers must not execute it first. Entries up to
 * m_index are done and those after it wait for a redo; m_bitmapBytes must stay equal to the sum of
 * the entries' own byte counts.
 */
#include "graphics/components/Operation.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"

#include <wx/bitmap.h>

#include <algorithm>

namespace graphics::components {

COperation::COperation(const wxString& name) : m_name(name) {}

COperation::~COperation() = default;

void COperation::holdObject(orvo::IBase* object)
{
    if (object) {
        m_held.emplace_back(object);
    }
}

// Counts four bytes for a pixel whatever the bitmap's depth, so 10 by 10 gives 400. Both sides are
// widened to 64 bits before the multiplication, which could otherwise overflow int for large
// bitmaps.
std::uint64_t bitmapBytes(const wxBitmap* bitmap)
{
    if (!bitmap || !bitmap->IsOk()) {
        return 0;
    }
    return std::uint64_t(bitmap->GetWidth()) * std::uint64_t(bitmap->GetHeight()) * 4;
}

COperationElement::COperationElement(graphics::CGraphicContainer* container, const wxString& name)
    : COperationEditor(name), m_container(container)
{
}

COperationElement::~COperationElement() = default;

void COperationElement::addElement(graphics::CGraphicElement* element)
{
    if (!element) {
        return;
    }
    // Elements are compared by address, and the list keeps the order of first adding: 1, 3, 1
    // leaves 1, 3. Operations can therefore count on meeting an element once.
    for (const auto& held : m_elements) {
        if (held.get() == element) {
            return;
        }
    }
    m_elements.emplace_back(element);
}

orvo::P<graphics::CGraphicElement> COperationElement::getElement(std::int32_t index) const
{
    // A negative index turns into a huge unsigned one, so at throws std::out_of_range for it as
    // well as for an index past the end.
    return m_elements.at(std::size_t(index));
}

namespace {

// Undoes children count - 1 down to 0. The child that failed is not among them, so an operation
// whose execute fails must leave the document as it found it.
void undoFirst(const std::vector<orvo::P<COperation>>& children, std::size_t count)
{
    while (count > 0) {
        --count;
        children[count]->undo();
    }
}

// Runs the children in order; when one fails or throws, the done ones are
// undone in reverse, so that the document is as it was.
bool executeChildren(const std::vector<orvo::P<COperation>>& children)
{
    for (std::size_t i = 0; i < children.size(); ++i) {
        bool done = false;
        try {
            done = children[i]->execute();
        } catch (...) {
            undoFirst(children, i);
            throw;
        }
        if (!done) {
            undoFirst(children, i);
            return false;
        }
    }
    return true;
}

void undoChildren(const std::vector<orvo::P<COperation>>& children)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->undo();
    }
}

std::uint64_t childBytes(const std::vector<orvo::P<COperation>>& children)
{
    std::uint64_t bytes = 0;
    for (const auto& child : children) {
        bytes += child->getBitmapBytes();
    }
    return bytes;
}

} // namespace

COperationStack::COperationStack(const wxString& name) : COperation(name) {}

COperationStack::~COperationStack() = default;

bool COperationStack::execute()
{
    return executeChildren(m_children);
}

void COperationStack::undo()
{
    undoChildren(m_children);
}

std::uint64_t COperationStack::getBitmapBytes() const
{
    return childBytes(m_children);
}

void COperationStack::addOperation(COperation* operation)
{
    if (operation) {
        m_children.emplace_back(operation);
    }
}

orvo::P<COperation> COperationStack::getOperation(std::int32_t index) const
{
    return m_children.at(std::size_t(index));
}

COperationStackElement::COperationStackElement(graphics::CGraphicContainer* container, const wxString& name)
    : COperationElement(container, name)
{
}

COperationStackElement::~COperationStackElement() = default;

bool COperationStackElement::execute()
{
    return executeChildren(m_children);
}

void COperationStackElement::undo()
{
    undoChildren(m_children);
}

std::uint64_t COperationStackElement::getBitmapBytes() const
{
    return childBytes(m_children);
}

void COperationStackElement::addOperation(COperation* operation, bool shareElements)
{
    if (!operation) {
        return;
    }
    m_children.emplace_back(operation);
    if (shareElements) {
        // Just the elements present now are passed on, so the stack's own elements have to be
        // added before its children. A child that is not a COperationElement is stored without
        // them.
        if (auto* elementOperation = orvo::dynamicCast<COperationElement>(operation)) {
            for (const auto& element : m_elements) {
                elementOperation->addElement(element.get());
            }
        }
    }
}

orvo::P<COperation> COperationStackElement::getOperation(std::int32_t index) const
{
    return m_children.at(std::size_t(index));
}

COperationHistory::COperationHistory() = default;

COperationHistory::~COperationHistory() = default;

void COperationHistory::dropFirst()
{
    // Taken out before it is released: an entry's destructor may look at the
    // history.
    Entry entry = std::move(m_entries.front());
    m_entries.pop_front();
    m_bitmapBytes -= entry.bitmapBytes;
}

void COperationHistory::dropLast()
{
    Entry entry = std::move(m_entries.back());
    m_entries.pop_back();
    m_bitmapBytes -= entry.bitmapBytes;
}

bool COperationHistory::add(COperation* operation)
{
    if (!operation) {
        return false;
    }
    // Held across execute: the caller's reference is all there is so far.
    orvo::P<COperation> keep(operation);
    // A failed or throwing execute leaves the list, the redo entries included, as it was.
    if (!operation->execute()) {
        return false;
    }
    while (m_index < std::int32_t(m_entries.size()) - 1) {
        dropLast();
    }
    while (std::int32_t(m_entries.size()) > m_limit) {
        dropFirst();
    }
    Entry entry{keep, operation->getBitmapBytes()};
    m_bitmapBytes += entry.bitmapBytes;
    m_entries.push_back(std::move(entry));
    // The newest entry stays even when it alone exceeds the byte limit, so the operation just done
    // can be undone.
    while (m_entries.size() > 1 && m_bitmapBytes > kBitmapByteLimit) {
        dropFirst();
    }
    // Drops at the front shift the positions, so the index is computed from the final size.
    m_index = std::int32_t(m_entries.size()) - 1;
    return true;
}

void COperationHistory::undo()
{
    if (!canUndo()) {
        return;
    }
    const std::int32_t k = m_index;
    // Kept alive across its undo even if the undo reaches back into the
    // history.
    orvo::P<COperation> entry = m_entries[std::size_t(k)].operation;
    // Moved before the call, so that code reached from undo already sees this entry as undone; a
    // throw sets it back and the entry stays undoable.
    m_index = k - 1;
    try {
        entry->undo();
    } catch (...) {
        m_index = k;
        throw;
    }
}

bool COperationHistory::redo()
{
    if (!canRedo()) {
        return false;
    }
    const std::int32_t k = m_index + 1;
    orvo::P<COperation> entry = m_entries[std::size_t(k)].operation;
    m_index = k;
    bool done = false;
    try {
        done = entry->execute();
    } catch (...) {
        m_index = k - 1;
        throw;
    }
    if (!done) {
        m_index = k - 1;
        return false;
    }
    // Captured state is taken afresh at every execute.
    Entry& slot = m_entries[std::size_t(k)];
    const std::uint64_t bytes = entry->getBitmapBytes();
    // Replaces this entry's share of the total: with 1000 in all, 400 stored and 576 now, the
    // total becomes 1176.
    m_bitmapBytes = m_bitmapBytes - slot.bitmapBytes + bytes;
    slot.bitmapBytes = bytes;
    return true;
}

orvo::P<COperation> COperationHistory::getUndoOperation() const
{
    return canUndo() ? m_entries[std::size_t(m_index)].operation : orvo::P<COperation>();
}

orvo::P<COperation> COperationHistory::getRedoOperation() const
{
    return canRedo() ? m_entries[std::size_t(m_index + 1)].operation : orvo::P<COperation>();
}

void COperationHistory::clear()
{
    m_index = -1;
    m_bitmapBytes = 0;
    // Released after the list is empty: an entry's destructor may look at
    // the history.
    std::deque<Entry> entries;
    entries.swap(m_entries);
}

void COperationHistory::setLimit(std::int32_t limit)
{
    // Stored only; surplus entries are dropped by the next successful add. A negative limit counts
    // as 0.
    m_limit = std::max<std::int32_t>(0, limit);
}

orvo::P<COperationHistory> createOperationHistory()
{
    return orvo::createObject<COperationHistory>();
}

orvo::P<COperationStackElement> makeOperationStackElement(graphics::CGraphicContainer* container,
                                                          const wxString& name)
{
    return orvo::createObject<COperationStackElement>(container, name);
}

} // namespace graphics::components
