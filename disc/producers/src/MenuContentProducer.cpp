#include "halv/MenuContentProducer.h"

#include "yrk/discmenuxml/DiscMenuXml.h"

namespace halv {

CMenuContentProducerBase::CMenuContentProducerBase(bool pal, bool bluRay, bool hd720, bool wide,
                                                   const orvo::String& videoInfileText,
                                                   const orvo::String& audioInfileText)
    : m_pal(pal), m_bluRay(bluRay), m_hd720(bluRay && hd720), m_wide(wide),
      m_videoInfileText(videoInfileText), m_audioInfileText(audioInfileText)
{
}

orvo::P<yrk::discmenuxml::CContent> CMenuContentProducerBase::newContent() const
{
    namespace xml = yrk::discmenuxml;
    const orvo::P<xml::CContent> content = orvo::createObject<xml::CContent>();
    const orvo::P<xml::CDisplaySettings> display = content->getDisplaySettings();
    display->setDisplayFormat(m_pal ? xml::kPal : xml::kNtsc);
    display->setFormat(m_bluRay ? xml::kBluray : xml::kDvd);
    display->setAspect(m_wide ? xml::kAspect169 : xml::kAspect43);
    if (m_bluRay) {
        display->setWidth(m_hd720 ? 1280 : 1920);
        display->setHeight(m_hd720 ? 720 : 1080);
    }
    return content;
}

CMenuContentProducer::CMenuContentProducer(bool pal, bool bluRay, bool hd720, bool wide,
                                           const orvo::String& videoInfileText,
                                           const orvo::String& audioInfileText, const orvo::String& jobFolder,
                                           const orvo::String& discTitle)
    : CMenuContentProducerBase(pal, bluRay, hd720, wide, videoInfileText, audioInfileText),
      m_jobFolder(jobFolder), m_discTitle(discTitle)
{
}

orvo::P<yrk::discmenuxml::CContent> CMenuContentProducer::produce()
{
    return newContent();
}

CNoMenuContentProducer::CNoMenuContentProducer(bool pal, bool bluRay, bool hd720, bool wide,
                                               const orvo::String& videoInfileText,
                                               const orvo::String& audioInfileText)
    : CMenuContentProducerBase(pal, bluRay, hd720, wide, videoInfileText, audioInfileText)
{
}

orvo::P<yrk::discmenuxml::CContent> CNoMenuContentProducer::produce()
{
    return newContent();
}

orvo::P<CMenuContentProducerBase> createMenuContentProducer(bool pal, bool bluRay, bool hd720, bool wide,
                                                            const orvo::String& videoInfileText,
                                                            const orvo::String& audioInfileText,
                                                            const orvo::String& jobFolder,
                                                            const orvo::String& discTitle)
{
    return orvo::createObject<CMenuContentProducer>(pal, bluRay, hd720, wide, videoInfileText,
                                                    audioInfileText, jobFolder, discTitle);
}

orvo::P<CMenuContentProducerBase> createNoMenuContentProducer(bool pal, bool bluRay, bool hd720, bool wide,
                                                              const orvo::String& videoInfileText,
                                                              const orvo::String& audioInfileText)
{
    return orvo::createObject<CNoMenuContentProducer>(pal, bluRay, hd720, wide, videoInfileText,
                                                      audioInfileText);
}

} // namespace halv
