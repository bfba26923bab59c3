#pragma once

// The Ken Burns dialog: the picture fitted into a frame of the output's
// shape in a small graphic editor with a green "Start" and a red "End"
// rectangle joined by an arrow, the template list and a preview player of
// the motion. GUI thread.

#include "graphics/GraphicDummy.h"
#include "graphics/components/Editor.h"
#include "halv/EditingToolIds.h"
#include "halv/EditorPainter.h"
#include "halv/KenBurnsParams.h"
#include "vantel/wx/preview/PreviewPanel.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/font.h>

namespace graphics {
class TEffectGraphicsContext;
}

namespace vantel::wx::preview {
class CVideoPlayerPreviewPanel;
}

class wxListEvent;
class wxUpdateUIEvent;

class wxDC;

namespace halv {

class CKenBurnsEffectList;

class CKenBurnsDialog : public wxDialog,
                        public vantel::wx::preview::IWXMoviePlayerListener,
                        public IEditorPainterListener {
public:
    enum {
        kIdSwap = toolids::kKenBurnsSwap,
        kIdSameSize = toolids::kKenBurnsSameSize,
        kIdAddToTemplates = toolids::kKenBurnsAddToTemplates,
    };

    // A rectangle that keeps the output's shape: the height follows the width.
    class CKenBurnsElement : public graphics::CGraphicDummy {
    public:
        explicit CKenBurnsElement(double aspect) : m_aspect(aspect) {}
        using graphics::CGraphicDummy::setSize;
        void setSize(const graphics::CDoubleSize& size) override;
        double getAspect() const { return m_aspect; }

    private:
        double m_aspect;
    };

    class CKenBurnsEditor;

    class CInitDocumentResult : public orvo::CObject {
    public:
        CInitDocumentResult(CKenBurnsElement* element, CKenBurnsEditor* editor)
            : m_element(element), m_editor(editor)
        {
        }
        orvo::P<CKenBurnsElement> getElement() const { return m_element; }
        CKenBurnsEditor* getEditor() const { return m_editor; }

    private:
        orvo::P<CKenBurnsElement> m_element;
        CKenBurnsEditor* m_editor;
    };

    // A rectangle lying inside the other one can always be grabbed.
    class CKenBurnsEditor : public graphics::components::CEditor {
    public:
        CKenBurnsEditor(wxWindow* parent, CKenBurnsDialog* dialog);
        orvo::P<graphics::CGraphicElement> hitTest(double x, double y, graphics::CPaintContext& context,
                                                   std::uint32_t mask) override;

    private:
        CKenBurnsDialog* m_dialog;
    };

    explicit CKenBurnsDialog(wxWindow* parent);
    ~CKenBurnsDialog() override;

    // Runs the dialog for the picture; on OK (true) the rectangles' values
    // are written into `params` (setStart, setEnd). The caller destroys the
    // dialog afterwards.
    bool initFromPicture(const wxFileName& picture, double duration, double rotation, double aspect,
                         const orvo::P<CKenBurnsParams>& params);

    CKenBurnsEditor* createEditor(wxWindow* parent);
    // One more rectangle (and the document first when there is none).
    orvo::P<CInitDocumentResult> initDocument();
    // W 600 and H 600 / aspect; a taller picture sets H to its height and W
    // to H x aspect (both truncated).
    void getDocumentSize(int& width, int& height) const;
    void elementToValues(const CInitDocumentResult* result, double& x, double& y, double& z) const;
    // Placed from the values and pulled inside the document.
    void valuesToElement(const CInitDocumentResult* result, double x, double y, double z);
    void rectanglesToParams(CKenBurnsParams* params) const;
    orvo::P<CInitDocumentResult> getStartResult() const { return m_start; }
    orvo::P<CInitDocumentResult> getEndResult() const { return m_end; }

    void paintEditorLayer(std::int32_t painterId, graphics::components::IView* view,
                          graphics::CPaintContext& context) override;
    void paintRectangleLabels(graphics::components::IView* view, graphics::CPaintContext& context);
    void paintRectangle(graphics::CPaintContext& context, CKenBurnsElement* element, const wxColour& colour,
                        const wxString& label, bool selected);

    // The picture in a movie of the current rectangles, loaded into the panel.
    bool updatePreview(vantel::wx::preview::CwxPreviewPanel* panel);
    void onPosition(vantel::wx::preview::CwxPreviewPanel*, double, double) override {}
    bool needsMovie(vantel::wx::preview::CwxPreviewPanel* panel) override { return updatePreview(panel); }

    CKenBurnsEditor* getEditor() const { return m_editor; }
    CKenBurnsEffectList* getTemplateList() const { return m_templates; }
    vantel::wx::preview::CVideoPlayerPreviewPanel* getPreviewPanel() const { return m_preview; }
    const wxFileName& getPicture() const { return m_picture; }
    double getDuration() const { return m_duration; }
    double getRotation() const { return m_rotation; }
    double getAspect() const { return m_aspect; }
    const wxBitmap& getPictureBitmap() const { return m_bitmap; }
    // Only for the benchmark and tests: a picture without a file.
    void setPictureBitmap(const wxBitmap& bitmap) { m_bitmap = bitmap; }

    void onSwap(wxCommandEvent& event);
    void onSameSize(wxCommandEvent& event);
    void onAddToTemplates(wxCommandEvent& event);
    void onDeleteTemplate(wxCommandEvent& event);
    void onUpdateDeleteTemplate(wxUpdateUIEvent& event);
    void onTemplateActivated(wxListEvent& event);

private:
    void onRectanglesChanged(graphics::components::CNotifyEvent& event);
    void onHelp(wxCommandEvent& event);
    void placeFrom(const CKenBurnsParams& params, bool swap, bool sameSize);
    orvo::P<CKenBurnsParams> currentParams() const;

    vantel::wx::preview::CVideoPlayerPreviewPanel* m_preview = nullptr;
    CKenBurnsEditor* m_editor = nullptr;
    CKenBurnsEffectList* m_templates = nullptr;
    orvo::P<CInitDocumentResult> m_start;
    orvo::P<CInitDocumentResult> m_end;
    orvo::P<graphics::CGraphicElement> m_arrow;
    orvo::P<CEditorPainter> m_painter;
    wxFileName m_picture;
    double m_duration = 10;
    double m_rotation = 0;
    double m_aspect = 16.0 / 9.0;
    wxBitmap m_bitmap;
    // A rectangle's label box as drawn at (0, 0), made again when the text,
    // colour or font changes.
    struct LabelBox {
        wxString label;
        wxColour colour;
        wxFont font;
        wxBitmap bitmap;
    };
    const wxBitmap& labelBox(wxDC& dc, const wxColour& colour, const wxString& label);
    LabelBox m_labelBoxes[2];
};

} // namespace halv
