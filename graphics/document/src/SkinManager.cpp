#include "graphics/SkinManager.h"

#include "orvo/Singleton.h"

#include <wx/font.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextstyles.h>

namespace graphics {

namespace {
orvo::P<CSkinManager> makeSkinManager()
{
    return orvo::createObject<CSkinManager>();
}
} // namespace

CSkinManager::CSkinManager() : m_styleSheet(std::make_unique<wxRichTextStyleSheet>())
{
    wxFont swiss(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    wxRichTextAttr attr;
    attr.SetFontFaceName(swiss.GetFaceName());
    attr.SetFontSize(10);
    attr.SetFlags(wxTEXT_ATTR_TEXT_COLOUR | wxTEXT_ATTR_BACKGROUND_COLOUR | wxTEXT_ATTR_FONT_FACE |
                  wxTEXT_ATTR_FONT_SIZE | wxTEXT_ATTR_FONT_WEIGHT | wxTEXT_ATTR_FONT_ITALIC |
                  wxTEXT_ATTR_FONT_UNDERLINE | wxTEXT_ATTR_ALIGNMENT | wxTEXT_ATTR_LEFT_INDENT |
                  wxTEXT_ATTR_RIGHT_INDENT | wxTEXT_ATTR_TABS | wxTEXT_ATTR_PARA_SPACING_AFTER |
                  wxTEXT_ATTR_PARA_SPACING_BEFORE | wxTEXT_ATTR_LINE_SPACING | wxTEXT_ATTR_BULLET_STYLE |
                  wxTEXT_ATTR_BULLET_NUMBER);
    auto* normal = new wxRichTextParagraphStyleDefinition("Normal");
    normal->SetStyle(attr);
    m_styleSheet->AddParagraphStyle(normal);
}

CSkinManager::~CSkinManager() = default;

const orvo::P<CSkinManager>& CSkinManager::getInstance()
{
    static constinit bool runOnce = false;
    static constinit orvo::TSingleton<CSkinManager> holder([]() -> bool* { return &runOnce; },
                                                           &makeSkinManager);
    return holder.get();
}

wxRichTextAttr CSkinManager::getNormalAttributes() const
{
    wxRichTextAttr attr;
    for (size_t i = 0; i < m_styleSheet->GetParagraphStyleCount(); ++i) {
        wxRichTextParagraphStyleDefinition* def = m_styleSheet->GetParagraphStyle(i);
        if (def->GetName().IsSameAs("normal", false)) {
            attr = def->GetStyle();
            break;
        }
    }
    attr.SetTextColour(*wxBLACK);
    return attr;
}

std::unique_ptr<wxRichTextBuffer> CSkinManager::newDefaultRichTextBuffer(const wxRichTextBuffer* copy) const
{
    auto buffer = std::make_unique<wxRichTextBuffer>();
    if (copy) {
        buffer->Copy(*copy);
    } else {
        buffer->Reset();
    }
    buffer->SetBasicStyle(getNormalAttributes());
    return buffer;
}

} // namespace graphics
