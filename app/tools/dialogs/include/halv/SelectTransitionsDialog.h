#pragma once

// Choosing transitions from the plug-in catalogue (XRC
// "halv.SelectRandomTransitionsDialog" for both dialogs): a list of the
// offered transitions ("useonly" 0 or 2) beside a preview that plays the
// highlighted one between two sample pictures, with its icon in the
// preview's bottom-right corner. One choice per dialog: construct,
// initDialog, one select call, Destroy. A missing or mistyped control of
// the resource throws halv::CError kind 4. GUI thread.

#include "orvo/SmartPointers.h"
#include "vantel/wx/preview/PreviewPanel.h"

#include <wx/dialog.h>

#include <vector>

class wxBitmap;
class wxCheckListBox;
class wxListBox;

namespace vantel::wx::preview {
class CwxOverlayPreviewPanel;
}

namespace halv {

class CAnimationItem;
class CPluginItem;

class CSelectTransitionsDialogBase : public wxDialog, public vantel::wx::preview::IOverlayPainterListener {
public:
    // The resource with `parent`; the list and the preview come with
    // initDialog.
    explicit CSelectTransitionsDialogBase(wxWindow* parent);
    ~CSelectTransitionsDialogBase() override;

    // Once, right after construction: the list, the preview, the icon and
    // the texts, centred over the parent.
    virtual void initDialog();
    // Whether the choice may be accepted; shows the refusal itself.
    virtual bool validateSelection() = 0;
    virtual wxListBox* createTransitionList(wxWindow* parent, wxWindowID id) = 0;

    // Runs the dialog with `current` highlighted (may be null, or not
    // listed): the chosen row's item on OK, else `current`.
    orvo::P<CPluginItem> selectTransition(const orvo::P<CPluginItem>& current);

    // The overlay icon 10 pixels inside the rectangle's bottom-right corner.
    void paintOverlay(wxDC& dc, const wxRect& rect);
    void paint(wxDC& dc, const wxRect& rect, bool fromPaintHandler) override;

    // The two infile texts of the preview: the video track list (the two
    // sample pictures and `item` between them; a null item is left out) and
    // the audio one.
    static void buildPreviewDocuments(const orvo::P<CPluginItem>& item, wxString& videoText,
                                      wxString& audioText);
    // What the slide duration dialog shares: the catalogue entries offered
    // (transitions with "useonly" 0 or 2), the preview of `item` loaded
    // into a panel (a movie the renderer refuses is logged, the panel stays
    // empty) and the overlay icon's place.
    static bool isOffered(const CPluginItem& item);
    static void loadPreview(vantel::wx::preview::CwxOverlayPreviewPanel* preview,
                            const orvo::P<CPluginItem>& item);
    static void paintOverlayIcon(wxDC& dc, const wxRect& rect, const wxBitmap* icon);

    wxListBox* getTransitionList() const { return m_list; }
    // Entry i belongs to row i.
    const std::vector<orvo::P<CAnimationItem>>& getListedItems() const { return m_items; }
    vantel::wx::preview::CwxOverlayPreviewPanel* getPreview() const { return m_preview; }
    const wxBitmap* getOverlayIcon() const { return m_overlayIcon; }

protected:
    void fillTransitionList();
    void showPreview(const orvo::P<CPluginItem>& item);
    // The row of the same pointer, -1 when it is not listed.
    int findRow(const CPluginItem* item) const;
    // Lays the dialog out again at the resource's size.
    void relayout();

    void onOk(wxCommandEvent& event);
    void onAbort(wxCommandEvent& event);
    void onTransitionSelected(wxCommandEvent& event);

    wxListBox* m_list = nullptr;
    std::vector<orvo::P<CAnimationItem>> m_items;
    vantel::wx::preview::CwxOverlayPreviewPanel* m_preview = nullptr;
    const wxBitmap* m_overlayIcon = nullptr;
};

// One transition for one transition item of the track list.
class CSelectSingleTransitionsDialog : public CSelectTransitionsDialogBase {
public:
    explicit CSelectSingleTransitionsDialog(wxWindow* parent);

    void initDialog() override;
    bool validateSelection() override;
    wxListBox* createTransitionList(wxWindow* parent, wxWindowID id) override;
};

// The set from which random transitions are drawn.
class CSelectRandomTransitionsDialog : public CSelectTransitionsDialogBase {
public:
    explicit CSelectRandomTransitionsDialog(wxWindow* parent);

    bool validateSelection() override;
    wxListBox* createTransitionList(wxWindow* parent, wxWindowID id) override;

    // Runs the dialog over the set (every row checked when it is empty); on
    // OK the set becomes the checked rows' items in row order and the
    // result is true, otherwise the set stays as it was.
    bool selectTransitions(std::vector<orvo::P<CAnimationItem>>& transitions);

    // The base's list, made by createTransitionList as a check list.
    wxCheckListBox* getCheckList() const;
};

} // namespace halv
