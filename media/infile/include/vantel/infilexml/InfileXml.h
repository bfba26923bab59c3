#pragma once

// The infile model: the in-memory form of the XML that describes a show to
// the renderer. Every node reads itself from and writes itself into one
// TinyXML element; CInfile turns whole track lists into texts and back.
//
// Value forms: doubles are written "%g" and read with "%lf" rules (leading
// blanks skipped, trailing text ignored, a missing or bad number keeps the
// field); neither depends on the C locale. "src" is UTF-8; ids are written
// in the code page (Latin-1, '?' above U+00FF) and read back as Latin-1.
//
// Objects are built and read by one thread at a time.

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <cstdint>
#include <vector>

class TiXmlElement;

namespace vantel::infilexml {

class IInfileXmlNode : public virtual orvo::IBase {
public:
    // Fills the object from the element; lists are appended to.
    virtual void read(const TiXmlElement* element) = 0;
    // Writes attributes and children into an element that the caller created
    // with the right name.
    virtual void write(TiXmlElement* element) const = 0;
};

// Base of everything that can stand in a track.
class CTrackItem : public orvo::CObject, public IInfileXmlNode {
public:
    virtual orvo::String getElementName() const = 0;

    double getDuration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }

private:
    double m_duration = 0;
};

class CVideo : public CTrackItem {
public:
    CVideo() = default;
    // The infile-id stays null.
    CVideo(double starttime, double duration, const orvo::String& src);
    // A video of another infile of the disc: no src, the infile-id given.
    static orvo::P<CVideo> create(double starttime, double duration, const orvo::String& infileId);

    orvo::String getElementName() const override;
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    double getStartTime() const { return m_starttime; }
    void setStartTime(double starttime) { m_starttime = starttime; }
    orvo::String getSrc() const { return m_src; }
    void setSrc(const orvo::String& src) { m_src = src; }
    orvo::String getInfileId() const { return m_infileId; }
    void setInfileId(const orvo::String& id) { m_infileId = id; }

private:
    double m_starttime = 0;
    orvo::String m_src;
    orvo::String m_infileId{orvo::null};
};

class CAudio : public CTrackItem {
public:
    CAudio() = default;
    CAudio(double starttime, double duration, const orvo::String& src);

    orvo::String getElementName() const override;
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    double getStartTime() const { return m_starttime; }
    void setStartTime(double starttime) { m_starttime = starttime; }
    double getFadeIn() const { return m_fadeIn; }
    void setFadeIn(double seconds) { m_fadeIn = seconds; }
    double getFadeOut() const { return m_fadeOut; }
    void setFadeOut(double seconds) { m_fadeOut = seconds; }
    orvo::String getSrc() const { return m_src; }
    void setSrc(const orvo::String& src) { m_src = src; }
    // The src is exactly "silent".
    bool isSilent() const;

private:
    double m_starttime = 0;
    double m_fadeIn = 0;
    double m_fadeOut = 0;
    orvo::String m_src;
};

// Silence: an "audio" item with src "silent"; it reads back as a CAudio.
class CSilentAudio : public CAudio {
public:
    CSilentAudio();
    explicit CSilentAudio(double duration);
};

// Repeats one item over the track's length; its own duration is never
// written or read.
class CLoop : public CTrackItem {
public:
    orvo::String getElementName() const override;
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    orvo::P<CTrackItem> getItem() const { return m_item; }
    void setItem(CTrackItem* item) { m_item = item; }

private:
    orvo::P<CTrackItem> m_item;
};

// A movie of a theme; not a track item.
class CMovie : public orvo::CObject, public IInfileXmlNode {
public:
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    orvo::String getSrc() const { return m_src; }
    void setSrc(const orvo::String& src) { m_src = src; }
    orvo::String getInfileId() const { return m_infileId; }
    void setInfileId(const orvo::String& id) { m_infileId = id; }

private:
    orvo::String m_src;
    orvo::String m_infileId;
};

class CTheme : public CTrackItem {
public:
    CTheme() = default;
    CTheme(double duration, const orvo::String& src);

    orvo::String getElementName() const override;
    // Reads only the first "movie" child.
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    orvo::String getSrc() const { return m_src; }
    void setSrc(const orvo::String& src) { m_src = src; }
    void addMovie(CMovie* movie);
    int getMovieCount() const { return static_cast<int>(m_movies.size()); }
    // None outside 0 .. count - 1.
    orvo::P<CMovie> getMovie(int index) const;

private:
    orvo::String m_src;
    std::vector<orvo::P<CMovie>> m_movies;
};

// One item placed on the timeline of a track list.
class CTrack : public orvo::CObject, public IInfileXmlNode {
public:
    CTrack() = default;
    CTrack(std::int32_t index, double start, double duration);

    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    orvo::P<CTrackItem> getItem() const { return m_item; }
    void setItem(CTrackItem* item) { m_item = item; }
    // The item itself when the track is not longer than it, else a new loop
    // around it.
    void setItemLooped(CTrackItem* item, double itemLength, double trackLength);

    double getDuration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    double getStart() const { return m_start; }
    void setStart(double start) { m_start = start; }
    // Placement; values not above 0.001 are not written.
    double getX() const { return m_x; }
    void setX(double x) { m_x = x; }
    double getY() const { return m_y; }
    void setY(double y) { m_y = y; }
    double getWidth() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    double getHeight() const { return m_height; }
    void setHeight(double height) { m_height = height; }
    std::int32_t getIndex() const { return m_index; }
    void setIndex(std::int32_t index) { m_index = index; }

private:
    orvo::P<CTrackItem> m_item;
    double m_duration = 0;
    double m_start = 0;
    double m_x = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
    std::int32_t m_index = 0;
};

// Tracks of a track list; shared by the two kinds.
class CTrackListBody {
public:
    void addTrack(CTrack* track);
    int getTrackCount() const { return static_cast<int>(m_tracks.size()); }
    // None outside 0 .. count - 1.
    orvo::P<CTrack> getTrack(int index) const;
    void removeAllTracks() { m_tracks.clear(); }
    bool isEmpty() const { return m_tracks.empty(); }
    orvo::String getId() const { return m_id; }
    void setId(const orvo::String& id) { m_id = id; }

protected:
    void readBody(const TiXmlElement* element, double& duration);
    void writeBody(TiXmlElement* element, double duration) const;

private:
    orvo::String m_id;
    std::vector<orvo::P<CTrack>> m_tracks;
};

// A track item, so a whole picture stream can stand inside another.
class CVideoTracklist : public CTrackItem, public CTrackListBody {
public:
    orvo::String getElementName() const override;
    // Appends the "track" children; other children are skipped.
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;
};

class CAudioTracklist : public orvo::CObject, public IInfileXmlNode, public CTrackListBody {
public:
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    double getDuration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }

private:
    double m_duration = 0;
};

// The show: one video and one audio track list (both present after
// construction), an id, and referenced infiles that are not part of the XML.
class CInfile : public orvo::CObject, public IInfileXmlNode {
public:
    CInfile();

    // Reads the id and the two track lists, appending tracks; a track list
    // that was set to none is created anew. Any other child element throws
    // yrk::discmenuxml::CDiscMenuError.
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    orvo::P<CVideoTracklist> getVideoTracklist() const { return m_video; }
    void setVideoTracklist(CVideoTracklist* list) { m_video = list; }
    orvo::P<CAudioTracklist> getAudioTracklist() const { return m_audio; }
    void setAudioTracklist(CAudioTracklist* list) { m_audio = list; }
    orvo::String getId() const { return m_id; }
    void setId(const orvo::String& id) { m_id = id; }
    orvo::P<orvo::IBase> getSource() const { return m_source; }
    void setSource(orvo::IBase* source) { m_source = source; }

    int getInfileCount() const { return static_cast<int>(m_infiles.size()); }
    // None outside 0 .. count - 1.
    orvo::P<CInfile> getInfile(int index) const;
    // The first referenced infile with exactly that id, or none.
    orvo::P<CInfile> findInfile(const orvo::String& id) const;
    // Appends without looking for duplicates.
    void addInfile(CInfile* infile);

    // The infile printed with only its id and video track list.
    orvo::String writeVideoText();
    // The infile printed with only its id and audio track list.
    orvo::String writeAudioText();
    // Parse the text and replace the track list by a new one read from the
    // root's first child of that name (an empty list when there is none).
    // A text that does not parse, or nests elements deeper than
    // kMaxXmlNesting, throws yrk::discmenuxml::CDiscMenuError and leaves the
    // infile unchanged; so does a failing read.
    void readVideoTracklistText(const orvo::String& text);
    void readAudioTracklistText(const orvo::String& text);

private:
    orvo::P<CVideoTracklist> m_video;
    orvo::P<CAudioTracklist> m_audio;
    std::vector<orvo::P<CInfile>> m_infiles;
    orvo::String m_id;
    orvo::P<orvo::IBase> m_source;
};

// A new default item for the element name; any other name throws
// orvo::CError "unknown track item type".
orvo::P<CTrackItem> createTrackItem(const orvo::String& elementName);

orvo::P<CVideo> newVideo(double starttime, double duration, const orvo::String& src);
orvo::P<CAudio> newAudio(double starttime, double duration, const orvo::String& src);
orvo::P<CSilentAudio> newSilentAudio(double duration);
orvo::P<CLoop> newLoop();
orvo::P<CTheme> newTheme(double duration, const orvo::String& src);
orvo::P<CMovie> newMovie();
orvo::P<CTrack> newTrack(std::int32_t index, double start, double duration);
orvo::P<CVideoTracklist> newVideoTracklist();
orvo::P<CAudioTracklist> newAudioTracklist();
orvo::P<CInfile> newInfile();

} // namespace vantel::infilexml
