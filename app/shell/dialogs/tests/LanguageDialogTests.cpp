/*
 * Runs the language dialog modally and checks how its list, flag and buttons affect the chosen
 * language code. A test hands run() a step that plays the user from inside the modal loop, while
 * ModalAnswers collects the message boxes the dialog raises. The suite registers the language
 * packs and the skin folder once; each test then starts in German and restores the earlier
 * language at its end.
 */
#include "common/dialog/wx/LanguageDialog.h"

#include "common/dialog/wx/SkinManager.h"
#include "testsupport/WxTesting.h"
#include "wxutil/LocaleManager.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/statbmp.h>

#include <functional>

namespace {

using common::dialog::wx::CLanguageDialog;

void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Searching from -1 includes the first row. The result is -1 when no row is selected.
long selectedRow(wxListCtrl* list)
{
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

class LanguageDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        halv::localeManager()->addCatalogue(VELMORA_DATA_DIR "/lang", "Halvern-", "Halvern");
        halv::commonSkinManager()->setFolder(wxFileName::DirName(VELMORA_DATA_DIR "/skins/common"));
    }
    void SetUp() override
    {
        m_before = halv::localeManager()->getLanguage();
        // The tests rely on this starting point: German is the preselected row 0, and the restart
        // message is expected in German.
        halv::localeManager()->setLanguage("de-de", false);
        m_header = wxBitmap(VELMORA_DATA_DIR "/skins/default/SelectLanguageTitle.png", wxBITMAP_TYPE_PNG);
    }
    void TearDown() override { halv::localeManager()->setLanguage(m_before, false); }

    // Runs the dialog; the step acts on it once it is shown modally.
    bool run(CLanguageDialog& dialog, wxString& code, std::function<void()> step)
    {
        // Queued first because run() blocks until the dialog closes. Each step must therefore end
        // with a click that closes it, or the test would hang.
        dialog.CallAfter([step] { step(); });
        return dialog.run(nullptr, "Halvern", code);
    }

    wxBitmap m_header;
    wxString m_before;
};

TEST_F(LanguageDialogTest, TheCurrentLanguageIsPreselectedWithItsFlag)
{
    CLanguageDialog dialog(nullptr, m_header);
    // A marker value: still finding it afterwards proves that the dialog did not write to the
    // code.
    wxString code = "unchanged";
    testsupport::ModalAnswers answers;
    bool shown = false;
    const bool changed = run(dialog, code, [&] {
        wxListCtrl* list = dialog.getList();
        shown = dialog.IsModal();
        // Rows in pack order (by file name).
        ASSERT_EQ(list->GetItemCount(), 2);
        EXPECT_EQ(list->GetItemText(0), "de-de - German") << list->GetItemText(0);
        EXPECT_EQ(list->GetItemText(1), "en-us - English") << list->GetItemText(1);
        EXPECT_EQ(selectedRow(list), 0);
        EXPECT_TRUE(dialog.getFlagPicture()->IsShown());
        EXPECT_TRUE(dialog.getFlagPicture()->GetBitmap().IsOk());
        // Without a handler there is no link.
        EXPECT_FALSE(dialog.getLink()->IsShown());
        testsupport::saveScreenshot(&dialog, SHELL_DIALOGS_SCREENSHOTS, "language_dialog.png");
        // The current row and OK: nothing changes.
        click(dialog.getOkButton());
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(changed);
    EXPECT_EQ(code, "unchanged");
    EXPECT_TRUE(answers.shown().empty());
}

TEST_F(LanguageDialogTest, AnotherLanguageIsTakenWithTheRestartMessage)
{
    CLanguageDialog dialog(nullptr, m_header);
    wxString code;
    testsupport::ModalAnswers answers;
    const bool changed = run(dialog, code, [&] {
        // Row 1 is en-us, which differs from the active German, so OK reports a change and raises
        // one message.
        dialog.getList()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        click(dialog.getOkButton());
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(code, "en-us");
    ASSERT_EQ(answers.shown().size(), 1u);
    // In the language still in use.
    EXPECT_EQ(answers.shown()[0].message,
              wxString::FromUTF8("Die neue Sprache wird beim nächsten Programmstart aktiv."));
}

TEST_F(LanguageDialogTest, CancelAndOkWithoutSelection)
{
    CLanguageDialog dialog(nullptr, m_header);
    wxString code = "unchanged";
    testsupport::ModalAnswers answers;
    bool stillOpen = false;
    const bool changed = run(dialog, code, [&] {
        // A state of 0 under the selected mask clears the selection, including the row the dialog
        // preselected.
        for (long row = 0; row < dialog.getList()->GetItemCount(); ++row)
            dialog.getList()->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        click(dialog.getOkButton());
        // Read between the two clicks: OK without a selection must only show a message and leave
        // the dialog open. Cancel then ends the loop, so run() can return.
        stillOpen = dialog.IsModal();
        click(dialog.getCancelButton());
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(changed);
    EXPECT_EQ(code, "unchanged");
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Please choose one language from the list");
}

} // namespace
