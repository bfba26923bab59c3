#pragma once

// The portable halves of the toolkit's buttons, texts, edits, check boxes and
// select fields, as their core windows reach them, and the listeners the core
// windows call.

#include "orvo/CallbackList.h"
#include "orvo/FrailArray.h"
#include "orvo/gui/CoreControls.h"
#include "orvo/gui/Image.h"
#include "orvo/gui/Window.h"

#include <cstdint>

namespace orvo::gui {

class IButton;
class IEditField;

class IButtonListener : public virtual IBase {
public:
    virtual void onButtonClicked(IButton* button) = 0;
};

class IEditFieldTextChangeListener : public virtual IBase {
public:
    virtual void onTextChanged(IEditField* field) = 0;
};

// Called with the control after a click (buttons) or a change of its state
// (check boxes and select fields); the most recently linked first.
using ControlCallbackList = TCallbackList<IWindow*>;

class IButton : public virtual IWindow {
public:
    virtual ControlCallbackList* getClickCallbacks() = 0;
    virtual void addButtonListener(IButtonListener* listener) = 0;
    virtual void addOwnedButtonListener(IButtonListener* listener) = 0;
    virtual bool removeButtonListener(IButtonListener* listener) = 0;
    virtual P<IFrailEnum> enumButtonListeners() = 0;
};

class IImageButton : public virtual IButton {
public:
    // Null: none; the button shows the new image when it next paints.
    virtual void setImage(IImage* image) = 0;
    virtual P<IImage> getImage() = 0;
};

// A two-state control: the check box toggles, the select field only turns on.
class IToggleControl : public virtual IWindow {
public:
    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() = 0;
    // The state before the core window exists.
    virtual bool isInitiallyChecked() = 0;
    // The core window reports the state after a click.
    virtual void checkedChanged(bool checked) = 0;
    virtual ControlCallbackList* getChangeCallbacks() = 0;
};

class ICheckBox : public virtual IToggleControl {};
class ISelectField : public virtual IToggleControl {};

// Alignments: 0 left, 1 centred, 2 right.
class ITextField : public virtual IWindow {
public:
    virtual void setAlignment(std::int32_t alignment) = 0;
    virtual std::int32_t getAlignment() = 0;
};

// Wraps at spaces; its preferred height follows the width it is given.
class ITextArea : public virtual ITextField {};

class IEditField : public virtual IWindow {
public:
    virtual void setReadOnly(bool readOnly) = 0;
    virtual bool isReadOnly() = 0;
    // 0: the system's mask; used by fields made with the "password" option.
    virtual void setPasswordChar(char16_t character) = 0;
    virtual char16_t getPasswordChar() = 0;
    virtual void addTextChangeListener(IEditFieldTextChangeListener* listener) = 0;
    virtual void addOwnedTextChangeListener(IEditFieldTextChangeListener* listener) = 0;
    virtual bool removeTextChangeListener(IEditFieldTextChangeListener* listener) = 0;
    virtual P<IFrailEnum> enumTextChangeListeners() = 0;
    // The clipboard's text at the caret; nothing without a core window.
    virtual void paste() = 0;
};

// Several lines; the text's line breaks are LF.
class IEditArea : public virtual IEditField {};

} // namespace orvo::gui
