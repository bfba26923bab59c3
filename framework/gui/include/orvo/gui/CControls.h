/*
 * Lets a program create buttons, toggles, text fields and edit fields as portable objects whose
 * getters answer from their own members, without asking a native control. Every constructor hands
 * its property list on to CWindow, and makeCoreWindow is the step where the concrete kinds differ.
 * The image button, text area and edit area extend the plain control of their family, inheriting
 * its state and listeners. User events reach the program through callback lists or listener arrays
 * held in the control.
 */
#pragma once

// Plain portable controls: each keeps its state and makes its core window
// through the factory of its kind; for programs and tests on the toolkit.

#include "orvo/gui/CWindow.h"
#include "orvo/gui/Controls.h"
#include "orvo/gui/CoreControls.h"

namespace orvo::gui {

class CButton : public CWindow, public virtual IButton {
public:
    explicit CButton(const IValueList* properties = nullptr) : CWindow(properties) {}
    // The list is a member, so the pointer is good only while the button lives and the caller must
    // not delete it.
    ControlCallbackList* getClickCallbacks() override { return &m_clickCallbacks; }
    void addButtonListener(IButtonListener* listener) override;
    void addOwnedButtonListener(IButtonListener* listener) override;
    bool removeButtonListener(IButtonListener* listener) override;
    P<IFrailEnum> enumButtonListeners() override { return m_listeners.getEnum(); }

protected:
    void makeCoreWindow() override;

private:
    ControlCallbackList m_clickCallbacks;
    TFrailArray<IButtonListener> m_listeners;
};

class CImageButton : public CButton, public virtual IImageButton {
public:
    explicit CImageButton(const IValueList* properties = nullptr) : CButton(properties) {}
    void setImage(IImage* image) override;
    P<IImage> getImage() override { return m_image; }

protected:
    // Replaces the override in CButton, so the image button gets its own kind of core while clicks
    // still use the inherited callbacks and listeners.
    void makeCoreWindow() override;

private:
    P<IImage> m_image;
};

// The check box and select field share their state keeping.
class CToggleControl : public CWindow, public virtual IToggleControl {
public:
    // No default argument here: the concrete toggles supply the null default and pass it up.
    explicit CToggleControl(const IValueList* properties) : CWindow(properties) {}
    void setChecked(bool checked) override;
    bool isChecked() override { return m_checked; }
    // There is no separate initial value. Once m_checked is true this returns true as well, so a
    // core made later starts from the current state.
    bool isInitiallyChecked() override { return m_checked; }
    void checkedChanged(bool checked) override;
    ControlCallbackList* getChangeCallbacks() override { return &m_changeCallbacks; }

private:
    bool m_checked = false;
    ControlCallbackList m_changeCallbacks;
};

class CCheckBox : public CToggleControl, public virtual ICheckBox {
public:
    explicit CCheckBox(const IValueList* properties = nullptr) : CToggleControl(properties) {}

protected:
    void makeCoreWindow() override;
};

// Holds no link to other select fields, so nothing stored here makes a group of them exclusive.
class CSelectField : public CToggleControl, public virtual ISelectField {
public:
    explicit CSelectField(const IValueList* properties = nullptr) : CToggleControl(properties) {}

protected:
    void makeCoreWindow() override;
};

class CTextField : public CWindow, public virtual ITextField {
public:
    explicit CTextField(const IValueList* properties = nullptr) : CWindow(properties) {}
    void setAlignment(std::int32_t alignment) override;
    std::int32_t getAlignment() override { return m_alignment; }

protected:
    void makeCoreWindow() override;

private:
    std::int32_t m_alignment = 0;
};

// Alignment is kept by CTextField; only the core differs.
class CTextArea : public CTextField, public virtual ITextArea {
public:
    explicit CTextArea(const IValueList* properties = nullptr) : CTextField(properties) {}

protected:
    void makeCoreWindow() override;
};

// Creation options come from the properties: "password" makes a password field.
class CEditField : public CWindow, public virtual IEditField {
public:
    explicit CEditField(const IValueList* properties = nullptr) : CWindow(properties) {}
    void setReadOnly(bool readOnly) override;
    bool isReadOnly() override { return m_readOnly; }
    void setPasswordChar(char16_t character) override;
    char16_t getPasswordChar() override { return m_passwordChar; }
    void addTextChangeListener(IEditFieldTextChangeListener* listener) override;
    void addOwnedTextChangeListener(IEditFieldTextChangeListener* listener) override;
    bool removeTextChangeListener(IEditFieldTextChangeListener* listener) override;
    P<IFrailEnum> enumTextChangeListeners() override { return m_listeners.getEnum(); }
    void paste() override;

protected:
    void makeCoreWindow() override;

private:
    bool m_readOnly = false;
    // Starts as 0 even when the properties hold "password", because the constructor only passes
    // them on to CWindow.
    char16_t m_passwordChar = 0;
    TFrailArray<IEditFieldTextChangeListener> m_listeners;
};

// Read-only flag, password character and text listeners all come from CEditField.
class CEditArea : public CEditField, public virtual IEditArea {
public:
    explicit CEditArea(const IValueList* properties = nullptr) : CEditField(properties) {}

protected:
    void makeCoreWindow() override;
};

} // namespace orvo::gui
