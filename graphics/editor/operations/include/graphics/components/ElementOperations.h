#pragma once

// The sixteen operations on the elements of a container. Every operation
// keeps references to its elements, so an element it removed is put back as
// the same object; every execute captures afresh what its undo restores
// (only the old text of COperationSetRichTextBuffer is taken once). Each runs
// inside the container's update bracket when it has a container.
//
// The operations that need one kind of element (scale margins and bitmaps:
// images; animations: animation images; rich text: texts) throw
// orvo::CCastError at an element of another kind, after putting the elements
// before it back as they were.

#include "graphics/Geometry.h"
#include "graphics/components/Operation.h"

#include <wx/filename.h>

#include <memory>

class wxRichTextBuffer;

namespace graphics::animation {
class IAnimation;
}

namespace graphics::components {

// Appends its elements (on top); undo removes them.
class COperationNewElement : public COperationElement {
public:
    COperationNewElement(graphics::CGraphicContainer* container, const wxString& name);
    bool execute() override;
    void undo() override;
    std::int32_t getType() const override { return kOperationNewElement; }
};

// Removes its elements, stopping playing animations first; undo puts them
// back at their former positions, whatever order the list gives them in.
class COperationDeleteElement : public COperationElement {
public:
    COperationDeleteElement(graphics::CGraphicContainer* container, const wxString& name);
    bool execute() override;
    void undo() override;
    std::int32_t getType() const override { return kOperationDeleteElement; }

private:
    std::vector<std::int32_t> m_positions;
};

// Moves its elements to the top (toFront) or the bottom of the drawing
// order, one after the other in list order; undo restores the positions.
class COperationFrontBack : public COperationElement {
public:
    COperationFrontBack(graphics::CGraphicContainer* container, const wxString& name, bool toFront);
    bool execute() override;
    void undo() override;
    std::int32_t getType() const override { return kOperationFrontBack; }
    bool isToFront() const { return m_toFront; }

private:
    bool m_toFront;
    std::vector<std::int32_t> m_positions;
};

// Moves every centre by the offset. Without elements execute is false.
class COperationMove : public COperationElement {
public:
    COperationMove(graphics::CGraphicContainer* container, const wxString& name);
    bool execute() override;
    void undo() override;
    void setOffset(const graphics::CDoublePoint& offset) { m_offset = offset; }
    graphics::CDoublePoint getOffset() const { return m_offset; }

private:
    graphics::CDoublePoint m_offset;
};

// Grows every size (mode kSize) or rotated size (mode kRotatedSize) by the
// delta; other modes change nothing. Without elements execute is false.
class COperationResize : public COperationElement {
public:
    enum : std::int32_t { kSize = 0, kRotatedSize = 1 };

    COperationResize(graphics::CGraphicContainer* container, const wxString& name, std::int32_t mode);
    bool execute() override;
    void undo() override;
    void setDelta(double width, double height) { m_delta = graphics::CDoubleSize(width, height); }
    graphics::CDoubleSize getDelta() const { return m_delta; }
    std::int32_t getMode() const { return m_mode; }

private:
    graphics::CDoubleSize m_delta;
    std::int32_t m_mode;
};

// Asks every element for its rotation plus the angle (degrees); undo for its
// rotation then minus the angle.
class COperationRotate : public COperationElement {
public:
    COperationRotate(graphics::CGraphicContainer* container, const wxString& name, double angle);
    bool execute() override;
    void undo() override;
    double getAngle() const { return m_angle; }

private:
    double m_angle;
};

// Per axis (0 mirror-x, 1 mirror-y) a state: -1 leave alone, 0 off, 1 on;
// undo sets the opposite of the state.
class COperationMirror : public COperationElement {
public:
    COperationMirror(graphics::CGraphicContainer* container, const wxString& name);
    bool execute() override;
    void undo() override;
    // Axes other than 0 and 1 are ignored.
    void setMirror(std::int32_t axis, bool on);
    std::int32_t getMirrorState(std::int32_t axis) const;

private:
    std::int32_t m_states[2] = {-1, -1};
};

// Gives every image the scale margins.
class COperationSetScaleMargins : public COperationElement {
public:
    COperationSetScaleMargins(graphics::CGraphicContainer* container, const wxString& name);
    bool execute() override;
    void undo() override;
    void setScaleMargins(const graphics::CScaleMargins& margins) { m_margins = margins; }

private:
    void restore(std::size_t count);

    graphics::CScaleMargins m_margins;
    std::vector<graphics::CScaleMargins> m_previous;
};

// Puts every element into one new group: one more than the largest group
// number that an element of the container (or of the operation) has, at
// least 1, taken anew at every execute.
class COperationGroupElements : public COperationElement {
public:
    COperationGroupElements(graphics::CGraphicContainer* container, const wxString& name);
    bool execute() override;
    void undo() override;
    // The number of the latest execute; 0 before the first.
    std::int32_t getGroup() const { return m_group; }

private:
    std::int32_t newGroupNumber() const;

    std::int32_t m_group = 0;
    std::vector<std::vector<std::int32_t>> m_previous;
};

// Takes every element out of the listed groups.
class COperationUngroupElements : public COperationElement {
public:
    COperationUngroupElements(graphics::CGraphicContainer* container, const wxString& name);
    bool execute() override;
    void undo() override;
    void addGroup(std::int32_t group) { m_groups.push_back(group); }

private:
    std::vector<std::int32_t> m_groups;
    std::vector<std::vector<std::int32_t>> m_previous;
};

// Gives every animation element the animation (null allowed).
class COperationChangeAnimation : public COperationElement {
public:
    COperationChangeAnimation(graphics::CGraphicContainer* container, const wxString& name);
    ~COperationChangeAnimation() override;
    bool execute() override;
    void undo() override;
    void setAnimation(graphics::animation::IAnimation* animation);

private:
    void restore(std::size_t count);

    orvo::P<graphics::animation::IAnimation> m_animation;
    std::vector<orvo::P<graphics::animation::IAnimation>> m_previous;
};

// Sets every element's "modified" attribute.
class COperationSetModified : public COperationElement {
public:
    COperationSetModified(graphics::CGraphicContainer* container, const wxString& name, bool modified);
    bool execute() override;
    void undo() override;

private:
    bool m_modified;
    std::vector<bool> m_previous;
};

// Gives every image the new bitmap, name and file name; undo the old ones
// (without an old bitmap the image is emptied). Without a new bitmap
// execute is false.
class COperationImageChangeBitmap : public COperationElement {
public:
    COperationImageChangeBitmap(graphics::CGraphicContainer* container, const wxString& name);
    ~COperationImageChangeBitmap() override;
    bool execute() override;
    void undo() override;
    std::uint64_t getBitmapBytes() const override;

    // Both keep a copy.
    void setOldBitmap(const wxBitmap& bitmap);
    void setNewBitmap(const wxBitmap& bitmap);
    void setOldName(const wxString& name) { m_oldName = name; }
    void setNewName(const wxString& name) { m_newName = name; }
    void setOldFileName(const wxFileName& fileName) { m_oldFileName = fileName; }
    void setNewFileName(const wxFileName& fileName) { m_newFileName = fileName; }

private:
    void restore(std::size_t count);

    std::unique_ptr<wxBitmap> m_oldBitmap;
    std::unique_ptr<wxBitmap> m_newBitmap;
    wxString m_oldName;
    wxString m_newName;
    wxFileName m_oldFileName;
    wxFileName m_newFileName;
};

// Makes every element's content a copy of the source's and marks it
// modified; undo brings back the content from a backup taken at execute
// (selected mark cleared) but keeps the flag word the element has then.
// Both keep the element's tags and template ids (text id, content id,
// content index) as they are: commands change those outside the history.
// Without a source execute is false.
class COperationAssignElement : public COperationElement {
public:
    COperationAssignElement(graphics::CGraphicContainer* container, const wxString& name,
                            graphics::CGraphicElement* source);
    ~COperationAssignElement() override;
    bool execute() override;
    void undo() override;
    std::uint64_t getBitmapBytes() const override;

private:
    orvo::P<graphics::CGraphicElement> m_source;
    std::vector<orvo::P<graphics::CGraphicElement>> m_backups;
};

// Gives the first element, a text, the rich-text buffer. The text's buffer
// before the first execute comes back at undo; a text without one is
// emptied. Without a buffer, or without elements, execute is false.
class COperationSetRichTextBuffer : public COperationElement {
public:
    COperationSetRichTextBuffer(graphics::CGraphicContainer* container, const wxString& name);
    ~COperationSetRichTextBuffer() override;
    bool execute() override;
    void undo() override;
    // Keeps a copy with the graphics skin manager's default style.
    void setRichTextBuffer(const wxRichTextBuffer& buffer);

private:
    std::unique_ptr<wxRichTextBuffer> m_newBuffer;
    std::unique_ptr<wxRichTextBuffer> m_oldBuffer;
};

// Empties every element; undo brings back the content from a backup taken
// at execute.
class COperationClearElement : public COperationElement {
public:
    COperationClearElement(graphics::CGraphicContainer* container, const wxString& name);
    ~COperationClearElement() override;
    bool execute() override;
    void undo() override;
    std::uint64_t getBitmapBytes() const override;

private:
    std::vector<orvo::P<graphics::CGraphicElement>> m_backups;
};

orvo::P<COperationNewElement> makeOperationNewElement(graphics::CGraphicContainer* container,
                                                      const wxString& name);
orvo::P<COperationDeleteElement> makeOperationDeleteElement(graphics::CGraphicContainer* container,
                                                            const wxString& name);
orvo::P<COperationFrontBack> makeOperationFrontBack(graphics::CGraphicContainer* container,
                                                    const wxString& name, bool toFront);
orvo::P<COperationMove> makeOperationMove(graphics::CGraphicContainer* container, const wxString& name);
orvo::P<COperationResize> makeOperationResize(graphics::CGraphicContainer* container, const wxString& name,
                                              std::int32_t mode);
orvo::P<COperationRotate> makeOperationRotate(graphics::CGraphicContainer* container, const wxString& name,
                                              double angle);
orvo::P<COperationMirror> makeOperationMirror(graphics::CGraphicContainer* container, const wxString& name);
orvo::P<COperationSetScaleMargins> makeOperationSetScaleMargins(graphics::CGraphicContainer* container,
                                                                const wxString& name);
orvo::P<COperationGroupElements> makeOperationGroupElements(graphics::CGraphicContainer* container,
                                                            const wxString& name);
orvo::P<COperationUngroupElements> makeOperationUngroupElements(graphics::CGraphicContainer* container,
                                                                const wxString& name);
orvo::P<COperationChangeAnimation> makeOperationChangeAnimation(graphics::CGraphicContainer* container,
                                                                const wxString& name);
orvo::P<COperationSetModified> makeOperationSetModified(graphics::CGraphicContainer* container,
                                                        const wxString& name, bool modified);
orvo::P<COperationImageChangeBitmap> makeOperationImageChangeBitmap(graphics::CGraphicContainer* container,
                                                                    const wxString& name);
orvo::P<COperationAssignElement> makeOperationAssignElement(graphics::CGraphicContainer* container,
                                                            const wxString& name,
                                                            graphics::CGraphicElement* source);
orvo::P<COperationSetRichTextBuffer> makeOperationSetRichTextBuffer(graphics::CGraphicContainer* container,
                                                                    const wxString& name);
orvo::P<COperationClearElement> makeOperationClearElement(graphics::CGraphicContainer* container,
                                                          const wxString& name);

} // namespace graphics::components
