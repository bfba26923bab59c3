/*
 * Backs portable check boxes and select fields with native BUTTON controls. The shared base keeps
 * a cached checked flag in step with the control and listens for the portable object being
 * unlinked, after which it reports nothing more to it. A click arrives in handleCommand of the
 * derived class, which makes sure the control shows the new state, and reportChecked then reads it
 * back and passes it on.
 */
#include "orvo/gui/win32/CCoreCheckBox.h"

#include "orvo/gui/win32/NativeControl.h"

namespace orvo::gui::win32 {

CCoreToggleControl::CCoreToggleControl(IToggleControl* control, IWin32WindowSystem* system,
                                       winapi::HWND window)
    : CCoreWindow(control, system, window, true), m_portable(control)
{
    control->addDisplayLinkListener(this);
    const bool initial = control->isInitiallyChecked();
    if (initial != m_checked) {
        winapi::SendMessageW(getHandle(), winapi::BM_SETCHECK, initial ? 1 : 0, 0);
        m_checked = initial;
    }
}

CCoreToggleControl::~CCoreToggleControl()
{
    if (m_portable) {
        m_portable->removeDisplayLinkListener(this);
    }
}

// The member is cleared before the listener is removed, so neither a nested call nor the
// destructor removes it a second time.
void CCoreToggleControl::unlinked(IWindow*)
{
    if (IToggleControl* portable = m_portable) {
        m_portable = nullptr;
        portable->removeDisplayLinkListener(this);
    }
}

void CCoreToggleControl::setCheckedState(bool checked)
{
    if (checked != m_checked) {
        winapi::SendMessageW(getHandle(), winapi::BM_SETCHECK, checked ? 1 : 0, 0);
        m_checked = checked;
    }
}

// Asks the control and refreshes the cache, since an automatic check box changes without passing
// through setCheckedState. A third, indeterminate state would read as not checked.
bool CCoreToggleControl::readCheckedState()
{
    m_checked = winapi::SendMessageW(getHandle(), winapi::BM_GETCHECK, 0, 0) == winapi::BST_CHECKED;
    return m_checked;
}

// The extra reference keeps the portable control alive while its callback runs.
void CCoreToggleControl::reportChecked()
{
    const bool checked = readCheckedState();
    if (m_portable) {
        P<IToggleControl> keep(m_portable);
        keep->checkedChanged(checked);
    }
}

LayoutHints CCoreToggleControl::getDefaultLayoutHintsImpl(std::int32_t kind)
{
    if (kind == 2) {
        return {-1, -1, true, true};
    }
    CSize size = contentToWindowSize(measureTextInWindowFont(getText()));
    return {size.width, size.height, true, true};
}

// Adds room for the check mark, sized like a small icon, and a gap of 4. With 16 by 16 small
// icons, a text of 50 by 13 gives 70 by 16.
CSize CCoreToggleControl::contentToWindowSizeImpl(CSize size)
{
    return {size.width + winapi::GetSystemMetrics(winapi::SM_CXSMICON) + 4,
            std::max(size.height, static_cast<std::int32_t>(winapi::GetSystemMetrics(winapi::SM_CYSMICON)))};
}

P<CCoreCheckBox> CCoreCheckBox::create(ICheckBox* box, IWin32WindowSystem* system, IValueList*, bool)
{
    winapi::HWND window = createNativeControl(box, u"BUTTON", winapi::BS_AUTOCHECKBOX, 0);
    return createObject<CCoreCheckBox>(box, system, window);
}

bool CCoreCheckBox::handleCommand(winapi::LRESULT*, std::int32_t code, std::int32_t)
{
    if (code == winapi::BN_CLICKED) {
        // The control has toggled itself.
        reportChecked();
    }
    return false;
}

P<CCoreSelectField> CCoreSelectField::create(ISelectField* field, IWin32WindowSystem* system, IValueList*,
                                             bool)
{
    winapi::HWND window = createNativeControl(field, u"BUTTON", winapi::BS_RADIOBUTTON, 0);
    return createObject<CCoreSelectField>(field, system, window);
}

// BS_RADIOBUTTON does not check itself when clicked, unlike the automatic check box, so the state
// is set here before it is reported. A click on a field already checked leaves it checked but is
// still reported. Other fields are not unchecked here.
bool CCoreSelectField::handleCommand(winapi::LRESULT*, std::int32_t code, std::int32_t)
{
    if (code == winapi::BN_CLICKED) {
        if (!m_checked) {
            setCheckedState(true);
        }
        reportChecked();
    }
    return false;
}

} // namespace orvo::gui::win32
