#include "RichTextInput.h"

#include <wx/colour.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextxml.h>
#include <wx/xml/xml.h>

#include <vector>

namespace graphics {

namespace {

bool isHexDigit(wxUniChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The reader's hex digits are upper case only; false when the text is no hex.
bool raiseHex(wxString& text)
{
    for (wxString::iterator it = text.begin(); it != text.end(); ++it) {
        if (!isHexDigit(*it)) {
            return false;
        }
    }
    text.MakeUpper();
    return true;
}

// Attributes whose value the reader turns into a colour. "textcolor" and
// "bgcolor" read "#RRGGBB" themselves, the others hand any value to
// wxColour and ask it for its channels.
bool isColourAttribute(const wxString& name)
{
    static const char* const names[] = {"textcolor",          "bgcolor",
                                        "border-left-color",  "border-right-color",
                                        "border-top-color",   "border-bottom-color",
                                        "outline-left-color", "outline-right-color",
                                        "outline-top-color",  "outline-bottom-color"};
    for (const char* known : names) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// The value to keep, or false when the attribute must go. An empty value is
// passed over by the reader.
bool readableColour(wxString& value)
{
    if (value.empty()) {
        return true;
    }
    if (value[0] == '#') {
        wxString digits = value.Mid(1);
        if (digits.length() != 6 || !raiseHex(digits)) {
            return false;
        }
        value = "#" + digits;
        return true;
    }
    return wxColour(value).IsOk();
}

void fixColours(wxXmlNode* node)
{
    std::vector<wxString> dropped;
    for (wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext()) {
        if (!isColourAttribute(attribute->GetName())) {
            continue;
        }
        wxString value = attribute->GetValue();
        if (readableColour(value)) {
            attribute->SetValue(value);
        } else {
            dropped.push_back(attribute->GetName());
        }
    }
    for (const wxString& name : dropped) {
        while (node->DeleteAttribute(name)) {
        }
    }
}

// A picture's "data": the content of its last child, as the reader takes it.
bool readablePicture(wxXmlNode* image)
{
    for (wxXmlNode* child = image->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() != "data") {
            continue;
        }
        for (wxXmlNode* data = child->GetChildren(); data; data = data->GetNext()) {
            wxString text = data->GetContent();
            if (!raiseHex(text)) {
                return false;
            }
            data->SetContent(text);
        }
    }
    return true;
}

// The reader makes rows x columns slots from its children in order and
// asks for each: every child but properties must be a cell, as many as the
// slots.
bool readableTable(wxXmlNode* table)
{
    long rows = 0;
    long columns = 0;
    if (!table->GetAttribute("rows", "0").ToLong(&rows) ||
        !table->GetAttribute("cols", "0").ToLong(&columns)) {
        return false;
    }
    long cells = 0;
    for (wxXmlNode* child = table->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "properties") {
            continue;
        }
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "cell") {
            return false;
        }
        ++cells;
    }
    return rows >= 0 && columns >= 0 && rows <= cells && columns <= cells && rows * columns == cells;
}

} // namespace

void makeRichTextReadable(wxXmlDocument& document)
{
    wxXmlNode* root = document.GetRoot();
    if (!root) {
        return;
    }
    // Depth first without recursion; a child that must go is unlinked
    // before its parent's next child is visited.
    std::vector<wxXmlNode*> pending{root};
    while (!pending.empty()) {
        wxXmlNode* node = pending.back();
        pending.pop_back();
        fixColours(node);
        wxXmlNode* child = node->GetChildren();
        while (child) {
            wxXmlNode* next = child->GetNext();
            if (child->GetType() == wxXML_ELEMENT_NODE) {
                const bool keep = (child->GetName() != "image" || readablePicture(child)) &&
                                  (child->GetName() != "table" || readableTable(child));
                if (keep) {
                    pending.push_back(child);
                } else {
                    node->RemoveChild(child);
                    delete child;
                }
            }
            child = next;
        }
    }
}

bool loadRichTextXml(wxRichTextBuffer& buffer, const void* bytes, std::size_t size)
{
    wxLogNull quiet;
    wxMemoryInputStream input(bytes, size);
    wxXmlDocument document;
    if (!document.Load(input)) {
        buffer.ResetAndClearCommands();
        buffer.Clear();
        return false;
    }
    makeRichTextReadable(document);
    wxMemoryOutputStream checked;
    if (!document.Save(checked, wxXML_NO_INDENTATION)) {
        return false;
    }
    wxMemoryInputStream output(checked);
    wxRichTextXMLHandler handler;
    return handler.LoadFile(&buffer, output);
}

} // namespace graphics
