/*
 * Builds the About box in two layers: the base constructor creates the controls and sizers with
 * placeholder texts, and the derived one sets the width, fills the header and adds the first two
 * credits rows. The caller appends the FFmpeg notice with setCreditsText and then calls showModal,
 * which adds the day's greeting last. Texts, links and pictures all end in rowAdded, which grows
 * the scrollable area, so rows appear in the order of the calls. The date source is one variable
 * shared by all dialogs.
 */
#include "common/dialog/wx/AboutDialog.h"

#include "common/dialog/wx/BuiltinPictures.h"
#include "common/dialog/wx/SkinManager.h"
#include "halv/DialogKeys.h"
#include "wxutil/LocaleManager.h"
#include "wxutil/StringLocalizer.h"

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#ifndef VELMORA_MAKER_URL
#error "VELMORA_MAKER_URL must be defined by the build"
#endif

namespace common::dialog::wx {

namespace {

const char* const kMakerName = "Corvanta";
// The build has to define the macro, but may leave it empty; addLinkRow then creates no link
// control for the row.
const char* const kMakerAddress = VELMORA_MAKER_URL;
const char* const kToolkitAddress = "https://www.wxwidgets.org";
const char* const kFfmpegAddress = "https://ffmpeg.org";

// Serves as the default for a localised text. A translation must spell both placeholders exactly
// like this, or the values are not inserted; their order and number are free.
const char* const kFfmpegNotice =
    "%APPNAME% uses parts of the FFmpeg libraries (libavcodec, libavformat, libavutil, libswscale, "
    "libswresample), copyright the FFmpeg developers. The FFmpeg build it is linked with is licensed under "
    "the %LICENSE%, as the library itself reports. The source code and the licence texts are available from "
    "the FFmpeg project.";

// Room a header line has inside the header panel: the column's and the
// line's borders.
constexpr int kHeaderLineInset = 20;
// Room the credits rows leave for the scroll bar and their borders.
constexpr int kCreditsInset = 25;
// The border around every credits row.
constexpr int kRowBorder = 5;

MonthDay systemToday()
{
    const wxDateTime now = wxDateTime::Now();
    // wxDateTime counts months from 0, so August arrives as 7 and becomes 8, the numbering the
    // greeting table uses.
    return {static_cast<int>(now.GetMonth()) + 1, static_cast<int>(now.GetDay())};
}

// Null stands for the system clock. There is no lock around it, in keeping with GUI thread use.
TodayQuery todayQuery = nullptr;

const wxString& translate(const char* text)
{
    return *halv::localeManager()->translate(text, nullptr);
}

wxString localized(const char* key, const char* defaultText)
{
    return wxutil::localizeToWxString(orvo::String(key), orvo::String(defaultText));
}

// Every placeholder in one pass: inserted values are never searched again.
wxString replacePlaceholders(const wxString& text, const std::vector<std::pair<wxString, wxString>>& values)
{
    // Example: in "%APPNAME% a %LICENSE%" the first round finds the name at 0 and the licence at
    // 12, inserts the name and moves to 9. The second copies " a ", inserts the licence and moves
    // to 21, the end. Placeholders must not be empty, because an empty one would match without
    // advancing the position.
    wxString result;
    size_t position = 0;
    while (position < text.size()) {
        size_t found = wxString::npos;
        const std::pair<wxString, wxString>* match = nullptr;
        for (const auto& value : values) {
            const size_t at = text.find(value.first, position);
            // The leftmost placeholder wins whatever the list order; on a tie the earlier entry
            // stays. A missing placeholder yields npos, which is not below the initial npos and so
            // is no match.
            if (at < found) {
                found = at;
                match = &value;
            }
        }
        if (!match)
            break;
        result += text.substr(position, found - position);
        result += match->second;
        position = found + match->first.size();
    }
    if (position < text.size())
        result += text.substr(position);
    return result;
}

} // namespace

TodayQuery setAboutDialogToday(TodayQuery query)
{
    // The previous value is handed back as it was, null included, so passing it in again restores
    // the earlier state exactly.
    const TodayQuery previous = todayQuery;
    todayQuery = query;
    return previous;
}

wxString ffmpegLicense()
{
    // Asked of the library at run time because the licence depends on the options FFmpeg was built
    // with. The text stays the library's own; only a copy is returned.
    const char* license = avcodec_license();
    return license ? wxString::FromUTF8(license) : wxString();
}

// wx refuses alignment flags that a box sizer ignores (the alignment along
// its own direction, and across it beside wxEXPAND); those are left out.
CAboutDialogBase::CAboutDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    auto* main = new wxBoxSizer(wxVERTICAL);

    m_logo = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap);
    main->Add(m_logo, 0, wxEXPAND, 5);

    m_headerPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* headerRow = new wxBoxSizer(wxHORIZONTAL);
    m_headerPicture = new wxStaticBitmap(m_headerPanel, wxID_ANY, wxNullBitmap);
    headerRow->Add(m_headerPicture, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // This stretching spacer and its twin after the text line share the spare height, which keeps
    // the two lines vertically centred.
    column->Add(0, 0, 1, wxEXPAND, 5);
    m_nameLine = new wxStaticText(m_headerPanel, wxID_ANY, translate("MyLabelMyLabelMyLabelMyLabel"));
    m_nameLine->Wrap(-1);
    m_nameLine->SetFont(wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    column->Add(m_nameLine, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_textLine = new wxStaticText(m_headerPanel, wxID_ANY, translate("MyLabel"));
    m_textLine->Wrap(-1);
    column->Add(m_textLine, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    column->Add(0, 0, 1, wxEXPAND, 5);
    headerRow->Add(column, 1, wxEXPAND | wxALL, 5);
    m_headerPanel->SetSizer(headerRow);
    m_headerPanel->Layout();
    headerRow->Fit(m_headerPanel);
    main->Add(m_headerPanel, 0, wxEXPAND | wxALL, 5);

    m_upperSeparator = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    main->Add(m_upperSeparator, 0, wxEXPAND | wxALL, 0);

    m_creditsArea =
        new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    // A scrolled window with a scroll rate of 0 does not scroll, so the rate is needed for rows
    // beyond the visible part.
    m_creditsArea->SetScrollRate(5, 5);
    // The row methods fetch this sizer through GetSizer and add to it unchecked, so it must be in
    // place before the first row.
    m_creditsArea->SetSizer(new wxBoxSizer(wxVERTICAL));
    // The only item here with a proportion above 0: it takes all spare height, while the logo,
    // header and bottom panel keep their minimum.
    main->Add(m_creditsArea, 1, wxEXPAND | wxALL, 5);

    m_lowerSeparator = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    main->Add(m_lowerSeparator, 0, wxEXPAND, 5);

    m_bottomPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* bottomRow = new wxBoxSizer(wxHORIZONTAL);
    m_bottomPicture = new wxStaticBitmap(m_bottomPanel, wxID_ANY, wxNullBitmap);
    bottomRow->Add(m_bottomPicture, 0, wxALL, 5);
    bottomRow->Add(0, 0, 1, wxEXPAND, 5);
    m_closeButton = new wxButton(m_bottomPanel, wxID_ANY, translate("&Close"));
    bottomRow->Add(m_closeButton, 0, wxALL, 5);
    m_bottomPanel->SetSizer(bottomRow);
    m_bottomPanel->Layout();
    bottomRow->Fit(m_bottomPanel);
    main->Add(m_bottomPanel, 0, wxEXPAND, 5);

    SetSizer(main);
    Layout();
    // OnClose is virtual, so the pointer to the base member still reaches the override in
    // CAboutDialog.
    m_closeButton->Bind(wxEVT_BUTTON, &CAboutDialogBase::OnClose, this);
    halv::closeOnEscape(this, m_closeButton);
}

CAboutDialogBase::~CAboutDialogBase()
{
    // The button still exists here, since child windows are destroyed later, by the wxDialog part
    // of the destruction.
    m_closeButton->Unbind(wxEVT_BUTTON, &CAboutDialogBase::OnClose, this);
}

CAboutDialog::CAboutDialog(wxWindow* parent, const wxBitmap& logo, const wxString& legalNotice,
                           const wxString& productName, const wxString& version)
    : CAboutDialogBase(parent, wxID_ANY, translate("About"), wxDefaultPosition, wxSize(499, 347),
                       wxDEFAULT_DIALOG_STYLE)
{
    m_logo->SetBitmap(logo);
    m_creditsBottom = 0;
    // Without a logo the sizers decide the width.
    const int width = logo.IsOk() ? logo.GetWidth() : GetSizer()->GetMinSize().x;
    // The width must be settled before anything is wrapped: the header lines below and the later
    // credits texts break at the width their windows have at that moment.
    SetSize(width, GetSize().y);
    Layout();

    // A panel 400 pixels wide gives lines of 380. The lower bound of 1 matters because Wrap takes
    // a negative width as a request not to wrap.
    const int headerWidth = std::max(1, m_headerPanel->GetSize().x - kHeaderLineInset);
    m_headerPicture->Hide();
    m_textLine->SetLabel(legalNotice);
    // Wrap breaks the label that is set at the time, so it has to follow SetLabel; a later label
    // change needs a new Wrap.
    m_textLine->Wrap(headerWidth);
    m_nameLine->SetLabel(wxString::Format("%s, v%s", productName, version));
    m_nameLine->Wrap(headerWidth);
    m_headerPanel->Layout();

    SetTitle(localized("common.dialog.wx.about.title", "About"));
    m_closeButton->SetLabel(localized("common.dialog.wx.close", "Close"));

    addLinkRow(kMakerName, kMakerAddress);
    addToolkitCredit();
}

// EndModal is valid only during a modal run. A dialog shown modelessly is hidden but not
// destroyed, so it stays with its owner. Both ways give wxID_OK, and the event is not skipped.
void CAboutDialog::OnClose(wxCommandEvent&)
{
    if (IsModal()) {
        EndModal(wxID_OK);
    } else {
        SetReturnCode(wxID_OK);
        Hide();
    }
}

// Appends to the rows already there, so a second call would show the notice and its link twice.
void CAboutDialog::setCreditsText(const wxString& applicationName)
{
    const wxString text = localized("common.dialog.wx.CAboutDialog.AboutFfmpeg", kFfmpegNotice);
    addText(replacePlaceholders(text, {{"%LICENSE%", ffmpegLicense()}, {"%APPNAME%", applicationName}}));
    addLinkRow("ffmpeg", kFfmpegAddress);
}

void CAboutDialog::addToolkitCredit()
{
    addLinkRow("wxWidgets", kToolkitAddress);
}

// Each call adds the greeting anew, so on a greeting day a second run of the same object would
// show the picture twice.
int CAboutDialog::showModal()
{
    Layout();
    addDateGreeting();
    CentreOnParent(wxBOTH);
    return ShowModal();
}

void CAboutDialog::rowAdded(wxWindow* lastControl)
{
    // Room for the new row first: a box sizer given less than its minimum
    // squeezes its last rows to nothing.
    m_creditsArea->FitInside();
    // The position and size read next are valid only after this layout; before it, the new control
    // has not been placed.
    m_creditsArea->Layout();
    // A control at y 100 with height 20 gives 120, and the virtual height below becomes 125 with
    // the row border.
    m_creditsBottom = lastControl->GetPosition().y + lastControl->GetSize().y;
    // The row's own border below it stays inside: a shorter area would
    // squeeze the row (and wx sizes it so at every resize anyway).
    m_creditsArea->SetVirtualSize(m_creditsArea->GetVirtualSize().x - kCreditsInset,
                                  m_creditsBottom + kRowBorder);
}

void CAboutDialog::addText(const wxString& text)
{
    auto* label = new wxStaticText(m_creditsArea, wxID_ANY, text);
    // Wrapped before it joins the sizer, so the row's minimum height covers all its lines. An area
    // 300 pixels wide gives lines of 275.
    label->Wrap(std::max(1, m_creditsArea->GetSize().x - kCreditsInset));
    m_creditsArea->GetSizer()->Add(label, 0, wxEXPAND | wxALL, kRowBorder);
    rowAdded(label);
}

void CAboutDialog::addLinkRow(const wxString& text, const wxString& address)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(m_creditsArea, wxID_ANY, text);
    row->Add(label, 0, wxEXPAND | wxRIGHT, 5);
    wxWindow* last = label;
    // wxHyperlinkCtrl does not accept an empty label together with an empty address, and here the
    // address serves as both.
    if (!address.empty()) {
        auto* link = new wxHyperlinkCtrl(m_creditsArea, wxID_ANY, address, address, wxDefaultPosition,
                                         wxDefaultSize, wxHL_DEFAULT_STYLE);
        row->Add(link, 0, 0, 0);
        last = link;
    }
    m_creditsArea->GetSizer()->Add(row, 0, wxEXPAND | wxALL, kRowBorder);
    rowAdded(last);
}

void CAboutDialog::addBitmap(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return;
    auto* picture = new wxStaticBitmap(m_creditsArea, wxID_ANY, bitmap);
    m_creditsArea->GetSizer()->Add(picture, 0, wxEXPAND | wxALL, kRowBorder);
    rowAdded(picture);
}

void CAboutDialog::addDateGreeting()
{
    struct Greeting {
        int month;
        int day;
        BuiltinPictureId picture;
    };
    // The dates must differ from each other, since the search stops at the first match.
    static constexpr Greeting kGreetings[] = {
        {1, 2, BuiltinPictureId::kGreeting0102},
        {2, 16, BuiltinPictureId::kGreeting0216},
        {3, 9, BuiltinPictureId::kGreeting0309},
        {8, 28, BuiltinPictureId::kGreeting0828},
    };
    // The date is taken once, so month and day belong to the same moment even around midnight.
    const MonthDay today = todayQuery ? todayQuery() : systemToday();
    for (const Greeting& greeting : kGreetings) {
        if (greeting.month != today.month || greeting.day != today.day)
            continue;
        const BuiltinPicture picture = builtinPicture(greeting.picture);
        // The loaded bitmap is owned here and freed on return; the picture control keeps its own
        // reference-counted wxBitmap.
        const std::unique_ptr<wxBitmap> bitmap(
            loadDialogBitmap(picture.width, picture.height, 0, picture.pixels));
        if (bitmap && bitmap->IsOk())
            addBitmap(*bitmap);
        // Ends the search even when the picture could not be loaded; the dialog then simply shows
        // no greeting.
        return;
    }
}

} // namespace common::dialog::wx
