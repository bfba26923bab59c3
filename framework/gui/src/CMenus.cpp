/*
 * Keeps a tree of menu elements and, beside it, the native objects that show them. Window and
 * popup menus create their native half on first use, and from then on the elements below them get
 * theirs too, at once or on insertion. Building goes from the menu down to its elements, tearing
 * down goes from the last element back up to the menu. Setters store the value and forward it only
 * if a native half exists.
 */
#include "orvo/gui/CMenus.h"

#include "orvo/Exceptions.h"
#include "orvo/gui/CWindowSystemRegistry.h"
#include "orvo/gui/CoreWindowFactories.h"

namespace orvo::gui {

namespace {

// The native half of an element from the process-wide window system's
// factory of the kind.
template <class Factory> P<IBase> makeCore(const char16_t* name, IMenuElement* element)
{
    P<IBase> factory = getWindowSystem()->getCoreWindowFactory(name);
    return P<IBase>(checkedCast<Factory>(factory.get())->create(element).get());
}

template <class Core> Core* coreAs(const P<IBase>& core)
{
    // Cores are held as plain IBase, so the wanted interface is looked up at each use. Null means
    // no core or one without that interface.
    return dynamicCast<Core>(core.get());
}

} // namespace

void CMenuItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (auto* core = coreAs<ICoreMenuElement>(m_core)) {
        core->setEnabled(enabled);
    }
}

void CMenuItem::setText(const String& text)
{
    m_text = text;
    if (auto* core = coreAs<ICoreMenuItem>(m_core)) {
        core->setText(text);
    }
}

void CMenuItem::setImage(IImage* image)
{
    m_image = image;
    if (auto* core = coreAs<ICoreMenuItem>(m_core)) {
        core->setImage(image);
    }
}

void CMenuItem::notifyChosen()
{
    // A callback may release the last other reference to this item while the calls are still
    // running.
    P<IMenuItem> keep(this);
    m_callbacks.callAll(this);
}

void CMenuItem::makeCoreElement()
{
    m_core = makeCore<ICoreMenuItemFactory>(factory::kCoreMenuItem, this);
}

void CMenuItem::dropCoreElement()
{
    m_core = nullptr;
}

void CMenuSeparator::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (auto* core = coreAs<ICoreMenuElement>(m_core)) {
        core->setEnabled(enabled);
    }
}

void CMenuSeparator::makeCoreElement()
{
    m_core = makeCore<ICoreMenuSeparatorFactory>(factory::kCoreMenuSeparator, this);
}

CMenu::~CMenu()
{
    // The native half goes while the elements are still listed. They may outlive the menu, so
    // their parent links are cleared afterwards.
    dropCoreElement();
    for (const P<IMenuElement>& element : m_elements) {
        checkedCast<IMenuElementLink>(element.get())->setParentMenu(nullptr);
    }
}

void CMenu::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (auto* core = coreAs<ICoreMenuElement>(m_core)) {
        core->setEnabled(enabled);
    }
}

void CMenu::setText(const String& text)
{
    m_text = text;
    if (auto* core = coreAs<ICoreMenu>(m_core)) {
        core->setText(text);
    }
}

std::int32_t CMenu::indexOf(IMenuElement* element)
{
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        if (m_elements[i].get() == element) {
            return static_cast<std::int32_t>(i);
        }
    }
    // Elements are compared by identity, and removeElement relies on the negative result for one
    // that is not listed.
    return -1;
}

void CMenu::insertElement(std::int32_t index, IMenuElement* element)
{
    auto* link = checkedCast<IMenuElementLink>(element);
    // An element with a parent is refused, so it cannot be in two menus or twice in one.
    if (!link || element->getParent()) {
        throw CInvalidArgError("element", "insertElement", this, nullptr);
    }
    const auto count = static_cast<std::int32_t>(m_elements.size());
    // An index out of range appends: with three elements, both -1 and 7 become 3.
    if (index < 0 || index > count) {
        index = count;
    }
    m_elements.insert(m_elements.begin() + index, P<IMenuElement>(element));
    link->setParentMenu(this);
    // The element is listed and knows its parent before its native half is made. If the menu has
    // no core yet, makeCoreElement creates the element's core later.
    if (m_core) {
        link->makeCoreElement();
    }
}

bool CMenu::removeElement(IMenuElement* element)
{
    const std::int32_t index = indexOf(element);
    if (index < 0) {
        return false;
    }
    // Erasing drops the list's reference, but the parent link is cleared after that.
    P<IMenuElement> keep(element);
    // The native item goes while the element is still listed here.
    auto* link = checkedCast<IMenuElementLink>(element);
    link->dropCoreElement();
    m_elements.erase(m_elements.begin() + index);
    link->setParentMenu(nullptr);
    return true;
}

void CMenu::makeCoreElement()
{
    // Makes repeated calls harmless; a second native menu would replace the first.
    if (m_core) {
        return;
    }
    // Set before the elements are built, so that they find their parent's native half in place.
    m_core = makeOwnCore();
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        P<IMenuElement> element = m_elements[i];
        checkedCast<IMenuElementLink>(element.get())->makeCoreElement();
    }
}

void CMenu::dropCoreElement()
{
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        checkedCast<IMenuElementLink>(it->get())->dropCoreElement();
    }
    // m_core is already null when the native menu is released, so calls arriving during the
    // release see no core.
    P<IBase> core = m_core;
    m_core = nullptr;
}

void CMenu::ensureCore()
{
    if (!m_core) {
        makeCoreElement();
    }
}

P<IBase> CSubMenu::makeOwnCore()
{
    return makeCore<ICoreSubMenuFactory>(factory::kCoreSubMenu, this);
}

P<IBase> CWindowMenu::getCoreElement()
{
    ensureCore();
    // The qualified call reads the stored core; an unqualified one would call this method again
    // without end.
    return CMenu::getCoreElement();
}

void CWindowMenu::attachWindow(IWindow* window)
{
    m_window = window;
    ensureCore();
}

void CWindowMenu::detachWindow(IWindow* window)
{
    // A window that was already replaced must not detach its successor.
    if (m_window == window) {
        m_window = nullptr;
    }
}

void CWindowMenu::refresh()
{
    // The whole native tree is built anew, so the window has to be given the menu again
    // afterwards.
    dropCoreElement();
    makeCoreElement();
    if (P<IWindow> window = getWindow()) {
        if (P<ICoreWindow> core = window->getWin32Window()) {
            core->setMenu(static_cast<IWindowMenu*>(this));
        }
    }
}

P<IWindow> CWindowMenu::getWindow()
{
    return P<IWindow>(m_window);
}

P<IBase> CWindowMenu::makeOwnCore()
{
    return makeCore<ICoreWindowMenuFactory>(factory::kCoreWindowMenu, this);
}

P<IBase> CPopupMenu::getCoreElement()
{
    ensureCore();
    return CMenu::getCoreElement();
}

void CPopupMenu::show(IWindow* window, CPoint point)
{
    ensureCore();
    // Held here so that the native menu survives if the tree is dropped while it is showing.
    P<IBase> core = CMenu::getCoreElement();
    checkedCast<ICorePopupMenu>(core.get())->show(window, point);
}

P<IBase> CPopupMenu::makeOwnCore()
{
    return makeCore<ICorePopupMenuFactory>(factory::kCorePopupMenu, this);
}

} // namespace orvo::gui
