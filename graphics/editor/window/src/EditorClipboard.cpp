// Cut, delete, paste, duplicate, clear, ungroup and the background
// commands: one operation each through executeOperation.

#include "graphics/Clipboard.h"
#include "graphics/DataObjectGraphicDocument.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/TransformMatrix.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/GraphicControl.h"
#include "graphics/components/Operation.h"
#include "wxutil/StringLocalizer.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/richtext/richtextbuffer.h>

#include <algorithm>

namespace graphics::components {

namespace {

const char* const kBackgroundTag = "background";

wxString localized(const char* key, const char* text)
{
    return wxutil::localizeToWxString(key, text);
}

const orvo::P<graphics::CClipboard>& clipboard()
{
    return graphics::CClipboard::getInstance();
}

} // namespace

// Deletes the selected elements through one operation. Only when it has run is the selection
// cleared, since it would otherwise still hold elements that have left the document; after a
// refusal it stays as it was.
void CEditor::deleteElement()
{
    graphics::CGraphicContainer* document = getDocument().get();
    orvo::P<COperationDeleteElement> operation =
        makeOperationDeleteElement(document, localized("graphics.CEditor.DelteElement", "Delete Element"));
    addSelectionTo(operation.get());
    if (executeOperation(operation)) {
        clearSelection(true);
        fireStructureHub();
    }
}

void CEditor::cutElement()
{
    graphics::CGraphicContainer* document = getDocument().get();
    orvo::P<COperationDeleteElement> operation =
        makeOperationDeleteElement(document, localized("graphics.CEditor.CutElement", "Cut Element"));
    orvo::P<graphics::CGraphicDocument> cut = graphics::CGraphicDocument::create();
    // One pass fills both sides: the elements themselves, not clones, go into the temporary
    // document for the clipboard and into the deletion, so both cover the same elements in the
    // same order.
    for (const auto& element : m_selection) {
        cut->addElement(element);
        operation->addElement(element.get());
    }
    // The clipboard keeps the elements also when the deletion is vetoed.
    clipboard()->copy(*cut);
    if (executeOperation(operation)) {
        clearSelection(true);
        fireStructureHub();
    }
}

// Applies the clear operation to the selected elements and leaves them selected. That is why the
// handles are rebuilt and the edited hub fires, where deleteElement clears the selection and fires
// the structure hub.
void CEditor::clearContent()
{
    orvo::P<COperationClearElement> operation =
        makeOperationClearElement(getDocument().get(), localized("graphics.CEditor.Clear", "Clear"));
    addSelectionTo(operation.get());
    if (executeOperation(operation)) {
        fireEditedHub();
        rebuildHandles();
    }
}

void CEditor::ungroupElements()
{
    orvo::P<COperationUngroupElements> operation = makeOperationUngroupElements(
        getDocument().get(), localized("graphics.CEditor.UngroupElements", "Ungroup Elements"));
    addSelectionTo(operation.get());
    // The operation receives the group numbers as well as the elements. Both are read from the
    // selection before it runs.
    for (std::int32_t group : getSelectionGroups(true)) {
        operation->addGroup(group);
    }
    if (executeOperation(operation)) {
        Refresh(false);
        fireStructureHub();
    }
}

// The common end of paste, pasteAndResize and duplicate, called only after the operation has run.
// It takes the elements from the operation itself, so exactly the inserted ones become the new
// selection. Handles, hubs and repaint follow once after the loop, not once for each element.
void CEditor::selectInserted(COperationElement* operation)
{
    clearSelection(false);
    for (std::int32_t i = 0; i < operation->getElementCount(); ++i) {
        select(operation->getElement(i).get(), false);
    }
    rebuildHandles();
    fireStructureHub();
    fireSelectionHub();
    Refresh(false);
}

// Inserts what the clipboard offers as one new-element operation. Graphic elements win over
// everything else; a bitmap and a text are both taken when no graphic document is offered. Nothing
// reaches the document before executeOperation, so each early return leaves it untouched.
void CEditor::paste()
{
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    if (!document) {
        return;
    }
    const unsigned offered = clipboard()->getOfferedFormats();
    const bool hasDocument = offered & graphics::CClipboard::kFormatDocument;
    // An offer of document, bitmap and text pastes only the document. An offer of bitmap and text
    // pastes two elements, centred on the same point, the image first.
    const bool hasBitmap = !hasDocument && (offered & graphics::CClipboard::kFormatBitmap);
    const bool hasText = !hasDocument && (offered & graphics::CClipboard::kFormatText);
    if (!hasDocument && !hasBitmap && !hasText) {
        return;
    }
    orvo::P<COperationNewElement> operation = makeOperationNewElement(
        document.get(), localized("graphics.CEditor.PasteFromClipboard", "Paste from clipboard"));
    const graphics::CDoubleRect box = document->getContentBox();
    const graphics::CDoublePoint diagonal(35, 35);
    if (hasDocument) {
        orvo::P<graphics::CGraphicDocument> pasted = clipboard()->getGraphicDocument();
        if (!pasted || pasted->getElementCount() == 0) {
            // Any program may offer our format: a package that does not read
            // gives an empty document.
            wxLogDebug("The clipboard's graphic document holds nothing readable; nothing pasted.");
            return;
        }
        const graphics::CDoublePoint centre = pasted->getBoundingBox().getCenter();
        // Elements whose common centre lies inside the content box keep their position. Otherwise
        // all of them move by one offset, which preserves their arrangement. With the centre at
        // (500, 40) and a free position of (35, 35) the translation is (-465, -5).
        if (!box.containsPoint(centre)) {
            const graphics::CDoublePoint target = findFreePosition(diagonal, 10);
            pasted->transformElements(
                graphics::CTransformMatrix::translation(target.x - centre.x, target.y - centre.y));
        }
        for (std::int32_t i = 0; i < pasted->getElementCount(); ++i) {
            operation->addElement(pasted->getElement(i).get());
        }
    } else {
        // A pasted picture or text starts at 30 percent of the content box on each side: a box of
        // 200 x 100 gives 60 x 30.
        const graphics::CDoubleSize size(0.3 * box.width, 0.3 * box.height);
        const graphics::CDoublePoint centre = findFreePosition(diagonal, 10);
        if (hasBitmap) {
            orvo::P<graphics::CGraphicElement> element = graphics::CGraphicImage::create();
            auto* image = orvo::checkedCast<graphics::CGraphicImage>(element.get());
            // Size and centre are set before the bitmap, so that fitToImage has a frame to work
            // from once the picture is in place.
            element->setSize(size);
            element->setCenter(centre);
            image->setBitmap(limitPictureSize(clipboard()->getBitmap()));
            image->fitToImage();
            operation->addElement(element.get());
        }
        if (hasText) {
            orvo::P<graphics::CGraphicElement> element = graphics::CGraphicText::create();
            element->setSize(size);
            element->setCenter(centre);
            // The buffer is a local, so the code relies on setRichTextBuffer copying it. The null
            // argument says that no rich text control is behind the insertion.
            wxRichTextBuffer buffer;
            buffer.InsertTextWithUndo(0, clipboard()->getText(), nullptr);
            orvo::checkedCast<graphics::CGraphicText>(element.get())->setRichTextBuffer(&buffer);
            operation->addElement(element.get());
        }
    }
    if (executeOperation(operation)) {
        selectInserted(operation.get());
    }
}

// Pastes graphic elements only, scaled into the content box; bitmaps and text are not considered.
// The result tells whether there was a graphic document to paste: it is also true when the
// operation was refused, in which case the selection stays unchanged.
bool CEditor::pasteAndResize()
{
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    if (!document || !clipboard()->hasGraphicDocument()) {
        return false;
    }
    orvo::P<graphics::CGraphicDocument> pasted = clipboard()->getGraphicDocument();
    if (!pasted) {
        return false;
    }
    pasted->fitInto(document->getContentBox());
    orvo::P<COperationNewElement> operation = makeOperationNewElement(
        document.get(), localized("graphics.CEditor.PasteAndResize", "Paste from clipboard and resize"));
    for (std::int32_t i = 0; i < pasted->getElementCount(); ++i) {
        operation->addElement(pasted->getElement(i).get());
    }
    if (executeOperation(operation)) {
        selectInserted(operation.get());
    }
    return true;
}

// Copies the selection by writing it into a package and reading it back, then inserts the result
// as new elements. The copies therefore carry what the clipboard format carries, and the user's
// clipboard content stays as it is.
void CEditor::duplicate()
{
    orvo::P<COperationNewElement> operation =
        makeOperationNewElement(getDocument().get(), localized("graphics.CEditor.Duplicate", "Duplicate"));
    orvo::P<graphics::CGraphicDocument> source = graphics::CGraphicDocument::create();
    for (const auto& element : m_selection) {
        source->addElement(element);
    }
    // A deep copy through the clipboard format, without the clipboard.
    orvo::P<graphics::CGraphicDocument> copy = graphics::CGraphicDocument::create();
    {
        graphics::CDataObjectGraphicDocument package;
        package.writeDocument(*source);
        package.readDocument(*copy);
    }
    // An empty copy has no bounding box to take a centre from, so the move is skipped.
    if (copy->getElementCount() > 0) {
        const graphics::CDoublePoint centre = copy->getBoundingBox().getCenter();
        // The search starts 10 to the right of and 10 below the original centre, so that a copy
        // does not hide its source. From a centre of (100, 50) it starts at (110, 60); if that
        // point is free, every copy moves by (10, 10).
        const graphics::CDoublePoint target =
            findFreePosition(graphics::CDoublePoint(centre.x + 10, centre.y + 10), 10);
        copy->transformElements(
            graphics::CTransformMatrix::translation(target.x - centre.x, target.y - centre.y));
    }
    for (std::int32_t i = 0; i < copy->getElementCount(); ++i) {
        operation->addElement(copy->getElement(i).get());
    }
    if (executeOperation(operation)) {
        selectInserted(operation.get());
    }
}

// ---- background ----

orvo::P<graphics::CGraphicElement> CEditor::replaceBackground(const orvo::P<graphics::CGraphicElement>& image,
                                                              graphics::CGraphicElement* removed)
{
    // Sizes, tags and renames the given element before the operation runs, so callers pass a clone
    // or a new element, never one that is already in use in the document. Returns that element, or
    // null when the stack is refused.
    orvo::P<graphics::CGraphicDocument> document = getDocument();
    orvo::P<COperationStackElement> stack = makeOperationStackElement(
        nullptr, localized("graphics.CGraphicImage.ChangeBackground", "Change Background"));
    orvo::P<COperationDeleteElement> remove = makeOperationDeleteElement(document.get(), wxString());
    // The source element is deleted only if it belongs to this document; one from elsewhere has a
    // negative index and is left alone.
    if (removed && document->indexOf(removed) >= 0) {
        remove->addElement(removed);
    }
    // The present background goes into the same deletion, so the old one leaves and the new one
    // arrives in a single step.
    collectBackgroundAndAssigned(remove.get());
    // With controls present their content box decides what the background has to cover, otherwise
    // the document's does.
    const graphics::CDoubleRect target = m_controls ? m_controls->getContentBox() : document->getContentBox();
    auto* picture = dynamic_cast<graphics::CGraphicImage*>(image.get());
    const wxBitmap* bitmap = picture ? picture->getBitmap() : nullptr;
    if (bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0) {
        const double w = bitmap->GetWidth();
        const double h = bitmap->GetHeight();
        // The larger ratio makes the picture cover the whole target and hang over on one axis; the
        // smaller would leave bare strips. For a target of 200 x 100 and a bitmap of 400 x 400 the
        // ratios are 0.5 and 0.25, so the picture becomes 200 x 200 and, once centred, reaches 50
        // past the top and the bottom.
        const double s = std::max(target.width / w, target.height / h);
        image->setSize(w * s, h * s);
    } else {
        // Without a usable bitmap there are no proportions to keep, so the element takes exactly
        // the target's size.
        image->setSize(target.width, target.height);
    }
    image->setCenter(target.getCenter());
    image->addTag(kBackgroundTag);
    image->setName(localized("graphics.CEditor.Background", "<Background>"));
    orvo::P<COperationNewElement> add = makeOperationNewElement(document.get(), wxString());
    add->addElement(image.get());
    orvo::P<COperationFrontBack> back = makeOperationFrontBack(document.get(), wxString(), false);
    back->addElement(image.get());
    // The order matters: the new element has to be in the document before it can be sent to the
    // back, and the old background is removed first.
    stack->addOperation(remove.get(), false);
    stack->addOperation(add.get(), false);
    stack->addOperation(back.get(), false);
    if (!executeOperation(stack)) {
        return nullptr;
    }
    clearSelection(false);
    select(image.get(), true);
    fireStructureHub();
    return image;
}

void CEditor::changeBackground(graphics::CGraphicElement* element)
{
    if (!element || !getDocument()) {
        return;
    }
    // The clone becomes the background while the original, if it is in this document, is deleted
    // by the same stack.
    orvo::P<graphics::CGraphicElement> clone = element->clone();
    if (auto* picture = dynamic_cast<graphics::CGraphicImage*>(clone.get())) {
        if (const wxBitmap* bitmap = picture->getBitmap()) {
            // limitPictureSize returns its bitmap by value, so the new one is complete before
            // setBitmap replaces the one the pointer refers to.
            picture->setBitmap(limitPictureSize(*bitmap));
        }
    }
    replaceBackground(clone, element);
}

void CEditor::clearBackground()
{
    orvo::P<COperationDeleteElement> operation = makeOperationDeleteElement(
        getDocument().get(), localized("graphics.CEditor.ClearBackgroundOperation", "Clear Background"));
    collectBackgroundAndAssigned(operation.get());
    if (executeOperation(operation)) {
        clearSelection(true);
        fireStructureHub();
    }
}

// Makes a background from the given picture, or asks for a file when the pointer is null. Gives
// null when there is no document, the user cancels, the picture is unusable or the operation is
// refused.
orvo::P<graphics::CGraphicElement> CEditor::chooseBackgroundImage(const wxBitmap* picture)
{
    if (!getDocument()) {
        return nullptr;
    }
    // Stands at function level because the picture pointer is later set to it and used after the
    // dialog's block.
    wxBitmap loaded;
    if (!picture) {
        wxString filter = localized("graphics.CEditor.Files", "All valid formats %FORMATS%");
        filter.Replace("%FORMATS%", "(*.png,*.jpg,*.bmp,*.gif,*.tif)|*.png;*.jpg;*.bmp;*.gif;*.tif");
        wxString all = localized("graphics.CGraphicImage.AllFiles", "All files %FORMATS%");
        all.Replace("%FORMATS%", "(*.*)|*.*");
        filter << '|' << all;
        wxWindow* top = graphics::getTopLevelParent(this);
        const wxString path =
            chooseFile(top, localized("graphics.CEditor.OpenDialog", "Open Background Image"), filter,
                       m_lastFolders[1].GetPath(), wxFD_OPEN | wxFD_PREVIEW);
        if (path.empty()) {
            return nullptr;
        }
        {
            // A file that is no picture is answered below, not by wx's log.
            wxLogNull quiet;
            wxImage image;
            if (wxFileName::FileExists(path) && image.LoadFile(path, wxBITMAP_TYPE_ANY)) {
                loaded = wxBitmap(image);
            }
        }
        if (!loaded.IsOk()) {
            showMessage(this, localized("graphics.CEditor.BitmapInvalid", "The image could not be loaded."),
                        localized("graphics.CEditor.Information", "Information"), wxOK | wxCENTRE);
            return nullptr;
        }
        // No pending events run inside the command: only the window under
        // the closed dialog repaints.
        if (top) {
            top->Update();
        }
        // Slot 1 keeps the background folder apart from the element pictures in slot 0. Unlike in
        // changeImage, it is updated only after the file has loaded.
        setLastFolder(1, wxFileName::DirName(wxFileName(path).GetPath()));
        if (m_listener) {
            m_listener->onFolderChosen(1, getLastFileName(1));
        }
        picture = &loaded;
    }
    // This test is for a bitmap handed in by the caller; one loaded from a file has already passed
    // its own.
    if (!picture->IsOk()) {
        return nullptr;
    }
    orvo::P<graphics::CGraphicElement> element = graphics::CGraphicImage::create();
    orvo::checkedCast<graphics::CGraphicImage>(element.get())->setBitmap(limitPictureSize(*picture));
    // No source element is named, so only the present background and what is collected with it are
    // deleted.
    return replaceBackground(element, nullptr);
}

} // namespace graphics::components
