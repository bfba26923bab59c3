/*
 * Builds three pages of the credits wizard, where the user picks the position, type and
 * background, and carries the choices to and from a shared result object. Each constructor loads
 * its controls from the window resources and looks them up by name; loadFromResult fills them and
 * storeToResult writes the choice back. On the background page a new style, a browsed picture or a
 * picked colour runs updatePreview, which takes a bitmap from getBackgroundPicture and lays sample
 * text over it. That page also keeps a copy of the last loaded result, whose type decides the
 * following page, so GetNext needs a load first.
 */
#include "halv/CreditsWizardPages.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "graphics/components/FadeTransitionController.h"
#include "graphics/components/View.h"
#include "halv/ClickableStaticBitmap.h"
#include "halv/CreditsWizardResult.h"
#include "halv/DialogResources.h"
#include "halv/HalvernApp.h"
#include "halv/ShowFrameRendering.h"
#include "halv/SkinManager.h"
#include "halv/VantelHandler.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

namespace halv::creditswizard {

using projectdialogs::control;
using projectdialogs::localized;
using projectdialogs::skinBitmap;

namespace {

// Widest caption line in pixels; Wrap breaks longer text by putting line breaks into the label.
constexpr int kTextWrap = 200;

// The index in this list is the style's number. getSelectedKind returns it, loadFromResult indexes
// the radios with the CCreditsWizardResult constants, and the constructor's bindEnable calls use 0
// to 3 directly. Reordering the names alone would tie styles to the wrong radios.
const char* const kKindNames[4] = {"UseBackgroundImageRadioButton", "UseColorBackgroundRadioButton",
                                   "UseGradientBackgroundButton", "TransparentRadioButton"};

void wrap(wxWindow* page, const char* name)
{
    control<wxStaticText>(page, name)->Wrap(kTextWrap);
}

// Checks one radio of a pair and clears the other.
void check(wxRadioButton* on, wxRadioButton* off)
{
    // Both are set explicitly, so one of the two ends up checked even if the radios do not form a
    // native group.
    on->SetValue(true);
    off->SetValue(false);
}

} // namespace

CSelectPositionPage::CSelectPositionPage(common::dialog::wx::CWizard* wizard)
    : CXrcHelpWizardPage(wizard, "halv.CCreditsWizard.SelectPosition", "halv_CCreditsWizard_CSelectTypePage")
{
    // The resources create the pictures by this class's name.
    CClickableStaticBitmap::registered();
    if (!initControls(localized("halv.CCreditsWizard.SelectPosition.firsttitle", "Select position"),
                      localized("halv.CCreditsWizard.SelectPosition.seconddtitle",
                                "Please select one of the positions for your credits."),
                      skinBitmap("32x32_creditswizard_selectposition.png"))) {
        projectdialogs::missingResource(getPageText());
    }
    m_start = control<wxRadioButton>(this, "StartRadioButton");
    m_end = control<wxRadioButton>(this, "EndRadioButton");
    wrap(this, "StartPageText");
    wrap(this, "EndPageText");
    control<wxStaticBitmap>(this, "StartBitmap")->SetBitmap(skinBitmap("credits_beginning.png"));
    control<wxStaticBitmap>(this, "EndBitmap")->SetBitmap(skinBitmap("credits_ending.png"));
    // A click on a picture arrives as a button event with the picture's resource id and is handled
    // on the page, so the picture acts as a larger target for its radio.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { select(false); }, XRCID("StartBitmap"));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { select(true); }, XRCID("EndBitmap"));
}

// Shared by the picture clicks and loadFromResult, so either way the two radios end up opposite.
void CSelectPositionPage::select(bool end)
{
    end ? check(m_end, m_start) : check(m_start, m_end);
}

void CSelectPositionPage::storeToResult(CCreditsWizardResult* result)
{
    result->setPosition(m_end->GetValue() ? CCreditsWizardResult::kEnd : CCreditsWizardResult::kBegin);
}

void CSelectPositionPage::loadFromResult(CCreditsWizardResult* result)
{
    // A position that is neither of the two values leaves the radios as they are.
    if (result->getPosition() == CCreditsWizardResult::kBegin) {
        select(false);
    } else if (result->getPosition() == CCreditsWizardResult::kEnd) {
        select(true);
    }
}

bool CSelectPositionPage::isEndSelected() const
{
    return !m_start->GetValue();
}

CSelectTypePage::CSelectTypePage(common::dialog::wx::CWizard* wizard)
    : CXrcHelpWizardPage(wizard, "halv.CCreditsWizard.SelectType", "halv_CCreditsWizard_CSelectTypePage")
{
    CClickableStaticBitmap::registered();
    if (!initControls(localized("halv.CCreditsWizard.CSelectTypePage.firsttitle", "Select type"),
                      localized("halv.CCreditsWizard.CSelectTypePage.seconddtitle",
                                "Please select one of the types for your credits."),
                      skinBitmap("32x32_creditswizard_selecttype.png"))) {
        projectdialogs::missingResource(getPageText());
    }
    m_scrolling = control<wxRadioButton>(this, "ScrollingPageRadioButton");
    m_fading = control<wxRadioButton>(this, "FadingPagesRadioButton");
    wrap(this, "ScrollingPageText");
    wrap(this, "FadingPageText");
    control<wxStaticBitmap>(this, "ScrollingPageBitmap")->SetBitmap(skinBitmap("credits_scrolling.png"));
    control<wxStaticBitmap>(this, "FadingPagesBitmap")->SetBitmap(skinBitmap("credits_fading.png"));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { select(false); }, XRCID("ScrollingPageBitmap"));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { select(true); }, XRCID("FadingPagesBitmap"));
}

void CSelectTypePage::select(bool fading)
{
    fading ? check(m_fading, m_scrolling) : check(m_scrolling, m_fading);
}

void CSelectTypePage::storeToResult(CCreditsWizardResult* result)
{
    // The scrolling radio alone decides; anything else is stored as fading.
    result->setType(m_scrolling->GetValue() ? CCreditsWizardResult::kScrolling
                                            : CCreditsWizardResult::kFading);
}

void CSelectTypePage::loadFromResult(CCreditsWizardResult* result)
{
    // Each radio is compared on its own, so a type that is neither value would clear both.
    m_scrolling->SetValue(result->getType() == CCreditsWizardResult::kScrolling);
    m_fading->SetValue(result->getType() == CCreditsWizardResult::kFading);
}

CSelectBackgroundPage::CSelectBackgroundPage(common::dialog::wx::CWizard* wizard)
    : CXrcHelpWizardPage(wizard, "halv.CCreditsWizard.SelectBackground",
                         "halv_CCreditsWizard_CSelectBackgroundPage"),
      m_colour(*wxBLACK)
{
    if (!initControls(localized("halv.CCreditsWizard.CSelectBackgroundPage.firsttitle", "Select background"),
                      localized("halv.CCreditsWizard.CSelectBackgroundPage.seconddtitle",
                                "Please select the background style you prefer for your credits."),
                      skinBitmap("32x32_creditswizard_selectbackground.png"))) {
        projectdialogs::missingResource(getPageText());
    }
    for (int kind = 0; kind < 4; ++kind) {
        // The radios are kept by style number, so m_kinds[1] is the single colour and m_kinds[3]
        // the transparent style.
        m_kinds[kind] = control<wxRadioButton>(this, kKindNames[kind]);
        // Bound by id on the page, so a user's click and the event that loadFromResult posts both
        // end in onKindSelected.
        Bind(wxEVT_RADIOBUTTON, &CSelectBackgroundPage::onKindSelected, this, m_kinds[kind]->GetId());
    }
    m_fileText = control<wxTextCtrl>(this, "ImageFileTextCtrl");
    m_fade = control<wxCheckBox>(this, "FadeCreditsInOutCheckBox");

    // Ties a control's enabled state to one radio, re-evaluated whenever wxWidgets sends UI
    // updates, so no handler has to switch controls by hand. With kind 0 and checked true the file
    // field is usable only while the image radio is on; with kind 3 and checked false the fade box
    // is usable for every style but transparent.
    const auto bindEnable = [this](const char* name, int kind, bool checked) {
        const int id = control<wxWindow>(this, name)->GetId();
        Bind(
            wxEVT_UPDATE_UI,
            [this, kind, checked](wxUpdateUIEvent& event) {
                event.Enable(m_kinds[kind]->GetValue() == checked);
            },
            id);
    };
    bindEnable("ImageFileTextCtrl", 0, true);
    bindEnable("BrowseBackgroundImageButton", 0, true);
    bindEnable("SelectColorButton", 1, true);
    bindEnable("SelectGradientColorButton", 2, true);
    bindEnable("SelectGradientButton", 2, true);
    bindEnable("FadeCreditsInOutCheckBox", 3, false);
    Bind(wxEVT_BUTTON, &CSelectBackgroundPage::onBrowse, this,
         control<wxButton>(this, "BrowseBackgroundImageButton")->GetId());
    Bind(wxEVT_BUTTON, &CSelectBackgroundPage::onSelectColour, this,
         control<wxButton>(this, "SelectColorButton")->GetId());
    Bind(wxEVT_BUTTON, &CSelectBackgroundPage::onSelectColour, this,
         control<wxButton>(this, "SelectGradientColorButton")->GetId());
    // "SelectGradientButton" has no action.

    wxPanel* panel = control<wxPanel>(this, "PreviewPanel");
    // A sizer that came with the resources is kept; otherwise the panel gets one and owns it.
    if (!panel->GetSizer()) {
        panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    // The panel is the parent and deletes the view with itself, so m_preview needs no delete.
    m_preview = new graphics::components::CView(panel, wxID_ANY);
    m_preview->SetMinSize(wxSize(320, 180));
    m_preview->setUnitMode(graphics::CPaintContext::kUnitModeCredits);
    const orvo::P<CSkinManager>& skin = getSkinManager();
    // This gradient stays visible for the transparent style, for which getBackgroundPicture
    // returns no picture to cover it.
    m_preview->setBackground(graphics::CGradient(skin->getColour(kSkinEditorGradientFrom),
                                                 skin->getColour(kSkinEditorGradientTo), 1));
    panel->GetSizer()->Add(m_preview, 1, wxEXPAND);
    panel->Layout();
    // Has to come last: it reads the radios, the chosen file and colour, and the view created
    // above.
    updatePreview();
}

CSelectBackgroundPage::~CSelectBackgroundPage() = default;

std::int32_t CSelectBackgroundPage::getSelectedKind() const
{
    // Only the first three radios are asked. If none of them is on, the answer is transparent,
    // which also covers the case where no radio is checked at all.
    for (int kind = 0; kind < 3; ++kind) {
        if (m_kinds[kind]->GetValue()) {
            return kind;
        }
    }
    return CCreditsWizardResult::kTransparent;
}

void CSelectBackgroundPage::onKindSelected(wxCommandEvent& event)
{
    // One radio group: checking the source clears the others.
    for (wxRadioButton* radio : m_kinds) {
        // After a user's click the radio is already on and this changes nothing. For the event
        // posted by loadFromResult this is the step that puts the loaded style into effect.
        if (radio == event.GetEventObject()) {
            radio->SetValue(true);
        }
    }
    updatePreview();
}

bool CSelectBackgroundPage::validate()
{
    // Only the image style depends on a file, so the other styles pass without a look at the text
    // field.
    if (getSelectedKind() != CCreditsWizardResult::kImage) {
        return true;
    }
    // The field is checked rather than m_pictureFile, because a path can be typed without going
    // through onBrowse.
    const wxFileName typed(m_fileText->GetValue());
    if (!m_fileText->GetValue().empty() && typed.IsOk() && typed.FileExists()) {
        // What was validated is what the description and the preview get.
        if (typed.GetFullPath() != m_pictureFile.GetFullPath()) {
            m_pictureFile = typed;
            updatePreview();
        }
        return true;
    }
    wxMessageBox(localized("halv.CCreditsWizard.CSelectBackgroundPage.imagefilenotfound.message",
                           "Please select a valid background image."),
                 localized("halv.CCreditsWizard.CSelectBackgroundPage.imagefilenotfound.caption",
                           "Could not open image file"),
                 wxOK | wxICON_ERROR, this);
    return false;
}

void CSelectBackgroundPage::storeToResult(CCreditsWizardResult* result)
{
    // Stored for every style, including transparent, where the box is disabled but keeps its
    // value.
    result->setFadeInOut(m_fade->GetValue());
    switch (getSelectedKind()) {
    case CCreditsWizardResult::kImage:
        result->setBackgroundImage(m_pictureFile);
        break;
    case CCreditsWizardResult::kSingleColour:
        result->setBackgroundColour(m_colour);
        break;
    case CCreditsWizardResult::kGradient:
        // The gradient uses the same m_colour and m_pictureFile as the other two styles, so a
        // colour picked for one style carries over when the user switches to the other.
        result->setBackgroundGradient(m_colour, m_pictureFile);
        break;
    default:
        result->setBackgroundTransparent();
        break;
    }
}

void CSelectBackgroundPage::loadFromResult(CCreditsWizardResult* result)
{
    // Cleared first, so only the image style leaves a path in the field. ChangeValue, unlike
    // SetValue, sends no text event.
    m_fileText->ChangeValue(wxString());
    m_fade->SetValue(result->isFadeInOut());
    // A copy, so a later change to the caller's result does not move GetNext to another page until
    // the next load.
    m_loaded = CCreditsWizardResult::clone(*result);
    int kind = CCreditsWizardResult::kTransparent;
    switch (result->getBackgroundType()) {
    case CCreditsWizardResult::kImage:
        m_pictureFile = result->getBackgroundImage();
        m_fileText->ChangeValue(m_pictureFile.GetFullPath());
        kind = CCreditsWizardResult::kImage;
        break;
    case CCreditsWizardResult::kSingleColour:
        m_colour = result->getColour();
        kind = CCreditsWizardResult::kSingleColour;
        break;
    case CCreditsWizardResult::kGradient:
        m_colour = result->getColour();
        m_pictureFile = result->getBackgroundImage();
        kind = CCreditsWizardResult::kGradient;
        break;
    default:
        break;
    }
    wxCommandEvent selected(wxEVT_RADIOBUTTON, m_kinds[kind]->GetId());
    selected.SetEventObject(m_kinds[kind]);
    selected.SetInt(1);
    // The event is queued, not handled here. The radio and the preview follow when the event loop
    // delivers it to onKindSelected; until then getSelectedKind still gives the earlier style.
    wxPostEvent(this, selected);
}

void CSelectBackgroundPage::setNextPage(std::int32_t type, wxWizardPage* page)
{
    // A second call for the same type replaces the page set before.
    m_next[type] = page;
}

wxWizardPage* CSelectBackgroundPage::GetNext() const
{
    if (!m_loaded) {
        return nullptr;
    }
    // Searched with find, so an unregistered type adds no entry and gives null, which tells the
    // wxWizard that no page follows.
    const auto found = m_next.find(m_loaded->getType());
    return found == m_next.end() ? nullptr : found->second;
}

// Returns a bitmap that the page owns, or null when there is nothing to draw. The pointer holds
// only until a later call rebuilds that bitmap, so callers use it at once, as updatePreview does.
const wxBitmap* CSelectBackgroundPage::getBackgroundPicture(double aspect)
{
    const std::int32_t kind = getSelectedKind();
    if (kind == CCreditsWizardResult::kImage) {
        const wxString path = m_pictureFile.GetFullPath();
        // The same path reuses the bitmap made before, so a colour change or a return to this
        // style does not load the file again. A picture that could not be made is null and is
        // tried again on the next call.
        if (path == m_cachedPath && m_cachedPicture) {
            return m_cachedPicture.get();
        }
        // Emptied before the file is checked, so a missing file cannot leave the previous picture
        // cached.
        m_cachedPicture.reset();
        m_cachedPath.clear();
        if (path.empty() || !m_pictureFile.FileExists()) {
            return nullptr;
        }
        m_cachedPicture = createBackgroundBitmap(kind, aspect, path, m_colour);
        m_cachedPath = path;
        return m_cachedPicture.get();
    }
    if (kind == CCreditsWizardResult::kTransparent) {
        return nullptr;
    }
    // Colour and gradient are drawn anew on each call, since the colour and aspect may have
    // changed. They use m_picture, so the cached file picture survives a change of style.
    m_picture = createBackgroundBitmap(kind, aspect, m_pictureFile.GetFullPath(), m_colour);
    return m_picture.get();
}

void CSelectBackgroundPage::updatePreview()
{
    const orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    wxSize size = m_preview->GetClientSize();
    // Before the first layout the client size can be zero, which would divide by zero below; the
    // minimum size of 320 x 180 stands in for it.
    if (size.x <= 0 || size.y <= 0) {
        size = m_preview->GetMinSize();
    }
    // The page is 100 units wide and takes its height from the view's shape: 320 x 180 pixels give
    // 100 * 180 / 320 = 56.25 units.
    const graphics::CDoubleRect page(0, 0, 100, 100.0 * size.y / size.x);
    if (const wxBitmap* picture = getBackgroundPicture(double(size.x) / size.y)) {
        const orvo::P<graphics::CGraphicElement> element = graphics::CGraphicImage::create();
        orvo::checkedCast<graphics::CGraphicImage>(element.get())->setBitmap(*picture);
        element->setSize(graphics::CDoubleSize(page.width, page.height));
        element->setTopLeft(graphics::CDoublePoint(0, 0));
        // Without this flag the picture cannot be selected; the other flags stay as they were.
        element->setFlags(element->getFlags() & ~std::uint32_t(graphics::CGraphicBase::kFlagSelectable));
        document->addElement(element);
    }

    wxRichTextBuffer buffer;
    buffer.BeginAlignment(wxTEXT_ALIGNMENT_CENTRE);
    buffer.BeginTextColour(*wxWHITE);
    struct Line {
        const char* key;
        const char* english;
        int size;
    } const lines[] = {
        {"halv.CCreditsWizard.CSelectBackgroundPage.example.line1", "Director", 16},
        {"halv.CCreditsWizard.CSelectBackgroundPage.example.line2", "Comment", 10},
        {"halv.CCreditsWizard.CSelectBackgroundPage.example.line3", "Other detail", 10},
        {"halv.CCreditsWizard.CSelectBackgroundPage.example.line4", "Movieduration or date", 10},
    };
    // Each font is closed before the next begins, so the 16 of the first line does not reach the
    // lines at 10.
    for (const Line& line : lines) {
        buffer.BeginFont(wxFont(line.size, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
        buffer.AddParagraph(localized(line.key, line.english));
        buffer.EndFont();
    }
    buffer.EndTextColour();
    buffer.EndAlignment();
    const orvo::P<graphics::CGraphicElement> text = graphics::CGraphicText::create();
    orvo::checkedCast<graphics::CGraphicText>(text.get())->setRichTextBuffer(&buffer);
    text->setSize(graphics::CDoubleSize(100, 50));
    // Centred on the page: at a height of 56.25 the 50-unit box runs from 3.125 to 53.125.
    text->setCenter(50, page.height / 2);
    document->addElement(text);

    m_preview->setDocumentWithTransition(document.get(),
                                         graphics::components::makeFastFadeTransition().get());
    // Shows the page exactly, so its 100 units span the width of the view.
    m_preview->setVisibleDocumentRect(page);
}

void CSelectBackgroundPage::onBrowse(wxCommandEvent&)
{
    wxArrayString extensions;
    if (const orvo::P<CVantelHandler> handler = getApp()->getVantelHandler()) {
        std::int32_t defaults = 0;
        handler->getFileTypes(2, defaults, extensions);
    }
    wxString joined;
    for (const wxString& extension : extensions) {
        // Builds one pattern list and accepts extensions with or without a dot: ".jpg" and "png"
        // become "*.jpg;*.png". The wxString in the middle is needed because two plain C strings
        // cannot be added.
        joined +=
            (joined.empty() ? "" : ";") + wxString("*") + (extension.StartsWith(".") ? "" : ".") + extension;
    }
    const wxString filter =
        wxString::Format("%s |%s", localized("halv.filetypes.picture", "Image files"), joined);
    const wxArrayString chosen = getApp()->showOpenFileDialog(
        this, localized("halv.CCreditsWizard.CSelectBackgroundPage.openfiledialog", "Open image file"),
        joined, filter, false, 0, "brindeck");
    // An empty list means nothing was chosen; the field, file and preview stay as they are.
    if (chosen.empty()) {
        return;
    }
    // Field and file are set together, so validate finds them equal and does not rebuild the
    // preview.
    m_fileText->ChangeValue(chosen[0]);
    m_pictureFile = wxFileName(chosen[0]);
    updatePreview();
}

// Serves both the single colour button and the gradient colour button, since the two styles share
// m_colour.
void CSelectBackgroundPage::onSelectColour(wxCommandEvent&)
{
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(m_colour);
    auto* dialog = new wxColourDialog(this, &data);
    if (dialog->ShowModal() == wxID_OK) {
        // Read before Destroy and only after OK, so a cancelled dialog leaves the colour and
        // preview alone.
        m_colour = dialog->GetColourData().GetColour();
        updatePreview();
    }
    dialog->Destroy();
}

} // namespace halv::creditswizard
