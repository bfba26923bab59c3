/*
 * Keeps music that comes from a file, a movie or both, and stores it with its duration as XML. A
 * nested movie is written with its type text, because load needs that to create the right class
 * before the movie's own fields can be read.
 */
#include "tovrin/data/Music.h"

#include "graphics/XmlValues.h"

#include <wx/xml/xml.h>

namespace tovrin::data {

CMusic::CMusic() = default;

CMusic::~CMusic() = default;

bool CMusic::isEmpty() const
{
    return !m_file.IsOk() && !m_movie;
}

void CMusic::save(wxXmlNode* node, graphics::IResourceOutputStore* store) const
{
    graphics::writeXmlFileName(node, "filename", m_file);
    graphics::writeXmlDouble(node, "duration", m_duration);
    if (m_movie) {
        store->writeResource(graphics::newXmlChild(node, "movie"), movieTypeToText(m_movie->getType()),
                             m_movie.get());
    }
}

void CMusic::load(wxXmlNode* node, graphics::IResourceInputStore* store)
{
    graphics::readXmlFileName(node, "filename", m_file);
    graphics::readXmlDouble(node, "duration", m_duration);
    if (wxXmlNode* child = graphics::findXmlChild(node, "movie")) {
        const wxString type = store->getTypeName(child);
        // Unknown type text throws; a type for which newMovie gives null leaves m_movie unchanged.
        const orvo::P<CMovie> fresh = newMovie(movieTypeFromText(type));
        if (fresh) {
            orvo::P<graphics::IReusableResource> read;
            store->readResource(read, child, type, fresh.get());
            m_movie = orvo::dynamicCast<CMovie>(read.get());
        }
    }
}

orvo::P<CMusic> newMusic()
{
    return orvo::createObject<CMusic>();
}

} // namespace tovrin::data
