/*
 * Carries out and reverses changes to graphic elements, working through the references each
 * operation holds to its elements and their container. An operation is filled with elements and
 * parameters first; execute then opens the update bracket, records what undo will need and changes
 * the elements in list order. Undo follows one of two ways: geometry, rotation and mirroring are
 * computed back from the parameters, while positions, groups, margins, animations and content come
 * back from stored values. Stored lists run parallel to m_elements, so entry i belongs to element
 * i and the element list must not change between execute and undo. Where an element may be of the
 * wrong kind, changeEach rolls back the ones already changed before the exception leaves.
 */
#include "graphics/components/ElementOperations.h"

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/GraphicImage.h"
#include "graphics/GraphicText.h"
#include "graphics/SkinManager.h"
#include "graphics/animation/AnimationElement.h"

#include <wx/bitmap.h>
#include <wx/richtext/richtextbuffer.h>

#include <algorithm>
#include <limits>

namespace graphics::components {

namespace {

// What commands change directly, outside the history (tags, template
// ids): a restored backup keeps the element's present values.
class DirectState {
public:
    // Takes its own copies at once, so it has to be built before copyFrom overwrites the element.
    explicit DirectState(const graphics::CGraphicElement& element)
        : m_tags(element.getTags()), m_textId(element.getTextId()), m_contentId(element.getContentId()),
          m_contentIndex(element.getContentIndex())
    {
    }
    // Called after copyFrom. The tags found then are removed before the captured ones are added;
    // otherwise the element would end with both sets. An element tagged b that receives content
    // tagged a thus ends with b alone.
    void restore(graphics::CGraphicElement& element) const
    {
        for (const wxString& tag : element.getTags()) {
            element.removeTag(tag);
        }
        for (const wxString& tag : m_tags) {
            element.addTag(tag);
        }
        element.setTextId(m_textId);
        element.setContentId(m_contentId);
        element.setContentIndex(m_contentIndex);
    }

private:
    std::vector<wxString> m_tags;
    wxString m_textId;
    wxString m_contentId;
    std::int32_t m_contentIndex;
};

// The container's update bracket, closed on every way out.
class UpdateBracket {
public:
    // A null container is accepted and makes the bracket do nothing, since elements can be changed
    // without belonging to a container.
    explicit UpdateBracket(graphics::CGraphicContainer* container) : m_container(container)
    {
        if (m_container) {
            m_container->beginUpdate();
        }
    }
    // Also runs while an exception unwinds. A rollback by changeEach happens inside the bracket's
    // scope, so it is finished before the update ends.
    ~UpdateBracket()
    {
        if (m_container) {
            m_container->endUpdate();
        }
    }
    // A copy would call endUpdate a second time for a single beginUpdate.
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

private:
    // Not owned; the operation's own reference keeps the container alive for as long as the
    // bracket stands.
    graphics::CGraphicContainer* m_container;
};

// Fills positions parallel to elements, with -1 for an element the container does not hold, or for
// all of them without a container. The old content is dropped first, so a redo records the order
// it finds then.
void capturePositions(graphics::CGraphicContainer* container,
                      const std::vector<orvo::P<graphics::CGraphicElement>>& elements,
                      std::vector<std::int32_t>& positions)
{
    positions.clear();
    for (const auto& element : elements) {
        positions.push_back(container ? container->indexOf(element.get()) : -1);
    }
}

// Puts the elements back at their captured positions whatever order the
// list gives them in: they are taken out, appended again and moved in
// ascending order of their positions, so every move lands on its place
// (moving in list order would shift the elements placed before). Elements
// the container did not hold (-1) stay where they are.
void restorePositions(graphics::CGraphicContainer* container,
                      const std::vector<orvo::P<graphics::CGraphicElement>>& elements,
                      const std::vector<std::int32_t>& positions)
{
    // Holds indices into the element list, not positions. Stopping at the shorter list makes an
    // undo without captured positions a no-op.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < elements.size() && i < positions.size(); ++i) {
        // An element must have had a place and be in the container now. Without the second test,
        // one taken out in the meantime would be added again by the loops below.
        if (positions[i] >= 0 && container->indexOf(elements[i].get()) >= 0) {
            order.push_back(i);
        }
    }
    // With A B C D and the list D, B, the captured positions are 3 and 1. After a delete and
    // re-adding, the container reads A C D B; sorting handles B before D.
    std::stable_sort(order.begin(), order.end(),
                     [&positions](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });
    // Taking all of them out first leaves the other elements in their own order: A C in the
    // example. The list's references keep the removed objects alive meanwhile.
    for (std::size_t i : order) {
        container->removeElement(elements[i].get());
    }
    // Appending in sorted order gives A C B D. Moving B to 1 makes A B C D, and D already stands
    // at 3. A later move goes to a higher position, so it does not shift the ones placed before
    // it.
    for (std::size_t i : order) {
        container->addElement(elements[i]);
    }
    for (std::size_t i : order) {
        // The container may hold fewer elements than when the positions were taken: a captured 5
        // among four elements becomes 3, the top.
        const std::int32_t last = container->getElementCount() - 1;
        container->moveElementTo(elements[i].get(), std::min(positions[i], last));
    }
}

// Runs change(i) for every element in order; when one throws, undo(count)
// puts back the elements changed so far before the exception passes.
template <class Change, class Undo> void changeEach(std::size_t count, Change change, Undo undo)
{
    // Declared outside the try block so that the handler can read it. It counts the completed
    // changes and is also the index of the one in progress.
    std::size_t done = 0;
    try {
        for (; done < count; ++done) {
            change(done);
        }
    } catch (...) {
        // If change(2) throws, done is 2 and elements 0 and 1 are put back. The element that threw
        // is not included, so a change has to check its element before it writes to it.
        undo(done);
        // Passes on the same exception object, so the caller still sees its original type.
        throw;
    }
}

// Counts only backups that are images; an image without a bitmap adds 0. The history uses this sum
// to decide when old entries have to go.
std::uint64_t backupBytes(const std::vector<orvo::P<graphics::CGraphicElement>>& backups)
{
    std::uint64_t bytes = 0;
    for (const auto& backup : backups) {
        if (const auto* image = orvo::dynamicCast<graphics::CGraphicImage>(backup.get())) {
            bytes += bitmapBytes(image->getBitmap());
        }
    }
    return bytes;
}

} // namespace

// ---- new, delete, front and back ----

COperationNewElement::COperationNewElement(graphics::CGraphicContainer* container, const wxString& name)
    : COperationElement(container, name)
{
}

// Fails only without a container; an empty element list succeeds and changes nothing.
bool COperationNewElement::execute()
{
    if (!m_container) {
        return false;
    }
    UpdateBracket bracket(m_container.get());
    // Added in list order, so the last element of the list ends topmost. A redo adds the same
    // objects again, at the top of whatever the container holds then.
    for (const auto& element : m_elements) {
        m_container->addElement(element);
    }
    return true;
}

// Takes the elements out by identity, wherever they stand now. The references in m_elements keep
// them alive for a redo.
void COperationNewElement::undo()
{
    if (!m_container) {
        return;
    }
    UpdateBracket bracket(m_container.get());
    for (const auto& element : m_elements) {
        m_container->removeElement(element.get());
    }
}

COperationDeleteElement::COperationDeleteElement(graphics::CGraphicContainer* container, const wxString& name)
    : COperationElement(container, name)
{
}

// Records the places, then removes each element after stopping it if it is a playing animation.
// The removed objects live on in m_elements until the operation itself goes.
bool COperationDeleteElement::execute()
{
    if (!m_container) {
        return false;
    }
    UpdateBracket bracket(m_container.get());
    // Every position is taken before anything is removed.
    capturePositions(m_container.get(), m_elements, m_positions);
    for (const auto& element : m_elements) {
        if (element->getType() == graphics::kTypeAnimation) {
            auto* animation = orvo::dynamicCast<graphics::animation::IAnimationElement>(element.get());
            // Stopped while still in the container. The playing state is not recorded, and undo
            // does not start the animation again.
            if (animation && animation->isPlaying()) {
                animation->stop();
            }
        }
        m_container->removeElement(element.get());
    }
    return true;
}

// Works in two steps: the elements are first appended, in any order, and then sorted into place.
// The first step is needed because restorePositions passes over elements that the container does
// not hold.
void COperationDeleteElement::undo()
{
    if (!m_container) {
        return;
    }
    UpdateBracket bracket(m_container.get());
    // Only the elements that were in the container come back.
    for (std::size_t i = 0; i < m_elements.size() && i < m_positions.size(); ++i) {
        // A position of -1 means that execute found the element outside the container, so adding
        // it here would put in something that was not there before.
        if (m_positions[i] >= 0) {
            m_container->addElement(m_elements[i]);
        }
    }
    restorePositions(m_container.get(), m_elements, m_positions);
}

COperationFrontBack::COperationFrontBack(graphics::CGraphicContainer* container, const wxString& name,
                                         bool toFront)
    : COperationElement(container, name), m_toFront(toFront)
{
}

// Captures the positions for undo, then moves the elements one at a time. Elements outside the
// container are skipped.
bool COperationFrontBack::execute()
{
    if (!m_container) {
        return false;
    }
    UpdateBracket bracket(m_container.get());
    capturePositions(m_container.get(), m_elements, m_positions);
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        // capturePositions has just made both lists the same length, so the index needs no further
        // bound check.
        if (m_positions[i] < 0) {
            continue;
        }
        // To the front, A B C D with the list A, C becomes B C D A and then B D A C, keeping the
        // list order at the top. To the back, the list B, C gives B A C D and then C B A D: the
        // last one listed ends lowest.
        const std::int32_t target = m_toFront ? m_container->getElementCount() - 1 : 0;
        m_container->moveElementTo(m_elements[i].get(), target);
    }
    return true;
}

// Nothing was removed, so reordering is enough; an element that has left the container since then
// stays out.
void COperationFrontBack::undo()
{
    if (!m_container) {
        return;
    }
    UpdateBracket bracket(m_container.get());
    restorePositions(m_container.get(), m_elements, m_positions);
}

// ---- geometry ----

COperationMove::COperationMove(graphics::CGraphicContainer* container, const wxString& name)
    : COperationElement(container, name)
{
}

// Records no old centres: (10, 5) with offset (3, -2) becomes (13, 3), and undo subtracts the
// offset again. The offset must therefore stay the same from execute to undo.
bool COperationMove::execute()
{
    if (m_elements.empty()) {
        return false;
    }
    UpdateBracket bracket(m_container.get());
    for (const auto& element : m_elements) {
        const graphics::CDoublePoint c = element->getCenter();
        element->setCenter(graphics::CDoublePoint(c.x + m_offset.x, c.y + m_offset.y));
    }
    return true;
}

// Starts from the present centre, not a remembered one, so it takes back just this operation's
// share of the movement. Being floating-point arithmetic, the result can differ from the old
// centre by rounding.
void COperationMove::undo()
{
    UpdateBracket bracket(m_container.get());
    for (const auto& element : m_elements) {
        const graphics::CDoublePoint c = element->getCenter();
        element->setCenter(graphics::CDoublePoint(c.x - m_offset.x, c.y - m_offset.y));
    }
}

COperationResize::COperationResize(graphics::CGraphicContainer* container, const wxString& name,
                                   std::int32_t mode)
    : COperationElement(container, name), m_mode(mode)
{
}

namespace {

// Serves both directions: undo passes the negated delta. With a delta of (5, -4), a size of 30 by
// 20 becomes 35 by 16 and then 30 by 20 again. The delta is added to the same measure it was meant
// for, since a rotated element's two sizes can differ.
void resizeBy(const std::vector<orvo::P<graphics::CGraphicElement>>& elements, std::int32_t mode, double dw,
              double dh)
{
    for (const auto& element : elements) {
        if (mode == COperationResize::kSize) {
            const graphics::CDoubleSize s = element->getSize();
            element->setSize(graphics::CDoubleSize(s.width + dw, s.height + dh));
        } else if (mode == COperationResize::kRotatedSize) {
            const graphics::CDoubleSize s = element->getRotatedSize();
            element->setRotatedSize(graphics::CDoubleSize(s.width + dw, s.height + dh));
        }
    }
}

} // namespace

// Returns true for an unknown mode as well, although resizeBy then leaves the elements alone.
bool COperationResize::execute()
{
    if (m_elements.empty()) {
        return false;
    }
    UpdateBracket bracket(m_container.get());
    resizeBy(m_elements, m_mode, m_delta.width, m_delta.height);
    return true;
}

void COperationResize::undo()
{
    UpdateBracket bracket(m_container.get());
    resizeBy(m_elements, m_mode, -m_delta.width, -m_delta.height);
}

COperationRotate::COperationRotate(graphics::CGraphicContainer* container, const wxString& name, double angle)
    : COperationElement(container, name), m_angle(angle)
{
}

// Succeeds even with no elements, unlike move and resize. The sum is passed on without wrapping:
// 350 plus 20 goes to the element as 370.
bool COperationRotate::execute()
{
    UpdateBracket bracket(m_container.get());
    for (const auto& element : m_elements) {
        element->setRotation(element->getRotation() + m_angle);
    }
    return true;
}

// Reads the rotation afresh, so it subtracts from whatever value the element made of the earlier
// sum.
void COperationRotate::undo()
{
    UpdateBracket bracket(m_container.get());
    for (const auto& element : m_elements) {
        element->setRotation(element->getRotation() - m_angle);
    }
}

COperationMirror::COperationMirror(graphics::CGraphicContainer* container, const wxString& name)
    : COperationElement(container, name)
{
}

// Can switch an axis on or off but not back to -1, so an axis once set takes part in each later
// execute and undo.
void COperationMirror::setMirror(std::int32_t axis, bool on)
{
    if (axis == 0 || axis == 1) {
        m_states[axis] = on ? 1 : 0;
    }
}

std::int32_t COperationMirror::getMirrorState(std::int32_t axis) const
{
    return (axis == 0 || axis == 1) ? m_states[axis] : -1;
}

// The axis number doubles as the attribute flag number: 0 and 1 are handed straight to
// setAttributeFlag. With both states at -1 this changes nothing and still succeeds.
bool COperationMirror::execute()
{
    UpdateBracket bracket(m_container.get());
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        if (m_states[axis] != -1) {
            for (const auto& element : m_elements) {
                element->setAttributeFlag(axis, m_states[axis] == 1);
            }
        }
    }
    return true;
}

// Derives the flag from the state alone: a state of 1 writes false and 0 writes true. An axis left
// at -1 is passed over here too.
void COperationMirror::undo()
{
    UpdateBracket bracket(m_container.get());
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        if (m_states[axis] != -1) {
            for (const auto& element : m_elements) {
                element->setAttributeFlag(axis, m_states[axis] != 1);
            }
        }
    }
}

// ---- image margins, groups, animations, the modified mark ----

COperationSetScaleMargins::COperationSetScaleMargins(graphics::CGraphicContainer* container,
                                                     const wxString& name)
    : COperationElement(container, name)
{
}

// Puts back the first count elements, both for undo and for a failed execute. The second bound
// makes it do nothing while no margins are captured. Its cast succeeds for the elements reached,
// since execute cast each of them before storing its margins.
void COperationSetScaleMargins::restore(std::size_t count)
{
    for (std::size_t i = 0; i < count && i < m_previous.size(); ++i) {
        orvo::checkedCast<graphics::CGraphicImage>(m_elements[i].get())->setScaleMargins(m_previous[i]);
    }
}

bool COperationSetScaleMargins::execute()
{
    UpdateBracket bracket(m_container.get());
    // Old entries would shift the pairing of m_previous[i] with m_elements[i] on a redo.
    m_previous.clear();
    changeEach(
        m_elements.size(),
        [this](std::size_t i) {
            // The cast comes before the push, so an element of another kind leaves no entry
            // behind. With two images followed by a text, it throws at index 2, restore(2) resets
            // both images and the exception goes on.
            auto* image = orvo::checkedCast<graphics::CGraphicImage>(m_elements[i].get());
            m_previous.push_back(image->getScaleMargins());
            image->setScaleMargins(m_margins);
        },
        [this](std::size_t done) { restore(done); });
    return true;
}

void COperationSetScaleMargins::undo()
{
    UpdateBracket bracket(m_container.get());
    restore(m_elements.size());
}

COperationGroupElements::COperationGroupElements(graphics::CGraphicContainer* container, const wxString& name)
    : COperationElement(container, name)
{
}

// Finds a number that no collected element uses. Groups 2 and 7 give 8; no groups, or only
// negative ones, give 1.
std::int32_t COperationGroupElements::newGroupNumber() const
{
    std::vector<std::int32_t> used;
    auto collect = [&used](const graphics::CGraphicElement* element) {
        const std::vector<std::int32_t> groups = element->getGroups();
        used.insert(used.end(), groups.begin(), groups.end());
    };
    // Looks at all elements of the container, not just those being grouped; a number used
    // elsewhere would merge the new group with a strange one.
    if (m_container) {
        for (std::int32_t i = 0; i < m_container->getElementCount(); ++i) {
            collect(m_container->getElement(i).get());
        }
    }
    // The operation's elements may lie outside the container. Those inside are collected twice,
    // which affects neither the maximum nor the search below.
    for (const auto& element : m_elements) {
        collect(element.get());
    }
    const std::int32_t largest = used.empty() ? 0 : *std::max_element(used.begin(), used.end());
    // Adding 1 to the largest value of the type would overflow, so that case takes the search
    // instead.
    if (largest < std::numeric_limits<std::int32_t>::max()) {
        return std::max(largest, 0) + 1;
    }
    // The top number is taken: the smallest free one above 0.
    std::sort(used.begin(), used.end());
    // Walks the sorted numbers and steps up at each match. With 1, 1, 2, 4 and the top number, the
    // candidate goes to 2, ignores the second 1, goes to 3 and stops at 4, giving 3.
    std::int32_t candidate = 1;
    for (std::int32_t n : used) {
        if (n == candidate) {
            ++candidate;
        } else if (n > candidate) {
            break;
        }
    }
    return candidate;
}

bool COperationGroupElements::execute()
{
    UpdateBracket bracket(m_container.get());
    // Chosen before any element changes, so all of them share one number. A redo may get another
    // number than the first run if groups have changed in between.
    m_group = newGroupNumber();
    m_previous.clear();
    for (const auto& element : m_elements) {
        m_previous.push_back(element->getGroups());
        element->addToGroup(m_group);
    }
    return true;
}

// Hands back the whole captured list instead of removing m_group from the present one.
void COperationGroupElements::undo()
{
    UpdateBracket bracket(m_container.get());
    for (std::size_t i = 0; i < m_elements.size() && i < m_previous.size(); ++i) {
        m_elements[i]->setGroups(m_previous[i]);
    }
}

COperationUngroupElements::COperationUngroupElements(graphics::CGraphicContainer* container,
                                                     const wxString& name)
    : COperationElement(container, name)
{
}

// Stores the complete group list of each element before removing the listed groups. Undo can then
// restore an element's former membership exactly, without adding it to a listed group it was not
// in.
bool COperationUngroupElements::execute()
{
    UpdateBracket bracket(m_container.get());
    m_previous.clear();
    for (const auto& element : m_elements) {
        m_previous.push_back(element->getGroups());
        for (std::int32_t group : m_groups) {
            element->removeFromGroup(group);
        }
    }
    return true;
}

void COperationUngroupElements::undo()
{
    UpdateBracket bracket(m_container.get());
    for (std::size_t i = 0; i < m_elements.size() && i < m_previous.size(); ++i) {
        m_elements[i]->setGroups(m_previous[i]);
    }
}

COperationChangeAnimation::COperationChangeAnimation(graphics::CGraphicContainer* container,
                                                     const wxString& name)
    : COperationElement(container, name)
{
}

// Defined here, after the animation header, because the class declaration sees IAnimation only as
// a forward declaration.
COperationChangeAnimation::~COperationChangeAnimation() = default;

void COperationChangeAnimation::setAnimation(graphics::animation::IAnimation* animation)
{
    m_animation = animation;
}

// Shared by undo and the rollback, with the same bounds as the margins' restore; a captured null
// is given back as null.
void COperationChangeAnimation::restore(std::size_t count)
{
    for (std::size_t i = 0; i < count && i < m_previous.size(); ++i) {
        orvo::checkedCast<graphics::animation::CGraphicAnimationImage>(m_elements[i].get())
            ->setAnimation(m_previous[i]);
    }
}

bool COperationChangeAnimation::execute()
{
    UpdateBracket bracket(m_container.get());
    m_previous.clear();
    changeEach(
        m_elements.size(),
        [this](std::size_t i) {
            auto* element =
                orvo::checkedCast<graphics::animation::CGraphicAnimationImage>(m_elements[i].get());
            // The reference keeps the replaced animation alive while the operation holds it, even
            // if no element uses it any more.
            m_previous.push_back(element->getAnimation());
            element->setAnimation(m_animation);
        },
        [this](std::size_t done) { restore(done); });
    return true;
}

void COperationChangeAnimation::undo()
{
    UpdateBracket bracket(m_container.get());
    restore(m_elements.size());
}

COperationSetModified::COperationSetModified(graphics::CGraphicContainer* container, const wxString& name,
                                             bool modified)
    : COperationElement(container, name), m_modified(modified)
{
}

// Elements can differ in their mark beforehand, so each value is stored by itself instead of undo
// simply negating m_modified.
bool COperationSetModified::execute()
{
    UpdateBracket bracket(m_container.get());
    m_previous.clear();
    for (const auto& element : m_elements) {
        m_previous.push_back(element->isModified());
        element->setModified(m_modified);
    }
    return true;
}

void COperationSetModified::undo()
{
    UpdateBracket bracket(m_container.get());
    for (std::size_t i = 0; i < m_elements.size() && i < m_previous.size(); ++i) {
        m_elements[i]->setModified(m_previous[i]);
    }
}

// ---- content ----

COperationImageChangeBitmap::COperationImageChangeBitmap(graphics::CGraphicContainer* container,
                                                         const wxString& name)
    : COperationElement(container, name)
{
}

// Defaulted here because destroying a unique_ptr needs the complete wxBitmap, which the class
// declaration only has as a forward declaration.
COperationImageChangeBitmap::~COperationImageChangeBitmap() = default;

// Leaving this out keeps m_oldBitmap null, which makes undo clear the images instead of giving
// them a bitmap.
void COperationImageChangeBitmap::setOldBitmap(const wxBitmap& bitmap)
{
    m_oldBitmap = std::make_unique<wxBitmap>(bitmap);
}

void COperationImageChangeBitmap::setNewBitmap(const wxBitmap& bitmap)
{
    m_newBitmap = std::make_unique<wxBitmap>(bitmap);
}

std::uint64_t COperationImageChangeBitmap::getBitmapBytes() const
{
    return bitmapBytes(m_oldBitmap.get()) + bitmapBytes(m_newBitmap.get());
}

// The old values come from the setters and are not read from the images, so all images get the
// same ones. They have to be set before execute, because a rollback uses them too.
void COperationImageChangeBitmap::restore(std::size_t count)
{
    for (std::size_t i = 0; i < count && i < m_elements.size(); ++i) {
        auto* image = orvo::checkedCast<graphics::CGraphicImage>(m_elements[i].get());
        if (m_oldBitmap) {
            image->setBitmap(*m_oldBitmap);
        } else {
            image->clearContent();
        }
        // Set after the content, so name and file name hold whichever branch ran.
        image->setName(m_oldName);
        image->setFileName(m_oldFileName);
    }
}

// Returns before anything is touched when no new bitmap was set, so the history does not store the
// operation. The rollback through restore covers only images already given all three new values.
bool COperationImageChangeBitmap::execute()
{
    if (!m_newBitmap) {
        return false;
    }
    UpdateBracket bracket(m_container.get());
    changeEach(
        m_elements.size(),
        [this](std::size_t i) {
            // The kind is checked first, so that an element of another kind
            // keeps its name.
            auto* image = orvo::checkedCast<graphics::CGraphicImage>(m_elements[i].get());
            image->setName(m_newName);
            image->setFileName(m_newFileName);
            image->setBitmap(*m_newBitmap);
        },
        [this](std::size_t done) { restore(done); });
    return true;
}

void COperationImageChangeBitmap::undo()
{
    UpdateBracket bracket(m_container.get());
    restore(m_elements.size());
}

// Keeps a reference to the source and copies from it only at execute, so a redo takes the content
// that the source has at that moment.
COperationAssignElement::COperationAssignElement(graphics::CGraphicContainer* container, const wxString& name,
                                                 graphics::CGraphicElement* source)
    : COperationElement(container, name), m_source(source)
{
}

COperationAssignElement::~COperationAssignElement() = default;

std::uint64_t COperationAssignElement::getBitmapBytes() const
{
    return backupBytes(m_backups);
}

// For each element the order matters: back up the content, capture the tags and ids, copy the
// source over, put the tags and ids back, then set the modified mark last so that the copy cannot
// overwrite it.
bool COperationAssignElement::execute()
{
    if (!m_source) {
        return false;
    }
    UpdateBracket bracket(m_container.get());
    m_backups.clear();
    for (const auto& element : m_elements) {
        orvo::P<graphics::CGraphicElement> backup = element->clone();
        // Fills the backup through copyFrom, the same call that undo uses in the other direction.
        backup->copyFrom(element.get());
        // Affects only the backup; the element's own mark is not touched by this line.
        backup->setFlagBit1(false);
        m_backups.push_back(backup);
        const DirectState direct(*element);
        element->copyFrom(m_source.get());
        direct.restore(*element);
        element->setModified(true);
    }
    return true;
}

void COperationAssignElement::undo()
{
    UpdateBracket bracket(m_container.get());
    for (std::size_t i = 0; i < m_elements.size() && i < m_backups.size(); ++i) {
        // Read before copyFrom and written back after it, so the flag word survives whatever the
        // copy does to it. The tags and ids are captured now, not at execute, so changes made to
        // them since then are kept.
        const std::uint32_t flags = m_elements[i]->getFlags();
        const DirectState direct(*m_elements[i]);
        m_elements[i]->copyFrom(m_backups[i].get());
        direct.restore(*m_elements[i]);
        m_elements[i]->setFlags(flags);
    }
}

COperationSetRichTextBuffer::COperationSetRichTextBuffer(graphics::CGraphicContainer* container,
                                                         const wxString& name)
    : COperationElement(container, name)
{
}

// Defined where wxRichTextBuffer is complete, as the two unique_ptr members need for deletion.
COperationSetRichTextBuffer::~COperationSetRichTextBuffer() = default;

// The caller's buffer is only read; the operation owns the new one, and a second call replaces it.
void COperationSetRichTextBuffer::setRichTextBuffer(const wxRichTextBuffer& buffer)
{
    m_newBuffer = graphics::CSkinManager::getInstance()->newDefaultRichTextBuffer(&buffer);
}

bool COperationSetRichTextBuffer::execute()
{
    if (!m_newBuffer || m_elements.empty()) {
        return false;
    }
    UpdateBracket bracket(m_container.get());
    // Only the first element is used. The cast precedes any change, so an element that is not a
    // text makes this throw with nothing to roll back.
    auto* text = orvo::checkedCast<graphics::CGraphicText>(m_elements.front().get());
    // Once a buffer has been saved, a redo keeps it instead of saving again. A text without a
    // buffer leaves m_oldBuffer null, and undo reads that as a request to empty the text.
    if (text->getRichTextBuffer() && !m_oldBuffer) {
        m_oldBuffer =
            graphics::CSkinManager::getInstance()->newDefaultRichTextBuffer(text->getRichTextBuffer());
    }
    text->setRichTextBuffer(m_newBuffer.get());
    return true;
}

// Returns early without elements, since front() on an empty vector is undefined.
void COperationSetRichTextBuffer::undo()
{
    if (m_elements.empty()) {
        return;
    }
    UpdateBracket bracket(m_container.get());
    auto* text = orvo::checkedCast<graphics::CGraphicText>(m_elements.front().get());
    if (m_oldBuffer) {
        text->setRichTextBuffer(m_oldBuffer.get());
    } else {
        text->clearContent();
    }
}

COperationClearElement::COperationClearElement(graphics::CGraphicContainer* container, const wxString& name)
    : COperationElement(container, name)
{
}

COperationClearElement::~COperationClearElement() = default;

// The backups exist only once execute has run, so this is 0 before then; the history asks after a
// successful execute.
std::uint64_t COperationClearElement::getBitmapBytes() const
{
    return backupBytes(m_backups);
}

// The backup must be filled before clearContent, as it is the only record of the content. It
// succeeds with an empty list too.
bool COperationClearElement::execute()
{
    UpdateBracket bracket(m_container.get());
    m_backups.clear();
    for (const auto& element : m_elements) {
        orvo::P<graphics::CGraphicElement> backup = element->clone();
        backup->copyFrom(element.get());
        m_backups.push_back(backup);
        element->clearContent();
    }
    return true;
}

// Brings the content back but keeps the tags and ids the element has now. Unlike the assign
// operation's undo, it does not save the flag word around the copy.
void COperationClearElement::undo()
{
    UpdateBracket bracket(m_container.get());
    for (std::size_t i = 0; i < m_elements.size() && i < m_backups.size(); ++i) {
        const DirectState direct(*m_elements[i]);
        m_elements[i]->copyFrom(m_backups[i].get());
        direct.restore(*m_elements[i]);
    }
}

// ---- creators ----

orvo::P<COperationNewElement> makeOperationNewElement(graphics::CGraphicContainer* container,
                                                      const wxString& name)
{
    // Like the other creators, returns a counted reference to an operation without elements; they
    // are added with addElement before it is run.
    return orvo::createObject<COperationNewElement>(container, name);
}

orvo::P<COperationDeleteElement> makeOperationDeleteElement(graphics::CGraphicContainer* container,
                                                            const wxString& name)
{
    return orvo::createObject<COperationDeleteElement>(container, name);
}

orvo::P<COperationFrontBack> makeOperationFrontBack(graphics::CGraphicContainer* container,
                                                    const wxString& name, bool toFront)
{
    return orvo::createObject<COperationFrontBack>(container, name, toFront);
}

orvo::P<COperationMove> makeOperationMove(graphics::CGraphicContainer* container, const wxString& name)
{
    // The offset is still to be set with setOffset.
    return orvo::createObject<COperationMove>(container, name);
}

orvo::P<COperationResize> makeOperationResize(graphics::CGraphicContainer* container, const wxString& name,
                                              std::int32_t mode)
{
    return orvo::createObject<COperationResize>(container, name, mode);
}

orvo::P<COperationRotate> makeOperationRotate(graphics::CGraphicContainer* container, const wxString& name,
                                              double angle)
{
    return orvo::createObject<COperationRotate>(container, name, angle);
}

orvo::P<COperationMirror> makeOperationMirror(graphics::CGraphicContainer* container, const wxString& name)
{
    // Both axes start at -1, so setMirror has to be called for the operation to have an effect.
    return orvo::createObject<COperationMirror>(container, name);
}

orvo::P<COperationSetScaleMargins> makeOperationSetScaleMargins(graphics::CGraphicContainer* container,
                                                                const wxString& name)
{
    return orvo::createObject<COperationSetScaleMargins>(container, name);
}

orvo::P<COperationGroupElements> makeOperationGroupElements(graphics::CGraphicContainer* container,
                                                            const wxString& name)
{
    return orvo::createObject<COperationGroupElements>(container, name);
}

orvo::P<COperationUngroupElements> makeOperationUngroupElements(graphics::CGraphicContainer* container,
                                                                const wxString& name)
{
    // Without a call to addGroup, running it succeeds but removes nothing.
    return orvo::createObject<COperationUngroupElements>(container, name);
}

orvo::P<COperationChangeAnimation> makeOperationChangeAnimation(graphics::CGraphicContainer* container,
                                                                const wxString& name)
{
    // Unless setAnimation is called, the animation stays null and running the operation takes the
    // animation away from its elements.
    return orvo::createObject<COperationChangeAnimation>(container, name);
}

orvo::P<COperationSetModified> makeOperationSetModified(graphics::CGraphicContainer* container,
                                                        const wxString& name, bool modified)
{
    return orvo::createObject<COperationSetModified>(container, name, modified);
}

orvo::P<COperationImageChangeBitmap> makeOperationImageChangeBitmap(graphics::CGraphicContainer* container,
                                                                    const wxString& name)
{
    // Needs setNewBitmap before it can run.
    return orvo::createObject<COperationImageChangeBitmap>(container, name);
}

orvo::P<COperationAssignElement> makeOperationAssignElement(graphics::CGraphicContainer* container,
                                                            const wxString& name,
                                                            graphics::CGraphicElement* source)
{
    // A null source can be passed; execute then returns false.
    return orvo::createObject<COperationAssignElement>(container, name, source);
}

orvo::P<COperationSetRichTextBuffer> makeOperationSetRichTextBuffer(graphics::CGraphicContainer* container,
                                                                    const wxString& name)
{
    return orvo::createObject<COperationSetRichTextBuffer>(container, name);
}

orvo::P<COperationClearElement> makeOperationClearElement(graphics::CGraphicContainer* container,
                                                          const wxString& name)
{
    return orvo::createObject<COperationClearElement>(container, name);
}

} // namespace graphics::components
