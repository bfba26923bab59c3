#pragma once

// The XML loader of every reader that builds a wxXmlDocument from outside
// input: projects, graphic documents, packages, themes, catalogues. It
// builds the same tree as wxXmlDocument::Load with its default flags
// (white-space-only texts dropped; comments, CDATA sections and processing
// instructions kept; line numbers, version and encoding set; internal
// entities of a DTD not expanded), but in one pass over the whole text, in
// time and memory linear in its length, and within bounds: wx copies, frees
// and prints its trees recursively, one stack frame a level, and joins a
// text's pieces by copying. Input past a bound is refused before the tree
// grows further.

#include <wx/string.h>

#include <cstddef>

class wxInputStream;
class wxXmlDocument;

namespace wxutil {

// Deepest element nesting: the root element is level 1.
inline constexpr int kMaxXmlDepth = 256;
// Longest attribute value, in bytes of UTF-8.
inline constexpr std::size_t kMaxXmlAttributeBytes = std::size_t(1) << 20;
// Longest run of text or CDATA between two tags, in bytes of UTF-8
// (embedded pictures are base64 texts).
inline constexpr std::size_t kMaxXmlTextBytes = std::size_t(64) << 20;

struct XmlLimits {
    int depth = kMaxXmlDepth;
    std::size_t attributeBytes = kMaxXmlAttributeBytes;
    std::size_t textBytes = kMaxXmlTextBytes;
};

// Parses the bytes, UTF-8 unless their declaration names another encoding
// (UTF-16, ISO-8859-1, US-ASCII, or a one-byte encoding wx converts), into
// the document. False when they are no well-formed document or pass a
// bound: the document is then left as it was and the error (when asked for)
// says why, with the line ("not well-formed (invalid token) at line 3",
// "elements nested deeper than 256 levels at line 300"). Nothing is logged.
bool loadXml(wxXmlDocument& document, const char* bytes, std::size_t count, wxString* error = nullptr,
             const XmlLimits& limits = XmlLimits());
// A text already decoded: read as its UTF-8 form, whatever its declaration
// says.
bool loadXml(wxXmlDocument& document, const wxString& text, wxString* error = nullptr,
             const XmlLimits& limits = XmlLimits());
// Everything the stream gives, refused unread past maxBytes.
bool loadXml(wxXmlDocument& document, wxInputStream& stream, std::size_t maxBytes, wxString* error = nullptr,
             const XmlLimits& limits = XmlLimits());
// A file's bytes, refused unread past maxBytes.
bool loadXmlFile(wxXmlDocument& document, const wxString& path, std::size_t maxBytes,
                 wxString* error = nullptr, const XmlLimits& limits = XmlLimits());

} // namespace wxutil
