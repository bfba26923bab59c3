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
    const wxString title =
        graphics::formatPlaceholder(localized("graphics.CGraphicImage.OpenDialog", "Open image %IMAGENAME%"),
                                    "IMAGENAME", element->getName());
    const wxString wildcard =
        graphics::formatPlaceholder(localized("graphics.CGraphicImage.Files", "All valid formats %FORMATS%"),
                                    "FORMATS", formats) +
        "|" +
        graphics::formatPlaceholder(localized("graphics.CGraphicImage.AllFiles", "All files %FORMATS%"),
                                    "FORMATS", "(*.*)|*.*");
    wxWindow* parent = graphics::getTopLevelParent(editor);
    const wxString path = chooseFile(parent, title, wildcard, editor->getLastFileName(0).GetFullPath(),
                                     wxFD_OPEN | wxFD_PREVIEW);
    // The windows under the closed dialog repaint now; no other event runs
    // inside the command, so neither the editor nor the element can go.
    if (!path.empty() && parent) {
        parent->Update();
    }
    return path;
}

graphics::CDoubleSize fittedDelta(const graphics::CDoubleSize& size, double width, double height)
{
    if (width <= 0 || height <= 0) {
        return graphics::CDoubleSize(0, 0);
    }
    const graphics::CDoubleSize fit = graphics::fitSize(size, graphics::CDoubleSize(width, height));
    return graphics::CDoubleSize(fit.width - size.width, fit.height - size.height);
}

} // namespace

wxBitmap limitPictureSize(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk() || (bitmap.GetWidth() <= kMaxPictureSide && bitmap.GetHeight() <= kMaxPictureSide)) {
        return bitmap;
    }
    const graphics::CDoubleSize fit =
        graphics::fitSize(graphics::CDoubleSize(kMaxPictureSide, kMaxPictureSide),
                          graphics::CDoubleSize(bitmap.GetWidth(), bitmap.GetHeight()));
    wxImage image = bitmap.ConvertToImage();
    image.Rescale(std::max(1, int(std::lround(fit.width))), std::max(1, int(std::lround(fit.height))),
                  wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

orvo::P<COperation> CEditor::changeText(graphics::CGraphicElement* element)
{
    auto* text = orvo::checkedCast<graphics::CGraphicText>(element);
    auto* dialog =
        new CEditTextDialog(nullptr, graphics::getTopLevelParent(this), wxDEFAULT_FRAME_STYLE, true, true);
    std::unique_ptr<wxRichTextBuffer> buffer =
        graphics::CSkinManager::getInstance()->newDefaultRichTextBuffer(text->getRichTextBuffer());
    dialog->setTitleText(element->getContentId());
    orvo::P<COperation> result;
    try {
        if (dialog->showModalFor(getDialogOption(element), buffer.get())) {
            const wxString name = localized("graphics.CGraphicText.ChangeText", "Change Text");
            orvo::P<COperationStackElement> stack = makeOperationStackElement(nullptr, name);
            orvo::P<COperationSetModified> modified = makeOperationSetModified(nullptr, wxString(), true);
            modified->addElement(element);
            orvo::P<COperationSetRichTextBuffer> change = makeOperationSetRichTextBuffer(nullptr, wxString());
            change->addElement(element);
            change->setRichTextBuffer(*buffer);
            stack->addOperation(modified.get(), false);
            stack->addOperation(change.get(), false);
            result = stack;
        }
    } catch (...) {
        dialog->Destroy();
        throw;
    }
    dialog->Destroy();
    return result;
}

orvo::P<COperation> CEditor::changeTable(graphics::CGraphicElement* element)
{
    auto* table = orvo::checkedCast<graphics::CGraphicTable>(element);
    auto* dialog = new CEditTableDialog(nullptr, 0, graphics::getTopLevelParent(this));
    orvo::P<COperation> result;
    try {
        orvo::P<graphics::CGraphicDocument> composite = createCompositeDocument();
        dialog->setTable(composite.get(), table);
        dialog->setDocument(getMask());
        dialog->setTableMode(false);
        orvo::P<graphics::CGraphicElement> copy = graphics::CGraphicTable::create();
        copy->copyFrom(element);
        if (dialog->showModalFor(getDialogOption(element),
                                 orvo::checkedCast<graphics::CGraphicTable>(copy.get()))) {
            orvo::P<COperationStackElement> stack = makeOperationStackElement(
                nullptr, localized("graphics.CGraphicTable.ChangeTable", "Change Table"));
            orvo::P<COperationAssignElement> assign =
                makeOperationAssignElement(nullptr, wxString(), copy.get());
            assign->addElement(element);
            orvo::P<COperationSetModified> modified = makeOperationSetModified(nullptr, wxString(), true);
            modified->addElement(element);
            stack->addOperation(assign.get(), false);
            stack->addOperation(modified.get(), false);
            result = stack;
        }
    } catch (...) {
        dialog->Destroy();
        throw;
    }
    dialog->Destroy();
    return result;
}

orvo::P<COperation> CEditor::changeShape(graphics::CGraphicElement* element)
{
    auto* shape = orvo::checkedCast<graphics::CGraphicShape>(element);
    auto* dialog = new CEditShapeDialog(shape, nullptr, graphics::getTopLevelParent(this));
    orvo::P<COperation> result;
    try {
        dialog->getPreview()->setBackground(getBackground());
        orvo::P<graphics::CGraphicElement> copy = graphics::CGraphicShape::create();
        copy->copyFrom(element);
        for (std::int32_t i = 0; i < getLayerCount(); ++i) {
            const Layer& layer = getLayer(i);
            if (layer.visible && layer.level < 0 && layer.container) {
                dialog->addPreviewContainer(layer.container.get());
            }
        }
        dialog->addPreviewContainer(getDocument().get());
        for (std::int32_t i = 0; i < getLayerCount(); ++i) {
            const Layer& layer = getLayer(i);
            if (layer.visible && layer.level > 0 && layer.container) {
                dialog->addPreviewContainer(layer.container.get());
            }
        }
        if (dialog->showModalFor(orvo::checkedCast<graphics::CGraphicShape>(copy.get()))) {
            orvo::P<COperationStackElement> stack = makeOperationStackElement(
                nullptr, localized("graphics.CGraphicText.ChangeShape", "Change shape"));
            orvo::P<COperationSetModified> modified = makeOperationSetModified(nullptr, wxString(), true);
            modified->addElement(element);
            orvo::P<COperationAssignElement> assign =
                makeOperationAssignElement(nullptr, wxString(), copy.get());
            assign->addElement(element);
            stack->addOperation(modified.get(), false);
            stack->addOperation(assign.get(), false);
            result = stack;
        }
    } catch (...) {
        dialog->Destroy();
        throw;
    }
    dialog->Destroy();
    return result;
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
    setLastFolder(0, wxFileName::DirName(file.GetPath()));
    if (m_listener) {
        m_listener->onFolderChosen(0, getLastFileName(0));
    }
    wxBitmap loaded;
    {
        // A file that is no picture is answered below, not by wx's log.
        wxLogNull quiet;
        wxImage picture;
        if (file.FileExists() && picture.LoadFile(path, wxBITMAP_TYPE_ANY)) {
            loaded = wxBitmap(picture);
        }
    }
    if (!loaded.IsOk()) {
        showMessage(this, localized("graphics.CEditor.BitmapInvalid", "The image could not be loaded."),
                    localized("graphics.CEditor.Information", "Information"), wxOK | wxCENTRE);
        return nullptr;
    }
    const wxBitmap bitmap = limitPictureSize(loaded);
    orvo::P<COperationStackElement> stack =
        makeOperationStackElement(nullptr, localized("graphics.CGraphicImage.ChangeImage", "Change Image"));
    orvo::P<COperationImageChangeBitmap> change = makeOperationImageChangeBitmap(nullptr, wxString());
    if (const wxBitmap* old = image->getBitmap()) {
        change->setOldBitmap(*old);
    }
    change->setOldName(element->getName());
    change->setOldFileName(image->getFileName());
    change->setNewBitmap(bitmap);
    change->setNewName(file.GetFullName());
    change->setNewFileName(file);
    change->addElement(element);
    orvo::P<COperationResize> resize = makeOperationResize(nullptr, wxString(), COperationResize::kSize);
    const graphics::CDoubleSize delta =
        fittedDelta(element->getSize(), bitmap.GetWidth(), bitmap.GetHeight());
    resize->setDelta(delta.width, delta.height);
    resize->addElement(element);
    orvo::P<COperationSetModified> modified = makeOperationSetModified(nullptr, wxString(), true);
    modified->addElement(element);
    stack->addOperation(change.get(), false);
    stack->addOperation(resize.get(), false);
    stack->addOperation(modified.get(), false);
    return stack;
}

orvo::P<COperation> CEditor::changeAnimation(graphics::CGraphicElement* element)
{
    orvo::checkedCast<graphics::animation::CGraphicAnimationImage>(element);
    const wxString path = chooseElementFile(this, element, "*.zip;*.gif|*.zip;*.gif");
    if (path.empty()) {
        return nullptr;
    }
    const wxFileName file(path);
    orvo::P<graphics::animation::IAnimation> animation;
    {
        wxLogNull quiet;
        if (file.GetExt().IsSameAs("gif", false)) {
            orvo::P<graphics::animation::CGIFAnimation> gif = graphics::animation::CGIFAnimation::create();
            if (gif->load(file)) {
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
    orvo::P<COperationStackElement> stack = makeOperationStackElement(nullptr, name);
    orvo::P<COperationChangeAnimation> change = makeOperationChangeAnimation(nullptr, name);
    change->setAnimation(animation.get());
    change->addElement(element);
    orvo::P<COperationResize> resize = makeOperationResize(nullptr, wxString(), COperationResize::kSize);
    const graphics::CDoubleSize delta =
        fittedDelta(element->getSize(), animation->getWidth(), animation->getHeight());
    resize->setDelta(delta.width, delta.height);
    resize->addElement(element);
    orvo::P<COperationSetModified> modified = makeOperationSetModified(nullptr, wxString(), true);
    modified->addElement(element);
    stack->addOperation(change.get(), false);
    stack->addOperation(resize.get(), false);
    stack->addOperation(modified.get(), false);
    return stack;
}

} // namespace graphics::components
