#include "graphics/components/ElementOperations.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/animation/AnimationElement.h"

#include <algorithm>

namespace graphics::components {

namespace {

// The container's update bracket, closed on every way out.
class UpdateBracket {
public:
    explicit UpdateBracket(graphics::CGraphicContainer* container) : m_container(container)
    {
        if (m_container) {
            m_container->beginUpdate();
        }
    }
    ~UpdateBracket()
    {
        if (m_container) {
            m_container->endUpdate();
        }
    }
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

private:
    graphics::CGraphicContainer* m_container;
};

void capturePositions(graphics::CGraphicContainer* container,
                      const std::vector<orvo::P<graphics::CGraphicElement>>& elements,
                      std::vector<std::int32_t>& positions)
{
    positions.clear();
    for (const auto& element : elements) {
        positions.push_back(container ? container->indexOf(element.get()) : -1);
    }
}

// Puts the elements back at their captured positions whatever order the
// list gives them in: they are taken out, appended again and moved in
// ascending order of their positions, so every move lands on its place.
// Elements the container did not hold (-1) stay where they are; an element
// listed twice goes back once.
void restorePositions(graphics::CGraphicContainer* container,
                      const std::vector<orvo::P<graphics::CGraphicElement>>& elements,
                      const std::vector<std::int32_t>& positions)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < elements.size() && i < positions.size(); ++i) {
        const bool seen = std::any_of(order.begin(), order.end(),
                                      [&](std::size_t j) { return elements[j] == elements[i]; });
        if (positions[i] >= 0 && !seen && container->indexOf(elements[i].get()) >= 0) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&positions](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });
    for (std::size_t i : order) {
        container->removeElement(elements[i].get());
    }
    for (std::size_t i : order) {
        container->addElement(elements[i]);
    }
    for (std::size_t i : order) {
        container->moveElementTo(elements[i].get(), positions[i]);
    }
}

} // namespace

COperationNewElement::COperationNewElement(graphics::CGraphicContainer* container, const wxString& name)
    : COperationElement(container, name)
{
}

bool COperationNewElement::execute()
{
    if (!m_container) {
        return false;
    }
    UpdateBracket bracket(m_container.get());
    for (const auto& element : m_elements) {
        m_container->addElement(element);
    }
    return true;
}

void COperationNewElement::undo()
{
    if (!m_container) {
        return;
    }
    UpdateBracket bracket(m_container.get());
    for (const auto& element : m_elements) {
        m_container->removeElement(element.get());
    }
}

COperationDeleteElement::COperationDeleteElement(graphics::CGraphicContainer* container, const wxString& name)
    : COperationElement(container, name)
{
}

bool COperationDeleteElement::execute()
{
    if (!m_container) {
        return false;
    }
    UpdateBracket bracket(m_container.get());
    capturePositions(m_container.get(), m_elements, m_positions);
    for (const auto& element : m_elements) {
        if (element->getType() == graphics::kTypeAnimation) {
            auto* animation = orvo::dynamicCast<graphics::animation::IAnimationElement>(element.get());
            if (animation && animation->isPlaying()) {
                animation->stop();
            }
        }
        m_container->removeElement(element.get());
    }
    return true;
}

void COperationDeleteElement::undo()
{
    if (!m_container) {
        return;
    }
    UpdateBracket bracket(m_container.get());
    // Only the elements that were in the container come back.
    for (std::size_t i = 0; i < m_elements.size() && i < m_positions.size(); ++i) {
        if (m_positions[i] >= 0) {
            m_container->addElement(m_elements[i]);
        }
    }
    restorePositions(m_container.get(), m_elements, m_positions);
}

COperationFrontBack::COperationFrontBack(graphics::CGraphicContainer* container, const wxString& name,
                                         bool toFront)
    : COperationElement(container, name), m_toFront(toFront)
{
}

bool COperationFrontBack::execute()
{
    if (!m_container) {
        return false;
    }
    UpdateBracket bracket(m_container.get());
    capturePositions(m_container.get(), m_elements, m_positions);
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        if (m_positions[i] < 0) {
            continue;
        }
        const std::int32_t target = m_toFront ? m_container->getElementCount() - 1 : 0;
        m_container->moveElementTo(m_elements[i].get(), target);
    }
    return true;
}

void COperationFrontBack::undo()
{
    if (!m_container) {
        return;
    }
    UpdateBracket bracket(m_container.get());
    restorePositions(m_container.get(), m_elements, m_positions);
}

orvo::P<COperationNewElement> makeOperationNewElement(graphics::CGraphicContainer* container,
                                                      const wxString& name)
{
    return orvo::createObject<COperationNewElement>(container, name);
}

orvo::P<COperationDeleteElement> makeOperationDeleteElement(graphics::CGraphicContainer* container,
                                                            const wxString& name)
{
    return orvo::createObject<COperationDeleteElement>(container, name);
}

orvo::P<COperationFrontBack> makeOperationFrontBack(graphics::CGraphicContainer* container,
                                                    const wxString& name, bool toFront)
{
    return orvo::createObject<COperationFrontBack>(container, name, toFront);
}

} // namespace graphics::components
