#include "halv/SelectTransitionsDialog.h"

#include "halv/DialogKeys.h"
#include "halv/HalvernApp.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"

#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace halv {

namespace {

constexpr int kIconSize = 48;

// The icon fitted into the list's square cells.
wxBitmap cellIcon(const wxBitmap* icon)
{
    wxImage image(kIconSize, kIconSize);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), kIconSize * kIconSize, 0);
    if (icon && icon->IsOk()) {
        wxImage source = icon->ConvertToImage();
        const double scale =
            std::min(double(kIconSize) / source.GetWidth(), double(kIconSize) / source.GetHeight());
        const int width = std::max(1, int(source.GetWidth() * scale));
        const int height = std::max(1, int(source.GetHeight() * scale));
        source.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
        if (!source.HasAlpha())
            source.InitAlpha();
        image.Paste(source, (kIconSize - width) / 2, (kIconSize - height) / 2, wxIMAGE_ALPHA_BLEND_COMPOSE);
    }
    return wxBitmap(image);
}

bool sameTransition(const orvo::P<CPluginItem>& a, const orvo::P<CPluginItem>& b)
{
    return a && b && a->getTextId() == b->getTextId();
}

} // namespace

CSelectTransitionsDialogBase::CSelectTransitionsDialogBase(wxWindow* parent, const wxString& title,
                                                           const orvo::P<CPluginManager>& catalogue)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(520, 440),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_catalogue(catalogue)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, wxID_ANY, "Please select a new transition from the list.");
    heading->SetName("SecondTextLabel");
    column->Add(heading, 0, wxALL, 10);
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_ICON | wxLC_SINGLE_SEL | wxLC_AUTOARRANGE | wxBORDER_SUNKEN);
    m_list->SetName("TransitionList");
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { EndModal(wxID_OK); });
    column->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizer(column);
    Layout();
}

CSelectTransitionsDialogBase::~CSelectTransitionsDialogBase() = default;

void CSelectTransitionsDialogBase::initDialog()
{
    if (!m_catalogue)
        m_catalogue = getApp()->getPluginManager();
    m_rows.clear();
    m_list->ClearAll();
    auto* icons = new wxImageList(kIconSize, kIconSize, true);
    if (m_catalogue) {
        for (int i = 0; i < m_catalogue->getAnimationCount(); ++i) {
            const orvo::P<CPluginItem> item = m_catalogue->getAnimation(i);
            if (!dynamic_cast<CAnimationItem*>(item.get()))
                continue;
            const int icon =
                icons->Add(cellIcon(item->getOpaqueIcon() ? item->getOpaqueIcon() : item->getIcon()));
            m_list->InsertItem(long(m_rows.size()), item->getName(), icon);
            m_rows.push_back(item);
        }
    }
    m_list->AssignImageList(icons, wxIMAGE_LIST_NORMAL);
    m_filled = true;
}

void CSelectTransitionsDialogBase::ensureFilled()
{
    if (!m_filled)
        initDialog();
}

orvo::P<CPluginItem> CSelectTransitionsDialogBase::getRowTransition(long row) const
{
    if (row < 0 || row >= long(m_rows.size()))
        return nullptr;
    return m_rows[std::size_t(row)];
}

orvo::P<CPluginItem> CSelectTransitionsDialogBase::selectTransition(const orvo::P<CPluginItem>& current)
{
    ensureFilled();
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        if (sameTransition(m_rows[row], current)) {
            m_list->SetItemState(long(row), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            m_list->EnsureVisible(long(row));
            break;
        }
    }
    centreOverParent(this);
    if (ShowModal() != wxID_OK)
        return current;
    const long selected = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const orvo::P<CPluginItem> chosen = getRowTransition(selected);
    return chosen ? chosen : current;
}

CSelectSingleTransitionsDialog::CSelectSingleTransitionsDialog(wxWindow* parent,
                                                               const orvo::P<CPluginManager>& catalogue)
    : CSelectTransitionsDialogBase(parent, "Select transition", catalogue)
{
}

} // namespace halv
