// What the disc-menu XML tests share: printing a node the way the content
// prints, reading a node from a fragment, the message of what either throws,
// and small show descriptions.
#pragma once

#include "vantel/infilexml/InfileXml.h"
#include "yrk/discmenuxml/DiscMenuXml.h"

#include "orvo/Exceptions.h"

#include <tinyxml.h>

#include <functional>
#include <string>

namespace menuxmltest {

// The String's characters as bytes (each at most U+00FF).
std::string bytes(const orvo::String& text);

// The node written into an element of that name, printed as toString
// prints (one tab per level, no declaration).
std::string printed(const yrk::discmenuxml::IDiscMenuNode& node, const char* name);

// The text of the framework error the call throws, "<no error>" when it
// throws none.
std::string errorOf(const std::function<void()>& call);

// A fresh node read from the root element of the fragment.
template <class T> orvo::P<T> readNode(const std::string& fragment)
{
    TiXmlDocument document;
    document.Parse(fragment.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    const orvo::P<T> node = orvo::createObject<T>();
    if (document.Error() || !document.RootElement()) {
        throw orvo::CError("test fragment does not parse");
    }
    node->read(document.RootElement());
    return node;
}

template <class T> std::string readError(const std::string& fragment)
{
    return errorOf([&] { readNode<T>(fragment); });
}

// A show of one video track (2 s) and, when asked, one silent audio track.
orvo::P<vantel::infilexml::CInfile> smallShow(bool withAudio);

// The show above as the fragment of an entry's "infile" child.
std::string showFragment(bool withAudio);

} // namespace menuxmltest
