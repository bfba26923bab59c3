#pragma once

// The About box: the product logo, the product name with its version and
// the maker's legal notice, and a scrolling credits area with link rows (the
// maker, the GUI library, FFmpeg), the FFmpeg licence notice and, on four
// days of the year, a greeting picture. GUI thread.

#include <wx/dialog.h>

class wxButton;
class wxPanel;
class wxScrolledWindow;
class wxStaticBitmap;
class wxStaticLine;
class wxStaticText;

namespace common::dialog::wx {

// Layout only: builds the controls with placeholder texts; OnClose skips by
// default.
class CAboutDialogBase : public wxDialog {
public:
    CAboutDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style);
    ~CAboutDialogBase() override;

protected:
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

    wxStaticBitmap* m_logo = nullptr;
    wxPanel* m_headerPanel = nullptr;
    wxStaticBitmap* m_headerPicture = nullptr;
    wxStaticText* m_nameLine = nullptr;
    wxStaticText* m_textLine = nullptr;
    wxStaticLine* m_upperSeparator = nullptr;
    wxScrolledWindow* m_creditsArea = nullptr;
    wxStaticLine* m_lowerSeparator = nullptr;
    wxPanel* m_bottomPanel = nullptr;
    wxStaticBitmap* m_bottomPicture = nullptr;
    wxButton* m_closeButton = nullptr;
};

// Local date as month (1 to 12) and day of the month.
struct MonthDay {
    int month;
    int day;
};
// The date the greeting is chosen by (today by default). Returns the query
// replaced; null restores the default.
using TodayQuery = MonthDay (*)();
TodayQuery setAboutDialogToday(TodayQuery query);

// The licence the linked FFmpeg libraries report of themselves.
wxString ffmpegLicense();

class CAboutDialog : public CAboutDialogBase {
public:
    // The dialog takes the logo's width; the maker's and the toolkit's rows
    // are added. The maker's row links to the build's maker address, or
    // shows the name alone when the build has none.
    CAboutDialog(wxWindow* parent, const wxBitmap& logo, const wxString& legalNotice,
                 const wxString& productName, const wxString& version);

    // The FFmpeg notice for the application name (every "%APPNAME%" in the
    // text, one pass) with the library's licence, then the FFmpeg row.
    void setCreditsText(const wxString& applicationName);
    void addToolkitCredit();
    // Lays out, adds the day's greeting, centres on the parent, runs modally.
    int showModal();

    // Credits rows. Each lays the area out and makes its virtual size reach
    // down to the row's lower edge. A link row with an empty address shows
    // the text alone. A bitmap without data adds nothing.
    void addText(const wxString& text);
    void addLinkRow(const wxString& text, const wxString& address);
    void addBitmap(const wxBitmap& bitmap);
    // The greeting picture of the day, if today has one.
    void addDateGreeting();

    int getCreditsBottom() const { return m_creditsBottom; }
    wxScrolledWindow* getCreditsArea() const { return m_creditsArea; }
    wxStaticText* getNameLine() const { return m_nameLine; }
    wxStaticText* getTextLine() const { return m_textLine; }
    wxPanel* getHeaderPanel() const { return m_headerPanel; }
    wxStaticBitmap* getLogo() const { return m_logo; }
    wxButton* getCloseButton() const { return m_closeButton; }

protected:
    void OnClose(wxCommandEvent& event) override;

private:
    void rowAdded(wxWindow* lastControl);

    int m_creditsBottom = 0;
};

} // namespace common::dialog::wx
