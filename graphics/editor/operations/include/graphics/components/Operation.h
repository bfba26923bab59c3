#pragma once

// Undoable operations and the undo history: the operation base, the base of
// the operations on graphic elements, the two compound operations and the
// history that runs and keeps them. Headless; GUI thread only, like the
// documents they change.

#include "orvo/SmartPointers.h"

#include <wx/string.h>

#include <cstdint>
#include <deque>
#include <vector>

class wxBitmap;

namespace graphics {
class CGraphicContainer;
class CGraphicElement;
} // namespace graphics

namespace graphics::components {

class CEditor;

// The type codes of COperation::getType.
enum OperationType : std::int32_t {
    kOperationPlain = 0,         // COperation and every class not named here
    kOperationStack = 1,         // COperationStack: its children are reachable
    kOperationNewElement = 2,    // COperationNewElement: added its elements
    kOperationDeleteElement = 3, // COperationDeleteElement: removed its elements
    kOperationFrontBack = 4,     // COperationFrontBack: moved its elements to the front or back
};

// An undoable change. execute answers whether it was done; undo reverses a
// successful execute.
class COperation : public orvo::CObject {
public:
    explicit COperation(const wxString& name);
    ~COperation() override;

    virtual bool execute() = 0;
    virtual void undo() = 0;
    virtual std::int32_t getType() const { return kOperationPlain; }
    // The bytes of the bitmap copies the operation keeps (the history's
    // memory bound reads it); 0 here.
    virtual std::uint64_t getBitmapBytes() const { return 0; }

    // The text the Undo and Redo entries show; may be empty.
    wxString getName() const { return m_name; }
    // Keeps a reference to the object for the operation's lifetime.
    void holdObject(orvo::IBase* object);
    std::int32_t getHeldObjectCount() const { return std::int32_t(m_held.size()); }

private:
    wxString m_name;
    std::vector<orvo::P<orvo::IBase>> m_held;
};

// The bytes of a 32-bit copy of the bitmap; 0 for none.
std::uint64_t bitmapBytes(const wxBitmap* bitmap);

// An operation bound to the editor that runs it (not owned); the editor binds
// it before the first execute.
class COperationEditor : public COperation {
public:
    explicit COperationEditor(const wxString& name) : COperation(name) {}
    void setEditor(CEditor* editor) { m_editor = editor; }
    CEditor* getEditor() const { return m_editor; }

private:
    CEditor* m_editor = nullptr;
};

// The base of the operations on elements of one container. It never runs by
// itself.
class COperationElement : public COperationEditor {
public:
    // The container may be null; a reference is kept.
    COperationElement(graphics::CGraphicContainer* container, const wxString& name);
    ~COperationElement() override;

    // Appends the element with a reference. An element the operation holds
    // already (or null) is ignored, so no undo puts one element into a
    // document twice.
    void addElement(graphics::CGraphicElement* element);
    std::int32_t getElementCount() const { return std::int32_t(m_elements.size()); }
    // The index must lie below the count.
    orvo::P<graphics::CGraphicElement> getElement(std::int32_t index) const;
    graphics::CGraphicContainer* getContainer() const { return m_container.get(); }

protected:
    std::vector<orvo::P<graphics::CGraphicElement>> m_elements;
    orvo::P<graphics::CGraphicContainer> m_container;
};

// A compound operation: execute runs the children in order and, when one
// fails or throws, undoes those already done in reverse, then fails or lets
// the exception pass; undo runs in reverse.
class COperationStack : public COperation {
public:
    explicit COperationStack(const wxString& name);
    ~COperationStack() override;

    bool execute() override;
    void undo() override;
    std::int32_t getType() const override { return kOperationStack; }
    std::uint64_t getBitmapBytes() const override;

    void addOperation(COperation* operation);
    std::int32_t getOperationCount() const { return std::int32_t(m_children.size()); }
    // The index must lie below the count.
    orvo::P<COperation> getOperation(std::int32_t index) const;

private:
    std::vector<orvo::P<COperation>> m_children;
};

// A compound operation with an element list (the selection it was built
// for), running its children as COperationStack does. Its type code stays
// kOperationPlain, so walks by type code do not enter it.
class COperationStackElement : public COperationElement {
public:
    COperationStackElement(graphics::CGraphicContainer* container, const wxString& name);
    ~COperationStackElement() override;

    bool execute() override;
    void undo() override;
    std::uint64_t getBitmapBytes() const override;

    // With shareElements the stack's elements of this moment are added to the
    // child (when it is an element operation), in the stack's order.
    void addOperation(COperation* operation, bool shareElements);
    std::int32_t getOperationCount() const { return std::int32_t(m_children.size()); }
    orvo::P<COperation> getOperation(std::int32_t index) const;

private:
    std::vector<orvo::P<COperation>> m_children;
};

// The undo history: entries oldest first, index the entry undo would undo
// (-1 none); entries after it are the redo tail.
class COperationHistory : public orvo::CObject {
public:
    static constexpr std::int32_t kDefaultLimit = 99999;
    // The oldest entries go while the bitmaps of all entries exceed this.
    static constexpr std::uint64_t kBitmapByteLimit = 512ull * 1024 * 1024;

    COperationHistory();
    ~COperationHistory() override;

    // Runs the operation; on success drops the redo tail and, beyond the
    // limit, the oldest entries, then stores it and the oldest entries go
    // while the bitmaps exceed kBitmapByteLimit (the new entry stays). A
    // failed execute changes nothing; so does an exception, which passes.
    bool add(COperation* operation);
    // Moves the index back and undoes that entry; nothing when there is none.
    // An exception passes with the index where it was.
    void undo();
    // Moves the index forward and executes that entry again. When it fails
    // (false or an exception) the index goes back: an entry that is not done
    // is never taken for done. False when there is nothing to redo.
    bool redo();
    bool canUndo() const { return m_index >= 0; }
    bool canRedo() const { return m_index < std::int32_t(m_entries.size()) - 1; }
    orvo::P<COperation> getUndoOperation() const;
    orvo::P<COperation> getRedoOperation() const;
    void clear();

    std::int32_t getIndex() const { return m_index; }
    std::int32_t getCount() const { return std::int32_t(m_entries.size()); }
    std::int32_t getLimit() const { return m_limit; }
    // For tests and small histories; at least 0.
    void setLimit(std::int32_t limit);
    // The bitmaps the entries keep, as they reported them when stored or
    // last redone.
    std::uint64_t getBitmapBytes() const { return m_bitmapBytes; }

private:
    struct Entry {
        orvo::P<COperation> operation;
        std::uint64_t bitmapBytes = 0;
    };

    void dropFirst();
    void dropLast();

    std::deque<Entry> m_entries;
    std::int32_t m_index = -1;
    std::int32_t m_limit = kDefaultLimit;
    std::uint64_t m_bitmapBytes = 0;
};

orvo::P<COperationHistory> createOperationHistory();
orvo::P<COperationStackElement> makeOperationStackElement(graphics::CGraphicContainer* container,
                                                          const wxString& name);

} // namespace graphics::components
