// The rich-text control: a copy in without the old undo history, the content
// and styles out through the XML format, and its own painting.

#include "graphics/components/RichTextCtrl.h"

#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/richtext/richtextbuffer.h>

#include <cstring>
#include <memory>

namespace {

using graphics::components::CRichTextCtrl;

// The two pointers are initialised before the constructor body runs, although they stand below it,
// so Show has a frame to work on. The control is a child of the frame and goes with it.
struct RichText : testing::Test {
    RichText()
    {
        frame->Show();
        testsupport::letToolkitWork(5);
    }
    ~RichText() override
    {
        frame->Destroy();
        testsupport::letToolkitWork(2);
    }
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "rich text", wxPoint(20, 20), wxSize(420, 260));
    CRichTextCtrl* control = new CRichTextCtrl(frame, 1231, wxString(), wxDefaultPosition, wxSize(400, 240),
                                               wxRE_MULTILINE | wxVSCROLL | wxHSCROLL | wxWANTS_CHARS);
};

// A buffer with every kind of style the editor sets.
std::unique_ptr<wxRichTextBuffer> styledBuffer()
{
    auto buffer = std::make_unique<wxRichTextBuffer>();
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    bold.SetTextColour(wxColour(255, 0, 0));
    // Positions count from 0: "Bold" takes 0 to 3, the space 4 and "italic" 5 to 10, which is why
    // the tests probe position 1 for the bold style and 7 for the italic one.
    buffer->InsertTextWithUndo(0, "Bold", nullptr);
    buffer->SetStyle(wxRichTextRange(0, 4), bold);
    buffer->InsertTextWithUndo(4, " italic", nullptr);
    wxRichTextAttr italic;
    italic.SetFontStyle(wxFONTSTYLE_ITALIC);
    italic.SetFontUnderlined(true);
    italic.SetTextColour(wxColour(0, 0, 255));
    buffer->SetStyle(wxRichTextRange(5, 11), italic);
    wxRichTextAttr paragraph;
    paragraph.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    paragraph.SetLeftIndent(200, 0);
    paragraph.SetParagraphSpacingAfter(40);
    paragraph.SetLineSpacing(wxTEXT_ATTR_LINE_SPACING_HALF);
    // The flag puts these attributes on the paragraph and leaves the character runs alone, so the
    // bold and italic styles set before are kept.
    buffer->SetStyle(wxRichTextRange(0, 11), paragraph, wxRICHTEXT_SETSTYLE_PARAGRAPHS_ONLY);
    return buffer;
}

// Gives back an empty style when GetStyle finds none, as its result is not looked at; callers then
// fail on the attribute they compare.
wxRichTextAttr styleAt(wxRichTextBuffer& buffer, long position)
{
    wxRichTextAttr attr;
    buffer.GetStyle(position, attr);
    return attr;
}

TEST_F(RichText, SetBufferCopiesTheContentAndDropsTheUndoHistory)
{
    // Typing first gives the control an undo history; otherwise CanUndo being false after
    // setBuffer would prove nothing.
    control->WriteText("typed before");
    EXPECT_TRUE(control->CanUndo());
    std::unique_ptr<wxRichTextBuffer> source = styledBuffer();
    EXPECT_TRUE(control->setBuffer(*source));
    EXPECT_EQ(control->GetValue(), "Bold italic");
    EXPECT_FALSE(control->CanUndo());
    EXPECT_FALSE(control->IsModified());
    EXPECT_EQ(control->GetInsertionPoint(), 0);
    EXPECT_TRUE(styleAt(control->GetBuffer(), 1).GetFontWeight() == wxFONTWEIGHT_BOLD);
    // The copy is the control's own: editing leaves the source alone.
    control->WriteText("X");
    EXPECT_TRUE(control->CanUndo());
    EXPECT_EQ(source->GetText(), "Bold italic");
}

TEST_F(RichText, CopyBufferCarriesContentAndStyles)
{
    std::unique_ptr<wxRichTextBuffer> source = styledBuffer();
    control->setBuffer(*source);
    wxRichTextBuffer target;
    // The target begins with other text, so the checks show that copyBuffer replaces the content
    // and does not add to it.
    target.InsertTextWithUndo(0, "old text", nullptr);
    ASSERT_TRUE(control->copyBuffer(target));
    EXPECT_EQ(target.GetText(), "Bold italic");
    EXPECT_FALSE(target.GetCommandProcessor()->CanUndo()) << "no undo history travels";
    const wxRichTextAttr bold = styleAt(target, 1);
    EXPECT_EQ(bold.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(bold.GetTextColour(), wxColour(255, 0, 0));
    const wxRichTextAttr italic = styleAt(target, 7);
    EXPECT_EQ(italic.GetFontStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_TRUE(italic.GetFontUnderlined());
    EXPECT_EQ(italic.GetTextColour(), wxColour(0, 0, 255));
    // Alignment, indent and spacing were set on the paragraph, so they are read from it and not
    // from the style of a character.
    wxRichTextParagraph* paragraph = target.GetParagraphAtPosition(0);
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(paragraph->GetAttributes().GetAlignment(), wxTEXT_ALIGNMENT_CENTRE);
    EXPECT_EQ(paragraph->GetAttributes().GetLeftIndent(), 200);
    EXPECT_EQ(paragraph->GetAttributes().GetParagraphSpacingAfter(), 40);
    EXPECT_EQ(paragraph->GetAttributes().GetLineSpacing(), wxTEXT_ATTR_LINE_SPACING_HALF);

    // An empty control empties the target.
    wxRichTextBuffer empty;
    control->setBuffer(empty);
    ASSERT_TRUE(control->copyBuffer(target));
    EXPECT_EQ(target.GetText(), "");
}

TEST_F(RichText, DamagedXmlLeavesTheTargetUnchanged)
{
    std::unique_ptr<wxRichTextBuffer> source = styledBuffer();
    control->setBuffer(*source);
    wxRichTextBuffer target;
    target.InsertTextWithUndo(0, "kept", nullptr);
    // In turn: no input at all, XML cut off inside an element, well-formed XML with another root,
    // and bytes that are not XML. The target must keep its text in each case, so a failed load may
    // not leave it cleared or half filled.
    for (const char* damaged : {"", "<richtext version=\"1.0.0.0\"><paragraphlayout><paragraph><text>cut",
                                "<?xml version=\"1.0\"?>\n<notrichtext/>", "\x01\x02 binary"}) {
        SCOPED_TRACE(damaged);
        EXPECT_FALSE(CRichTextCtrl::loadBufferXml(damaged, std::strlen(damaged), target));
        EXPECT_EQ(target.GetText(), "kept");
    }
}

TEST_F(RichText, PaintsTheTextAndTheSelection)
{
    std::unique_ptr<wxRichTextBuffer> source = styledBuffer();
    control->setBuffer(*source);
    control->SetFocus();
    const auto countRed = [](const wxImage& image) {
        int red = 0;
        for (int y = 0; y < image.GetHeight(); ++y) {
            for (int x = 0; x < image.GetWidth(); ++x) {
                // The limits leave room for smoothed glyph edges, while the blue italic text does
                // not count as red.
                red += image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 80 && image.GetBlue(x, y) < 80;
            }
        }
        return red;
    };
    const wxImage plain = testsupport::grabWindow(control);
    EXPECT_GT(countRed(plain), 20) << "the red bold word is drawn";
    control->SelectAll();
    // SelectAll does not promise a finished repaint, so the toolkit gets turns to draw the
    // highlight before the second grab.
    testsupport::letToolkitWork(5);
    const wxImage selected = testsupport::grabWindow(control);
    int changed = 0;
    for (int y = 0; y < plain.GetHeight(); ++y) {
        for (int x = 0; x < plain.GetWidth(); ++x) {
            // A pixel adds one at most, whether red, blue or both differ. Both grabs are read with
            // the size of plain, so the control must not shrink between them.
            changed +=
                plain.GetRed(x, y) != selected.GetRed(x, y) || plain.GetBlue(x, y) != selected.GetBlue(x, y);
        }
    }
    EXPECT_GT(changed, 200) << "the selection is highlighted";
    testsupport::saveScreenshot(control, testsupport::testOutputFolder(), "editor_rich_text.png");
}

} // namespace
