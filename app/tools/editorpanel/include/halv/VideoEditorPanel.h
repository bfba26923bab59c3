#pragma once

// The editor panel of the main frame: the picture of the show at the current
// time position (halv::renderFrameAtTime of the current items) with the
// overlay document over it in a graphic editor, the cut finder calls, the
// subtitle selection and the listener bridge to the frame. GUI thread only.
//
// Stand-in scope: rendering, overlay, selection, New text/image/shape and
// the bridge. The cut finder reports "finished" at the current position at
// once; the on-screen controls are three plain buttons (6203-6205) and a
// transition button (6215) at the panel's top.

#include "orvo/SmartPointers.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/panel.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxButton;
class wxMenu;
class wxFileName;

namespace graphics {
class CGraphicDocument;
class CGraphicElement;
class CPaintContext;
} // namespace graphics

namespace graphics::components {
class CEditor;
class COperation;
class CView;
class IView;
} // namespace graphics::components

namespace halv {

class CDynamicRowListBoxRowItem;
class CTrackListBoxSubtitleItem;

// Told when a cut search ended, with the time the panel moved to.
class IVideoCutDetectorFinishListener {
public:
    virtual ~IVideoCutDetectorFinishListener() = default;
    virtual void onCutDetectionFinished(double time) = 0;
};

// The main frame's side of the panel's graphic editor, in the frame's slot
// order. onEditorOperation is asked before the editor executes (false,
// false), undoes (true, false) or redoes (false, true) an operation; the
// editor goes on only on true.
class IVideoEditorPanelEditorListenerBridge {
public:
    virtual ~IVideoEditorPanelEditorListenerBridge() = default;
    // Over the panel's picture and document; the context holds the device
    // context, the view's matrix and the visible rectangle.
    virtual void paintEditorOverlay(graphics::components::IView* view, graphics::CPaintContext& context) = 0;
    virtual void onEditorElementAdded(graphics::CGraphicElement* element) {}
    virtual bool onEditorOperation(graphics::components::COperation* operation, bool undoing,
                                   bool redoing) = 0;
    virtual void onEditorAfterOperation(graphics::components::COperation* operation, bool undoing,
                                        bool redoing)
    {
    }
    virtual orvo::P<graphics::components::COperation>
    createEditorEditOperation(graphics::CGraphicElement* element, bool& handled);
    virtual void appendEditorInsertMenuItems(wxMenu* menu) {}
    virtual void addElementMenuItems(wxMenu* menu) = 0;
    virtual void onEditorSelectionChanged() = 0;
    virtual void onEditorFolderChosen(int kind, const wxFileName& folder) {}
};

// The same table seen as the painter's bridge.
class IVideoEditorPanelEditorPainterListenerBridge : public IVideoEditorPanelEditorListenerBridge {};

using EditorPanelItemList = std::vector<orvo::P<CDynamicRowListBoxRowItem>>;

// The panel: position, current items, background settings and the picture.
class CVideoEditorPanel : public wxPanel {
public:
    explicit CVideoEditorPanel(wxWindow* parent);
    ~CVideoEditorPanel() override;

    double getPosition() const { return m_position; }
    // Stops a running search first; a negative time stores 0. Renders.
    void setPosition(double time);
    EditorPanelItemList getCurrentItems() const { return m_currentItems; }
    void setCurrentItems(const EditorPanelItemList& items) { m_currentItems = items; }

    void setCutDetectorFinishListener(IVideoCutDetectorFinishListener* listener)
    {
        m_finishListener = listener;
    }
    // Without a cut detector both report "finished" at the current position
    // at once.
    void findPreviousCut();
    void findNextCut();
    void abortCutSearch();

    void setBackgroundEnabled(bool enabled) { m_backgroundEnabled = enabled; }
    void setCastShadows(bool shadows) { m_castShadows = shadows; }
    void setBackgroundColour(bool automatic, const wxColour& colour);
    bool isBackgroundEnabled() const { return m_backgroundEnabled; }

    // The transition control: the value of the transition at the position,
    // 0 for none (hides it); the icon form shows the plug-in's icon, null
    // hides it.
    virtual void setTransitionValue(std::int32_t value);
    void setTransitionIcon(const wxBitmap* icon);
    bool isTransitionControlShown() const;

    // New elements at the editor's default place; null in the plain panel.
    virtual orvo::P<graphics::CGraphicElement> newText();
    virtual orvo::P<graphics::CGraphicElement> newImage();
    virtual orvo::P<graphics::CGraphicElement> newShape();
    // The overlay document (a reference is kept), or a new empty one for
    // null, with the application's preview rectangle as its content box.
    virtual void showDocument(graphics::CGraphicDocument* document);
    // The picture below the document; null removes it.
    virtual void showPicture(const wxBitmap* bitmap);
    // Renders the picture at the position again.
    virtual void update();
    virtual void renderCurrentFrame();

    graphics::components::CView* getView() const { return m_view; }
    graphics::CGraphicDocument* getOverlayDocument() const;

protected:
    // The subclass's view; owned by wx as a child of the picture area.
    void setView(graphics::components::CView* view);
    wxWindow* getPictureArea() const { return m_pictureArea; }
    // The strip above the picture that holds the panel's buttons.
    wxWindow* getControlBar() const;

private:
    void finishCutSearch();

    graphics::components::CView* m_view = nullptr;
    wxWindow* m_pictureArea = nullptr;
    wxWindow* m_controlBar = nullptr;
    wxButton* m_transitionButton = nullptr;
    EditorPanelItemList m_currentItems;
    double m_position = 0;
    std::int32_t m_transitionValue = 0;
    IVideoCutDetectorFinishListener* m_finishListener = nullptr;
    bool m_castShadows = false;
    bool m_backgroundEnabled = false;
    bool m_automaticColour = true;
    wxColour m_backgroundColour = *wxBLACK;
    orvo::P<graphics::CGraphicDocument> m_pictureDocument;
};

// The panel with the graphic editor as its view and the subtitle selection.
class CVideoEditorPanelEditor : public CVideoEditorPanel {
public:
    // Without a bridge the editor has no listener and the view no painter.
    CVideoEditorPanelEditor(wxWindow* parent, IVideoEditorPanelEditorListenerBridge* bridge);
    ~CVideoEditorPanelEditor() override;

    graphics::components::CEditor* getEditor() const { return m_editor; }
    void clearSelection();
    std::int32_t getSelectionCount() const;
    // Selects every element of the document that the subtitle owns.
    void selectSubtitle(CTrackListBoxSubtitleItem* subtitle);
    // Marks the owners of the selected elements editor-selected; answers the
    // selection count. An owner that is no subtitle throws orvo::CCastError.
    std::int32_t markSelectedSubtitles();
    // The owner of the selected element at the index, null without one; an
    // owner that is no subtitle throws orvo::CCastError.
    orvo::P<CTrackListBoxSubtitleItem> getSelectedSubtitle(std::int32_t index) const;

    orvo::P<graphics::CGraphicElement> newText() override;
    orvo::P<graphics::CGraphicElement> newImage() override;
    orvo::P<graphics::CGraphicElement> newShape() override;
    void showDocument(graphics::CGraphicDocument* document) override;
    void showPicture(const wxBitmap* bitmap) override;

private:
    class CBridge;

    graphics::components::CEditor* m_editor = nullptr;
    // An orvo object: the editor keeps it as its overlay painter.
    orvo::P<CBridge> m_bridge;
};

// The slideshow's panel: the New text (6203), New image (6204), New shape
// (6205) buttons and the rotate and change-transition controls.
class CSlideshowVideoEditorPanelEditor : public CVideoEditorPanelEditor {
public:
    enum {
        kIdNewText = 6203,
        kIdNewImage = 6204,
        kIdNewShape = 6205,
        kIdRotateLeft = 6212,
        kIdRotateRight = 6213,
        kIdChangeTransition = 6215,
    };

    CSlideshowVideoEditorPanelEditor(wxWindow* parent, IVideoEditorPanelEditorListenerBridge* bridge);
    ~CSlideshowVideoEditorPanelEditor() override;

    // The rotate buttons (shown for one single picture at the position).
    void showScreenButtons(bool show);
    bool areScreenButtonsShown() const { return m_screenButtonsShown; }
    // There is no third control: no effect, answers 0.
    int showThirdScreenControl(bool show);
    // Below the change-transition control, in panel coordinates.
    wxPoint getPopupPosition() const;

private:
    void onNewElement(wxCommandEvent& event);

    wxButton* m_rotateLeft = nullptr;
    wxButton* m_rotateRight = nullptr;
    bool m_screenButtonsShown = false;
};

} // namespace halv
