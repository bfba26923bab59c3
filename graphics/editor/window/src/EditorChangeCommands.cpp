// The five change commands: a dialog, then one stack that carries the whole
// change, returned for the caller to run.

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicShape.h"
#include "graphics/GraphicTable.h"
#include "graphics/GraphicText.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/SkinManager.h"
#include "graphics/animation/Animation.h"
#include "graphics/animation/AnimationElement.h"
#include "graphics/animation/GIFAnimation.h"
#include "graphics/components/DialogRunner.h"
#include "graphics/components/EditShapeDialog.h"
#include "graphics/components/EditTableDialog.h"
#include "graphics/components/EditTextDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ElementOperations.h"
#include "graphics/components/Operation.h"
#include "wxutil/StringLocalizer.h"

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/richtext/richtextbuffer.h>

#include <cmath>

namespace graphics::components {

namespace {

wxString localized(const char* key, const char* text)
{
    return wxutil::localizeToWxString(key, text);
}

// The open-image dialog's title and the wildcard of the given formats; the
// picture's or animation's path, empty when cancelled.
wxString chooseElementFile(CEditor* editor, graphics::CGraphicElement* element, const wxString& formats)
{
    // The element's own name goes into the title, so the user sees which picture or animation is
    // about to be replaced.
    const wxString title =
        graphics::formatPlaceholder(localized("graphics.CGraphicImage.OpenDialog", "Open image %IMAGENAME%"),
                                    "IMAGENAME", element->getName());
    // A wx wildcard is a list of description|pattern pairs. The caller's formats already hold both
    // halves around a "|", so a single placeholder fills in a whole pair, and the second pair is
    // joined with another "|". With the default texts the animation case gives "All valid formats
    // *.zip;*.gif|*.zip;*.gif|All files (*.*)|*.*".
    const wxString wildcard =
        graphics::formatPlaceholder(localized("graphics.CGraphicImage.Files", "All valid formats %FORMATS%"),
                                    "FORMATS", formats) +
        "|" +
        graphics::formatPlaceholder(localized("graphics.CGraphicImage.AllFiles", "All files %FORMATS%"),
                                    "FORMATS", "(*.*)|*.*");
    wxWindow* parent = graphics::getTopLevelParent(editor);
    // Slot 0 is the slot that changeImage writes back through setLastFolder, so the dialog opens
    // at the last picture.
    const wxString path = chooseFile(parent, title, wildcard, editor->getLastFileName(0).GetFullPath(),
                                     wxFD_OPEN | wxFD_PREVIEW);
    // The windows under the closed dialog repaint now; no other event runs
    // inside the command, so neither the editor nor the element can go.
    if (!path.empty() && parent) {
        parent->Update();
    }
    return path;
}

// The named stack of the children, each bound to the element first.
orvo::P<COperation> stackFor(const wxString& name, graphics::CGraphicElement* element,
                             std::initializer_list<COperationElement*> children)
{
    // The stack is made without a document: null stands where the clipboard commands pass theirs.
    orvo::P<COperationStackElement> stack = makeOperationStackElement(nullptr, name);
    // The callers pass raw pointers taken from temporaries, which live only until the end of their
    // return statement. The code relies on addOperation keeping its own reference, since the stack
    // outlives them. Children are added in list order.
    for (COperationElement* child : children) {
        child->addElement(element);
        stack->addOperation(child, false);
    }
    return stack;
}

orvo::P<COperationSetModified> setModified()
{
    return makeOperationSetModified(nullptr, wxString(), true);
}

// Resizes the element, centre kept, to the largest size of the picture's
// proportions inside its own (no change for a picture without an area).
orvo::P<COperationResize> fittingResize(graphics::CGraphicElement* element, double width, double height)
{
    // The delta is measured against the size the element has now, so the stack has to run before
    // anything else resizes the element. For an element of 200 x 100 and a picture of 400 x 400
    // the fit is 100 x 100 and the delta (-100, 0).
    orvo::P<COperationResize> resize = makeOperationResize(nullptr, wxString(), COperationResize::kSize);
    const graphics::CDoubleSize size = element->getSize();
    if (width > 0 && height > 0) {
        const graphics::CDoubleSize fit = graphics::fitSize(size, graphics::CDoubleSize(width, height));
        resize->setDelta(fit.width - size.width, fit.height - size.height);
    }
    return resize;
}

} // namespace

// Bounds both sides of a bitmap by kMaxPictureSide and keeps its proportions; it never enlarges.
// An invalid bitmap comes back as it is, so callers can pass one in and test the result. With M
// for the limit, 4M x M becomes M x M/4.
wxBitmap limitPictureSize(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk() || (bitmap.GetWidth() <= kMaxPictureSide && bitmap.GetHeight() <= kMaxPictureSide)) {
        return bitmap;
    }
    const graphics::CDoubleSize fit =
        graphics::fitSize(graphics::CDoubleSize(kMaxPictureSide, kMaxPictureSide),
                          graphics::CDoubleSize(bitmap.GetWidth(), bitmap.GetHeight()));
    wxImage image = bitmap.ConvertToImage();
    // A very long, thin picture can round to zero on its short side, and Rescale needs positive
    // sizes, so each side is held at one pixel or more. A side of 0.3 rounds to 0 and becomes 1.
    image.Rescale(std::max(1, int(std::lround(fit.width))), std::max(1, int(std::lround(fit.height))),
                  wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

// Lets the user edit a separate buffer, so the element's text stays as it is until the caller runs
// the returned stack. A cancelled dialog gives null, which means there is nothing to run.
orvo::P<COperation> CEditor::changeText(graphics::CGraphicElement* element)
{
    auto* text = orvo::checkedCast<graphics::CGraphicText>(element);
    auto* dialog =
        new CEditTextDialog(nullptr, graphics::getTopLevelParent(this), wxDEFAULT_FRAME_STYLE, true, true);
    // The guard stands before the first return, so the accepted and the cancelled path both end
    // the dialog.
    const CDestroyOnExit end(dialog);
    std::unique_ptr<wxRichTextBuffer> buffer =
        graphics::CSkinManager::getInstance()->newDefaultRichTextBuffer(text->getRichTextBuffer());
    dialog->setTitleText(element->getContentId());
    if (!dialog->showModalFor(getDialogOption(element), buffer.get())) {
        return nullptr;
    }
    orvo::P<COperationSetRichTextBuffer> change = makeOperationSetRichTextBuffer(nullptr, wxString());
    // The buffer is a local that is freed on return; the code counts on the operation copying what
    // it is given here.
    change->setRichTextBuffer(*buffer);
    return stackFor(localized("graphics.CGraphicText.ChangeText", "Change Text"), element,
                    {setModified().get(), change.get()});
}

orvo::P<COperation> CEditor::changeTable(graphics::CGraphicElement* element)
{
    auto* table = orvo::checkedCast<graphics::CGraphicTable>(element);
    auto* dialog = new CEditTableDialog(nullptr, false, graphics::getTopLevelParent(this));
    const CDestroyOnExit end(dialog);
    orvo::P<graphics::CGraphicDocument> composite = createCompositeDocument();
    // The background is the composite document together with the original table, while the editing
    // further down happens on a copy.
    dialog->setBackground(composite.get(), table);
    dialog->setMaskContainer(getMask());
    dialog->setTableMode(false);
    // The dialog works on this copy. Cancelling just drops it, and accepting hands it to the
    // assign operation, so the element in the document changes only when the stack runs.
    orvo::P<graphics::CGraphicElement> copy = graphics::CGraphicTable::create();
    copy->copyFrom(element);
    if (!dialog->showModalFor(orvo::checkedCast<graphics::CGraphicTable>(copy.get()))) {
        return nullptr;
    }
    return stackFor(localized("graphics.CGraphicTable.ChangeTable", "Change Table"), element,
                    {makeOperationAssignElement(nullptr, wxString(), copy.get()).get(), setModified().get()});
}

orvo::P<COperation> CEditor::changeShape(graphics::CGraphicElement* element)
{
    auto* shape = orvo::checkedCast<graphics::CGraphicShape>(element);
    auto* dialog = new CEditShapeDialog(shape, nullptr, graphics::getTopLevelParent(this));
    const CDestroyOnExit end(dialog);
    dialog->getPreview()->setBackground(getBackground());
    // The dialog is built from the original shape but edits this copy, so a cancelled dialog
    // leaves nothing to restore.
    orvo::P<graphics::CGraphicElement> copy = graphics::CGraphicShape::create();
    copy->copyFrom(element);
    // Adds the layers of one side of the document. Layers at level 0, hidden ones and those
    // without a container are left out. Within a side they keep their index order; nothing is
    // sorted by level here.
    const auto addLayers = [this, dialog](bool below) {
        for (std::int32_t i = 0; i < getLayerCount(); ++i) {
            const Layer& layer = getLayer(i);
            if (layer.visible && (below ? layer.level < 0 : layer.level > 0) && layer.container) {
                dialog->addPreviewContainer(layer.container.get());
            }
        }
    };
    // The preview is filled in stacking order: layers below, the document, layers above. With
    // levels -1, 0 and 2 it receives the -1 layer, the document and then the 2 layer.
    addLayers(true);
    dialog->addPreviewContainer(getDocument().get());
    addLayers(false);
    if (!dialog->showModalFor(orvo::checkedCast<graphics::CGraphicShape>(copy.get()))) {
        return nullptr;
    }
    return stackFor(localized("graphics.CGraphicText.ChangeShape", "Change shape"), element,
                    {setModified().get(), makeOperationAssignElement(nullptr, wxString(), copy.get()).get()});
}

orvo::P<COperation> CEditor::changeImage(graphics::CGraphicElement* element)
{
    auto* image = orvo::checkedCast<graphics::CGraphicImage>(element);
    const wxString path =
        chooseElementFile(this, element, "(*.png,*.jpg,*.bmp,*.gif,*.tif)|*.png;*.jpg;*.bmp;*.gif;*.tif");
    if (path.empty()) {
        return nullptr;
    }
    const wxFileName file(path);
    // The folder is remembered before the file is read, so a picture that fails to load still
    // moves the next dialog to its folder.
    setLastFolder(0, wxFileName::DirName(file.GetPath()));
    if (m_listener) {
        m_listener->onFolderChosen(0, getLastFileName(0));
    }
    // Declared outside the block so that it outlives the log guard; the message below then appears
    // with logging back on.
    wxBitmap loaded;
    {
        // A file that is no picture is answered below, not by wx's log.
        wxLogNull quiet;
        wxImage picture;
        if (file.FileExists() && picture.LoadFile(path, wxBITMAP_TYPE_ANY)) {
            loaded = wxBitmap(picture);
        }
    }
    // One test answers a missing file, an unknown format and a damaged picture, because each
    // leaves the bitmap unset.
    if (!loaded.IsOk()) {
        showMessage(this, localized("graphics.CEditor.BitmapInvalid", "The image could not be loaded."),
                    localized("graphics.CEditor.Information", "Information"), wxOK | wxCENTRE);
        return nullptr;
    }
    const wxBitmap bitmap = limitPictureSize(loaded);
    orvo::P<COperationImageChangeBitmap> change = makeOperationImageChangeBitmap(nullptr, wxString());
    // An element may have no picture yet; the operation then gets no old bitmap, while the old
    // name and file name are still recorded.
    if (const wxBitmap* old = image->getBitmap()) {
        change->setOldBitmap(*old);
    }
    change->setOldName(element->getName());
    change->setOldFileName(image->getFileName());
    change->setNewBitmap(bitmap);
    change->setNewName(file.GetFullName());
    change->setNewFileName(file);
    // The limited bitmap is also the one measured for the resize. An element of 300 x 200 with a
    // picture of 1000 x 500 fits to 300 x 150, a delta of (0, -50).
    return stackFor(localized("graphics.CGraphicImage.ChangeImage", "Change Image"), element,
                    {change.get(), fittingResize(element, bitmap.GetWidth(), bitmap.GetHeight()).get(),
                     setModified().get()});
}

orvo::P<COperation> CEditor::changeAnimation(graphics::CGraphicElement* element)
{
    // The result is dropped: the cast is here only to check the element's type before a dialog
    // opens.
    orvo::checkedCast<graphics::animation::CGraphicAnimationImage>(element);
    const wxString path = chooseElementFile(this, element, "*.zip;*.gif|*.zip;*.gif");
    if (path.empty()) {
        return nullptr;
    }
    const wxFileName file(path);
    orvo::P<graphics::animation::IAnimation> animation;
    {
        wxLogNull quiet;
        // The extension picks the loader without regard to case, so "clip.GIF" counts as a GIF.
        // Any other extension, also one chosen through "All files", goes to the frame loader.
        if (file.GetExt().IsSameAs("gif", false)) {
            orvo::P<graphics::animation::CGIFAnimation> gif = graphics::animation::CGIFAnimation::create();
            if (gif->load(file)) {
                // Assigned only after a successful load, so null below means failure. The outer
                // pointer takes its own reference, which keeps the animation alive when the
                // loader's local goes out of scope.
                animation = gif.get();
            }
        } else {
            orvo::P<graphics::animation::CAnimation> frames = graphics::animation::CAnimation::create();
            if (frames->load(file, wxDefaultSize)) {
                animation = frames.get();
            }
        }
    }
    if (!animation) {
        showMessage(this,
                    localized("graphics.CEditor.AnimationInvalid", "The animation could not be loaded."),
                    localized("graphics.CEditor.Information", "Information"), wxOK | wxCENTRE);
        return nullptr;
    }
    animation->setLoop(true);
    const wxString name = localized("graphics.CGraphicImage.ChangeAnimation", "Change Animation");
    orvo::P<COperationChangeAnimation> change = makeOperationChangeAnimation(nullptr, name);
    change->setAnimation(animation.get());
    return stackFor(name, element,
                    {change.get(),
                     fittingResize(element, animation->getWidth(), animation->getHeight()).get(),
                     setModified().get()});
}

} // namespace graphics::components
