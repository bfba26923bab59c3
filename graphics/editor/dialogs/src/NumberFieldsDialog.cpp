/*
 * Implements the common part of dialogs that consist of a header, rows of label, number field and
 * unit, and the buttons OK, Abort and Help. The constructor loads the layout from an XRC resource
 * and looks up the controls; a derived constructor must then call setUp to supply texts, help and
 * the final size. Pressing OK leads to Validate, which keeps the dialog open while a field is
 * unreadable, and derived classes use the same readNumber to fetch the values.
 */
#include "graphics/components/NumberFieldsDialog.h"

#include "graphics/WXError.h"
#include "graphics/components/DialogRunner.h"
#include "orvo/Exceptions.h"
#include "orvo/NumberConversion.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <cmath>

namespace graphics::components {

namespace {

constexpr double kLargestNumber = 99999;

template <class T> T* findControl(wxWindow* dialog, const char* name)
{
    // The cast yields null both for a missing control and for one of another class, so either
    // mismatch with the resource throws here and not at a later use of the pointer.
    auto* control = dynamic_cast<T*>(dialog->FindWindow(XRCID(name)));
    if (!control) {
        throw wxutil::CWXError(wxString("CNumberFieldsDialogBase: the resource has no control ") + name);
    }
    return control;
}

} // namespace

CNumberFieldsDialogBase::CNumberFieldsDialogBase(wxWindow* parent, const char* resourceName,
                                                 const wxSize& size)
{
    if (!wxXmlResource::Get()->LoadDialog(this, parent, resourceName)) {
        throw wxutil::CWXError(wxString("CNumberFieldsDialogBase: no dialog ") + resourceName +
                               " in the resources");
    }
    m_pHeaderLabel = findControl<wxStaticText>(this, "m_pHeaderLabel");
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        // Control names in the resource count from 1: index 0 belongs to m_pLabel1, m_pEdit1 and
        // m_pUnit1.
        const std::string row = std::to_string(i + 1);
        m_labels[i] = findControl<wxStaticText>(this, ("m_pLabel" + row).c_str());
        m_edits[i] = findControl<wxTextCtrl>(this, ("m_pEdit" + row).c_str());
        m_units[i] = findControl<wxStaticText>(this, ("m_pUnit" + row).c_str());
    }
    m_pHelpButton = findControl<wxButton>(this, "m_pHelpButton");
    m_pOKButton = findControl<wxButton>(this, "wxID_OK");
    m_pAbortButton = findControl<wxButton>(this, "wxID_CANCEL");
    m_pHelpButton->Bind(wxEVT_BUTTON, &CNumberFieldsDialogBase::onHelpClick, this);
    m_resourceSize = size;
    SetInitialSize(size);
}

CNumberFieldsDialogBase::~CNumberFieldsDialogBase()
{
    if (m_pHelpButton) {
        m_pHelpButton->Unbind(wxEVT_BUTTON, &CNumberFieldsDialogBase::onHelpClick, this);
    }
}

void CNumberFieldsDialogBase::onHelp(wxCommandEvent& event)
{
    // By default the click is passed on to other handlers; the derived dialogs override this to
    // show their help topic.
    event.Skip();
}

void CNumberFieldsDialogBase::setUp(IHelpHandler* helpHandler, const Texts& texts)
{
    m_helpHandler = helpHandler;
    m_helpTopic = texts.helpTopic;
    SetTitle(wxutil::localizeToWxString(texts.titleKey, texts.title));
    m_pHeaderLabel->SetLabel(wxutil::localizeToWxString(texts.headerKey, texts.header));
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        m_labels[i]->SetLabel(wxutil::localizeToWxString(texts.rowKeys[i], texts.rows[i]));
        m_units[i]->SetLabel(wxString());
    }
    m_pOKButton->SetLabel(wxutil::localizeToWxString(texts.okKey, "OK"));
    m_pAbortButton->SetLabel(wxutil::localizeToWxString(texts.abortKey, "Abort"));
    m_pHelpButton->SetLabel(wxutil::localizeToWxString(texts.helpKey, "Help"));
    m_pHelpButton->Show(m_helpHandler.get() != nullptr);
    // Without a help handler the button is hidden and F1 is not bound either. Each call with a
    // handler adds another menu binding, so setUp is meant to run once per dialog.
    if (m_helpHandler) {
        wxAcceleratorEntry f1(wxACCEL_NORMAL, WXK_F1, m_pHelpButton->GetId());
        SetAcceleratorTable(wxAcceleratorTable(1, &f1));
        // The accelerator arrives as a menu command: a click on Help.
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent&) {
                wxCommandEvent click(wxEVT_BUTTON, m_pHelpButton->GetId());
                click.SetEventObject(m_pHelpButton);
                m_pHelpButton->GetEventHandler()->ProcessEvent(click);
            },
            m_pHelpButton->GetId());
    }
    // The resource's size, or more where the toolkit's controls and the
    // texts need it.
    const wxSize fitting = GetSizer() ? GetSizer()->ComputeFittingWindowSize(this) : m_resourceSize;
    // Each dimension takes the larger value: a resource size of 347 x 203 and a fitting size of
    // 400 x 180 give 400 x 203.
    SetInitialSize(wxSize(std::max(m_resourceSize.x, fitting.x), std::max(m_resourceSize.y, fitting.y)));
    Layout();
}

void CNumberFieldsDialogBase::showHelp()
{
    if (m_helpHandler) {
        m_helpHandler->showHelpTopic(m_helpTopic);
    }
}

bool CNumberFieldsDialogBase::readNumber(const wxTextCtrl* field, double& value)
{
    wxString text = field->GetValue();
    const wxString separator = wxutil::getLocaleDecimalSeparator();
    // Both the locale's separator and a comma are turned into a point, so "12,5" and "12.5" give
    // 12.5 under any locale. Commas therefore never group thousands.
    if (separator != ".") {
        text.Replace(separator, ".");
    }
    text.Replace(",", ".");
    double parsed = 0;
    try {
        parsed = orvo::parseDouble(wxutil::fromWxString(text));
    } catch (const orvo::CException&) {
        return false;
    }
    // NaN would slip through both range comparisons, hence the explicit test for a finite number.
    // 0 and 99999 themselves are accepted. On failure value is left untouched, which callers rely
    // on to keep their old number.
    if (!std::isfinite(parsed) || parsed < 0 || parsed > kLargestNumber) {
        return false;
    }
    value = parsed;
    return true;
}

int CNumberFieldsDialogBase::findInvalidField() const
{
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        double value = 0;
        if (!readNumber(m_edits[i], value)) {
            return int(i);
        }
    }
    return -1;
}

bool CNumberFieldsDialogBase::Validate()
{
    const int invalid = findInvalidField();
    // The index is -1 when all fields are readable; 0 is a valid result and means the first row.
    if (invalid < 0) {
        return wxDialog::Validate();
    }
    wxTextCtrl* field = m_edits[std::size_t(invalid)];
    field->SetFocus();
    field->SelectAll();
    showMessage(this,
                wxutil::localizeToWxString("graphics.CMoveResizeDialog.InvalidValue",
                                           "Please enter a number from 0 to 99999."),
                GetTitle(), wxOK | wxICON_WARNING);
    // wxWidgets closes a dialog on OK only if validation succeeds, so the user returns to the
    // selected text of the first bad field.
    return false;
}

} // namespace graphics::components
