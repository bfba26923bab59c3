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
    return orvo::createObject<yrk::discmenuxml::CContent>();
}

CNoMenuContentProducer::CNoMenuContentProducer(bool pal, bool bluRay, bool hd720, bool wide,
                                               const orvo::String& videoInfileText,
                                               const orvo::String& audioInfileText)
    : CMenuContentProducerBase(pal, bluRay, hd720, wide, videoInfileText, audioInfileText)
{
}

orvo::P<yrk::discmenuxml::CContent> CNoMenuContentProducer::produce()
{
    return orvo::createObject<yrk::discmenuxml::CContent>();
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
