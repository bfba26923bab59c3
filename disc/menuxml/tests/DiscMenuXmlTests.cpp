/*
 * Builds small disc menus in memory and checks the text the writer makes of them, down to tabs and
 * attribute order. One test covers a document with a single show, the other the values a fresh
 * object has not been given yet. Nothing is read back here.
 */
#include "testsupport/StringText.h"
#include "vantel/infilexml/InfileXml.h"
#include "yrk/discmenuxml/DiscMenuError.h"
#include "yrk/discmenuxml/DiscMenuXml.h"

#include <gtest/gtest.h>

namespace {

using namespace yrk::discmenuxml;

TEST(DiscMenuXml, ContentWrapsTheShowInOneInfileEntry)
{
    const orvo::P<CContent> content = orvo::createObject<CContent>();
    content->getDisplaySettings()->setFormat(kDvd);
    content->getDisplaySettings()->setAspect(kAspect43);
    content->getDisplaySettings()->setDisplayFormat(kNtsc);
    const orvo::P<vantel::infilexml::CInfile> show = vantel::infilexml::newInfile();
    // Without an audio track list the nested show writes its video line alone.
    show->setAudioTracklist(nullptr);
    show->getVideoTracklist()->setId("movietrack0");
    show->getVideoTracklist()->setDuration(2.5);
    const orvo::P<CInfile> entry = orvo::createObject<CInfile>();
    entry->setId("slideshow");
    entry->setInfile(show.get());
    // Comes out as "12.5000", four decimals, while the show's own duration stays "2.5".
    entry->addChapter(12.5);
    content->getInfiles()->addInfile(entry.get());
    // The entry's type and subtype were never set and are written as "movie"; unset sizes are
    // written as 0.
    EXPECT_EQ(testsupport::utf8(content->toString()),
              "<content>\n"
              "\t<display-settings format=\"dvd\" aspect=\"43\" displayformat=\"ntsc\" width=\"0\" "
              "height=\"0\" />\n"
              "\t<infiles>\n"
              "\t\t<infile type=\"movie\" subtype=\"movie\" id=\"slideshow\">\n"
              "\t\t\t<infile>\n"
              "\t\t\t\t<videotracklist duration=\"2.5\" id=\"movietrack0\" />\n"
              "\t\t\t</infile>\n"
              "\t\t\t<video width=\"0\" height=\"0\" />\n"
              "\t\t\t<chapters>\n"
              "\t\t\t\t<chapter time=\"12.5000\" />\n"
              "\t\t\t</chapters>\n"
              "\t\t</infile>\n"
              "\t</infiles>\n"
              "\t<menu>\n"
              "\t\t<pages />\n"
              "\t</menu>\n"
              "</content>\n");
}

TEST(DiscMenuXml, UnsetValuesCannotBeWritten)
{
    const orvo::P<CContent> content = orvo::createObject<CContent>();
    EXPECT_THROW(content->toString(), CDiscMenuError);
    // Aspect is the exception: 0 falls back to "169" where format and display format throw.
    EXPECT_STREQ(aspectToText(0), "169");
    EXPECT_THROW(displayFormatToText(0), CDiscMenuError);
    EXPECT_THROW(formatToText(3), CDiscMenuError);
}

} // namespace
