// The clipboard between two processes on one display: a child role owns the
// clipboard (and keeps serving it) while this process reads.

#include "graphics/Clipboard.h"
#include "graphics/GraphicContainer.h"
#include "graphics/GraphicFigures.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicShape.h"
#include "graphics/GraphicText.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/WxTesting.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/richtext/richtextbuffer.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>

using namespace graphics;

namespace {

orvo::P<CGraphicDocument> twoFigures()
{
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    document->addElement(CGraphicShape::create(CDoubleRect(0, 0, 10, 10), *wxBLACK_PEN, *wxRED_BRUSH));
    document->addElement(CGraphicPaper::create());
    return document;
}

orvo::P<CGraphicDocument> oneText()
{
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    orvo::P<CGraphicElement> text = CGraphicText::create();
    static_cast<CGraphicText&>(*text).setText("Bold words", true);
    document->addElement(text);
    return document;
}

orvo::P<CGraphicDocument> oneImage()
{
    orvo::P<CGraphicDocument> document = CGraphicDocument::create();
    orvo::P<CGraphicElement> image = CGraphicImage::create();
    wxImage picture(30, 20);
    picture.SetRGB(wxRect(0, 0, 30, 20), 200, 30, 30);
    static_cast<CGraphicImage&>(*image).setBitmap(wxBitmap(picture));
    document->addElement(image);
    return document;
}

// Reads a line from standard input while the toolkit keeps working; empty
// at the end of the input.
std::string readCommand()
{
    std::string line;
    while (true) {
        pollfd input{0, POLLIN, 0};
        if (poll(&input, 1, 0) > 0) {
            char c = 0;
            if (read(0, &c, 1) != 1) {
                return line;
            }
            if (c == '\n') {
                return line;
            }
            line += c;
        } else {
            testsupport::letToolkitWork(1);
        }
    }
}

} // namespace

// Commands on standard input: "figures" copies two figure elements, "text"
// puts plain text there through wx; "done" answers each.
TESTSUPPORT_CHILD_ROLE(clipboard_owner)
{
    for (std::string command = readCommand(); !command.empty(); command = readCommand()) {
        if (command == "figures") {
            CClipboard::getInstance()->copy(*twoFigures());
        } else if (command == "element-text") {
            CClipboard::getInstance()->copy(*oneText());
        } else if (command == "element-image") {
            CClipboard::getInstance()->copy(*oneImage());
        } else if (command == "read-text") {
            std::printf("%s\n", CClipboard::getInstance()->getText().utf8_str().data());
        } else if (command == "text" && wxTheClipboard->Open()) {
            wxTheClipboard->SetData(new wxTextDataObject("plain words"));
            wxTheClipboard->Close();
        }
        std::printf("done\n");
        std::fflush(stdout);
    }
    return 0;
}

TEST(Clipboard, TwoElementsGiveOnlyThePackageAcrossProcesses)
{
    testsupport::ChildOptions options;
    options.pipeInput = true;
    options.pipeOutput = true;
    auto owner = testsupport::ChildProcess::role("clipboard_owner", {}, options);
    ASSERT_TRUE(owner.write("figures\n"));
    ASSERT_EQ(owner.readLine(), "done");

    const orvo::P<CClipboard>& clipboard = CClipboard::getInstance();
    EXPECT_TRUE(clipboard->hasGraphicDocument());
    EXPECT_FALSE(clipboard->hasText());
    EXPECT_FALSE(clipboard->hasBitmap());
    EXPECT_FALSE(clipboard->getBitmap().IsOk());
    orvo::P<CGraphicDocument> pasted = clipboard->getGraphicDocument();
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->getElementCount(), 2);
    EXPECT_EQ(pasted->getElement(0)->getType(), kTypeShape);
    EXPECT_EQ(pasted->getElement(1)->getType(), kTypePaper);

    // Plain text from the other program: no document, but text; afterwards
    // the other program opens the clipboard again.
    ASSERT_TRUE(owner.write("text\n"));
    ASSERT_EQ(owner.readLine(), "done");
    EXPECT_FALSE(clipboard->getGraphicDocument());
    EXPECT_TRUE(clipboard->hasText());
    EXPECT_EQ(clipboard->getText(), "plain words");
    ASSERT_TRUE(owner.write("figures\n"));
    ASSERT_EQ(owner.readLine(), "done");
    EXPECT_TRUE(clipboard->hasGraphicDocument());
    EXPECT_EQ(clipboard->getText(), "");

    owner.closeInput();
    EXPECT_EQ(owner.wait(), 0);
}

TEST(Clipboard, SingleTextAndImageAlsoGoAsPlainTextAndBitmap)
{
    testsupport::ChildOptions options;
    options.pipeInput = true;
    options.pipeOutput = true;
    auto owner = testsupport::ChildProcess::role("clipboard_owner", {}, options);
    ASSERT_TRUE(owner.write("element-text\n"));
    ASSERT_EQ(owner.readLine(), "done");
    const orvo::P<CClipboard>& clipboard = CClipboard::getInstance();
    // Another program sees the plain text...
    EXPECT_TRUE(clipboard->hasText());
    EXPECT_EQ(clipboard->getText().Trim(), "Bold words");
    EXPECT_FALSE(clipboard->hasBitmap());
    // ...we get the formatted element.
    orvo::P<CGraphicDocument> pasted = clipboard->getGraphicDocument();
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->getElementCount(), 1);
    auto* text = dynamic_cast<CGraphicText*>(pasted->getElement(0).get());
    ASSERT_TRUE(text && text->getRichTextBuffer());
    EXPECT_EQ(text->getPlainText(), "Bold words");
    wxRichTextAttr style;
    text->getRichTextBuffer()->GetStyle(1, style);
    EXPECT_EQ(style.GetFontWeight(), wxFONTWEIGHT_BOLD);

    ASSERT_TRUE(owner.write("element-image\n"));
    ASSERT_EQ(owner.readLine(), "done");
    EXPECT_TRUE(clipboard->hasBitmap());
    EXPECT_FALSE(clipboard->hasText());
    const wxBitmap bitmap = clipboard->getBitmap();
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetSize(), wxSize(30, 20));

    // Our copy of a text, read as plain text by the other process.
    clipboard->copy(*oneText());
    ASSERT_TRUE(owner.write("read-text\n"));
    // The other process asks this one for the text: the answer is awaited
    // on a helper thread while this thread keeps serving the clipboard.
    std::future<std::string> answer = std::async(std::launch::async, [&owner] { return owner.readLine(); });
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        testsupport::letToolkitWork(1);
    }
    EXPECT_EQ(answer.get().substr(0, 10), "Bold words");
    ASSERT_EQ(owner.readLine(), "done");
    owner.closeInput();
    EXPECT_EQ(owner.wait(), 0);
}

TEST(Clipboard, CopyAndPasteWithinTheProcess)
{
    const orvo::P<CClipboard>& clipboard = CClipboard::getInstance();
    orvo::P<CGraphicDocument> document = twoFigures();
    clipboard->copy(*document);
    orvo::P<CGraphicDocument> pasted = clipboard->getGraphicDocument();
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->getElementCount(), 2);
    EXPECT_NE(pasted->getElement(0).get(), document->getElement(0).get());
}

// The offered formats are kept between questions, yet every change shows at
// once, with no event handled in between: through wx, through copy, and
// the clipboard emptied.
TEST(Clipboard, OfferedFormatsFollowEachChangeAtOnce)
{
    const orvo::P<CClipboard>& clipboard = CClipboard::getInstance();
    const auto put = [](wxDataObject* data) {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(data);
        wxTheClipboard->Close();
    };
    put(new wxTextDataObject("words"));
    EXPECT_EQ(clipboard->getOfferedFormats(), unsigned(CClipboard::kFormatText));
    EXPECT_EQ(clipboard->getOfferedFormats(), unsigned(CClipboard::kFormatText));
    put(new wxBitmapDataObject(wxBitmap(8, 8)));
    EXPECT_EQ(clipboard->getOfferedFormats(), unsigned(CClipboard::kFormatBitmap));
    clipboard->copy(*oneText());
    EXPECT_EQ(clipboard->getOfferedFormats(),
              unsigned(CClipboard::kFormatDocument | CClipboard::kFormatText));
    clipboard->copy(*twoFigures());
    EXPECT_EQ(clipboard->getOfferedFormats(), unsigned(CClipboard::kFormatDocument));
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
    EXPECT_EQ(clipboard->getOfferedFormats(), 0u);
    EXPECT_FALSE(clipboard->hasText());
}

// The owner is asked once after each change: the answer that follows a new
// owner's notice is the one kept.
TEST(Clipboard, TheFirstAnswerAfterAChangeIsKept)
{
    const orvo::P<CClipboard>& clipboard = CClipboard::getInstance();
    for (int change = 0; change < 3; ++change) {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject(wxString::Format("words %d", change)));
        wxTheClipboard->Close();
        const unsigned before = CClipboard::getOwnerQueryCount();
        EXPECT_EQ(clipboard->getOfferedFormats(), unsigned(CClipboard::kFormatText));
        EXPECT_EQ(CClipboard::getOwnerQueryCount(), before + 1);
        EXPECT_EQ(clipboard->getOfferedFormats(), unsigned(CClipboard::kFormatText));
        testsupport::letToolkitWork(1);
        EXPECT_EQ(clipboard->getOfferedFormats(), unsigned(CClipboard::kFormatText));
        EXPECT_EQ(CClipboard::getOwnerQueryCount(), before + 1) << "change " << change;
    }
}

// A question begun early answers what stood at its start, from this process
// or another, without asking the owner again for an unchanged clipboard;
// events handled before get() lose nothing.
TEST(Clipboard, ABegunQuestionSeesEveryChangeBeforeItsStart)
{
    const orvo::P<CClipboard>& clipboard = CClipboard::getInstance();
    clipboard->copy(*twoFigures());
    EXPECT_EQ(clipboard->getOfferedFormats(), unsigned(CClipboard::kFormatDocument));
    const unsigned asked = CClipboard::getOwnerQueryCount();
    {
        CClipboard::COfferedFormatsQuery query;
        EXPECT_EQ(query.get(), unsigned(CClipboard::kFormatDocument));
    }
    EXPECT_EQ(CClipboard::getOwnerQueryCount(), asked);
    {
        // Its message taken by the toolkit before the answer is awaited.
        CClipboard::COfferedFormatsQuery query;
        testsupport::letToolkitWork(3);
        EXPECT_EQ(query.get(), unsigned(CClipboard::kFormatDocument));
    }
    {
        // Never finished: the next question does not wait for its message.
        CClipboard::COfferedFormatsQuery abandoned;
    }
    clipboard->copy(*oneText());
    {
        CClipboard::COfferedFormatsQuery query;
        EXPECT_EQ(query.get(), unsigned(CClipboard::kFormatDocument | CClipboard::kFormatText));
    }

    testsupport::ChildOptions options;
    options.pipeInput = true;
    options.pipeOutput = true;
    auto owner = testsupport::ChildProcess::role("clipboard_owner", {}, options);
    const std::pair<const char*, unsigned> changes[] = {
        {"text", CClipboard::kFormatText},
        {"figures", CClipboard::kFormatDocument},
        {"element-image", CClipboard::kFormatDocument | CClipboard::kFormatBitmap},
    };
    for (const auto& [command, formats] : changes) {
        ASSERT_TRUE(owner.write(std::string(command) + "\n"));
        ASSERT_EQ(owner.readLine(), "done");
        CClipboard::COfferedFormatsQuery query;
        EXPECT_EQ(query.get(), formats) << command;
        CClipboard::COfferedFormatsQuery again;
        EXPECT_EQ(again.get(), formats) << command;
    }
    owner.closeInput();
    EXPECT_EQ(owner.wait(), 0);
}

TEST(Clipboard, AUseWhileItIsOpenGetsNothing)
{
    const orvo::P<CClipboard>& clipboard = CClipboard::getInstance();
    clipboard->copy(*twoFigures());
    ASSERT_TRUE(wxTheClipboard->Open());
    // As from an update handler inside another query's wait: no assertion.
    EXPECT_FALSE(clipboard->hasGraphicDocument());
    EXPECT_FALSE(clipboard->getGraphicDocument());
    EXPECT_TRUE(wxTheClipboard->IsOpened()) << "the outer use keeps it open";
    wxTheClipboard->Close();
    EXPECT_TRUE(clipboard->hasGraphicDocument());
}
