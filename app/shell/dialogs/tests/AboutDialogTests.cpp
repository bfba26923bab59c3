/*
 * Checks the About dialog's header, credits, dated greeting, FFmpeg notice and scrolling on real
 * wx windows. The fixture installs two process-wide hooks: one answers with the global date, the
 * other returns default texts unless noticeOverride is set. A test sets these globals, builds a
 * dialog, fills its credits and then reads them through rows(). The rows are indexed by position:
 * maker, wxWidgets, FFmpeg notice, FFmpeg link and, on some days, a greeting picture.
 */
#include "common/dialog/wx/AboutDialog.h"

#include "orvo/Localize.h"
#include "testsupport/WxTesting.h"
#include "wxutil/StringLocalizer.h"
#include "wxutil/WxString.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>

#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using common::dialog::wx::CAboutDialog;
using common::dialog::wx::MonthDay;

// TearDown does not reset this date, so a test whose rows depend on it sets it first.
MonthDay today{8, 28};

MonthDay fixedToday()
{
    return today;
}

// Replaces the FFmpeg notice while a test runs.
wxString noticeOverride;

// Returning the default text keeps the expected strings in English whatever the locale. An empty
// override counts as none, so an empty notice cannot be simulated this way.
orvo::String localizeWithNotice(const orvo::String& key, const orvo::String& defaultText)
{
    if (wxutil::toWxString(key) == "common.dialog.wx.CAboutDialog.AboutFfmpeg" && !noticeOverride.empty())
        return wxutil::fromWxString(noticeOverride);
    return defaultText;
}

// The handlers run before this returns, so a caller can check the effect on the next line. The
// event object is set for handlers that ask which control sent the event.
void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// A row of the credits area as the test sees it.
struct Row {
    wxStaticText* text = nullptr;
    wxHyperlinkCtrl* link = nullptr;
    wxStaticBitmap* picture = nullptr;
};

// Gives one Row for each top-level item of the credits sizer. A nested sizer holds a text and
// perhaps a link side by side; any other item is a single window. What is not found stays null,
// and even an item without text, link or picture yields a Row, so the result's size equals the
// number of sizer items.
std::vector<Row> rows(CAboutDialog& dialog)
{
    std::vector<Row> result;
    for (wxSizerItem* item : dialog.getCreditsArea()->GetSizer()->GetChildren()) {
        Row row;
        if (item->IsSizer()) {
            for (wxSizerItem* part : item->GetSizer()->GetChildren()) {
                if (auto* text = dynamic_cast<wxStaticText*>(part->GetWindow()))
                    row.text = text;
                if (auto* link = dynamic_cast<wxHyperlinkCtrl*>(part->GetWindow()))
                    row.link = link;
            }
        } else {
            // Both casts look at the same window, so at most one of the two is set.
            row.text = dynamic_cast<wxStaticText*>(item->GetWindow());
            row.picture = dynamic_cast<wxStaticBitmap*>(item->GetWindow());
        }
        result.push_back(row);
    }
    return result;
}

// Measures in pixels with the control's own font, line by line, because a wrapped label contains
// newlines. An empty label gives 0.
int widestLine(wxStaticText* text)
{
    int widest = 0;
    wxStringTokenizer lines(text->GetLabel(), "\n");
    while (lines.HasMoreTokens())
        widest = std::max(widest, text->GetTextExtent(lines.GetNextToken()).x);
    return widest;
}

// Saves both hooks before a test and puts them back afterwards, so later tests in the process see
// the normal date and localizer.
class AboutDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousToday = common::dialog::wx::setAboutDialogToday(fixedToday);
        // The process localizer installs itself on first use: made first, so
        // that it is what comes back afterwards.
        wxutil::getStringLocalizer();
        m_previousLocalize = orvo::setLocalizeFunction(localizeWithNotice);
        m_logo = wxBitmap(VELMORA_DATA_DIR "/skins/default/aboutdialog.png", wxBITMAP_TYPE_PNG);
        // A failure here skips the test body, but TearDown still runs and restores the hooks set
        // above.
        ASSERT_TRUE(m_logo.IsOk());
    }
    void TearDown() override
    {
        common::dialog::wx::setAboutDialogToday(m_previousToday);
        orvo::setLocalizeFunction(m_previousLocalize);
        noticeOverride.clear();
    }

    // The dialog has no parent to delete it, so the caller ends with Destroy(). wx deletes
    // top-level windows late, once pending events are handled, which a plain delete would not
    // respect.
    CAboutDialog* makeDialog(const wxString& legalNotice = "(c) Corvanta. All rights reserved.")
    {
        return new CAboutDialog(nullptr, m_logo, legalNotice, "Corvanta Velmora", "1.4.2");
    }

    wxBitmap m_logo;
    common::dialog::wx::TodayQuery m_previousToday = nullptr;
    orvo::LocalizeFunction m_previousLocalize = nullptr;
};

TEST_F(AboutDialogTest, ShowsHeaderLinksNoticeAndTheGreetingOfTheDay)
{
    today = {8, 28};
    CAboutDialog* dialog = makeDialog();
    dialog->setCreditsText("Corvanta Velmora");
    // With a valid logo, the picture's width sets the dialog's width.
    EXPECT_EQ(dialog->GetSize().x, m_logo.GetWidth());
    EXPECT_EQ(dialog->GetTitle(), "About");
    EXPECT_EQ(dialog->getCloseButton()->GetLabel(), "Close");
    EXPECT_EQ(dialog->getNameLine()->GetLabel(), "Corvanta Velmora, v1.4.2");
    EXPECT_EQ(dialog->getTextLine()->GetLabel(), "(c) Corvanta. All rights reserved.");

    bool modal = false;
    // Queued before showModal(), which blocks, so this runs inside the modal loop. The click at
    // its end closes the dialog; without it showModal() would not return. Capturing locals by
    // reference works because they outlive the loop.
    dialog->CallAfter([&] {
        modal = dialog->IsModal();
        testsupport::saveScreenshot(dialog, SHELL_DIALOGS_SCREENSHOTS, "about_dialog.png");
        click(dialog->getCloseButton());
    });
    EXPECT_EQ(dialog->showModal(), wxID_OK);
    EXPECT_TRUE(modal);

    const std::vector<Row> credits = rows(*dialog);
    // Four fixed rows plus the greeting for 28 August. The test does not call addDateGreeting()
    // itself: showing the dialog adds that row. The check is fatal because the indexes below rely
    // on it.
    ASSERT_EQ(credits.size(), 5u);
    EXPECT_EQ(credits[0].text->GetLabel(), "Corvanta");
    // The maker's link is present exactly when the build defines a non-empty address; the text is
    // there either way.
    EXPECT_EQ(credits[0].link == nullptr, std::string(VELMORA_MAKER_URL).empty());
    if (credits[0].link) {
        EXPECT_EQ(credits[0].link->GetURL(), VELMORA_MAKER_URL);
    }
    EXPECT_EQ(credits[1].text->GetLabel(), "wxWidgets");
    ASSERT_NE(credits[1].link, nullptr);
    EXPECT_EQ(credits[1].link->GetURL(), "https://www.wxwidgets.org");
    EXPECT_EQ(credits[1].link->GetLabel(), "https://www.wxwidgets.org");
    ASSERT_NE(credits[2].text, nullptr);
    EXPECT_TRUE(credits[2].text->GetLabel().StartsWith("Corvanta Velmora uses parts of the FFmpeg"));
    ASSERT_NE(credits[3].link, nullptr);
    EXPECT_EQ(credits[3].text->GetLabel(), "ffmpeg");
    EXPECT_EQ(credits[3].link->GetURL(), "https://ffmpeg.org");
    // The greeting comes last, below the FFmpeg link.
    ASSERT_NE(credits[4].picture, nullptr);
    EXPECT_EQ(credits[4].picture->GetBitmap().GetWidth(), 150);
    EXPECT_EQ(credits[4].picture->GetBitmap().GetHeight(), 73);
    EXPECT_GT(credits[4].picture->GetPosition().y, credits[3].link->GetPosition().y);
    // Once shown, wx sizes the scrolled area by its sizer (the last border
    // included).
    EXPECT_GE(dialog->getCreditsArea()->GetVirtualSize().y, dialog->getCreditsBottom());
    dialog->Destroy();
}

TEST_F(AboutDialogTest, OnlyFourDaysHaveAGreeting)
{
    // The false entries probe the edges: 29 August, 1 January and 15 February lie one day beside a
    // greeting day. {9, 3} is 9 March with month and day swapped, so mixing up the two fields
    // would show.
    const struct {
        MonthDay day;
        bool greeting;
    } cases[] = {
        {{1, 2}, true},   {{2, 16}, true}, {{3, 9}, true},   {{8, 28}, true},
        {{8, 29}, false}, {{1, 1}, false}, {{2, 15}, false}, {{9, 3}, false},
    };
    for (const auto& entry : cases) {
        today = entry.day;
        CAboutDialog* dialog = makeDialog();
        dialog->setCreditsText("Corvanta Velmora");
        // The dialog is never shown here. That lets the test measure the bottom edge before and
        // after its own call to addDateGreeting().
        const int before = dialog->getCreditsBottom();
        dialog->addDateGreeting();
        const std::vector<Row> credits = rows(*dialog);
        ASSERT_EQ(credits.size(), entry.greeting ? 5u : 4u) << entry.day.month << "/" << entry.day.day;
        EXPECT_EQ(credits.back().picture != nullptr, entry.greeting);
        EXPECT_EQ(dialog->getCreditsBottom() > before, entry.greeting);
        // The area reaches down to the last row.
        wxWindow* last =
            entry.greeting ? static_cast<wxWindow*>(credits.back().picture) : credits.back().link;
        EXPECT_EQ(dialog->getCreditsBottom(), last->GetPosition().y + last->GetSize().y);
        // Before the dialog is shown, the scrolled height is exactly the last row's bottom plus 5
        // pixels. After showing, the sizer decides it, which is why the first test only asks for
        // at least the bottom.
        EXPECT_EQ(dialog->getCreditsArea()->GetVirtualSize().y, dialog->getCreditsBottom() + 5);
        if (entry.greeting) {
            EXPECT_EQ(last->GetSize().y, 73);
        }
        dialog->Destroy();
    }
}

TEST_F(AboutDialogTest, TheNoticeNamesTheLicenceOfTheLinkedLibrary)
{
    // FFmpeg reports the licence of the library actually linked, so the expected text follows the
    // build and is not fixed here.
    const wxString license = wxString::FromUTF8(avcodec_license());
    ASSERT_FALSE(license.empty());
    EXPECT_EQ(common::dialog::wx::ffmpegLicense(), license);
    CAboutDialog* dialog = makeDialog();
    dialog->setCreditsText("Corvanta Velmora");
    const wxString notice = rows(*dialog)[2].text->GetLabel();
    // Wrapping puts newlines where spaces were. Turning them back lets the search match a phrase
    // that runs over a line end.
    wxString unwrapped = notice;
    unwrapped.Replace("\n", " ");
    EXPECT_NE(unwrapped.Find("licensed under the " + license), wxNOT_FOUND) << unwrapped;
    EXPECT_EQ(notice.Find("%LICENSE%"), wxNOT_FOUND);
    EXPECT_EQ(notice.Find("%APPNAME%"), wxNOT_FOUND);
    dialog->Destroy();
}

TEST_F(AboutDialogTest, TheApplicationNameIsInsertedOncePerPlaceholder)
{
    // Inserted text must not be scanned again. In the first case the name itself contains
    // %APPNAME%, and each of the two placeholders becomes "X %APPNAME% Y" once, with the inner one
    // left alone. In the third, a name of "%LICENSE%" stays literal and does not turn into the
    // licence.
    const struct {
        const char* translation;
        const char* name;
        const char* expected;
    } cases[] = {
        {"%APPNAME% and %APPNAME% (%LICENSE%)", "X %APPNAME% Y",
         "X %APPNAME% Y and X %APPNAME% Y ({licence})"},
        {"Without a placeholder.", "Velmora", "Without a placeholder."},
        {"%APPNAME%", "%LICENSE%", "%LICENSE%"},
    };
    for (const auto& entry : cases) {
        noticeOverride = entry.translation;
        CAboutDialog* dialog = makeDialog();
        dialog->setCreditsText(entry.name);
        wxString expected = entry.expected;
        // The table uses its own marker for the licence, so the literal %LICENSE% expected by the
        // third case is not touched.
        expected.Replace("{licence}", common::dialog::wx::ffmpegLicense());
        wxString shown = rows(*dialog)[2].text->GetLabel();
        shown.Replace("\n", " ");
        EXPECT_EQ(shown, expected) << entry.translation;
        dialog->Destroy();
    }
}

TEST_F(AboutDialogTest, LongNoticesWrapAndTheCreditsScroll)
{
    wxString longText;
    for (int i = 0; i < 60; ++i)
        longText += "Licence words that go on and on across the credits area. ";
    noticeOverride = longText;
    wxString legal;
    for (int i = 0; i < 2; ++i)
        legal += "Copyright notice of the maker with every right reserved. ";
    CAboutDialog* dialog = makeDialog(legal);
    dialog->setCreditsText("Corvanta Velmora");

    // A newline in the label shows that the text was wrapped, and the width check that the
    // wrapping was narrow enough.
    EXPECT_NE(dialog->getTextLine()->GetLabel().Find('\n'), wxNOT_FOUND);
    EXPECT_LE(widestLine(dialog->getTextLine()), dialog->getHeaderPanel()->GetSize().x);
    wxStaticText* notice = rows(*dialog)[2].text;
    EXPECT_NE(notice->GetLabel().Find('\n'), wxNOT_FOUND);
    EXPECT_LE(widestLine(notice), dialog->getCreditsArea()->GetSize().x - 25);

    dialog->CallAfter([&] {
        wxScrolledWindow* area = dialog->getCreditsArea();
        EXPECT_GT(area->GetVirtualSize().y, area->GetClientSize().y);
        EXPECT_GE(area->GetVirtualSize().y, dialog->getCreditsBottom());
        // Scroll() counts in scroll units and this target lies beyond the last position, so wx
        // stops at the end. The test therefore only asks that the view has moved.
        area->Scroll(0, dialog->getCreditsBottom());
        int x = 0;
        int y = 0;
        area->GetViewStart(&x, &y);
        EXPECT_GT(y, 0);
        testsupport::saveScreenshot(dialog, SHELL_DIALOGS_SCREENSHOTS, "about_dialog_scrolled.png");
        click(dialog->getCloseButton());
    });
    // The greeting is added on showing, so a day without one is chosen before that.
    today = {8, 29};
    EXPECT_EQ(dialog->showModal(), wxID_OK);
    dialog->Destroy();
}

TEST_F(AboutDialogTest, WithoutALogoTheSizersDecideTheWidth)
{
    // Without a valid bitmap there is no picture width to adopt. The logo control still exists,
    // but its bitmap is not valid.
    auto* dialog = new CAboutDialog(nullptr, wxNullBitmap, "Notice", "Velmora", "1");
    EXPECT_GT(dialog->GetSize().x, 0);
    EXPECT_FALSE(dialog->getLogo()->GetBitmap().IsOk());
    dialog->Destroy();
}

} // namespace
