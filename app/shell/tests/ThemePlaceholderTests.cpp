// The theme placeholders of title pages, replaced in whole documents and in
// single elements.

#include "halv/AppHelpers.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicTable.h"
#include "graphics/GraphicText.h"

#include "orvo/Localize.h"
#include "wxutil/WxString.h"

#include <gtest/gtest.h>

#include <wx/richtext/richtextbuffer.h>

using namespace graphics;

namespace {

orvo::P<CGraphicText> text(const wxString& content)
{
    orvo::P<CGraphicText> t(new CGraphicText(), orvo::takeOver);
    t->setText(content, false);
    return t;
}

wxString titleCaption()
{
    // Looked up by key with an English fallback, so the expected text follows the language in use.
    return wxutil::toWxString(orvo::localizeText("halv.theme.inserttitle", "Click here to edit title"));
}

wxString subtitleCaption()
{
    return wxutil::toWxString(orvo::localizeText("halv.theme.insertsubtitle", "Click here to edit subtitle"));
}

} // namespace

TEST(ThemePlaceholders, ReplacedInEveryTextOfADocument)
{
    orvo::P<CGraphicDocument> doc = CGraphicDocument::create();
    auto title = text("$$INSERTTITLE$$");
    // The dashes around the placeholder must survive, which shows that only the placeholder itself
    // is exchanged.
    auto subtitle = text("- $$INSERTSUBTITLE$$ -");
    auto plain = text("Holiday");
    orvo::P<CGraphicTable> table(new CGraphicTable(), orvo::takeOver);
    table->setRowColumnCount(1, 1);
    // Puts a placeholder inside a table cell, which is reached through the table and is not an
    // element added to the document.
    table->getCell(0, 0)->setRichTextBuffer(text("$$INSERTTITLE$$")->getRichTextBuffer());
    // The casts give the list one common pointer type, without which the loop would not compile.
    for (CGraphicElement* e :
         {static_cast<CGraphicElement*>(title.get()), static_cast<CGraphicElement*>(subtitle.get()),
          static_cast<CGraphicElement*>(plain.get()), static_cast<CGraphicElement*>(table.get())}) {
        // The document receives the same objects the local pointers hold, so the checks below read
        // the replaced texts directly.
        doc->addElement(orvo::P<CGraphicElement>(e));
    }
    halv::replaceThemePlaceholdersInDocument(*doc);
    EXPECT_EQ(title->getPlainText(), titleCaption());
    // The element's name has to follow the new text too.
    EXPECT_EQ(title->getName(), titleCaption());
    EXPECT_EQ(subtitle->getPlainText(), "- " + subtitleCaption() + " -");
    EXPECT_EQ(plain->getPlainText(), "Holiday");
    EXPECT_EQ(table->getCell(0, 0)->getRichTextBuffer()->GetText(), titleCaption());

    // Belongs to no document, so this exercises the replacement for one element by itself.
    auto single = text("$$INSERTSUBTITLE$$");
    halv::replaceThemePlaceholdersInElement(*single);
    EXPECT_EQ(single->getPlainText(), subtitleCaption());
}
