/*
 * Defines what listeners receive for mouse, key and file-drop input: an abstract interface per
 * kind of event, and a concrete class that stores the values given to its constructor and returns
 * them unchanged. The concrete classes share CEventBase, which keeps the source. Most events are
 * fixed once constructed; a file drop can still gain files through addFile, so it should be filled
 * before listeners see it.
 */
#pragma once

// Input events of the window layer. Each event holds its source (the portable
// window of the core window that made it) for its own life.

#include "orvo/Array.h"
#include "orvo/IURI.h"
#include "orvo/gui/Geometry.h"

#include <cstdint>

namespace orvo {

class IEvent : public virtual IBase {
public:
    virtual P<IBase> getSource() = 0;
};

} // namespace orvo

namespace orvo::gui {

// Mouse buttons: 0 left, 1 right, 2 middle, 3 and 4 the extra buttons.
constexpr std::int32_t kMouseButtonLeft = 0;
constexpr std::int32_t kMouseButtonRight = 1;
constexpr std::int32_t kMouseButtonMiddle = 2;
constexpr std::int32_t kMouseButtonExtra1 = 3;
constexpr std::int32_t kMouseButtonExtra2 = 4;

class IMouseButtonEvent : public virtual IEvent {
public:
    // Kinds and button numbers are both plain integers starting at 0, so a swap compiles
    // unnoticed. Kind 1 with button 0 is a release of the left button; exchanged, the same numbers
    // mean a press of the right button.
    static constexpr std::int32_t kPressed = 0;
    static constexpr std::int32_t kReleased = 1;
    static constexpr std::int32_t kClicked = 2;
    static constexpr std::int32_t kDoubleClicked = 3;

    virtual std::int32_t getKind() = 0;
    virtual std::int32_t getButton() = 0;
    // Client coordinates.
    virtual CPoint getPosition() = 0;
};

class IMouseDragEvent : public virtual IEvent {
public:
    // Reported along with the current position, so a listener can work out the whole travel
    // without remembering earlier events: a start of (10, 10) and a position of (25, 14) give (15,
    // 4).
    virtual CPoint getStartPosition() = 0;
    virtual CPoint getPosition() = 0;
    virtual std::int32_t getButton() = 0;
};

class IMouseMoveEvent : public virtual IEvent {
public:
    virtual CPoint getPosition() = 0;
};

class IMouseWheelEvent : public virtual IEvent {
public:
    // Notches, positive away from the user.
    virtual double getDelta() = 0;
    // Handed through as the constructor received it; no constants for its values are declared
    // here.
    virtual std::int32_t getWheelKind() = 0;
    // Screen coordinates.
    virtual CPoint getPosition() = 0;
};

class IMouseCrossEvent : public virtual IEvent {
public:
    // One event type covers both directions of crossing, so a listener has to test this before
    // reacting.
    virtual bool hasLeft() = 0;
};

class IKeyEvent : public virtual IEvent {
public:
    static constexpr std::int32_t kDown = 0;
    static constexpr std::int32_t kUp = 1;

    virtual std::int32_t getKind() = 0;
    // The framework's key code (Tab 9).
    virtual std::int32_t getKeyCode() = 0;
};

class IFileDropEvent : public virtual IEvent {
public:
    // (-1, -1) when the files were dropped outside the client area.
    virtual CPoint getPosition() = 0;
    // IURI entries.
    virtual P<IArray> getFiles() = 0;
};

// A concrete event reaches IEvent twice, through this class and through its own interface. Virtual
// inheritance merges both into one subobject, so the getSource here also serves the interface;
// without it that function would stay pure there and the event class could not be instantiated.
class CEventBase : public CObject, public virtual IEvent {
public:
    explicit CEventBase(IBase* source) : m_source(source) {}
    P<IBase> getSource() override { return m_source; }

private:
    P<IBase> m_source;
};

class CMouseButtonEvent : public CEventBase, public virtual IMouseButtonEvent {
public:
    CMouseButtonEvent(IBase* source, std::int32_t kind, std::int32_t button, CPoint position)
        : CEventBase(source), m_kind(kind), m_button(button), m_position(position)
    {
    }
    std::int32_t getKind() override { return m_kind; }
    std::int32_t getButton() override { return m_button; }
    CPoint getPosition() override { return m_position; }

private:
    std::int32_t m_kind;
    std::int32_t m_button;
    CPoint m_position;
};

class CMouseDragEvent : public CEventBase, public virtual IMouseDragEvent {
public:
    // The button comes last here, but before the position in CMouseButtonEvent.
    CMouseDragEvent(IBase* source, CPoint start, CPoint position, std::int32_t button)
        : CEventBase(source), m_start(start), m_position(position), m_button(button)
    {
    }
    CPoint getStartPosition() override { return m_start; }
    CPoint getPosition() override { return m_position; }
    std::int32_t getButton() override { return m_button; }

private:
    CPoint m_start;
    CPoint m_position;
    std::int32_t m_button;
};

class CMouseMoveEvent : public CEventBase, public virtual IMouseMoveEvent {
public:
    CMouseMoveEvent(IBase* source, CPoint position) : CEventBase(source), m_position(position) {}
    CPoint getPosition() override { return m_position; }

private:
    CPoint m_position;
};

class CMouseWheelEvent : public CEventBase, public virtual IMouseWheelEvent {
public:
    // The delta is stored as a double without rounding, so a fraction of a notch such as 0.5
    // survives. The position must be in screen coordinates and needs converting before it is
    // compared with that of a button event.
    CMouseWheelEvent(IBase* source, double delta, std::int32_t kind, CPoint position)
        : CEventBase(source), m_delta(delta), m_kind(kind), m_position(position)
    {
    }
    double getDelta() override { return m_delta; }
    std::int32_t getWheelKind() override { return m_kind; }
    CPoint getPosition() override { return m_position; }

private:
    double m_delta;
    std::int32_t m_kind;
    CPoint m_position;
};

class CMouseCrossEvent : public CEventBase, public virtual IMouseCrossEvent {
public:
    CMouseCrossEvent(IBase* source, bool left) : CEventBase(source), m_left(left) {}
    bool hasLeft() override { return m_left; }

private:
    bool m_left;
};

class CKeyEvent : public CEventBase, public virtual IKeyEvent {
public:
    CKeyEvent(IBase* source, std::int32_t kind, std::int32_t code)
        : CEventBase(source), m_kind(kind), m_code(code)
    {
    }
    std::int32_t getKind() override { return m_kind; }
    std::int32_t getKeyCode() override { return m_code; }

private:
    std::int32_t m_kind;
    std::int32_t m_code;
};

class CFileDropEvent : public CEventBase, public virtual IFileDropEvent {
public:
    // The first file is optional; a drop of several files is built by calling addFile for the
    // others.
    CFileDropEvent(IBase* source, CPoint position, IURI* firstFile = nullptr);
    CPoint getPosition() override { return m_position; }
    // Returns the event's own array and not a copy, so a listener that alters it changes what
    // later callers get.
    P<IArray> getFiles() override { return m_files; }
    void addFile(IURI* file);

private:
    CPoint m_position;
    P<IArray> m_files;
};

} // namespace orvo::gui
