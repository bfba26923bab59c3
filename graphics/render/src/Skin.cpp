/*
 * Models skins and stores them as XML. A skin owns named states, a state owns an ordered list of
 * layers, and each level writes its own attributes before handing child nodes and the resource
 * store down to the next. Reading follows the same path, with one difference: layers are made from
 * the element names found, whereas states are made by the skin's constructor and only filled in.
 * Elements with an unknown name are passed over. The two factory functions at the layer and skin
 * level tie type names to classes.
 */
#include "graphics/skin/Skin.h"

#include "graphics/WXError.h"
#include "graphics/XmlValues.h"
#include "orvo/Random.h"

#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace graphics::skin {

namespace {

// One generator for every skin's unique id, made and seeded once.
std::int64_t drawUniqueId()
{
    static std::once_flag once;
    static orvo::P<orvo::CMersenneTwisterRandomNumberGenerator> generator;
    static std::mutex lock;
    // Creation and seeding happen once even if several threads make their first skin together. The
    // mutex then guards each draw, since drawing changes the generator's state.
    std::call_once(once, [] {
        generator = orvo::createObject<orvo::CMersenneTwisterRandomNumberGenerator>();
        generator->seed(static_cast<std::uint32_t>(orvo::systemNowMillis()));
    });
    std::lock_guard<std::mutex> guard(lock);
    const std::uint32_t r = generator->next();
    // Scales the 32-bit draw to a range of about ten digits: 2147483648 is half of 2^32 and gives
    // 4999999999. There are at most 2^32 different results, so a repeat is unlikely but possible.
    return static_cast<std::int64_t>(double(r) / 4294967296.0 * 9999999999.0);
}

wxColour opaqueOrBlack(const wxColour& colour)
{
    return colour.IsOk() ? colour : wxColour(0, 0, 0, wxALPHA_OPAQUE);
}

// A number that does not parse reads as 0.
void readNumber(const wxXmlNode* node, const wxString& name, double& value)
{
    // Without the attribute the caller's present value stays, so a layer keeps its default
    // alignment.
    if (!node->HasAttribute(name)) {
        return;
    }
    value = 0;
    readXmlDouble(node, name, value);
}

} // namespace

// --- Layers -----------------------------------------------------------------

void CLayer::writeXml(wxXmlNode* node, IResourceOutputStore*)
{
    writeXmlMargins(node, "content-margins", contentMargins);
    writeXmlDouble(node, "horzalign", horizontalAlignment);
    writeXmlDouble(node, "vertalign", verticalAlignment);
}

void CLayer::readXml(wxXmlNode* node, IResourceInputStore*)
{
    readXmlMargins(node, "content-margins", contentMargins);
    readNumber(node, "horzalign", horizontalAlignment);
    readNumber(node, "vertalign", verticalAlignment);
}

CDoubleSize CLayer::getContentSizeWithMargins(TEffectGraphicsContext*, ITextSource*, IAnimationSource*) const
{
    // A plain layer has no content of its own and needs just its margins; derived layers add their
    // picture or text to this size.
    return CDoubleSize(contentMargins.left + contentMargins.right,
                       contentMargins.top + contentMargins.bottom);
}

CDoubleRect CLayer::getContentRect(const CDoubleRect& rect) const
{
    const CScaleMargins m = contentMargins.scaleTo(rect.width, rect.height);
    // The origin moves by the left and top margins, and the size shrinks by both sides. At x 5 and
    // width 100, scaled margins of 10 and 20 give x 15 and width 70.
    return CDoubleRect(rect.x + m.left, rect.y + m.top, rect.width - m.left - m.right,
                       rect.height - m.top - m.bottom);
}

orvo::P<CAnimationLayer> CAnimationLayer::create()
{
    return orvo::createObject<CAnimationLayer>();
}

void CAnimationLayer::setNamedBitmap(const wxString& name, const wxBitmap& bitmap)
{
    // writeXml uses the name as an XML element name, so it is checked before anything is stored.
    checkXmlName(name, "skin picture name");
    m_named[name] = std::make_unique<wxBitmap>(bitmap);
}

const wxBitmap* CAnimationLayer::getPicture(IAnimationSource* source) const
{
    // The order decides which picture wins: the layer's own attachment, then the animation source,
    // then the named pictures. The caller gets a borrowed pointer, or null when none of them has
    // one.
    if (m_attachment && m_attachment->IsOk()) {
        return m_attachment.get();
    }
    if (source) {
        if (const wxBitmap* bitmap = source->getBitmap(uriprop)) {
            return bitmap;
        }
    }
    if (!uriprop.empty()) {
        auto found = m_named.find(uriprop);
        if (found != m_named.end()) {
            return found->second.get();
        }
    }
    return nullptr;
}

CDoubleSize CAnimationLayer::getContentSizeWithMargins(TEffectGraphicsContext*, ITextSource*,
                                                       IAnimationSource* animationSource) const
{
    CDoubleSize size = CLayer::getContentSizeWithMargins();
    // A picture shown unscaled or in proportion asks for its own size. One that stretches freely
    // asks for its scale margins alone: margins of 10 and 10 ask for a width of 20 plus the
    // content margins, however wide the picture is.
    if (!scalingEnabled || scalingProportional) {
        if (const wxBitmap* picture = getPicture(animationSource); picture && picture->IsOk()) {
            size.width += picture->GetWidth();
            size.height += picture->GetHeight();
        }
    } else {
        size.width += scaleMargins.left + scaleMargins.right;
        size.height += scaleMargins.top + scaleMargins.bottom;
    }
    return size;
}

void CAnimationLayer::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    CLayer::writeXml(node, store);
    writeXmlBool(node, "scaling-enabled", scalingEnabled);
    writeXmlBool(node, "scaling-proportional", scalingProportional);
    writeXmlMargins(node, "scale-margins", scaleMargins);
    setXmlAttribute(node, "uriprop", uriprop);
    if (m_attachment) {
        store->writeBitmap(node, "attachment-bitmap", *m_attachment, wxFileName(), nullptr);
    }
    if (!m_named.empty()) {
        wxXmlNode* props = newXmlChild(node, "props");
        for (const auto& [name, bitmap] : m_named) {
            wxXmlNode* child = newXmlChild(props, name);
            // The element name and the "prop-" key both come from the picture's name, and readXml
            // rebuilds the key from the element name. The two methods have to change together.
            store->writeBitmap(child, "prop-" + name, *bitmap, wxFileName(), nullptr);
        }
    }
}

void CAnimationLayer::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    CLayer::readXml(node, store);
    readXmlBool(node, "scaling-enabled", scalingEnabled);
    readXmlBool(node, "scaling-proportional", scalingProportional);
    readXmlMargins(node, "scale-margins", scaleMargins);
    getXmlAttribute(node, "uriprop", uriprop);
    wxFileName name;
    // The result is assigned in either case, so a node without a picture clears the former
    // attachment. Named pictures below are only added or replaced, never removed.
    m_attachment = store->readImageReference(node, "attachment-bitmap", name, nullptr);
    if (wxXmlNode* props = findXmlChild(node, "props")) {
        for (wxXmlNode* child = props->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE) {
                continue;
            }
            wxFileName file;
            if (auto bitmap = store->readImageReference(child, "prop-" + child->GetName(), file, nullptr)) {
                m_named[child->GetName()] = std::move(bitmap);
            }
        }
    }
}

// Starting from the normal font gives the layer something to measure and draw with before a font
// is set or read.
CTextLayer::CTextLayer() : font(*wxNORMAL_FONT) {}

orvo::P<CTextLayer> CTextLayer::create()
{
    return orvo::createObject<CTextLayer>();
}

void CTextLayer::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    CLayer::writeXml(node, store);
    writeXmlFont(node, "font", font);
    // An unset colour is written as opaque black, so after saving and reading back it is a set
    // colour.
    writeXmlColour(node, "color", opaqueOrBlack(colour));
    writeXmlColour(node, "shadow-color", opaqueOrBlack(shadowColour));
    writeXmlPointChild(node, "shadow-rel-position", shadowOffset);
    writeXmlBool(node, "halo-enabled", haloEnabled);
    writeXmlBool(node, "multiline-enabled", multiLineEnabled);
    writeXmlColour(node, "halo-color", opaqueOrBlack(haloColour));
}

void CTextLayer::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    CLayer::readXml(node, store);
    readXmlFont(node, "font", font);
    readXmlColour(node, "color", colour);
    readXmlColour(node, "shadow-color", shadowColour);
    readXmlPointChild(node, "shadow-rel-position", shadowOffset);
    readXmlBool(node, "halo-enabled", haloEnabled);
    readXmlBool(node, "multiline-enabled", multiLineEnabled);
    readXmlColour(node, "halo-color", haloColour);
}

orvo::P<CCustomLayer> CCustomLayer::create()
{
    return orvo::createObject<CCustomLayer>();
}

void CCustomLayer::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    CLayer::writeXml(node, store);
    setXmlAttribute(node, "id", id);
    if (shape) {
        wxXmlNode* child = newXmlChild(node, "shape");
        store->writeResource(child, shape->getTypeName(), shape.get());
    }
}

void CCustomLayer::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    CLayer::readXml(node, store);
    getXmlAttribute(node, "id", id);
    wxXmlNode* child = findXmlChild(node, "shape");
    // Without a "shape" child the present shape stays, whereas a child of unknown type clears it.
    if (!child) {
        return;
    }
    const wxString type = store->getTypeName(child);
    orvo::P<CSkin> fresh = createSkin(type);
    if (!fresh) {
        shape = nullptr;
        return;
    }
    orvo::P<IReusableResource> read;
    store->readResource(read, child, type, fresh.get());
    // The shape is taken from what the store handed back, not from fresh. The cast gives null when
    // that is empty or is not a skin.
    shape = dynamic_cast<CSkin*>(read.get());
}

orvo::P<CLayer> createLayer(const wxString& typeName)
{
    // These names have to agree with the layers' getTypeName, which CState::writeXml uses for the
    // element names.
    if (typeName == "animation") {
        return CAnimationLayer::create();
    }
    if (typeName == "text") {
        return CTextLayer::create();
    }
    if (typeName == "custom") {
        return CCustomLayer::create();
    }
    return nullptr;
}

// --- States and skins -------------------------------------------------------

orvo::P<CState> CState::create(const wxString& name)
{
    return orvo::createObject<CState>(name);
}

void CState::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    setXmlAttribute(node, "name", m_name);
    wxXmlNode* layers = newXmlChild(node, "layers");
    for (const orvo::P<CLayer>& layer : m_layers) {
        // Child order is kept on writing and reading, and it matters: layers are painted by index,
        // so later ones cover earlier ones.
        layer->writeXml(newXmlChild(layers, layer->getTypeName()), store);
    }
}

void CState::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    getXmlAttribute(node, "name", m_name);
    wxXmlNode* layers = findXmlChild(node, "layers");
    if (!layers) {
        return;
    }
    for (wxXmlNode* child = layers->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) {
            continue;
        }
        if (orvo::P<CLayer> layer = createLayer(child->GetName())) {
            layer->readXml(child, store);
            // Layers are appended to those already there; reading into a filled state does not
            // replace its layers.
            m_layers.push_back(layer);
        }
    }
}

// Each new skin draws a fresh number, also one about to be read, where a stored "unique" value
// then takes its place.
CSkin::CSkin(const wxString& id) : m_id(id), m_unique(drawUniqueId()) {}

void CSkin::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    setXmlAttribute(node, "id", m_id);
    writeXmlInt64(node, "unique", m_unique);
    wxXmlNode* states = newXmlChild(node, "states");
    for (const orvo::P<CState>& state : m_states) {
        state->writeXml(newXmlChild(states, state->getName()), store);
    }
}

void CSkin::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    getXmlAttribute(node, "id", m_id);
    readXmlInt64(node, "unique", m_unique);
    wxXmlNode* states = findXmlChild(node, "states");
    if (!states) {
        return;
    }
    // The loop runs over the states the constructor made, not over the XML. Elements for other
    // states are ignored, and a state without an element keeps what it has.
    for (const orvo::P<CState>& state : m_states) {
        if (wxXmlNode* child = findXmlChild(states, state->getName())) {
            state->readXml(child, store);
        }
    }
}

orvo::P<CState> CSkin::findState(const wxString& name) const
{
    for (const orvo::P<CState>& state : m_states) {
        // Case does not matter here, so "Hover" finds "hover".
        if (state->getName().IsSameAs(name, false)) {
            return state;
        }
    }
    return nullptr;
}

CButtonSkin::CButtonSkin(const wxString& id) : CSkin(id)
{
    // The states must exist before readXml, which only fills states already present. The names
    // "normal", "hover" and "down" are the ones CGraphicSkinButton::getStateSkin asks for.
    for (const char* name : {"hover", "hover_low", "down", "disabled", "normal", "selected"}) {
        addState(CState::create(name));
    }
}

orvo::P<CButtonSkin> CButtonSkin::create(const wxString& id)
{
    return orvo::createObject<CButtonSkin>(id);
}

CShapeSkin::CShapeSkin(const wxString& id) : CSkin(id)
{
    // CCustomLayer::paint looks up this one state to draw its mask.
    addState(CState::create("normal"));
}

orvo::P<CShapeSkin> CShapeSkin::create(const wxString& id)
{
    return orvo::createObject<CShapeSkin>(id);
}

orvo::P<CSkin> createSkin(const wxString& typeName)
{
    // The skin starts with its default id and empty states; the caller's read step fills them.
    if (typeName == "buttonskin") {
        return CButtonSkin::create();
    }
    if (typeName == "shapeskin") {
        return CShapeSkin::create();
    }
    return nullptr;
}

} // namespace graphics::skin
