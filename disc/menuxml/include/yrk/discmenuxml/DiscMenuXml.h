#pragma once

// The disc-menu XML: the description of a disc's menus with the root
// "content": display settings, the infile entries (movies, menu backgrounds
// and hover pictures, each with its show description) and the menu pages
// with their buttons, button states, actions and highlight palette.
//
// Every node writes into and reads from a TinyXML element that its parent
// names. Writers check first and throw CDiscMenuError; the element is then
// left partly written. Readers append to lists and overwrite scalars, so a
// read is meant for fresh nodes; a failed read leaves the model partly
// filled. Both are for the caller to discard.
//
// Texts: "title" and "src" are UTF-8; every other text attribute is written
// in the code page (Latin-1, '?' above U+00FF) and read back as Latin-1.
// Numbers of buttons and chapters are written "%2.4f" in the "C" locale;
// one that needs more than 19 (button) or 29 (chapter) characters throws
// "number too large".
//
// Nodes are built, written and read by one thread at a time.

#include "yrk/discmenuxml/DiscMenuValues.h"

#include "orvo/Object.h"
#include "orvo/SmartPointers.h"
#include "orvo/String.h"

#include <array>
#include <cstdint>
#include <vector>

class TiXmlElement;

namespace vantel::infilexml {
class CInfile;
}

namespace yrk::discmenuxml {

class IDiscMenuNode : public virtual orvo::IBase {
public:
    // Fills the node from its own element.
    virtual void read(const TiXmlElement* element) = 0;
    // Writes attributes and children into an element the parent created.
    virtual void write(TiXmlElement* element) const = 0;
};

// The format and size of the disc's pictures. Format and aspect start
// unset and must be set before writing.
class CDisplaySettings : public orvo::CObject, public IDiscMenuNode {
public:
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    DiscFormat getFormat() const { return m_format; }
    void setFormat(DiscFormat format) { m_format = format; }
    AspectRatio getAspect() const { return m_aspect; }
    void setAspect(AspectRatio aspect) { m_aspect = aspect; }
    DisplayFormat getDisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(DisplayFormat format) { m_displayFormat = format; }
    std::int32_t getWidth() const { return m_width; }
    void setWidth(std::int32_t width) { m_width = width; }
    std::int32_t getHeight() const { return m_height; }
    void setHeight(std::int32_t height) { m_height = height; }

private:
    DiscFormat m_format = kNoFormat;
    AspectRatio m_aspect = kNoAspect;
    DisplayFormat m_displayFormat = kPal;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

// One movie, background or hover picture of the disc.
class CInfile : public orvo::CObject, public IDiscMenuNode {
public:
    // With an empty show description.
    CInfile();
    ~CInfile() override;

    // Needs an "id" attribute (it may be empty) and at least one video
    // track, and one audio track unless the type is "dependent".
    void read(const TiXmlElement* element) override;
    // Refuses an empty id.
    void write(TiXmlElement* element) const override;

    int getChapterCount() const { return static_cast<int>(m_chapters.size()); }
    // Seconds; the index must lie below the count.
    double getChapter(int index) const { return m_chapters[static_cast<std::size_t>(index)]; }
    void addChapter(double time) { m_chapters.push_back(time); }
    // Never null.
    orvo::P<vantel::infilexml::CInfile> getInfile() const;
    // Null keeps the one held.
    void setInfile(vantel::infilexml::CInfile* infile);
    std::int32_t getVideoWidth() const { return m_videoWidth; }
    void setVideoWidth(std::int32_t width) { m_videoWidth = width; }
    std::int32_t getVideoHeight() const { return m_videoHeight; }
    void setVideoHeight(std::int32_t height) { m_videoHeight = height; }
    orvo::String getId() const { return m_id; }
    void setId(const orvo::String& id) { m_id = id; }
    orvo::String getTitle() const { return m_title; }
    void setTitle(const orvo::String& title) { m_title = title; }
    InfileType getType() const { return m_type; }
    void setType(InfileType type) { m_type = type; }
    InfileSubtype getSubtype() const { return m_subtype; }
    void setSubtype(InfileSubtype subtype) { m_subtype = subtype; }

private:
    std::vector<double> m_chapters;
    orvo::P<vantel::infilexml::CInfile> m_infile;
    std::int32_t m_videoWidth = 0;
    std::int32_t m_videoHeight = 0;
    orvo::String m_id;
    orvo::String m_title;
    InfileType m_type = kInfileMovie;
    InfileSubtype m_subtype = kSubtypeMovie;
};

class CInfiles : public orvo::CObject, public IDiscMenuNode {
public:
    // Reads every child named "infile"; other children are skipped.
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    void addInfile(CInfile* infile) { m_infiles.emplace_back(infile); }
    int getInfileCount() const { return static_cast<int>(m_infiles.size()); }
    // The index must lie below the count.
    orvo::P<CInfile> getInfile(int index) const { return m_infiles[static_cast<std::size_t>(index)]; }

private:
    std::vector<orvo::P<CInfile>> m_infiles;
};

// What a button does when chosen or left in a direction.
class CAction : public orvo::CObject, public IDiscMenuNode {
public:
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    // "play" until set; every creator sets it.
    ActionType getType() const { return m_type; }
    void setType(ActionType type) { m_type = type; }
    orvo::String getTarget() const { return m_target; }
    void setTarget(const orvo::String& target) { m_target = target; }
    orvo::String getInfileId() const { return m_infileId; }
    void setInfileId(const orvo::String& id) { m_infileId = id; }
    std::int32_t getChapter() const { return m_chapter; }
    void setChapter(std::int32_t chapter) { m_chapter = chapter; }

private:
    ActionType m_type = kActionPlay;
    orvo::String m_target;
    orvo::String m_infileId;
    std::int32_t m_chapter = 0;
};

// One picture of a button; its rectangle is written in whole numbers.
class CState : public orvo::CObject, public IDiscMenuNode {
public:
    void read(const TiXmlElement* element) override;
    // Refuses an empty src.
    void write(TiXmlElement* element) const override;

    StateKind getState() const { return m_state; }
    void setState(StateKind state) { m_state = state; }
    orvo::String getSrc() const { return m_src; }
    void setSrc(const orvo::String& src) { m_src = src; }
    void setRect(double x, double y, double width, double height);
    double getX() const { return m_x; }
    double getY() const { return m_y; }
    double getWidth() const { return m_width; }
    double getHeight() const { return m_height; }

private:
    StateKind m_state = kStateNormal;
    orvo::String m_src;
    double m_x = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
};

class CButton : public orvo::CObject, public IDiscMenuNode {
public:
    // The five action lists, in the order they are written.
    enum ActionList : int { kOnSelect = 0, kOnLeft, kOnRight, kOnUp, kOnDown, kActionListCount };

    // A button without "states" reads as one without states.
    void read(const TiXmlElement* element) override;
    // Refuses a width or height of exactly 0.
    void write(TiXmlElement* element) const override;

    void setRect(double x, double y, double width, double height);
    double getX() const { return m_x; }
    double getY() const { return m_y; }
    double getWidth() const { return m_width; }
    double getHeight() const { return m_height; }
    orvo::String getId() const { return m_id; }
    void setId(const orvo::String& id) { m_id = id; }

    void addState(CState* state) { m_states.emplace_back(state); }
    int getStateCount() const { return static_cast<int>(m_states.size()); }
    // The index must lie below the count.
    orvo::P<CState> getState(int index) const { return m_states[static_cast<std::size_t>(index)]; }

    void addOnSelectAction(CAction* action) { addAction(kOnSelect, action); }
    void addOnLeftAction(CAction* action) { addAction(kOnLeft, action); }
    void addOnRightAction(CAction* action) { addAction(kOnRight, action); }
    void addOnUpAction(CAction* action) { addAction(kOnUp, action); }
    void addOnDownAction(CAction* action) { addAction(kOnDown, action); }
    void addAction(ActionList list, CAction* action);
    int getActionCount(ActionList list) const;
    // The index must lie below the list's count.
    orvo::P<CAction> getAction(ActionList list, int index) const;

private:
    std::vector<orvo::P<CState>> m_states;
    std::array<std::vector<orvo::P<CAction>>, kActionListCount> m_actions;
    double m_x = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
    orvo::String m_id;
};

// A page's picture: the id of an entry of the infile list.
class CInfileReference : public orvo::CObject, public IDiscMenuNode {
public:
    orvo::String getInfileId() const { return m_infileId; }
    void setInfileId(const orvo::String& id) { m_infileId = id; }

protected:
    // "infile-id"; absent reads as empty.
    void readInfileId(const TiXmlElement* element);
    void writeInfileId(TiXmlElement* element) const;

private:
    orvo::String m_infileId;
};

// Refuses an empty infile id both ways.
class CBackground : public CInfileReference {
public:
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;
};

// The highlight picture; its id is not checked.
class CHover : public CInfileReference {
public:
    void read(const TiXmlElement* element) override { readInfileId(element); }
    void write(TiXmlElement* element) const override { writeInfileId(element); }
};

// The highlight colours of a standard-definition menu: exactly three ARGB
// entries (alpha in bits 24-31, then red, green, blue). Entries with alpha 0
// are not written, and the ones after them are written with lowered
// indexes, so reading puts them into earlier slots and leaves the last ones
// 0. That shift is the format's: readers on the other side expect it.
class CDVDPalette : public orvo::CObject, public IDiscMenuNode {
public:
    static constexpr int kEntryCount = 3;

    // Entries without a usable "index" are skipped; a "color" that is not
    // all digits throws orvo::CParseError "Error parsing integer.".
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    int getEntryCount() const { return kEntryCount; }
    // "invalid index for DVDPalette" outside 0 .. 2.
    std::uint32_t getEntry(int index) const;
    void setEntry(int index, std::uint32_t colour);

private:
    std::array<std::uint32_t, kEntryCount> m_entries{};
};

class CPage : public orvo::CObject, public IDiscMenuNode {
public:
    CPage();
    ~CPage() override;

    // Refuses an empty id and any child but "button", "background",
    // "hover" and "dvd-palette" (the last three read again when repeated).
    void read(const TiXmlElement* element) override;
    // Refuses an empty id.
    void write(TiXmlElement* element) const override;

    orvo::String getId() const { return m_id; }
    void setId(const orvo::String& id) { m_id = id; }
    orvo::String getFocusedId() const { return m_focusedId; }
    void setFocusedId(const orvo::String& id) { m_focusedId = id; }
    orvo::String getTitle() const { return m_title; }
    void setTitle(const orvo::String& title) { m_title = title; }
    orvo::P<CBackground> getBackground() const { return m_background; }
    orvo::P<CHover> getHover() const { return m_hover; }
    orvo::P<CDVDPalette> getPalette() const { return m_palette; }
    void addButton(CButton* button) { m_buttons.emplace_back(button); }
    int getButtonCount() const { return static_cast<int>(m_buttons.size()); }
    // The index must lie below the count.
    orvo::P<CButton> getButton(int index) const { return m_buttons[static_cast<std::size_t>(index)]; }

private:
    orvo::P<CBackground> m_background;
    orvo::P<CHover> m_hover;
    std::vector<orvo::P<CButton>> m_buttons;
    orvo::P<CDVDPalette> m_palette;
    orvo::String m_id;
    orvo::String m_focusedId;
    orvo::String m_title;
};

class CPages : public orvo::CObject, public IDiscMenuNode {
public:
    // Reads every child named "page"; other children are skipped.
    void read(const TiXmlElement* element) override;
    // Writes every page, then refuses a list that is not empty and has no
    // page with the id "mainpage".
    void write(TiXmlElement* element) const override;

    void addPage(CPage* page) { m_pages.emplace_back(page); }
    int getPageCount() const { return static_cast<int>(m_pages.size()); }
    // The index must lie below the count.
    orvo::P<CPage> getPage(int index) const { return m_pages[static_cast<std::size_t>(index)]; }

private:
    std::vector<orvo::P<CPage>> m_pages;
};

class CMenu : public orvo::CObject, public IDiscMenuNode {
public:
    CMenu();
    ~CMenu() override;

    // Without a "pages" child the pages stay empty.
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    orvo::P<CPages> getPages() const { return m_pages; }

private:
    orvo::P<CPages> m_pages;
};

// The document root.
class CContent : public orvo::CObject, public IDiscMenuNode {
public:
    // The longest text fromString reads, in characters.
    static constexpr int kMaxTextLength = 64 * 1024 * 1024;

    CContent();
    ~CContent() override;

    // Needs "display-settings", "menu" and "infiles" children.
    void read(const TiXmlElement* element) override;
    void write(TiXmlElement* element) const override;

    orvo::P<CDisplaySettings> getDisplaySettings() const { return m_displaySettings; }
    orvo::P<CMenu> getMenu() const { return m_menu; }
    orvo::P<CInfiles> getInfiles() const { return m_infiles; }

    // The document written into "content" and printed by TinyXML with one
    // tab per level, "\n" line ends and no declaration; one Latin-1
    // character per printed byte, so the bytes come back with toLatin1.
    orvo::String toString() const;
    // A new content read from such a text (one byte per character, the
    // characters above U+00FF as '?'). Texts longer than kMaxTextLength,
    // nested deeper than the infile model allows, or that do not parse
    // throw CDiscMenuError before anything is read.
    static orvo::P<CContent> fromString(const orvo::String& text);

private:
    orvo::P<CDisplaySettings> m_displaySettings;
    orvo::P<CMenu> m_menu;
    orvo::P<CInfiles> m_infiles;
};

} // namespace yrk::discmenuxml
