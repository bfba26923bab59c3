#include "graphics/components/Operation.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"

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

COperationElement::COperationElement(graphics::CGraphicContainer* container, const wxString& name)
    : COperationEditor(name), m_container(container)
{
}

COperationElement::~COperationElement() = default;

void COperationElement::addElement(graphics::CGraphicElement* element)
{
    m_elements.emplace_back(element);
}

orvo::P<graphics::CGraphicElement> COperationElement::getElement(std::int32_t index) const
{
    return m_elements.at(std::size_t(index));
}

namespace {

// Runs the children in order; on a failure undoes the done ones in reverse.
bool executeChildren(const std::vector<orvo::P<COperation>>& children)
{
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i]->execute()) {
            while (i > 0) {
                --i;
                children[i]->undo();
            }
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

void COperationStackElement::addOperation(COperation* operation, bool shareElements)
{
    if (!operation) {
        return;
    }
    m_children.emplace_back(operation);
    if (shareElements) {
        if (auto* elementOperation = dynamic_cast<COperationElement*>(operation)) {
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

bool COperationHistory::add(COperation* operation)
{
    if (!operation || !operation->execute()) {
        return false;
    }
    const auto keep = std::size_t(m_index + 1);
    if (m_entries.size() > keep) {
        m_entries.erase(m_entries.begin() + std::ptrdiff_t(keep), m_entries.end());
    }
    if (std::int32_t(m_entries.size()) > m_limit) {
        const auto drop = m_entries.size() - std::size_t(m_limit);
        m_entries.erase(m_entries.begin(), m_entries.begin() + std::ptrdiff_t(drop));
    }
    m_index = std::int32_t(m_entries.size());
    m_entries.emplace_back(operation);
    return true;
}

void COperationHistory::undo()
{
    if (!canUndo()) {
        return;
    }
    // Keep the entry alive across its undo even if the undo reaches back
    // into the history.
    orvo::P<COperation> entry = m_entries[std::size_t(m_index)];
    --m_index;
    entry->undo();
}

bool COperationHistory::redo()
{
    if (!canRedo()) {
        return false;
    }
    ++m_index;
    orvo::P<COperation> entry = m_entries[std::size_t(m_index)];
    return entry->execute();
}

orvo::P<COperation> COperationHistory::getUndoOperation() const
{
    return canUndo() ? m_entries[std::size_t(m_index)] : orvo::P<COperation>();
}

orvo::P<COperation> COperationHistory::getRedoOperation() const
{
    return canRedo() ? m_entries[std::size_t(m_index + 1)] : orvo::P<COperation>();
}

void COperationHistory::clear()
{
    m_index = -1;
    // Released after the list is empty: an entry's destructor may look at
    // the history.
    std::vector<orvo::P<COperation>> entries;
    entries.swap(m_entries);
}

void COperationHistory::setLimit(std::int32_t limit)
{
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
