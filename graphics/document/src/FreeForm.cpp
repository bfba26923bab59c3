/*
 * Holds named outlines made of points, and a registry with one instance of each built-in kind. A
 * built-in kind lists its vertices, outlineOf turns them into a document, and the CFreeForm
 * constructor moves that document so that its centre lies at the origin. The registry then finds a
 * form by name and hands out either the registered object or a clone of it.
 */
#include "graphics/FreeForm.h"

#include "graphics/GraphicFigures.h"
#include "graphics/XmlValues.h"
#include "orvo/Localize.h"
#include "orvo/Singleton.h"
#include "wxutil/WxString.h"

#include <wx/xml/xml.h>

namespace graphics {

// The outline is centred in place, so the document that was passed in is itself moved. Vertices
// spanning 0 to 1 on both axes, for example, end up spanning -0.5 to 0.5. A null outline is
// accepted and stays null until readXml creates one.
CFreeForm::CFreeForm(const wxString& name, const orvo::P<CGraphicDocument>& outline)
    : m_name(name), m_outline(outline)
{
    if (m_outline) {
        const CDoublePoint centre = m_outline->getBoundingBox().getCenter();
        m_outline->transformElements(CTransformMatrix::translation(-centre.x, -centre.y));
    }
}

CFreeForm::~CFreeForm() = default;

// Adds one point element per vertex and keeps their order. Nothing closes the figure here: a
// closed outline has to repeat its first vertex at the end, as the built-in kinds do.
orvo::P<CGraphicDocument> CFreeForm::outlineOf(const std::vector<CDoublePoint>& vertices)
{
    orvo::P<CGraphicDocument> outline = CGraphicDocument::create();
    for (const CDoublePoint& vertex : vertices) {
        outline->addElement(CGraphicPoint::create(vertex));
    }
    return outline;
}

void CFreeForm::writeXml(wxXmlNode* node, IResourceOutputStore* store)
{
    setXmlAttribute(node, "name", m_name);
    // The child node is written even without an outline. Reading such a node back therefore gives
    // an empty document, not a null one.
    wxXmlNode* child = newXmlChild(node, "graphic-document");
    if (m_outline) {
        m_outline->writeXml(child, store);
    }
}

void CFreeForm::readXml(wxXmlNode* node, IResourceInputStore* store)
{
    getXmlAttribute(node, "name", m_name);
    if (wxXmlNode* child = findXmlChild(node, "graphic-document")) {
        // An existing document is reused, since CGraphicContainer::readXml drops the old elements
        // before it reads new ones. Without the child node the present outline is kept.
        if (!m_outline) {
            m_outline = CGraphicDocument::create();
        }
        m_outline->readXml(child, store);
    }
}

// ---- the built-in kinds ----

CFreeFormStar::CFreeFormStar() : CFreeForm("freeform.star", createOutline()) {}

orvo::P<CFreeForm> CFreeFormStar::create()
{
    return orvo::P<CFreeForm>(new CFreeFormStar(), orvo::takeOver);
}

orvo::P<CGraphicDocument> CFreeFormStar::createOutline()
{
    // Ten corners, with the first repeated to close the star. The vertices span 309 by 312 units
    // while the other kinds span 1 or 2, so code using an outline cannot count on a common extent.
    return outlineOf({{0, 117},
                      {117, 117},
                      {154, 0},
                      {191, 117},
                      {309, 117},
                      {213, 192},
                      {250, 312},
                      {154, 239},
                      {59, 312},
                      {94, 192},
                      {0, 117}});
}

wxString CFreeFormStar::getDisplayName() const
{
    return wxutil::toWxString(orvo::localizeText("CFreeFormStar.Star", "Star"));
}

CFreeFormTrapeze::CFreeFormTrapeze() : CFreeForm("freeform.trapeze", createOutline()) {}

orvo::P<CFreeForm> CFreeFormTrapeze::create()
{
    return orvo::P<CFreeForm>(new CFreeFormTrapeze(), orvo::takeOver);
}

orvo::P<CGraphicDocument> CFreeFormTrapeze::createOutline()
{
    // These vertices already lie evenly around the origin, from -1 to 1 on both axes, so centring
    // has nothing to shift.
    return outlineOf({{-0.6, -1}, {0.6, -1}, {1, 1}, {-1, 1}, {-0.6, -1}});
}

wxString CFreeFormTrapeze::getDisplayName() const
{
    return wxutil::toWxString(orvo::localizeText("CFreeFormTrapeze.Trapeze", "Trapeze"));
}

CFreeFormTriangle::CFreeFormTriangle() : CFreeForm("freeform.triangle", createOutline()) {}

orvo::P<CFreeForm> CFreeFormTriangle::create()
{
    return orvo::P<CFreeForm>(new CFreeFormTriangle(), orvo::takeOver);
}

orvo::P<CGraphicDocument> CFreeFormTriangle::createOutline()
{
    return outlineOf({{0, -1}, {1, 1}, {-1, 1}, {0, -1}});
}

wxString CFreeFormTriangle::getDisplayName() const
{
    return wxutil::toWxString(orvo::localizeText("CFreeFormTriangle.Triangle", "Triangle"));
}

CFreeFormParallelogram::CFreeFormParallelogram() : CFreeForm("freeform.parallelogram", createOutline()) {}

orvo::P<CFreeForm> CFreeFormParallelogram::create()
{
    return orvo::P<CFreeForm>(new CFreeFormParallelogram(), orvo::takeOver);
}

orvo::P<CGraphicDocument> CFreeFormParallelogram::createOutline()
{
    // The vertices span 0 to 1 on both axes; the base constructor moves their middle, (0.5, 0.5),
    // to the origin.
    return outlineOf({{0, 0}, {0.8, 0}, {1, 1}, {0.2, 1}, {0, 0}});
}

wxString CFreeFormParallelogram::getDisplayName() const
{
    return wxutil::toWxString(orvo::localizeText("CFreeFormParallelogram.Parallelogram", "Parallelogram"));
}

// ---- registry ----

namespace {
orvo::P<CFreeFormManager> makeFreeFormManager()
{
    return orvo::createObject<CFreeFormManager>();
}
} // namespace

// A new built-in kind has to be added to this list, or find() and get() will not know its name.
CFreeFormManager::CFreeFormManager()
    : m_freeForms{CFreeFormStar::create(), CFreeFormTrapeze::create(), CFreeFormTriangle::create(),
                  CFreeFormParallelogram::create()}
{
}

CFreeFormManager::~CFreeFormManager() = default;

const orvo::P<CFreeFormManager>& CFreeFormManager::getInstance()
{
    static constinit bool runOnce = false;
    // constinit demands constant initialisation, so the holder needs no dynamic initialisation
    // when control first passes here. The manager itself comes from makeFreeFormManager, which the
    // holder receives as a function.
    static constinit orvo::TSingleton<CFreeFormManager> holder([]() -> bool* { return &runOnce; },
                                                               &makeFreeFormManager);
    return holder.get();
}

// Returns the registered object itself, so a change made through the result shows up in later
// lookups. Callers that want to modify a form should use get(). The names are compared exactly,
// including case, and an unknown name gives null.
orvo::P<CFreeForm> CFreeFormManager::find(const wxString& name) const
{
    for (const auto& freeForm : m_freeForms) {
        if (freeForm->getName() == name) {
            return freeForm;
        }
    }
    return nullptr;
}

orvo::P<CFreeForm> CFreeFormManager::get(const wxString& name) const
{
    orvo::P<CFreeForm> found = find(name);
    // The clone keeps the registered form out of the caller's reach; the null test keeps an
    // unknown name from being dereferenced.
    return found ? found->clone() : nullptr;
}

} // namespace graphics
