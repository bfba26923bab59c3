/*
 * The portable buttons, toggles, text and edit controls, each paired with a core window made by
 * the matching factory. Setters store the value first and then forward it, so a control can be
 * configured before its core window exists. Listeners are kept the same way, in the control's own
 * list as well as in the core. In the other direction, checkedChanged takes in a new toggle state
 * and runs the callbacks.
 */
#include "orvo/gui/CControls.h"

#include "orvo/gui/CoreWindowFactories.h"

namespace orvo::gui {

namespace {

// The kind's factory of the window's effective window system.
template <class Factory> Factory* factoryOf(IWindow* window, const char16_t* name, P<IBase>& keep)
{
    // The result is a plain pointer, so the factory's reference is handed out through keep. The
    // caller must hold keep for as long as it uses the factory. A name with no registered factory
    // ends in CNoSuchObjectError from the lookup.
    P<IWindowSystem> system = window->getWindowSystem();
    keep = system->getCoreWindowFactory(name);
    return checkedCast<Factory>(keep.get());
}

template <class Factory> P<ICoreWindow> makeCore(IWindow* window, const char16_t* name, IValueList* options)
{
    // Lives until the return expression is done, which covers the whole create call. The new core
    // is returned as a plain ICoreWindow, so one template serves every control here.
    P<IBase> keep;
    return P<ICoreWindow>(factoryOf<Factory>(window, name, keep)->create(window, options, false).get());
}

template <class Core> Core* coreAs(const P<ICoreWindow>& core)
{
    // Callers test the result before use, so with no core of the wanted type a setter has only
    // stored its value.
    return dynamicCast<Core>(core.get());
}

} // namespace

void CButton::makeCoreWindow()
{
    setCoreWindow(makeCore<ICoreButtonFactory>(this, factory::kCoreButton, nullptr).get());
}

void CButton::addButtonListener(IButtonListener* listener)
{
    m_listeners.addWeak(listener);
    if (auto* core = coreAs<ICoreButton>(coreWindow())) {
        core->addButtonListener(listener);
    }
}

void CButton::addOwnedButtonListener(IButtonListener* listener)
{
    m_listeners.addStrong(listener);
    if (auto* core = coreAs<ICoreButton>(coreWindow())) {
        core->addOwnedButtonListener(listener);
    }
}

bool CButton::removeButtonListener(IButtonListener* listener)
{
    // The core's copy goes first, but its answer is dropped: the result tells whether the
    // control's own list held the listener.
    if (auto* core = coreAs<ICoreButton>(coreWindow())) {
        core->removeButtonListener(listener);
    }
    return m_listeners.removeListener(listener);
}

void CImageButton::makeCoreWindow()
{
    setCoreWindow(makeCore<ICoreImageButtonFactory>(this, factory::kCoreImageButton, nullptr).get());
}

void CImageButton::setImage(IImage* image)
{
    m_image = image;
    if (auto* core = coreAs<ICoreImageButton>(coreWindow())) {
        core->setImage(image);
        core->redraw(nullptr, true);
    }
}

void CToggleControl::setChecked(bool checked)
{
    m_checked = checked;
    // Check boxes and select fields share this class but have different core interfaces, so both
    // are tried. The change callbacks do not run on this path.
    if (auto* core = coreAs<ICoreCheckBox>(coreWindow())) {
        core->setChecked(checked);
    } else if (auto* field = coreAs<ICoreSelectField>(coreWindow())) {
        field->setChecked(checked);
    }
}

void CToggleControl::checkedChanged(bool checked)
{
    // Only stored, not sent to the core as setChecked does. It is set before the callbacks, so
    // they find the new state in place.
    m_checked = checked;
    // A callback may release the last outside reference to this control; this one keeps it alive
    // until callAll has returned.
    P<IWindow> keep(this);
    m_changeCallbacks.callAll(this);
}

void CCheckBox::makeCoreWindow()
{
    setCoreWindow(makeCore<ICoreCheckBoxFactory>(this, factory::kCoreCheckBox, nullptr).get());
}

void CSelectField::makeCoreWindow()
{
    setCoreWindow(makeCore<ICoreSelectFieldFactory>(this, factory::kCoreSelectField, nullptr).get());
}

void CTextField::setAlignment(std::int32_t alignment)
{
    m_alignment = alignment;
    if (auto* core = coreAs<ICoreTextField>(coreWindow())) {
        core->setAlignment(alignment);
        // Asks for the whole window to be redrawn, so text already on screen moves to the new
        // alignment.
        core->redraw(nullptr, true);
    }
}

void CTextField::makeCoreWindow()
{
    setCoreWindow(makeCore<ICoreTextFieldFactory>(this, factory::kCoreTextField, nullptr).get());
}

void CTextArea::makeCoreWindow()
{
    setCoreWindow(makeCore<ICoreTextAreaFactory>(this, factory::kCoreTextArea, nullptr).get());
}

void CEditField::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (auto* core = coreAs<ICoreEditField>(coreWindow())) {
        core->setReadOnly(readOnly);
    }
}

void CEditField::setPasswordChar(char16_t character)
{
    m_passwordChar = character;
    if (auto* core = coreAs<ICoreEditField>(coreWindow())) {
        core->setPasswordChar(character);
    }
}

void CEditField::addTextChangeListener(IEditFieldTextChangeListener* listener)
{
    m_listeners.addWeak(listener);
    if (auto* core = coreAs<ICoreEditField>(coreWindow())) {
        core->addTextChangeListener(listener);
    }
}

void CEditField::addOwnedTextChangeListener(IEditFieldTextChangeListener* listener)
{
    m_listeners.addStrong(listener);
    if (auto* core = coreAs<ICoreEditField>(coreWindow())) {
        core->addOwnedTextChangeListener(listener);
    }
}

bool CEditField::removeTextChangeListener(IEditFieldTextChangeListener* listener)
{
    if (auto* core = coreAs<ICoreEditField>(coreWindow())) {
        core->removeTextChangeListener(listener);
    }
    return m_listeners.removeListener(listener);
}

void CEditField::paste()
{
    // Nothing is stored for later: without a core window the call has no effect.
    if (auto* core = coreAs<ICoreEditField>(coreWindow())) {
        core->paste();
    }
}

void CEditField::makeCoreWindow()
{
    // Unlike the buttons and text controls, the edit controls hand their property list to the
    // factory as creation options.
    setCoreWindow(
        makeCore<ICoreEditFieldFactory>(this, factory::kCoreEditField, getProperties().get()).get());
}

void CEditArea::makeCoreWindow()
{
    setCoreWindow(makeCore<ICoreEditAreaFactory>(this, factory::kCoreEditArea, getProperties().get()).get());
}

} // namespace orvo::gui
