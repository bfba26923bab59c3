// The template list over the installed built-in file and a user file of the
// test's own in the private user data folder.

#include "halv/HalvernApp.h"
#include "halv/KenBurnsEffectList.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include <functional>

namespace {

// Row numbers of the built-in templates run from 0 to 5, so row kBuiltIn is the first user
// template in the tests below.
const int kBuiltIn = 6;

wxString userFile()
{
    return wxFileName(halv::getApp()->getUserDataFolder().GetPath(), "kenburns_effects.xml").GetFullPath();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed open
// therefore ends only this helper, and the calling test goes on.
void writeUserFile(const wxString& text)
{
    // The folder may not exist yet. The flag creates missing parents too and accepts a folder that
    // is already there.
    wxFileName::Mkdir(wxFileName(userFile()).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFFile file(userFile(), "w");
    ASSERT_TRUE(file.IsOpened());
    file.Write(text);
}

// A file that cannot be opened gives an empty text, the same as an empty file.
wxString readUserFile()
{
    wxString text;
    wxFFile file(userFile(), "r");
    if (file.IsOpened())
        file.ReadAll(&text);
    return text;
}

// startX is written with six decimals, 0.2 as "0.200000", while the other values are short
// literals. The name goes in unescaped, so it must not hold quotes, "&" or "<".
wxString effect(const wxString& name, double startX)
{
    return wxString::Format("<effect text=\"%s\"><float name=\"startx\" value=\"%f\"/>"
                            "<float name=\"starty\" value=\"0\"/><float name=\"startz\" value=\"0.1\"/>"
                            "<float name=\"endx\" value=\"0\"/><float name=\"endy\" value=\"0\"/>"
                            "<float name=\"endz\" value=\"0.2\"/></effect>",
                            name, startX);
}

wxString userDocument(const wxString& effects)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><halvern><effects>" + effects + "</effects></halvern>";
}

// The names of the "effect" elements of the user file.
std::vector<wxString> writtenNames()
{
    std::vector<wxString> names;
    wxXmlDocument document;
    // A missing or unparsable file gives an empty list, just like a file without effects.
    if (!document.Load(userFile()))
        return names;
    for (wxXmlNode* effects = document.GetRoot()->GetChildren(); effects; effects = effects->GetNext())
        for (wxXmlNode* node = effects->GetChildren(); node; node = node->GetNext())
            if (node->GetType() == wxXML_ELEMENT_NODE) {
                // These checks run for each element found, so every test that reads the names also
                // proves that user entries carry neither attribute.
                EXPECT_FALSE(node->HasAttribute("textid"));
                EXPECT_FALSE(node->HasAttribute("img"));
                names.push_back(node->GetAttribute("text"));
            }
    return names;
}

class KenBurnsEffectList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A file left by an earlier test would add user rows, so it goes before any list is made.
        if (wxFileExists(userFile()))
            wxRemoveFile(userFile());
        m_frame = new wxFrame(nullptr, wxID_ANY, "templates", wxDefaultPosition, wxSize(500, 400));
        m_frame->Show();
    }
    void TearDown() override { m_frame->Destroy(); }
    // The frame is the parent. The tests still destroy the list themselves before they look at the
    // file, so that whatever it writes up to its end is included.
    halv::CKenBurnsEffectList* make()
    {
        return new halv::CKenBurnsEffectList(m_frame, halv::CKenBurnsEffectList::kId);
    }
    wxFrame* m_frame = nullptr;
};

TEST_F(KenBurnsEffectList, BuiltInsOnlyWithoutAUserFile)
{
    halv::CKenBurnsEffectList* list = make();
    ASSERT_EQ(list->getCount(), kBuiltIn);
    EXPECT_EQ(list->GetItemCount(), kBuiltIn);
    EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_NORMAL)->GetImageCount(), kBuiltIn);
    // The plain number pins the id itself; comparing with kId would pass after any change of it.
    EXPECT_EQ(list->GetId(), 6486);
    EXPECT_EQ(list->GetItemText(0), "Zoom in");
    for (long row = 0; row < kBuiltIn; ++row) {
        EXPECT_FALSE(list->isUserTemplate(row)) << row;
        EXPECT_EQ(list->getParams(row)->getEffectType(), halv::kKenBurnsCustom);
    }
    EXPECT_DOUBLE_EQ(list->getParams(0)->getEndZ(), 0.25);
    // getParams shares the row's values.
    EXPECT_EQ(list->getParams(1).get(), list->getParams(1).get());
    testsupport::letToolkitWork(2);
    testsupport::saveScreenshot(m_frame, testsupport::testOutputFolder(), "kenburns_templates.png");
    list->Destroy();
    testsupport::letToolkitWork(1);
    EXPECT_TRUE(writtenNames().empty()) << "the built-ins are never written";
}

TEST_F(KenBurnsEffectList, UserRowsKeepNamesValuesAndIconsInStep)
{
    writeUserFile(userDocument(effect("", 0.1) + effect("second", 0.2) + effect("third", 0.3)));
    halv::CKenBurnsEffectList* list = make();
    ASSERT_EQ(list->getCount(), kBuiltIn + 3);
    EXPECT_TRUE(list->isUserTemplate(kBuiltIn));
    EXPECT_EQ(list->GetItemText(kBuiltIn), "") << "an empty name is kept";
    wxImageList* images = list->GetImageList(wxIMAGE_LIST_NORMAL);
    // Taken as a separate copy of the pixels before the removal, because afterwards this index no
    // longer exists.
    const wxImage thirdIcon = images->GetBitmap(kBuiltIn + 2).ConvertToImage();

    // Rows 6, 7 and 8 are "", "second" and "third". Removing row 7 must move "third" from 8 to 7
    // in the names, the shown texts, the parameters and the pictures alike.
    list->removeTemplate(kBuiltIn + 1);
    ASSERT_EQ(list->getCount(), kBuiltIn + 2);
    EXPECT_EQ(list->GetItemCount(), kBuiltIn + 2);
    EXPECT_EQ(list->getName(kBuiltIn + 1), "third");
    EXPECT_EQ(list->GetItemText(kBuiltIn + 1), "third");
    EXPECT_NEAR(list->getParams(kBuiltIn + 1)->getStartX(), 0.3, 1e-9);
    EXPECT_EQ(images->GetImageCount(), kBuiltIn + 2);
    const wxImage moved = images->GetBitmap(kBuiltIn + 1).ConvertToImage();
    EXPECT_EQ(moved.GetSize(), thirdIcon.GetSize());
    // wxImage keeps three bytes per pixel in GetData, hence the factor 3. Equal pixels show that
    // the icon moved along with its row; alpha is stored apart and not compared.
    EXPECT_EQ(0,
              memcmp(moved.GetData(), thirdIcon.GetData(), size_t(moved.GetWidth()) * moved.GetHeight() * 3));

    const orvo::P<halv::CKenBurnsParams> mine = halv::CKenBurnsParams::create(halv::kKenBurnsCustom);
    mine->setStart(-0.1, 0.05, 0.2);
    list->addUserTemplate("Mine", mine.get());
    EXPECT_EQ(list->GetItemText(list->getCount() - 1), "Mine");
    EXPECT_EQ(images->GetImageCount(), list->getCount());
    list->Destroy();
    // File order first, then the added template. The removed "second" is gone and the empty name
    // is still written.
    const std::vector<wxString> expected{"", "third", "Mine"};
    EXPECT_EQ(writtenNames(), expected);
    // The test wrote its document on a single line, so a line break with one space before the
    // element can only come from the list's own save.
    EXPECT_NE(readUserFile().Find("\n <effects>"), wxNOT_FOUND) << "indentation 1";
}

TEST_F(KenBurnsEffectList, BadUserFilesLoseNothing)
{
    // A value that is no number skips that template only.
    wxString bad = effect("bad", 0.2);
    // Only startx is hit, as it alone was written in the six-decimal form; endz stands as "0.2" in
    // the text.
    bad.Replace("0.200000", "abc");
    writeUserFile(userDocument(effect("kept", 0.1) + bad + effect("also kept", 0.3)));
    {
        halv::CKenBurnsEffectList* list = make();
        ASSERT_EQ(list->getCount(), kBuiltIn + 2);
        // The skipped entry leaves no gap: "kept" is row 6 and "also kept" row 7.
        EXPECT_EQ(list->getName(kBuiltIn + 1), "also kept");
        list->Destroy();
    }
    // A file that does not parse is left as it is.
    const wxString broken = "<halvern><effects><effect text=\"x\">";
    writeUserFile(broken);
    {
        halv::CKenBurnsEffectList* list = make();
        EXPECT_EQ(list->getCount(), kBuiltIn);
        // Adding a template gives the list something to save, so the comparison below shows that
        // the unreadable file still isn't overwritten.
        list->addUserTemplate("lost", halv::CKenBurnsParams::create(halv::kKenBurnsCustom).get());
        list->Destroy();
    }
    EXPECT_EQ(readUserFile(), broken);
}

TEST(KenBurnsNameDialog, RefusesOnlyAnEmptyName)
{
    auto* dialog = new halv::CKenBurnsNameDialog(nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Template name") << "the resource's title";
    testsupport::ModalAnswers answers;
    wxString name = "start";
    wxString preset;
    bool stayedOpen = false;
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("NameEdit"));
    ASSERT_NE(edit, nullptr);
    // ProcessEvent handles the click before it returns, so the dialog's state can be checked on
    // the next line.
    auto press = [dialog](const char* button) {
        wxWindow* window = dialog->FindWindow(button);
        wxCommandEvent click(wxEVT_BUTTON, window->GetId());
        click.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(click);
    };
    // Queued before askName because that call blocks in the modal loop, which then runs this
    // function. Capturing locals by reference works since they outlive the loop.
    wxTheApp->CallAfter([&] {
        preset = edit->GetValue();
        edit->SetValue("");
        press("OkButton");
        // Read between the two clicks: the empty name must have brought up the message without
        // ending the dialog.
        stayedOpen = dialog->IsModal();
        edit->SetValue("Mine");
        press("OkButton");
    });
    EXPECT_TRUE(dialog->askName(name));
    EXPECT_EQ(preset, "start");
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Please enter a name for the template.");
    EXPECT_EQ(answers.shown()[0].caption, "Missing templatename");
    EXPECT_EQ(name, "Mine");

    // The same dialog is used a second time. Cancel must leave the caller's "Mine" alone although
    // the field already holds "other".
    wxTheApp->CallAfter([&] {
        edit->SetValue("other");
        press("CancelButton");
    });
    EXPECT_FALSE(dialog->askName(name));
    EXPECT_EQ(name, "Mine");
    dialog->Destroy();
}

} // namespace
