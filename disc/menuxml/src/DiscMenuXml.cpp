/*
 * Reads and writes the outer levels of the disc menu document: the content root, the display
 * settings, the infile entries and the page list. fromString limits and parses the text, then
 * CContent::read passes each required child to its own node; toString builds an element tree on
 * the stack and prints it. Each infile entry wraps an infile model from another library, which
 * handles its own nested element. The constructors create the child objects up front, and reading
 * fills those same objects instead of replacing them.
 */
#include "yrk/discmenuxml/DiscMenuXml.h"

#include "MenuXmlText.h"
#include "vantel/infilexml/InfileText.h"
#include "vantel/infilexml/InfileXml.h"
#include "vantel/infilexml/XmlText.h"
#include "yrk/discmenuxml/DiscMenuError.h"

#include <tinyxml.h>

#include <memory>
#include <string>

namespace yrk::discmenuxml {

using namespace detail;

namespace {

// Chapter times are written into at most this many characters.
constexpr std::size_t kMaxChapterText = 29;

// A missing list and an empty one count the same.
bool hasTracks(const vantel::infilexml::CTrackListBody* list)
{
    return list && !list->isEmpty();
}

} // namespace

// ---- CDisplaySettings ----

void CDisplaySettings::read(const TiXmlElement* element)
{
    // An absent attribute reads as empty text, which no table contains, so format, aspect and
    // display format are all required.
    m_format = formatFromText(readLatin1Attribute(element, "format"));
    m_aspect = aspectFromText(readLatin1Attribute(element, "aspect"));
    m_displayFormat = displayFormatFromText(readLatin1Attribute(element, "displayformat"));
    // TinyXML leaves the target alone when a query fails, so clearing first makes a missing size
    // read as 0 and not as the previous one.
    m_width = 0;
    m_height = 0;
    element->QueryIntAttribute("width", &m_width);
    element->QueryIntAttribute("height", &m_height);
}

void CDisplaySettings::write(TiXmlElement* element) const
{
    // The three conversions can throw, so they run before the first attribute is set; a value
    // outside its table leaves the element untouched.
    const orvo::String format = formatToText(m_format);
    const orvo::String aspect = aspectToText(m_aspect);
    const orvo::String displayFormat = displayFormatToText(m_displayFormat);
    setCodePageAttribute(element, "format", format);
    setCodePageAttribute(element, "aspect", aspect);
    setCodePageAttribute(element, "displayformat", displayFormat);
    element->SetAttribute("width", m_width);
    element->SetAttribute("height", m_height);
}

// ---- CInfile ----

CInfile::CInfile() : m_infile(vantel::infilexml::newInfile()) {}

// Defined here, where the full type of the infile model is known; the header only forward-declares
// it.
CInfile::~CInfile() = default;

orvo::P<vantel::infilexml::CInfile> CInfile::getInfile() const
{
    return m_infile;
}

void CInfile::setInfile(vantel::infilexml::CInfile* infile)
{
    // Ignoring null preserves the object made by the constructor, which lets read and write use
    // m_infile without a check.
    if (infile) {
        m_infile = infile;
    }
}

void CInfile::read(const TiXmlElement* element)
{
    if (!element->Attribute("id")) {
        throw CDiscMenuError("id was not set for infile node");
    }
    m_id = readLatin1Attribute(element, "id");
    m_title = readUTF8Attribute(element, "title");
    m_type = infileTypeFromText(readLatin1Attribute(element, "type"));
    m_subtype = infileSubtypeFromText(readLatin1Attribute(element, "subtype"));
    for (const TiXmlElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        // The show description is a nested element that is also called "infile". It goes to the
        // wrapped model, which supplies the tracks tested after the loop.
        if (hasName(child, "infile")) {
            m_infile->read(child);
        } else if (hasName(child, "video")) {
            // Cleared for the same reason as in the display settings: a video element without a
            // size means 0.
            m_videoWidth = 0;
            m_videoHeight = 0;
            child->QueryIntAttribute("width", &m_videoWidth);
            child->QueryIntAttribute("height", &m_videoHeight);
        } else if (hasName(child, "chapters")) {
            // A chapter without a time reads as 0.
            for (const TiXmlElement* chapter = child->FirstChildElement(); chapter;
                 chapter = chapter->NextSiblingElement()) {
                // Times are appended in document order, whatever the child elements are called,
                // and a second "chapters" element adds to the first.
                m_chapters.push_back(readNumberAttribute(chapter, "time"));
            }
        } else {
            throw CDiscMenuError("invalid element found in infile node");
        }
    }
    // Tested after the loop because the children may come in any order. A "dependent" entry with
    // only a video track passes, a "movie" with the same tracks throws, and no type passes without
    // video.
    const bool audioMissing = !hasTracks(m_infile->getAudioTracklist().get()) && m_type != kInfileDependent;
    if (audioMissing || !hasTracks(m_infile->getVideoTracklist().get())) {
        throw CDiscMenuError("video or audio xml was not set in infile node");
    }
}

void CInfile::write(TiXmlElement* element) const
{
    if (m_id->isEmpty()) {
        throw CDiscMenuError("id was not set for infile node");
    }
    setCodePageAttribute(element, "type", infileTypeToText(m_type));
    setCodePageAttribute(element, "subtype", infileSubtypeToText(m_subtype));
    setCodePageAttribute(element, "id", m_id);
    if (!m_title->isEmpty()) {
        setUTF8Attribute(element, "title", m_title);
    }
    // The unique_ptr frees the element if the model's write throws. Once that has succeeded,
    // release hands it to LinkEndChild, whose parent then owns it; keeping both owners would
    // delete it twice.
    auto description = std::make_unique<TiXmlElement>("infile");
    m_infile->write(description.get());
    element->LinkEndChild(description.release());
    TiXmlElement* video = appendElement(element, "video");
    video->SetAttribute("width", m_videoWidth);
    video->SetAttribute("height", m_videoHeight);
    TiXmlElement* chapters = appendElement(element, "chapters");
    for (const double time : m_chapters) {
        // The point and four decimals take five of the 29 characters, leaving 24 for the digits
        // before them; 90.5 seconds becomes "90.5000".
        setFixedAttribute(appendElement(chapters, "chapter"), "time", time, kMaxChapterText);
    }
}

// ---- CInfiles ----

void CInfiles::read(const TiXmlElement* element)
{
    for (const TiXmlElement* child = element->FirstChildElement("infile"); child;
         child = child->NextSiblingElement("infile")) {
        const orvo::P<CInfile> infile = orvo::createObject<CInfile>();
        infile->read(child);
        // An entry joins the list only once it has been read completely, so a failure keeps the
        // entries before it and drops the broken one.
        m_infiles.push_back(infile);
    }
}

void CInfiles::write(TiXmlElement* element) const
{
    for (const orvo::P<CInfile>& infile : m_infiles) {
        appendNode(element, "infile", *infile);
    }
}

// ---- CPages, CMenu ----

void CPages::read(const TiXmlElement* element)
{
    for (const TiXmlElement* child = element->FirstChildElement("page"); child;
         child = child->NextSiblingElement("page")) {
        const orvo::P<CPage> page = orvo::createObject<CPage>();
        page->read(child);
        m_pages.push_back(page);
    }
}

void CPages::write(TiXmlElement* element) const
{
    bool mainPage = false;
    for (const orvo::P<CPage>& page : m_pages) {
        appendNode(element, "page", *page);
        const orvo::String id = page->getId();
        // The length test makes this a whole match: "mainpage2" does not count as the main page.
        mainPage = mainPage || (id->getLength() == 8 && id->equalsAt("mainpage", 0));
    }
    // An empty list is allowed, so a disc without menu pages can be written. Reading does not make
    // this check.
    if (!m_pages.empty() && !mainPage) {
        throw CDiscMenuError("menupages does not contains no \"mainpage\" id");
    }
}

CMenu::CMenu() : m_pages(orvo::createObject<CPages>()) {}

CMenu::~CMenu() = default;

void CMenu::read(const TiXmlElement* element)
{
    if (const TiXmlElement* pages = element->FirstChildElement("pages")) {
        // Fills the existing page list, so a pointer obtained from getPages before the read sees
        // the new pages.
        m_pages->read(pages);
    }
}

void CMenu::write(TiXmlElement* element) const
{
    appendNode(element, "pages", *m_pages);
}

// ---- CContent ----

CContent::CContent()
    : m_displaySettings(orvo::createObject<CDisplaySettings>()), m_menu(orvo::createObject<CMenu>()),
      m_infiles(orvo::createObject<CInfiles>())
{
}

CContent::~CContent() = default;

void CContent::read(const TiXmlElement* element)
{
    // All three children are looked up before any is read, so a missing one throws while the
    // content is still unchanged.
    const TiXmlElement* displaySettings = element->FirstChildElement("display-settings");
    const TiXmlElement* menu = element->FirstChildElement("menu");
    const TiXmlElement* infiles = element->FirstChildElement("infiles");
    if (!displaySettings) {
        throw CDiscMenuError("display-settingsnode is missing");
    }
    if (!menu) {
        throw CDiscMenuError("menunode is missing");
    }
    if (!infiles) {
        throw CDiscMenuError("infilenode is missing");
    }
    // The children are found by name, so their order in the document does not matter. The infile
    // ids used by the menu are not compared with the infile list, so neither read depends on the
    // other.
    m_displaySettings->read(displaySettings);
    m_menu->read(menu);
    m_infiles->read(infiles);
}

void CContent::write(TiXmlElement* element) const
{
    appendNode(element, "display-settings", *m_displaySettings);
    appendNode(element, "infiles", *m_infiles);
    appendNode(element, "menu", *m_menu);
}

orvo::String CContent::toString() const
{
    // The root owns the elements linked under it and lives on the stack, so the tree is freed on
    // return and also when write throws.
    TiXmlElement root("content");
    write(&root);
    TiXmlPrinter printer;
    // Indent and line break must be set before Accept, which does the printing as it walks the
    // tree.
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    root.Accept(&printer);
    return orvo::String::fromLatin1(printer.CStr(), static_cast<int>(printer.Size()));
}

orvo::P<CContent> CContent::fromString(const orvo::String& text)
{
    // Comes before the conversion, so an oversized text is refused without being copied.
    if (text->getLength() > kMaxTextLength) {
        throw CDiscMenuError("disc menu description too large");
    }
    TiXmlDocument document;
    {
        const std::string bytes = vantel::infilexml::codePageBytes(text);
        // TinyXML parses nested elements by recursion, so the depth must be checked before Parse;
        // very deep input could otherwise exhaust the stack. The block ends the life of the byte
        // copy before the model is built.
        vantel::infilexml::checkXmlNesting(bytes);
        document.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    }
    // TinyXML reports syntax errors through this flag instead of throwing; the row and column are
    // added to its message.
    if (document.Error()) {
        throw CDiscMenuError(vantel::infilexml::fromLatin1Bytes(
            (std::string(document.ErrorDesc()) + " (row " + std::to_string(document.ErrorRow()) +
             ", column " + std::to_string(document.ErrorCol()) + ")")
                .c_str()));
    }
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        throw CDiscMenuError("content element is missing");
    }
    // Held locally until the read is complete, so a caller receives either a fully read content or
    // an exception, never a partly filled one.
    const orvo::P<CContent> content = orvo::createObject<CContent>();
    content->read(root);
    return content;
}

} // namespace yrk::discmenuxml
