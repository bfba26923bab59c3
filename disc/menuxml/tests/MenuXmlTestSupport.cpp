/*
 * Turns nodes, framework strings and thrown errors into plain std::string values that tests can
 * compare with literals. Printing goes through a local TinyXML element that the node fills and a
 * printer then visits; no document is involved, so no declaration appears.
 */
#include "MenuXmlTestSupport.h"

#include "testsupport/StringText.h"

namespace menuxmltest {

namespace ix = vantel::infilexml;

std::string bytes(const orvo::String& text)
{
    std::string result;
    orvo::StringPosition position = orvo::StringPosition::start();
    for (int i = 0, n = text->getLength(); i < n; ++i) {
        // Keeps the low eight bits only: U+00E9 gives 0xE9, but U+2192 would end as 0x92.
        result.push_back(static_cast<char>(text->nextChar(position)));
    }
    return result;
}

std::string printed(const yrk::discmenuxml::IDiscMenuNode& node, const char* name)
{
    TiXmlElement element(name);
    node.write(&element);
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    element.Accept(&printer);
    return printer.CStr();
}

std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const orvo::CException& error) {
        return testsupport::utf8(error.getText());
    }
    return "<no error>";
}

orvo::P<ix::CInfile> smallShow(bool withAudio)
{
    const orvo::P<ix::CInfile> show = ix::newInfile();
    show->getVideoTracklist()->setId("show-video");
    show->getVideoTracklist()->setDuration(2);
    show->getAudioTracklist()->setId("show-audio");
    show->getAudioTracklist()->setDuration(2);
    const orvo::P<ix::CTrack> picture = ix::newTrack(0, 0, 2);
    picture->setItem(ix::newVideo(0, 2, "file:///clips/a.mp4").get());
    show->getVideoTracklist()->addTrack(picture.get());
    // Without audio the tracklist still has its id and its duration of 2, just no track.
    if (withAudio) {
        const orvo::P<ix::CTrack> sound = ix::newTrack(0, 0, 2);
        sound->setItem(ix::newSilentAudio(2).get());
        show->getAudioTracklist()->addTrack(sound.get());
    }
    return show;
}

std::string showFragment(bool withAudio)
{
    const orvo::P<ix::CInfile> show = smallShow(withAudio);
    TiXmlElement element("infile");
    show->write(&element);
    TiXmlPrinter printer;
    // Drops indentation and line breaks, so the fragment is one line.
    printer.SetStreamPrinting();
    element.Accept(&printer);
    return printer.CStr();
}

} // namespace menuxmltest
