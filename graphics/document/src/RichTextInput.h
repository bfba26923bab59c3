#pragma once

// Stored rich text on its way into wx's rich-text XML reader, which takes
// some values on trust: a colour it cannot parse, picture data that is no
// hex and tables whose sizes do not match their cells make it assert or
// allocate without bound. Such values are removed first, so the words of
// the text are kept.

#include <cstddef>

class wxRichTextBuffer;
class wxXmlDocument;

namespace graphics {

// Fixes or removes what the reader would trip over, throughout the
// document: colours are "#" and six hex digits (raised to upper case) or a
// colour the toolkit knows, else the attribute goes; a picture whose data is
// no hex goes; a table goes unless its rows times columns are exactly its
// cells and nothing else is in it.
void makeRichTextReadable(wxXmlDocument& document);

// Replaces the buffer's content by the rich-text XML of the bytes after
// makeRichTextReadable; false when the bytes are no rich-text XML (the
// buffer is then left empty).
bool loadRichTextXml(wxRichTextBuffer& buffer, const void* bytes, std::size_t size);

} // namespace graphics
