/*
 * Keeps an editable movie as two XML texts, one for the editor and one for the engine, and turns
 * the engine text into an infile on demand. setInfile writes both texts, save and load move them
 * through the resource store as UTF-8 blocks, and makeInfile parses the engine text again on each
 * call. getExtractorSettings builds on makeInfile and hands out pointers into this object, so the
 * movie must outlive the use of the settings.
 */
#include "tovrin/data/Movie.h"

#include "tovrin/data/ModelValues.h"

#include "orvo/Exceptions.h"
#include "vantel/infilexml/InfileText.h"

#include <tinyxml.h>

#include <cmath>

namespace tovrin::data {

namespace {

const char* const kBasePath = "C:\\";

void writeText(wxXmlNode* node, graphics::IResourceOutputStore* store, const char* name, const wxString& text)
{
    // An empty text writes no block at all, and readText leaves its target alone when it gets
    // none.
    if (text.empty()) {
        return;
    }
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // Sized in UTF-8 bytes, not characters: "é" needs two.
    graphics::CMemoryBlock block(utf8.length());
    block.append(utf8.data(), utf8.length());
    store->writeMemory(node, name, block);
}

void readText(wxXmlNode* node, graphics::IResourceInputStore* store, const char* name, wxString& text)
{
    const std::unique_ptr<graphics::CMemoryBlock> block = store->readMemory(node, name);
    if (block) {
        text = wxString::FromUTF8(reinterpret_cast<const char*>(block->getData()), block->getSize());
    }
}

// The printed infile's bytes are UTF-8 where it has sources; ids of other
// bytes read as Latin-1.
wxString textOfBytes(const std::string& bytes)
{
    const wxString utf8 = wxString::FromUTF8(bytes.data(), bytes.size());
    // FromUTF8 gives an empty string for invalid input, so empty text from non-empty bytes means
    // they were not UTF-8. A lone byte 0xE9 fails there and becomes "é" as Latin-1.
    if (!utf8.empty() || bytes.empty()) {
        return utf8;
    }
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

} // namespace

void CEditable::save(wxXmlNode* node, graphics::IResourceOutputStore* store)
{
    CMovie::save(node, store);
    writeText(node, store, "editor.xml", editorXml);
    writeText(node, store, "vantel.xml", vantelXml);
}

void CEditable::load(wxXmlNode* node, graphics::IResourceInputStore* store)
{
    CMovie::load(node, store);
    readText(node, store, "editor.xml", editorXml);
    readText(node, store, "vantel.xml", vantelXml);
}

void CEditable::copyFrom(const CMovie& other)
{
    CMovie::copyFrom(other);
    // Another kind of movie has no such texts, so both stay as they were.
    if (const auto* editable = dynamic_cast<const CEditable*>(&other)) {
        editorXml = editable->editorXml;
        vantelXml = editable->vantelXml;
    }
}

orvo::P<vantel::infilexml::CInfile> CEditable::makeInfile(double)
{
    const wxScopedCharBuffer utf8 = vantelXml.utf8_str();
    const std::string_view text(utf8.data(), utf8.length());
    // Nesting is measured before parsing because TinyXML recurses into nested elements, and a very
    // deep text could exhaust the stack.
    if (text.empty() || vantel::infilexml::measureXmlNesting(text) > vantel::infilexml::kMaxXmlNesting) {
        return orvo::P<vantel::infilexml::CInfile>();
    }
    TiXmlDocument document;
    document.Parse(utf8.data(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        return orvo::P<vantel::infilexml::CInfile>();
    }
    // The root may have any name; only its first child called "infile" is read. Without one the
    // result is null, as for empty, malformed or unreadable text.
    const TiXmlElement* wrapper = document.FirstChildElement();
    const TiXmlElement* element = wrapper ? wrapper->FirstChildElement("infile") : nullptr;
    if (!element) {
        return orvo::P<vantel::infilexml::CInfile>();
    }
    orvo::P<vantel::infilexml::CInfile> infile = vantel::infilexml::newInfile();
    try {
        infile->read(element);
    } catch (const orvo::CException&) {
        return orvo::P<vantel::infilexml::CInfile>();
    }
    return infile;
}

SExtractorSettings* CEditable::getExtractorSettings(SExtractorSettings* settings, double time,
                                                    std::int32_t width, std::int32_t)
{
    fillExtractorFolders(settings);
    settings->frameRateNumerator = 25;
    settings->frameRateDenominator = 1;
    settings->width = width;
    // The fraction is cut off: at 16:9 a width of 721 gives 405.5625 and so a height of 405.
    settings->height = static_cast<std::int32_t>(std::trunc(getAspectFactor(aspectRatio) * width));
    const orvo::P<vantel::infilexml::CInfile> infile = makeInfile(time);
    // Kept in a member because settings->infile points into it; the next call replaces the text
    // and ends that pointer's use. Without an infile the pointer leads to an empty string, not
    // null.
    extractorInfileText = infile ? infileText(*infile) : std::string();
    settings->infile = extractorInfileText.c_str();
    settings->baseUri = kBasePath;
    return settings;
}

void CEditable::setInfile(const vantel::infilexml::CInfile& infile)
{
    // The wrapper element is needed because makeInfile looks for the infile below the root.
    const wxString text = "<vantel-xml>\n" + textOfBytes(infileText(infile)) + "\n</vantel-xml>\n";
    editorXml = text;
    vantelXml = text;
}

orvo::P<CMovie> CSlideshow::newInstance() const
{
    return newSlideshow();
}

orvo::P<CMovie> CSlideshow::clone() const
{
    orvo::P<CMovie> copy = newInstance();
    copy->copyFrom(*this);
    // Chapters are copied in a step of their own after copyFrom.
    copyChaptersTo(*copy);
    return copy;
}

orvo::P<CMovie> CEditedMovie::newInstance() const
{
    return newEditedMovie();
}

orvo::P<CMovie> CEditedMovie::clone() const
{
    orvo::P<CMovie> copy = newInstance();
    copy->copyFrom(*this);
    copyChaptersTo(*copy);
    return copy;
}

orvo::P<CSlideshow> newSlideshow()
{
    return orvo::createObject<CSlideshow>();
}

orvo::P<CEditedMovie> newEditedMovie()
{
    return orvo::createObject<CEditedMovie>();
}

} // namespace tovrin::data
