#pragma once

// Placing guide lines from the rulers: while the pointer is in a ruler
// strip, a new line of that ruler's type follows it, snapping to element
// edges and centres and to lines of its own type; a click adds a copy of it,
// or removes the line it sits on. The editor keeps its lines behind
// IEditor, and both changes are undoable operations. GUI thread only.

#include "graphics/components/DragController.h"
#include "graphics/components/Operation.h"

#include <cstdint>

namespace graphics::components {

// The editor's guide lines.
class IEditor {
public:
    virtual std::int32_t getGuideLineCount() = 0;
    // Appends the line (a reference is kept) and refreshes the view.
    virtual void addGuideLine(CGuideLine* line) = 0;
    // Drops the first entry that is this line and refreshes; nothing when it
    // is absent.
    virtual void removeGuideLine(CGuideLine* line) = 0;

protected:
    ~IEditor() = default;
};

// The base of the two guide-line operations: a name and the line (a
// reference is kept). They change the guide lines of the editor they are
// bound to when that editor implements IEditor, or of the one set here.
class COperationGuideLine : public COperationEditor {
public:
    COperationGuideLine(const wxString& name, CGuideLine* line);
    ~COperationGuideLine() override;

    CGuideLine* getGuideLine() const { return m_line.get(); }
    // Not owned; wins over the bound editor.
    void setGuideLineEditor(IEditor* editor) { m_guideLineEditor = editor; }
    // The editor the operation changes; null when there is none.
    IEditor* getGuideLineEditor() const;

private:
    orvo::P<CGuideLine> m_line;
    IEditor* m_guideLineEditor = nullptr;
};

// execute adds the line (false without an editor), undo removes it.
class COperationAddGuideline : public COperationGuideLine {
public:
    using COperationGuideLine::COperationGuideLine;
    bool execute() override;
    void undo() override;
};

// execute removes the line (false without an editor), undo adds it again.
class COperationRemoveGuideline : public COperationGuideLine {
public:
    using COperationGuideLine::COperationGuideLine;
    bool execute() override;
    void undo() override;
};

class CGuideLineDragController : public CDragController {
public:
    // type 0 places horizontal lines (left ruler), 1 vertical ones (top
    // ruler). The new line starts at the start point; the drag infos take
    // the selected elements among their candidates from now on.
    CGuideLineDragController(CGraphicControl* control, CDragInfos* dragInfos, double x, double y,
                             const graphics::CTransformMatrix& viewTransform, std::int32_t type);
    ~CGuideLineDragController() override;

    // Moves the new line to the pointer, snapped; on a guide line of its
    // type it takes that line's exact position and the line becomes the
    // target. Always asks for a repaint.
    bool drag(int x, int y, const graphics::CTransformMatrix& viewTransform) override;
    orvo::P<COperation> getOperation() override { return nullptr; }
    void begin() override {}
    void cancel() override {}
    void finish() override {}
    bool cancelOnLeave() override { return true; }
    // "Remove Guideline" for the target (which is then released), else "Add
    // Guideline" for a copy of the new line; never ends the drag.
    orvo::P<COperation> onButtonDown(int x, int y, bool& endDrag) override;
    wxString getToolTip() override;
    // The drag infos' lines of this type in state 2, the target in state 1
    // (else the new line in state 2), frames around the snap sources.
    void paintOverlay(graphics::CPaintContext& context) override;
    std::int32_t getCursor() override { return kCursorHand; }
    bool usesDragImage() override { return false; }
    bool paintsOverlayLast() override { return true; }
    bool showsHandles() override { return false; }
    // Which ruler the controller belongs to.
    virtual std::int32_t getType() const { return m_type; }

    CGuideLine* getNewGuideLine() const { return m_newLine.get(); }
    CGuideLine* getTargetGuideLine() const { return m_targetLine.get(); }
    const DragResults& getResults() const { return m_results; }

private:
    std::int32_t m_type;
    orvo::P<CGuideLine> m_newLine;
    orvo::P<CGuideLine> m_targetLine;
    DragResults m_results;
};

orvo::P<CGuideLineDragController> makeGuideLineDragController(CGraphicControl* control, CDragInfos* dragInfos,
                                                              double x, double y,
                                                              const graphics::CTransformMatrix& viewTransform,
                                                              std::int32_t type);

// The type of guide line a pointer at the window point starts with rulers of
// the size: 1 in the top strip, 0 in the left one, -1 elsewhere (the corner
// square and the strips' inner edges included).
std::int32_t guideLineTypeAt(int x, int y, int rulerSize);

} // namespace graphics::components
