/*
 * Turns menu pages, with their buttons, states, actions, picture references and highlight palette,
 * into TinyXML elements and back. CPage drives the work: its read picks a reader by child name,
 * its write appends background, hover, palette and then buttons, and CButton in turn hands its
 * children to CState and CAction. Problems are reported by throwing, so an exception from a deep
 * child ends the whole pass and leaves earlier siblings in place. Enum texts come from the value
 * tables, and palette colours travel as decimal numbers. Reading expects fresh nodes, because
 * states, actions and buttons are appended to what is already held.
 */
#include "yrk/discmenuxml/DiscMenuXml.h"

#include "MenuXmlText.h"
#include "orvo/NumberConversion.h"
#include "yrk/discmenuxml/DiscMenuError.h"

#include <tinyxml.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

namespace yrk::discmenuxml {

using namespace detail;

namespace {

// Button coordinates are written into at most this many characters.
constexpr std::size_t kMaxCoordinateText = 19;

// Indexed by CButton::ActionList in both read and write, so the order must follow that enum.
// Swapping two names here would file the actions of one direction under another.
constexpr const char* kActionListNames[CButton::kActionListCount] = {"onSelect", "onLeft", "onRight", "onUp",
                                                                     "onDown"};

// Truncated toward zero, held inside the int range (NaN gives 0).
int truncated(double value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, lands in
    // this branch too. -3e9 gives the smallest int, -2147483648.
    if (!(value > std::numeric_limits<int>::min())) {
        return value != value ? 0 : std::numeric_limits<int>::min();
    }
    // Converting a double outside the int range is undefined in C++, so large values are caught
    // before the cast.
    if (value >= double(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    // Only values strictly inside the range arrive here; 12.9 becomes 12 and -12.9 becomes -12.
    return static_cast<int>(value);
}

// A whole number read with TinyXML's integer query; others keep 0.
double wholeNumber(const TiXmlElement* element, const char* name)
{
    // The query's status decides, not the value: a missing attribute or one that does not start
    // with a number gives 0 rather than an error.
    int value = 0;
    return element->QueryIntAttribute(name, &value) == TIXML_SUCCESS ? double(value) : 0.0;
}

// Shared by getEntry and setEntry, where a bad index is the caller's mistake and throws.
// CDVDPalette::read does its own test, because a bad index in a document is skipped instead.
void checkPaletteIndex(int index)
{
    if (index < 0 || index >= CDVDPalette::kEntryCount) {
        throw CDiscMenuError("invalid index for DVDPalette");
    }
}

} // namespace

// ---- CAction ----

void CAction::read(const TiXmlElement* element)
{
    // Tested apart from the conversion so that a missing type gets its own message; a type that is
    // present but not in the table throws "unknown action type" from the next step.
    if (!element->Attribute("type")) {
        throw CDiscMenuError("no type is set for action");
    }
    m_type = actionTypeFromText(readLatin1Attribute(element, "type"));
    // Only a play action names a movie and a chapter. A missing chapter leaves m_chapter as it
    // was, which is 0 on a fresh node.
    if (m_type == kActionPlay) {
        m_infileId = readLatin1Attribute(element, "infile-id");
        element->QueryIntAttribute("chapter", &m_chapter);
    }
    if (m_type != kActionPlayAll) {
        m_target = readLatin1Attribute(element, "target");
    }
}

void CAction::write(TiXmlElement* element) const
{
    setCodePageAttribute(element, "type", actionTypeToText(m_type));
    if (m_type == kActionPlay) {
        setCodePageAttribute(element, "infile-id", m_infileId);
        // Chapters count from 1 here: 1 is written, while 0 means that none is set and leaves the
        // attribute out. Reading that back into a fresh action gives 0 again.
        if (m_chapter >= 1) {
            element->SetAttribute("chapter", m_chapter);
        }
    } else {
        setCodePageAttribute(element, "target", m_target);
    }
}

// ---- CState ----

void CState::setRect(double x, double y, double width, double height)
{
    // Kept unrounded and unchecked; fractions are lost only when write truncates them.
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
}

void CState::read(const TiXmlElement* element)
{
    const orvo::String name = readLatin1Attribute(element, "name");
    // Caught before the table lookup, which would report an empty name as an unknown one.
    if (name->isEmpty()) {
        throw CDiscMenuError("statename was not set");
    }
    m_state = stateFromText(name);
    m_src = readUTF8Attribute(element, "src");
    if (m_src->isEmpty()) {
        throw CDiscMenuError("sourcefile not set in state node");
    }
    // Unlike a button's rectangle, these four are optional and whole numbers; each one that cannot
    // be read becomes 0 on its own.
    m_x = wholeNumber(element, "rect_x");
    m_y = wholeNumber(element, "rect_y");
    m_width = wholeNumber(element, "rect_width");
    m_height = wholeNumber(element, "rect_height");
}

void CState::write(TiXmlElement* element) const
{
    // Comes before the first attribute is set, so a refused state leaves its element untouched.
    if (m_src->isEmpty()) {
        throw CDiscMenuError("sourcefile not set in state node");
    }
    setCodePageAttribute(element, "name", stateToText(m_state));
    setUTF8Attribute(element, "src", m_src);
    // Truncated, not rounded: a left edge of 10.9 is written as 10 and one of -0.5 as 0.
    element->SetAttribute("rect_x", truncated(m_x));
    element->SetAttribute("rect_y", truncated(m_y));
    element->SetAttribute("rect_width", truncated(m_width));
    element->SetAttribute("rect_height", truncated(m_height));
}

// ---- CButton ----

void CButton::setRect(double x, double y, double width, double height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
}

void CButton::addAction(ActionList list, CAction* action)
{
    // The list value is used as an array index without a check, so it must be one of the five
    // lists and not kActionListCount.
    m_actions[static_cast<std::size_t>(list)].emplace_back(action);
}

int CButton::getActionCount(ActionList list) const
{
    return static_cast<int>(m_actions[static_cast<std::size_t>(list)].size());
}

orvo::P<CAction> CButton::getAction(ActionList list, int index) const
{
    // Neither the list nor the index is checked; callers stay below getActionCount for the same
    // list.
    return m_actions[static_cast<std::size_t>(list)][static_cast<std::size_t>(index)];
}

void CButton::read(const TiXmlElement* element)
{
    // Presence of all four is settled before any is converted, so a button lacking just "height"
    // fails with its old rectangle intact.
    for (const char* name : {"x", "y", "width", "height"}) {
        if (!element->Attribute(name)) {
            throw CDiscMenuError("size constraints were not set in button element");
        }
    }
    m_x = readNumberAttribute(element, "x");
    m_y = readNumberAttribute(element, "y");
    m_width = readNumberAttribute(element, "width");
    m_height = readNumberAttribute(element, "height");
    // The id is optional when reading; without the attribute the one already held stays.
    if (element->Attribute("id")) {
        m_id = readLatin1Attribute(element, "id");
    }
    // Each child element is read as a state whatever its name is, so an unexpected child fails in
    // CState::read unless it carries a valid name and src.
    if (const TiXmlElement* states = element->FirstChildElement("states")) {
        for (const TiXmlElement* child = states->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const orvo::P<CState> state = orvo::createObject<CState>();
            state->read(child);
            // Appended only after its read succeeded, so a state that throws never enters the
            // list.
            m_states.push_back(state);
        }
    }
    for (std::size_t list = 0; list < kActionListCount; ++list) {
        // A missing list element gives null, which makes the inner loop run zero times and leaves
        // that action list as it is.
        const TiXmlElement* actions = element->FirstChildElement(kActionListNames[list]);
        for (const TiXmlElement* child = actions ? actions->FirstChildElement() : nullptr; child;
             child = child->NextSiblingElement()) {
            const orvo::P<CAction> action = orvo::createObject<CAction>();
            action->read(child);
            m_actions[list].push_back(action);
        }
    }
}

void CButton::write(TiXmlElement* element) const
{
    // The comparison is exact: 0.5 or a negative size passes, and only zero is refused.
    if (m_width == 0.0 || m_height == 0.0) {
        throw CDiscMenuError("button has no width and height");
    }
    // "%2.4f" always spends five characters on the point and decimals, so 19 leaves room for 14
    // digits before the point, or 13 and a minus sign. 12.5 is written as "12.5000".
    setFixedAttribute(element, "x", m_x, kMaxCoordinateText);
    setFixedAttribute(element, "y", m_y, kMaxCoordinateText);
    setFixedAttribute(element, "width", m_width, kMaxCoordinateText);
    setFixedAttribute(element, "height", m_height, kMaxCoordinateText);
    setCodePageAttribute(element, "id", m_id);
    // Created even when there are no states, unlike the action lists below, which get no element
    // when empty. Reading accepts both forms.
    TiXmlElement* states = appendElement(element, "states");
    for (const orvo::P<CState>& state : m_states) {
        appendNode(states, "state", *state);
    }
    for (std::size_t list = 0; list < kActionListCount; ++list) {
        if (m_actions[list].empty()) {
            continue;
        }
        TiXmlElement* actions = appendElement(element, kActionListNames[list]);
        for (const orvo::P<CAction>& action : m_actions[list]) {
            appendNode(actions, "action", *action);
        }
    }
}

// ---- CInfileReference, CBackground ----

void CInfileReference::readInfileId(const TiXmlElement* element)
{
    m_infileId = readLatin1Attribute(element, "infile-id");
}

void CInfileReference::writeInfileId(TiXmlElement* element) const
{
    setCodePageAttribute(element, "infile-id", m_infileId);
}

void CBackground::read(const TiXmlElement* element)
{
    // Stored first and checked afterwards, so a failed read has already replaced the earlier id
    // with an empty one.
    readInfileId(element);
    if (getInfileId()->isEmpty()) {
        throw CDiscMenuError("no infile was set for background tag");
    }
}

void CBackground::write(TiXmlElement* element) const
{
    // CPage::write appends its background unconditionally, so this check also means that a page
    // cannot be written until its background has an infile id.
    if (getInfileId()->isEmpty()) {
        throw CDiscMenuError("no infile was set for background tag");
    }
    writeInfileId(element);
}

// ---- CDVDPalette ----

std::uint32_t CDVDPalette::getEntry(int index) const
{
    checkPaletteIndex(index);
    return m_entries[static_cast<std::size_t>(index)];
}

void CDVDPalette::setEntry(int index, std::uint32_t colour)
{
    checkPaletteIndex(index);
    m_entries[static_cast<std::size_t>(index)] = colour;
}

void CDVDPalette::read(const TiXmlElement* element)
{
    // Entries fill fixed slots rather than a growing list. Of two entries with the same index the
    // later one wins, and slots that no entry names keep their value.
    for (const TiXmlElement* entry = element->FirstChildElement("entry"); entry;
         entry = entry->NextSiblingElement("entry")) {
        int index = 0;
        // Skipping happens before the colour is looked at, so a malformed "color" in an entry with
        // a bad index does not throw.
        if (entry->QueryIntAttribute("index", &index) != TIXML_SUCCESS || index < 0 || index >= kEntryCount) {
            continue;
        }
        // Digits only, as the writer writes them.
        const char* colour = entry->Attribute("color");
        // Only "color" counts; the separate alpha, red, green and blue attributes are ignored. A
        // missing colour stores 0, which write later leaves out.
        m_entries[static_cast<std::size_t>(index)] = colour ? orvo::parseUInt(orvo::String(colour), 10) : 0;
    }
}

void CDVDPalette::write(TiXmlElement* element) const
{
    // Counts written entries, not slots. With alphas 0, 128 and 255 the first slot is skipped, the
    // second gets index 0 and the third index 1.
    int written = 0;
    for (const std::uint32_t colour : m_entries) {
        const std::uint32_t alpha = colour >> 24;
        if (alpha == 0) {
            continue;
        }
        // The largest value, 4294967295, needs ten digits and a terminator. It is printed unsigned
        // because an alpha of 128 or more would turn negative as an int, and read accepts digits
        // only. 0x80FF0000 becomes "2164195328".
        char text[16];
        std::snprintf(text, sizeof text, "%" PRIu32, colour);
        TiXmlElement* entry = appendElement(element, "entry");
        entry->SetAttribute("color", text);
        entry->SetAttribute("index", written++);
        entry->SetAttribute("alpha", static_cast<int>(alpha));
        entry->SetAttribute("red", static_cast<int>((colour >> 16) & 0xFF));
        entry->SetAttribute("green", static_cast<int>((colour >> 8) & 0xFF));
        entry->SetAttribute("blue", static_cast<int>(colour & 0xFF));
    }
}

// ---- CPage ----

CPage::CPage()
    : m_background(orvo::createObject<CBackground>()), m_hover(orvo::createObject<CHover>()),
      m_palette(orvo::createObject<CDVDPalette>())
{
}

CPage::~CPage() = default;

void CPage::read(const TiXmlElement* element)
{
    m_id = readLatin1Attribute(element, "id");
    m_title = readUTF8Attribute(element, "title");
    if (m_id->isEmpty()) {
        throw CDiscMenuError("no id was set for page");
    }
    m_focusedId = readLatin1Attribute(element, "focused-id");
    for (const TiXmlElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        // Buttons are created and appended, whereas the other three kinds are read into the
        // objects made by the constructor, so pointers from getBackground, getHover and getPalette
        // stay valid. A second palette element therefore merges into the first slot by slot.
        if (hasName(child, "button")) {
            const orvo::P<CButton> button = orvo::createObject<CButton>();
            button->read(child);
            m_buttons.push_back(button);
        } else if (hasName(child, "background")) {
            m_background->read(child);
        } else if (hasName(child, "hover")) {
            m_hover->read(child);
        } else if (hasName(child, "dvd-palette")) {
            m_palette->read(child);
        } else {
            // Stricter than CPages and CInfiles, which skip unknown children: a new kind of page
            // child needs a branch here before documents may contain it.
            throw CDiscMenuError("unknown childnode in page");
        }
    }
}

void CPage::write(TiXmlElement* element) const
{
    if (m_id->isEmpty()) {
        throw CDiscMenuError("no id was set for page");
    }
    setCodePageAttribute(element, "id", m_id);
    if (!m_title->isEmpty()) {
        setUTF8Attribute(element, "title", m_title);
    }
    setCodePageAttribute(element, "focused-id", m_focusedId);
    // These three are written even if nobody set them. An unset hover is accepted, but an unset
    // background throws and ends the page.
    appendNode(element, "background", *m_background);
    appendNode(element, "hover", *m_hover);
    appendNode(element, "dvd-palette", *m_palette);
    for (const orvo::P<CButton>& button : m_buttons) {
        appendNode(element, "button", *button);
    }
}

} // namespace yrk::discmenuxml
