/*
 * Holds the values of an action, words them as a localised caption and moves them to and from an
 * XML node. The action type decides first; the change-page type and the page name reach the
 * caption only when that type is a page change. The words stored for both types come from the
 * ModelValues tables, whose lookups throw on a number or word they do not know.
 */
#include "tovrin/data/Action.h"

#include "graphics/XmlValues.h"
#include "orvo/Exceptions.h"
#include "wxutil/StringLocalizer.h"

namespace tovrin::data {

void CAction::copyFrom(const CAction& other)
{
    m_movieId = other.m_movieId;
    m_pageName = other.m_pageName;
    m_type = other.m_type;
    m_chapter = other.m_chapter;
    m_changePageType = other.m_changePageType;
}

wxString CAction::getDisplayText() const
{
    switch (m_type) {
    case kActionUndefined:
        return wxutil::localizeToWxString("tvrCAction.Undefined", "Undefined");
    case kActionPlay:
        return wxutil::localizeToWxString("tvrCAction.Play", "Play Movie");
    case kActionPlayAll:
        return wxutil::localizeToWxString("tvrCAction.PlayAll", "Play All");
    // Only a page change leaves this switch without returning; the second switch then picks its
    // caption.
    case kActionChangePage:
        break;
    default:
        return wxString();
    }
    switch (m_changePageType) {
    case kGotoMainPage:
        return wxutil::localizeToWxString("tvrCAction.GotoMainPage", "Goto mainpage");
    case kGoBack:
        return wxutil::localizeToWxString("tvrCAction.GoBack", "Go back");
    case kGotoPage:
        if (m_pageName.empty()) {
            return wxutil::localizeToWxString("tvrCAction.GotoPage", "Goto page");
        } else {
            // The name is put in after localisation, so a translation can place %PAGE% where its
            // grammar needs it: "Intro" gives "Goto page 'Intro'".
            wxString caption = wxutil::localizeToWxString("tvrCAction.GotoPageX", "Goto page '%PAGE%'");
            caption.Replace("%PAGE%", m_pageName);
            return caption;
        }
    default:
        return wxString();
    }
}

void CAction::save(wxXmlNode* node, graphics::IResourceOutputStore*) const
{
    graphics::setXmlAttribute(node, "page", m_pageName);
    // Throws for a type outside the table, when "page" is already on the node.
    graphics::setXmlAttribute(node, "type", actionTypeToText(m_type));
    graphics::writeXmlInt(node, "movie-id", m_movieId);
    graphics::writeXmlInt(node, "chapter", m_chapter);
    graphics::setXmlAttribute(node, "change-page", changePageTypeToText(m_changePageType));
}

void CAction::load(wxXmlNode* node, graphics::IResourceInputStore*)
{
    graphics::readXmlInt(node, "movie-id", m_movieId);
    wxString text;
    if (graphics::getXmlAttribute(node, "type", text)) {
        try {
            m_type = actionTypeFromText(text);
        } catch (const orvo::CException&) {
            // An unknown word keeps the type.
        }
    }
    text.clear();
    // An empty word keeps the type, but an unknown one throws out of load, with movie id and type
    // already taken and page and chapter not yet read.
    if (graphics::getXmlAttribute(node, "change-page", text) && !text.empty()) {
        m_changePageType = changePageTypeFromText(text);
    }
    graphics::getXmlAttribute(node, "page", m_pageName);
    graphics::readXmlInt(node, "chapter", m_chapter);
}

orvo::P<CAction> newAction()
{
    return orvo::createObject<CAction>();
}

} // namespace tovrin::data
