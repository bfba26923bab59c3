/*
 * Checks which translation reaches the widgets of a real GTK frame. SetUp registers the packs,
 * loads the XRC resource once and creates a frame; a test then selects a language, and show()
 * builds the widgets and returns their texts. The language has to be set before show(), since it
 * is looked up while the widgets are built. The last test works on the locale manager directly and
 * follows its pointers across a switch.
 */
#include "PackFixture.h"
#include "testsupport/TempDir.h"
#include "wxutil/LocaleManager.h"
#include "wxutil/WxUtil.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <gtk/gtk.h>

#include <clocale>
#include <fstream>

namespace {

// About and &Cancel have entries in the German test pack, while Close has none and must fall back.
// The &amp; is XML for the mnemonic mark, so the label matches the key "id:&Cancel".
const char* const kXrc = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="AboutPanel">
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="wxStaticText" name="about"><label>About</label></object></object>
      <object class="sizeritem"><object class="wxStaticText" name="close"><label>Close</label></object></object>
      <object class="sizeritem"><object class="wxButton" name="wxID_CANCEL"><label>&amp;Cancel</label></object></object>
    </object>
  </object>
</resource>
)";

// Packs, resource and language belong to the whole process; only the frame is made anew for each
// test. TearDown therefore returns to English.
class WxTranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::registerTestPacks();
        // wx reads the file again when it changes: it lives as long as the program.
        static testsupport::TempDir xrcFolder;
        static bool loaded = false;
        if (!loaded) {
            // Set before loading, so a failed load is reported once and not tried again by the
            // next test.
            loaded = true;
            wxXmlResource::Get()->InitAllHandlers();
            // The temporary stream closes at the end of this statement, so the file is complete
            // when Load reads it.
            std::ofstream(xrcFolder.file("about.xrc")) << kXrc;
            ASSERT_TRUE(wxXmlResource::Get()->Load(wxString::FromUTF8(xrcFolder.file("about.xrc"))));
        }
        m_frame = new wxFrame(nullptr, wxID_ANY, "translations");
    }
    void TearDown() override
    {
        m_frame->Destroy();
        halv::localeManager()->setLanguage("en-us", true);
    }

    // The labels a user sees: a stock button and the XRC panel's texts.
    struct Labels {
        wxString stock, stockShown, about, close, xrcButton, xrcButtonShown;
    };

    // The text GTK shows on the button (its label widget's text, mnemonic
    // marks removed), not wx's stored label.
    static wxString gtkText(wxButton* button)
    {
        GtkWidget* widget = static_cast<GtkWidget*>(button->GetHandle());
        // Deprecated in GTK 3.10, but it is what tells a stock button apart.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        const bool stock = gtk_button_get_use_stock(GTK_BUTTON(widget));
#pragma GCC diagnostic pop
        // A stock button gets its text from GTK, so this marker makes a comparison with a pack
        // text fail.
        if (stock)
            return "(stock)";
        const gchar* text = gtk_button_get_label(GTK_BUTTON(widget));
        return wxString::FromUTF8(text ? text : "");
    }
    // Builds everything anew in the current language, so a test can call it again after a switch.
    Labels show()
    {
        Labels labels;
        // Removes the widgets of an earlier call, which would otherwise remain beside the new
        // ones.
        m_frame->DestroyChildren();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        wxPanel* panel = wxXmlResource::Get()->LoadPanel(m_frame, "AboutPanel");
        // ASSERT needs a function returning void, so a missing panel is reported here and then
        // skipped; its fields stay empty.
        EXPECT_NE(panel, nullptr);
        if (panel)
            sizer->Add(panel);
        auto* button = new wxButton(m_frame, wxID_CANCEL, wxGetStockLabel(wxID_CANCEL));
        sizer->Add(button);
        m_frame->SetSizer(sizer);
        // Has to run before the labels are read, as the test is about the texts it leaves on the
        // buttons.
        wxutil::applyStockLabels(m_frame);
        m_frame->Layout();
        labels.stock = button->GetLabel();
        labels.stockShown = gtkText(button);
        if (panel) {
            labels.about = XRCCTRL(*panel, "about", wxStaticText)->GetLabel();
            labels.close = XRCCTRL(*panel, "close", wxStaticText)->GetLabel();
            auto* xrcButton = XRCCTRL(*panel, "wxID_CANCEL", wxButton);
            labels.xrcButton = xrcButton->GetLabel();
            labels.xrcButtonShown = gtkText(xrcButton);
        }
        return labels;
    }

    // What the user sees of the frame, for a look after the run.
    void saveScreenshot(const char* name)
    {
        m_frame->SetClientSize(320, 160);
        m_frame->Show();
        // Twenty rounds of 10 ms give the window about 200 ms to appear and be painted before it
        // is copied.
        for (int i = 0; i < 20; ++i) {
            wxYield();
            wxMilliSleep(10);
        }
        wxClientDC screen(m_frame);
        const wxSize size = m_frame->GetClientSize();
        wxBitmap shot(size);
        {
            // The block ends the memory DC and so releases the bitmap before it is saved.
            wxMemoryDC memory(shot);
            memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
        }
        wxFileName::Mkdir(SHELL_BASE_SCREENSHOTS, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(shot.SaveFile(wxString(SHELL_BASE_SCREENSHOTS "/") + name, wxBITMAP_TYPE_PNG));
    }

    wxFrame* m_frame = nullptr;
};

TEST_F(WxTranslationTest, PackEntriesComeBeforeWxCatalogues)
{
    ASSERT_TRUE(halv::localeManager()->setLanguage("de-de", true));
    // Switching to German must not bring in the decimal comma; a null argument only queries the
    // locale.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    const Labels labels = show();
    EXPECT_EQ(labels.stock, "Ab&brechen (Paket)");
    // GTK marks the mnemonic with an underscore where wx uses an ampersand.
    EXPECT_EQ(labels.stockShown, "Ab_brechen (Paket)");
    EXPECT_EQ(labels.xrcButtonShown, "Ab_brechen (Paket)");
    EXPECT_EQ(labels.about, wxString::FromUTF8("\u00dcber (Paket)"));
    EXPECT_EQ(labels.xrcButton, "Ab&brechen (Paket)");
    // No pack entry: wx's German catalogue.
    EXPECT_EQ(labels.close, wxString::FromUTF8("Schlie\u00dfen"));
    EXPECT_EQ(wxGetStockLabel(wxID_HELP), "&Hilfe");
    saveScreenshot("shell_base_german_labels.png");
}

TEST_F(WxTranslationTest, EnglishWithoutPacksOrCatalogues)
{
    ASSERT_TRUE(halv::localeManager()->setLanguage("x-klingon", true));
    const Labels labels = show();
    EXPECT_EQ(labels.about, "klingon about");
    // The x-klingon pack has About but no &Cancel or Close, so these two stay English.
    EXPECT_EQ(labels.stock, "&Cancel");
    EXPECT_EQ(labels.close, "Close");

    // The result is false, yet the switch takes effect: About is English right after it.
    EXPECT_FALSE(halv::localeManager()->setLanguage("en-us", true));
    EXPECT_EQ(show().about, "About");
}

TEST_F(WxTranslationTest, TranslateKeepsItsPointerUntilTheNextSwitch)
{
    auto& manager = halv::localeManager();
    manager->setLanguage("de-de", true);
    const wxString* about = manager->translate("About", nullptr);
    const wxString* close = manager->translate("Close", nullptr);
    EXPECT_EQ(manager->translate("About", nullptr), about);
    EXPECT_EQ(manager->translate("Close", nullptr), close);
    EXPECT_EQ(*about, wxString::FromUTF8("\u00dcber (Paket)"));
    EXPECT_EQ(*close, wxString::FromUTF8("Schlie\u00dfen")); // from wx's catalogue
    // wx's own lookup returns the very same string object, not an equal copy.
    EXPECT_EQ(&manager->getLocale()->GetString("About"), about);

    manager->setLanguage("x-klingon", true);
    EXPECT_EQ(*manager->translate("About", nullptr), "klingon about");
    // A new lookup follows the new language, while the pointer obtained before still leads to the
    // German text.
    EXPECT_EQ(*manager->translate("Close", nullptr), "Close");
    EXPECT_EQ(*about, wxString::FromUTF8("\u00dcber (Paket)")); // still readable
}

} // namespace
