#include "yrk/discmenuxml/DiscMenuXml.h"

#include "vantel/infilexml/InfileXml.h"
#include "yrk/discmenuxml/DiscMenuError.h"

#include <tinyxml.h>

#include <array>
#include <cstdio>

namespace yrk::discmenuxml {

namespace {

template <std::size_t N>
const char* lookUp(const std::array<const char*, N>& texts, std::int32_t value, std::int32_t first,
                   const char* error)
{
    const std::int32_t at = value - first;
    if (at < 0 || at >= static_cast<std::int32_t>(N))
        throw CDiscMenuError(error);
    return texts[static_cast<std::size_t>(at)];
}

TiXmlElement* appendChild(TiXmlElement* parent, const char* name)
{
    return parent->InsertEndChild(TiXmlElement(name))->ToElement();
}

} // namespace

const char* formatToText(std::int32_t format)
{
    return lookUp(std::array{"dvd", "minidvd", "bluray"}, format, 0, "unknown format");
}

const char* aspectToText(std::int32_t aspect)
{
    return lookUp(std::array{"169", "43"}, aspect, 0, "unknown aspect");
}

const char* displayFormatToText(std::int32_t format)
{
    return lookUp(std::array{"pal", "ntsc"}, format, 1, "unknown display format");
}

const char* infileTypeToText(std::int32_t type)
{
    return lookUp(std::array{"movie", "background", "dependent", "hover"}, type, 0, "unknown infile type");
}

const char* infileSubtypeToText(std::int32_t subtype)
{
    return lookUp(std::array{"movie", "slideshow", "edited-movie", "background", "theme-m3d"}, subtype, 0,
                  "unknown infile subtype");
}

void CDisplaySettings::write(TiXmlElement* element) const
{
    element->SetAttribute("format", formatToText(m_format));
    element->SetAttribute("aspect", aspectToText(m_aspect));
    element->SetAttribute("displayformat", displayFormatToText(m_displayFormat));
    element->SetAttribute("width", m_width);
    element->SetAttribute("height", m_height);
}

CInfile::CInfile() : m_infile(vantel::infilexml::newInfile()) {}

CInfile::~CInfile() = default;

orvo::P<vantel::infilexml::CInfile> CInfile::getInfile() const
{
    return m_infile;
}

void CInfile::setInfile(vantel::infilexml::CInfile* infile)
{
    m_infile = infile;
}

void CInfile::write(TiXmlElement* element) const
{
    element->SetAttribute("type", infileTypeToText(m_type));
    element->SetAttribute("subtype", infileSubtypeToText(m_subtype));
    element->SetAttribute("id", m_id);
    if (!m_title.empty())
        element->SetAttribute("title", m_title);
    m_infile->write(appendChild(element, "infile"));
    TiXmlElement* video = appendChild(element, "video");
    video->SetAttribute("width", m_videoWidth);
    video->SetAttribute("height", m_videoHeight);
    TiXmlElement* chapters = appendChild(element, "chapters");
    for (double time : m_chapters) {
        char text[64];
        std::snprintf(text, sizeof text, "%2.4f", time);
        appendChild(chapters, "chapter")->SetAttribute("time", text);
    }
}

void CInfiles::write(TiXmlElement* element) const
{
    for (const orvo::P<CInfile>& infile : m_infiles)
        infile->write(appendChild(element, "infile"));
}

CContent::CContent()
    : m_displaySettings(orvo::createObject<CDisplaySettings>()), m_infiles(orvo::createObject<CInfiles>())
{
}

CContent::~CContent() = default;

void CContent::write(TiXmlElement* element) const
{
    m_displaySettings->write(appendChild(element, "display-settings"));
    m_infiles->write(appendChild(element, "infiles"));
    appendChild(appendChild(element, "menu"), "pages");
}

orvo::String CContent::toString() const
{
    TiXmlElement root("content");
    write(&root);
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    root.Accept(&printer);
    return orvo::String::fromLatin1(printer.CStr(), static_cast<int>(printer.Size()));
}

} // namespace yrk::discmenuxml
