#pragma once

// Drag and drop: an operation over multi-format data that the window system
// starts, and the listener of a window's drop target. Drop effects: none 0,
// copy 1, move 2, link 4; any other stored or reported value becomes 0.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/gui/Events.h"

#include <cstdint>

namespace orvo {
class IMultiFormatData;
} // namespace orvo

namespace orvo::gui {

constexpr std::int32_t kDropEffectNone = 0;
constexpr std::int32_t kDropEffectCopy = 1;
constexpr std::int32_t kDropEffectMove = 2;
constexpr std::int32_t kDropEffectLink = 4;

// 1, 2 and 4 stay; every other value becomes none.
constexpr std::int32_t normalizeDropEffect(std::int32_t effect)
{
    return (effect == kDropEffectCopy || effect == kDropEffectMove || effect == kDropEffectLink)
               ? effect
               : kDropEffectNone;
}

class IDragDropOperation;

class IDragDropListener : public virtual IBase {
public:
    // On the dragging thread, inside the drag loop.
    virtual void dragFeedback(IDragDropOperation* operation) = 0;
    // After the drag loop; getEffect holds the final effect.
    virtual void dragFinished(IDragDropOperation* operation) = 0;
};

class IDragDropOperation : public virtual IBase {
public:
    // Runs the drag; returns when it has ended. A second call throws.
    virtual void start() = 0;
    virtual bool isStarted() = 0;
    virtual bool isFinished() = 0;
    virtual P<IMultiFormatData> getData() = 0;
    virtual std::int32_t getAllowedEffects() = 0;
    virtual std::int32_t getEffect() = 0;
    virtual void setAttachment(IBase* attachment) = 0;
    virtual P<IBase> getAttachment() = 0;
    virtual void addListener(IDragDropListener* listener) = 0;
    virtual void addOwnedListener(IDragDropListener* listener) = 0;
    virtual bool removeListener(IDragDropListener* listener) = 0;
};

class IDragDropTargetEvent : public virtual IEvent {
public:
    virtual P<IMultiFormatData> getData() = 0;
    // Client coordinates of the target window.
    virtual CPoint getPosition() = 0;
    virtual std::int32_t getEffect() = 0;
};

class IDropTargetListener : public virtual IBase {
public:
    // The effects the listener accepts for the event (a mask of 1, 2, 4).
    virtual std::int32_t getAcceptedEffects(IDragDropTargetEvent* event) = 0;
    virtual void dragEntered(IDragDropTargetEvent* event) = 0;
    virtual void dragOver(IDragDropTargetEvent* event) = 0;
    virtual void dragLeft(IDragDropTargetEvent* event) = 0;
    virtual void dropped(IDragDropTargetEvent* event) = 0;
};

} // namespace orvo::gui
