// The commands that change single track items or the show as a whole:
// editing, transitions, Ken Burns motion, rotation, frame steps, cut search,
// delete, the slide duration and music dialogs, the title and credits.

#include "halv/BrindeckFrame.h"

#include "halv/AdjustSlideDurationDialog.h"
#include "halv/CreditsWizard.h"
#include "halv/CreditsWizardResult.h"
#include "halv/DialogResources.h"
#include "halv/EditGraphicElementDialog.h"
#include "halv/ErrorReports.h"
#include "halv/HalvernApp.h"
#include "halv/JUXVideo.h"
#include "halv/KenBurnsDialog.h"
#include "halv/KenBurnsEffects.h"
#include "halv/KenBurnsParams.h"
#include "halv/MusicManager.h"
#include "halv/PluginItem.h"
#include "halv/PluginManager.h"
#include "halv/SelectMusicDialog.h"
#include "halv/SelectTransitionsDialog.h"
#include "halv/ShowFrameRendering.h"
#include "halv/SlideDuration.h"
#include "halv/SlideshowTrackListBox.h"
#include "halv/TrackListBoxCreditsItem.h"
#include "halv/TrackListBoxPictureItem.h"
#include "halv/TrackListBoxSubtitleItem.h"
#include "halv/TrackListBoxVideoClipItem.h"
#include "halv/TrackListBoxVideoItemResolver.h"
#include "halv/TrackListBoxVideoTransitionItem.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace halv {

using projectdialogs::localized;

namespace {

// Lengths closer than this count as equal.
constexpr double kLengthEpsilon = 0.0001;
// A rotation this close to 0, pi/2 or pi snaps to it.
constexpr double kRotationSnap = 0.1;
// Width of the frame the Ken Burns rectangles are computed for.
constexpr std::int32_t kMotionFrameWidth = 512;

// A quarter turn, pi/2. The rotate commands and the arrow keys turn by this amount.
double rotationStep()
{
    return std::acos(0.0);
}

} // namespace

// --- CSlideshowHalvernFrame

double CSlideshowHalvernFrame::rotatedAngle(double rotation, double angle)
{
    // The result lies above -pi and goes up to pi inclusive. From pi another quarter turn gives
    // 3*pi/2, which is over the limit and becomes -pi/2, so four left turns run pi/2, pi, -pi/2
    // and back to 0.
    const double step = rotationStep();
    const double limit = 2 * step;
    double r = rotation + angle;
    // Infinity or NaN would come out of fmod as NaN and stay in the picture, so the rotation
    // starts again at 0.
    if (!std::isfinite(r)) {
        return 0;
    }
    // Bounded: a huge stored value would make plain subtraction spin.
    r = std::fmod(r, 2 * limit);
    // After fmod the value is within one full turn of zero, so each loop runs at most once. The
    // second one includes -pi itself, which becomes pi: a half turn has one spelling.
    while (r > limit) {
        r -= 2 * limit;
    }
    while (r <= -limit) {
        r += 2 * limit;
    }
    // Takes up rounding errors from repeated turns. A result of 1.5 is about 0.07 away from pi/2
    // and becomes exactly pi/2, while 1.4 stays as it is.
    if (std::abs(r) < kRotationSnap) {
        r = 0;
    } else if (std::abs(r - step) < kRotationSnap) {
        r = step;
    } else if (std::abs(r - limit) < kRotationSnap) {
        r = limit;
    }
    return r;
}

void CSlideshowHalvernFrame::onEdit()
{
    editSelectedItem();
}

namespace {

// The entry's description, or null.
CCreditsWizardResult* creditsOf(CDynamicRowListBoxRowItem* item)
{
    // The pointer is bare and belongs to the entry. Callers that go on to change the list put it
    // in an orvo::P first. An item of another kind gives null, which editSelectedItem() uses as
    // its test for credits.
    auto* entry = orvo::dynamicCast<CTrackListBoxCreditsItem>(item);
    return entry ? entry->peekCredits() : nullptr;
}

// The longest entry the track list keeps.
constexpr double kMaxCreditsDuration = 300;

void showCreditsShortened(wxWindow* parent, double length)
{
    // The placeholder is replaced after translation, so a translator can place it freely. %g drops
    // needless zeros: 300.0 is shown as 300.
    wxString message = projectdialogs::localized("halv.CSlideshowHalvernFrame.creditsitemshortened.message",
                                                 "Your creditsduration were changed automatically to the "
                                                 "maximal possible length of %LENGTH% seconds.");
    message.Replace("%LENGTH%", wxString::Format("%g", length));
    wxMessageBox(message,
                 projectdialogs::localized("halv.CSlideshowHalvernFrame.creditsitemshortened.title",
                                           "Credits duration changed"),
                 wxOK | wxICON_INFORMATION, parent);
}

} // namespace

// Opens the editor that fits the first selected item: fade and duration for a subtitle, the
// chooser for a transition, the wizard for credits. Other kinds of item, and further selected
// ones, are left alone.
void CSlideshowHalvernFrame::editSelectedItem()
{
    if (!m_trackList || isBusy()) {
        return;
    }
    // A local copy of the selection, so the bare item pointer below does not depend on what
    // happens to the list's own selection while a dialog is open.
    const auto selection = m_trackList->getSelection();
    if (selection.empty()) {
        return;
    }
    CDynamicRowListBoxRowItem* item = selection.front().get();
    if (auto* subtitle = orvo::dynamicCast<CTrackListBoxSubtitleItem>(item)) {
        double duration = subtitle->getEnd() - subtitle->getStart();
        double fade = subtitle->getFadeDuration();
        auto* dialog = new CEditGraphicElementDialog(this);
        // The subtitle may last at most to the end of the show: starting at 45 in a show of 60 it
        // gets 15.
        dialog->setMaxDuration(m_trackList->getTotalLength() - subtitle->getStart());
        const bool accepted = dialog->edit(duration, fade);
        dialog->Destroy();
        // The dialog worked on the two local values; the item is touched after acceptance. Its
        // start stays fixed and the end moves.
        if (accepted) {
            subtitle->setEnd(subtitle->getStart() + duration);
            subtitle->setFadeDuration(fade);
            m_trackList->Refresh();
            setModified();
        }
    } else if (auto* transition = orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(item)) {
        chooseTransitionForItem(transition);
    } else if (creditsOf(item)) {
        editCredits(item);
    }
}

bool CSlideshowHalvernFrame::chooseTransitionForItem(CTrackListBoxVideoTransitionItem* item)
{
    if (!item) {
        return false;
    }
    // The current transition is preselected in the dialog. The return value tells whether the user
    // confirmed, not whether the item changed.
    const orvo::P<CAnimationItem> current = item->getTransition();
    CSelectSingleTransitionsDialog* dialog = nullptr;
    orvo::P<CPluginItem> chosen;
    bool accepted = false;
    // The dialog pointer stays null until construction has succeeded, so the clean-up below can
    // tell whether there is a window to destroy.
    try {
        dialog = new CSelectSingleTransitionsDialog(this);
        dialog->initDialog();
        chosen = dialog->selectTransition(orvo::P<CPluginItem>(current));
        accepted = dialog->GetReturnCode() == wxID_OK;
    } catch (const CError&) {
        // A broken resource or skin: logged and shown, the item unchanged.
        wxMessageBox(reportException(std::current_exception()), localized("halv.error.error", "Error"),
                     wxOK | wxICON_ERROR, this);
    } catch (...) {
        // Exceptions other than CError are passed on, after the dialog is gone. A CError ends in
        // the common path below instead, with accepted still false.
        if (dialog) {
            dialog->Destroy();
        }
        throw;
    }
    if (dialog) {
        dialog->Destroy();
    }
    // Cancel gives the preselected transition back: the item stays as it
    // was, not marked as the user's choice.
    if (accepted && chosen) {
        // The chooser hands back a general plugin item; one that is no animation cannot serve as a
        // transition and is ignored.
        if (auto* animation = orvo::dynamicCast<CAnimationItem>(chosen.get())) {
            item->setTransition(animation);
            item->setManualTransition(true);
            setModified();
        }
    }
    if (m_trackList) {
        m_trackList->Refresh();
    }
    return accepted;
}

void CSlideshowHalvernFrame::rotateSelectedItem(double angle)
{
    if (!m_editorPanel || !m_trackList || isBusy()) {
        return;
    }
    // Needs exactly one current item, and it must be a picture. With none or several there is no
    // clear target and nothing happens.
    const auto items = m_editorPanel->getCurrentItems();
    if (items.size() != 1) {
        return;
    }
    const orvo::P<CTrackListBoxPictureItem> picture(
        orvo::dynamicCast<CTrackListBoxPictureItem>(items[0].get()));
    if (!picture) {
        return;
    }
    picture->setRotation(rotatedAngle(picture->getRotation(), angle));

    // The position keeps its value; the two calls make the editor draw the picture again with its
    // new rotation.
    const double position = m_editorPanel->getPosition();
    m_editorPanel->setPosition(position);
    showTime(position, true);

    // A fresh thumbnail in the new orientation.
    const orvo::P<CTrackListBoxVideoItemResolver> resolver = m_trackList->getResolver();
    // The order matters: the item leaves the resolver first, then its images are dropped, then it
    // is requested again. Otherwise a request from before the turn could fill the cleared
    // thumbnails with the old orientation. Without a resolver the old images still go.
    if (resolver) {
        resolver->removeItem(picture.get());
    }
    picture->clearThumbnails();
    picture->invalidateCache();
    if (resolver) {
        resolver->requestItem(picture.get(), {0.0});
    }
    m_trackList->Refresh();
    setModified();
}

// Moves the position by a number of frames, negative for backwards. This needs a clip with a video
// as the first item at the position, since the step length comes from its frame rate.
void CSlideshowHalvernFrame::onEditorToolButton(int frames)
{
    if (!m_editorPanel || !m_trackList || isBusy()) {
        return;
    }
    const double position = m_editorPanel->getPosition();
    const auto items = m_trackList->getItemsAtTime(position);
    if (items.empty()) {
        return;
    }
    auto* clip = orvo::dynamicCast<CTrackListBoxVideoClipItem>(items.front().get());
    if (!clip || !clip->getVideo()) {
        return;
    }
    const double rate = clip->getVideo()->getFrameRate();
    // Guards the division below; as a negation it catches NaN too.
    if (!(rate > 0)) {
        return;
    }
    // At 25 frames a second, 15 frames are 0.6 seconds. Going back that far from 0.4 would give
    // -0.2 and is held at 0.
    showTime(std::max(position + frames / rate, 0.0), true);
    // The position is read back from the editor, so the marker stands where the editor really is
    // and not at the computed time.
    m_trackList->setMarkerTime(1, m_editorPanel->getPosition());
}

void CSlideshowHalvernFrame::startCutSearch(bool forward)
{
    if (!m_editorPanel || isBusy()) {
        return;
    }
    // The autosave timer rests during the search. It is restarted below when no search came about.
    m_autosaveTimer->Stop();
    m_overlayText =
        forward ? localized("halv.CSlideshowHalvernFrame.searchnextcut", "searching for next cut")
                : localized("halv.CSlideshowHalvernFrame.searchprevcut", "searching for previous cut");
    m_editorPanel->Refresh();
    // Refresh() just marks the panel for painting. Dispatching now lets the text appear before the
    // search begins.
    dispatchPendingEvents();
    if (forward) {
        m_editorPanel->findNextCut();
    } else {
        m_editorPanel->findPreviousCut();
    }
    // No clip at the position: no search started and none will end, so the
    // text goes and the backup timer runs again. (A search that ended at
    // once still posts its end, which does the same.)
    if (!m_editorPanel->isSearching()) {
        m_overlayText.clear();
        m_editorPanel->Refresh();
        restartAutosaveTimer();
    }
}

void CSlideshowHalvernFrame::onPreviousCut()
{
    startCutSearch(false);
}

void CSlideshowHalvernFrame::onNextCut()
{
    startCutSearch(true);
}

// Transitions do not count. A selection of transitions alone gives false, as does an empty one,
// and onDeleteButton() then does nothing; with one picture among them the whole selection goes to
// the list.
bool CSlideshowHalvernFrame::selectionDeletesSomething() const
{
    if (!m_trackList) {
        return false;
    }
    for (const auto& item : m_trackList->getSelection()) {
        if (item && !orvo::dynamicCast<CTrackListBoxVideoTransitionItem>(item.get())) {
            return true;
        }
    }
    return false;
}

void CSlideshowHalvernFrame::onDeleteButton()
{
    if (!m_trackList || isBusy() || !selectionDeletesSomething()) {
        return;
    }
    // The preview is stopped before the items it may be showing are removed.
    if (m_previewPanel) {
        m_previewPanel->stop();
    }
    m_trackList->deleteSelection();
    // The list tells nothing while it deletes: the removal is an edit.
    setModified();
    // Both follow the deletion: the count has changed, and the position may now lie behind the end
    // of a shorter show.
    updateItemCount();
    clampPositionToDuration(true);
}

bool CSlideshowHalvernFrame::runCreditsWizard(CCreditsWizardResult* begin, CCreditsWizardResult* end,
                                              CCreditsWizardResult* result, bool editMode)
{
    // The member points to the wizard just while it runs. On both ways out it is cleared before
    // Destroy(), so no one reaches a window that is going away through it.
    auto* wizard = new CCreditsWizard(this, this);
    m_creditsWizard = wizard;
    bool finished = false;
    try {
        finished = wizard->run(begin, end, result, editMode);
    } catch (...) {
        m_creditsWizard = nullptr;
        wizard->Destroy();
        throw;
    }
    m_creditsWizard = nullptr;
    wizard->Destroy();
    return finished;
}

// Cuts the description down to the limit and tells the user: 420 becomes 300, while exactly 300
// passes without a message. Callers run it before they insert the entry.
void CSlideshowHalvernFrame::limitCreditsDuration(CCreditsWizardResult& result)
{
    // The entry could not keep more: the description must say the same.
    if (result.getDuration() > kMaxCreditsDuration) {
        result.setDuration(kMaxCreditsDuration);
        showCreditsShortened(this, kMaxCreditsDuration);
    }
}

// The first entry at the position, or null if there is none. The track list must exist, as it is
// not checked here; the returned pointer is bare and belongs to the list.
CDynamicRowListBoxRowItem* CSlideshowHalvernFrame::firstCreditsEntry(std::int32_t position) const
{
    const CSlideshowTrackListBox::CreditsList entries = m_trackList->getCreditsWithPosition(position);
    return entries.empty() ? nullptr : entries.front().get();
}

bool CSlideshowHalvernFrame::addCredits()
{
    // Runs the wizard on a fresh description, limits its length and replaces the credits at the
    // same end of the show. True means the entry was inserted; a busy frame, a cancel or a refusal
    // gives false and leaves the list's entries as they were.
    if (!m_trackList || isBusy()) {
        return false;
    }
    if (m_previewPanel) {
        m_previewPanel->stop();
    }
    // The existing opening and closing credits go to the wizard, null where there are none. They
    // are held here because the closing or opening one is needed again for the free length.
    const orvo::P<CCreditsWizardResult> begin = creditsOf(firstCreditsEntry(CCreditsWizardResult::kBegin));
    const orvo::P<CCreditsWizardResult> end = creditsOf(firstCreditsEntry(CCreditsWizardResult::kEnd));
    const orvo::P<CCreditsWizardResult> result = CCreditsWizardResult::create();
    // A starting value; the position is read again from the result after the wizard.
    result->setPosition(CCreditsWizardResult::kBegin);
    if (!runCreditsWizard(begin.get(), end.get(), result.get(), false)) {
        return false;
    }
    // The general limit comes first, so the check for free length works with the shortened value.
    limitCreditsDuration(*result);
    // Transparent credits lie over the show, so they cannot be longer than the part of it that is
    // free.
    if (result->isTransparent()) {
        const double free = m_trackList->getCreditsFreeLength();
        // The credits at the opposite end. If they are transparent too, they use up part of the
        // same free length. A position that is neither begin nor end has no counterpart.
        const CCreditsWizardResult* other = result->getPosition() == CCreditsWizardResult::kBegin ? end.get()
                                            : result->getPosition() == CCreditsWizardResult::kEnd
                                                ? begin.get()
                                                : nullptr;
        // Rounded down to whole seconds. With 20.7 free and transparent credits of 8 at the other
        // end, 12.7 remain and become 12, so new credits of 15 are cut to 12. If the other credits
        // are opaque, the full 20 are available.
        const double available =
            std::trunc(other && other->isTransparent() ? free - other->getDuration() : free);
        if (std::abs(available) >= 0.0001 && result->getDuration() > available) {
            result->setDuration(available);
            showCreditsShortened(this, available);
        } else if (std::abs(available) < 0.0001) {
            // Less than one whole second is free, for example 0.6, which was cut to 0. Credits
            // without a length are refused; others keep their length and get a black background
            // instead of the show.
            if (std::abs(result->getDuration()) < 0.0001) {
                wxMessageBox(
                    projectdialogs::localized("halv.CSlideshowHalvernFrame.creditsitemtooshort.message",
                                              "Your credits can't be added."),
                    projectdialogs::localized("halv.CSlideshowHalvernFrame.creditsitemtooshort.title",
                                              "Credits can't be added"),
                    wxOK | wxICON_ERROR, this);
                return false;
            }
            // No show to lie over.
            result->setBackgroundColour(*wxBLACK);
        }
    }
    // Only credits that are added replace the former ones: a refusal keeps them.
    if (CDynamicRowListBoxRowItem* former = firstCreditsEntry(result->getPosition());
        former && (result->getPosition() == CCreditsWizardResult::kBegin ||
                   result->getPosition() == CCreditsWizardResult::kEnd)) {
        // Opening and closing credits replace their predecessor. Credits at another position are
        // added beside what is there.
        m_trackList->removeItem(former);
    }
    m_trackList->insertItemAt(result.get(), result->getDuration());
    return true;
}

bool CSlideshowHalvernFrame::editCredits(CDynamicRowListBoxRowItem* entry)
{
    // Changes existing credits through a clone, so cancelling the wizard leaves the entry as it
    // was. Unlike addCredits(), this marks the show as modified itself.
    CCreditsWizardResult* credits = creditsOf(entry);
    if (!credits || !m_trackList || isBusy()) {
        return false;
    }
    if (m_previewPanel) {
        m_previewPanel->stop();
    }
    const orvo::P<CCreditsWizardResult> copy = CCreditsWizardResult::clone(*credits);
    // Gives the wizard a description for the other end as well: the one in the list, or a new
    // empty one when that end has no credits.
    const auto positionResult = [this](std::int32_t position) {
        CCreditsWizardResult* found = creditsOf(firstCreditsEntry(position));
        return found ? orvo::P<CCreditsWizardResult>(found) : CCreditsWizardResult::create();
    };
    // The edited entry stands on its own side. For closing credits, end is the entry and begin
    // comes from the list; any position other than the end is treated as the beginning.
    const bool atEnd = copy->getPosition() == CCreditsWizardResult::kEnd;
    const orvo::P<CCreditsWizardResult> begin =
        atEnd ? positionResult(CCreditsWizardResult::kBegin) : orvo::P<CCreditsWizardResult>(credits);
    const orvo::P<CCreditsWizardResult> end =
        atEnd ? orvo::P<CCreditsWizardResult>(credits) : positionResult(CCreditsWizardResult::kEnd);
    if (!runCreditsWizard(begin.get(), end.get(), copy.get(), true)) {
        return false;
    }
    // The old entry goes after the wizard was accepted and before the copy is inserted, so the two
    // are not in the list together.
    if (CDynamicRowListBoxRowItem* former = firstCreditsEntry(copy->getPosition())) {
        m_trackList->removeItem(former);
    }
    // Limited before the insertion, so the description and the length given to the list agree.
    limitCreditsDuration(*copy);
    m_trackList->insertItemAt(copy.get(), copy->getDuration());
    setModified();
    return true;
}

double CSlideshowHalvernFrame::getShowLength()
{
    // Without a track list the show has no length.
    return m_trackList ? m_trackList->getTotalLength() : 0;
}

std::unique_ptr<wxBitmap> CSlideshowHalvernFrame::renderPreviewImage(double time)
{
    // The credits preview is the source of the image, so a frame changes the result by providing
    // its own renderCreditsPreview().
    return renderCreditsPreview(time);
}

std::unique_ptr<wxBitmap> CSlideshowHalvernFrame::renderCreditsPreview(double)
{
    // No image at this level; CBrindeckFrame renders one from its track items.
    return nullptr;
}

void CSlideshowHalvernFrame::onMovieDelete(wxCommandEvent&)
{
    onDeleteButton();
}

void CSlideshowHalvernFrame::onClipStep(wxCommandEvent& event)
{
    // Turns the command into a signed number of frames. The fast steps move 15 frames, half a
    // second at 30 frames a second.
    switch (event.GetId()) {
    case kStepBackId:
        onEditorToolButton(-1);
        break;
    case kStepForwardId:
        onEditorToolButton(1);
        break;
    case kStepBackFastId:
        onEditorToolButton(-15);
        break;
    case kStepForwardFastId:
        onEditorToolButton(15);
        break;
    default:
        break;
    }
}

void CSlideshowHalvernFrame::onCutSearch(wxCommandEvent& event)
{
    // Any command other than the next-cut one searches backwards.
    startCutSearch(event.GetId() == kNextCutId);
}

void CSlideshowHalvernFrame::onRotate(wxCommandEvent& event)
{
    // Left is the positive direction. Any other command bound to this handler turns right.
    rotateSelectedItem(event.GetId() == kRotateLeftId ? rotationStep() : -rotationStep());
}

void CSlideshowHalvernFrame::onCredits(wxCommandEvent&)
{
    addCredits();
}

// --- CBrindeckFrame

void CBrindeckFrame::onEdit()
{
    CSlideshowHalvernFrame::onEdit();
}

void CBrindeckFrame::onArrowKey(int keyCode)
{
    // The arrows turn the picture the same way as the rotate commands, left being positive. The
    // keypad arrows count as well, and other keys do nothing.
    if (keyCode == WXK_LEFT || keyCode == WXK_NUMPAD_LEFT) {
        rotateSelectedItem(rotationStep());
    } else if (keyCode == WXK_RIGHT || keyCode == WXK_NUMPAD_RIGHT) {
        rotateSelectedItem(-rotationStep());
    }
}

void CBrindeckFrame::onEditTransition()
{
    if (!m_trackList || isBusy()) {
        return;
    }
    // The transition is looked up at marker 1, the marker that frame steps move along with the
    // editor.
    const orvo::P<CTrackListBoxVideoTransitionItem> item =
        m_trackList->getTransitionItemAt(m_trackList->getMarkerTime(1));
    if (!item) {
        return;
    }
    chooseTransitionForItem(item.get());
    if (m_editorPanel) {
        // Read again after the dialog, since the item may have a new transition. An item without
        // one passes a null icon.
        const orvo::P<CAnimationItem> transition = item->getTransition();
        m_editorPanel->setTransitionIcon(transition ? transition->getIcon() : nullptr);
        m_editorPanel->renderCurrentFrame();
    }
}

void CBrindeckFrame::onTransitionMenu(int id)
{
    if (!m_trackList || isBusy()) {
        return;
    }
    const orvo::P<CPluginManager> plugins = m_app->getPluginManager();
    // The id's distance from the first menu id is the plugin's index, as createTransitionMenu()
    // assigned it: the first id plus 3 means animation 3. Ids outside the range, or beyond the
    // present number of plugins, are ignored.
    const int index = id - kFirstTransitionMenuId;
    if (!plugins || index < 0 || id > kLastTransitionMenuId || index >= plugins->getAnimationCount()) {
        return;
    }
    const orvo::P<CPluginItem> plugin = plugins->getAnimation(index);
    auto* animation = orvo::dynamicCast<CAnimationItem>(plugin.get());
    if (!animation) {
        return;
    }
    const orvo::P<CTrackListBoxVideoTransitionItem> item =
        m_trackList->getTransitionItemAt(m_trackList->getMarkerTime(1));
    if (!item) {
        return;
    }
    // Same effect as a confirmed choice in the dialog: the transition is set and marked as chosen
    // by the user, so both calls belong together.
    item->setTransition(animation);
    item->setManualTransition(true);
    if (m_editorPanel) {
        m_editorPanel->setTransitionIcon(animation->getIcon());
        m_editorPanel->renderCurrentFrame();
    }
    m_trackList->Refresh();
    setModified();
}

wxMenu* CBrindeckFrame::createTransitionMenu() const
{
    auto* menu = new wxMenu;
    const orvo::P<CPluginManager> plugins = m_app->getPluginManager();
    // The id range holds 100 entries.
    const int count =
        plugins ? std::min(plugins->getAnimationCount(), kLastTransitionMenuId - kFirstTransitionMenuId + 1)
                : 0;
    // A plugin that is no animation gets no entry but still uses up its id. The ids must not be
    // closed up, because onTransitionMenu() computes the plugin index from them.
    for (int index = 0; index < count; ++index) {
        const orvo::P<CPluginItem> plugin = plugins->getAnimation(index);
        if (!orvo::dynamicCast<CAnimationItem>(plugin.get())) {
            continue;
        }
        auto* entry = new wxMenuItem(menu, kFirstTransitionMenuId + index, plugin->getName());
        // No owner-drawn entries on GTK: the icon is the entry's bitmap.
        if (const wxBitmap* icon = plugin->getMenuIcon(); icon && icon->IsOk()) {
            entry->SetBitmap(*icon);
        }
        // From here the menu owns the entry.
        menu->Append(entry);
    }
    menu->AppendSeparator();
    // Present even when no plugin is listed, so the dialog can be reached from an otherwise empty
    // menu. The caller owns the returned menu.
    menu->Append(kChooseTransitionId, localized("halv.CBrindeckFrame.edittransition.popup", "Extended..."));
    return menu;
}

void CBrindeckFrame::onTransitionPopup()
{
    if (!m_editorPanel || isBusy()) {
        return;
    }
    // PopupMenu() leaves ownership with the caller, so the menu is held here and deleted after the
    // popup has closed.
    std::unique_ptr<wxMenu> menu(createTransitionMenu());
    m_editorPanel->PopupMenu(menu.get(), m_editorPanel->getPopupPosition());
}

void CBrindeckFrame::onKenBurnsButton()
{
    if (!m_trackList || !m_editorPanel || isBusy()) {
        return;
    }
    // Works on the first item at the editor's position, which must be a picture.
    const auto items = m_trackList->getItemsAtTime(m_editorPanel->getPosition());
    if (items.empty()) {
        return;
    }
    const orvo::P<CTrackListBoxPictureItem> picture(
        orvo::dynamicCast<CTrackListBoxPictureItem>(items.front().get()));
    if (!picture) {
        return;
    }
    // Setting 2 means 4:3; any other value is treated as 16:9.
    const double aspect = m_app->getAspectRatio() == 2 ? 4.0 / 3.0 : 16.0 / 9.0;
    orvo::P<CKenBurnsParams> params = picture->getKenBurnsParams();
    // A picture without motion gets a proposal computed from the show's effect type. One that
    // already has motion opens the dialog with its own rectangles.
    if (!params || params->getEffectType() == kKenBurnsNone) {
        std::int32_t type = m_slideDuration->getKenBurnsEffectType();
        // A type outside the range from zoom without border to custom cannot be computed as it
        // stands, so the random effect takes its place.
        if (type < kKenBurnsZoomNoBorder || type > kKenBurnsCustom) {
            type = kKenBurnsRandom;
        }
        params = CKenBurnsParams::create(type);
        const wxSize size = picture->getPictureSize();
        double sx = 0, sy = 0, sz = 0, ex = 0, ey = 0, ez = 0;
        // The height follows from the fixed width and the aspect ratio: 288 for 16:9 and 384 for
        // 4:3. The picture's size goes in as well, and the two rectangles come back through the
        // last six arguments.
        computeKenBurnsRectangles(kMotionFrameWidth,
                                  std::int32_t(kMotionFrameWidth / m_app->getAspectRatioValue()), size.x,
                                  size.y, type, sx, sy, sz, ex, ey, ez);
        params->setStart(sx, sy, sz);
        params->setEnd(ex, ey, ez);
    }
    // The motion goes on through the transition, so its length is added: a picture of 5 seconds
    // with a transition of 1 gives 6.
    const double length =
        picture->getEnd() - picture->getStart() + m_slideDuration->getEffectiveTransitionDuration();
    auto* dialog = new CKenBurnsDialog(this);
    bool accepted = false;
    try {
        accepted =
            dialog->initFromPicture(picture->getFileName(), length, picture->getRotation(), aspect, params);
    } catch (...) {
        dialog->Destroy();
        throw;
    }
    dialog->Destroy();
    if (accepted) {
        // The accepted rectangles are copied into new parameters of the custom type, so the
        // picture no longer carries the type that the proposal was computed from.
        const orvo::P<CKenBurnsParams> custom = CKenBurnsParams::create(kKenBurnsCustom);
        custom->setStart(params->getStartX(), params->getStartY(), params->getStartZ());
        custom->setEnd(params->getEndX(), params->getEndY(), params->getEndZ());
        picture->setKenBurnsParams(custom.get());
        setModified();
    }
}

void CBrindeckFrame::truncateAfterShortening(double before)
{
    // To be called after the new layout, with the length measured before it. A show that went from
    // 60 to 45 is cut at 45 and its credits are laid out again; one that kept its length or grew
    // is left alone.
    const double after = m_trackList->getTotalLength();
    if (after < before) {
        m_trackList->truncateAt(after);
        m_trackList->relayoutCredits();
    }
}

void CBrindeckFrame::runSlideDurationDialog(bool properties)
{
    // Serves two commands. With properties set, the dialog gets the music manager and can open the
    // music selection, and the whole list is laid out again afterwards; without it, the dialog
    // gets just the music's total length.
    if (!m_trackList || isBusy()) {
        return;
    }
    if (m_previewPanel) {
        m_previewPanel->stop();
    }
    // These values are taken before the dialog opens, because it writes into m_slideDuration.
    // Afterwards they are the sole way to tell what has changed.
    const std::int32_t pictures = m_trackList->getPictureCount();
    const double before = m_trackList->getTotalLength();
    const orvo::P<CAnimationItem> transitionBefore = m_slideDuration->getTransition();
    const std::int32_t kenBurnsBefore = m_slideDuration->getKenBurnsEffectType();
    auto* dialog = properties ? new CAdjustSlideDurationDialog(this, m_musicManager, -1, pictures)
                              : new CAdjustSlideDurationDialog(nullptr, nullptr,
                                                               m_musicManager->getTotalDuration(), pictures);
    if (properties) {
        // Automatic lengths without music offer the music dialog.
        dialog->setMusicSelection([this, pictures](wxWindow* parent) {
            auto* music = new CSlideshowSelectMusicDialog(parent);
            bool changed = false;
            // The music dialog is destroyed on both ways out, and an exception passes through to
            // the handler around the outer dialog, which then destroys that one too.
            try {
                changed = music->runForSlideshow(*m_musicManager, m_slideDuration,
                                                 m_musicManager->getTotalDuration(), pictures);
            } catch (...) {
                music->Destroy();
                throw;
            }
            music->Destroy();
            return changed;
        });
    }
    bool accepted = false;
    try {
        accepted = dialog->setSlideDuration(m_slideDuration, 1);
    } catch (...) {
        dialog->Destroy();
        throw;
    }
    dialog->Destroy();
    if (accepted) {
        // Matters when transitions were switched off. A change from one transition to another is
        // left to the layout below.
        if (transitionBefore && !m_slideDuration->getTransition()) {
            m_trackList->removeAllTransitions();
        }
        // Resets the pictures' motion just when the effect type changed, so rectangles set by hand
        // survive a mere change of duration.
        if (m_slideDuration->getKenBurnsEffectType() != kenBurnsBefore) {
            m_trackList->resetKenBurnsParams();
        }
        if (properties) {
            // Without music there is no length to fit the pictures to, so automatic length is
            // switched off. This must come before computePictureDuration() is called for the new
            // layout.
            if (std::abs(m_musicManager->getTotalDuration()) < kLengthEpsilon) {
                m_slideDuration->setAutoLengthEnabled(false);
            }
            m_trackList->relayout(m_slideDuration->getTransition().get(), computePictureDuration(),
                                  computeTransitionDuration(), false, false);
            showTime(0, true);
            m_trackList->SendSizeEvent();
        } else {
            // The short dialog lays out through relayoutFromLast() and leaves the shown position
            // alone, while the properties branch returns to the start of the show.
            m_trackList->relayoutFromLast(computePictureDuration(), computeTransitionDuration(), false,
                                          false);
            Refresh();
        }
        setModified();
        // Needs the total length after the layout, so it comes last.
        truncateAfterShortening(before);
    }
    // Runs after a cancel too.
    updateItemCount();
}

void CBrindeckFrame::onChangePictureDurationButton()
{
    runSlideDurationDialog(false);
}

void CBrindeckFrame::onPropertiesButton()
{
    runSlideDurationDialog(true);
}

void CBrindeckFrame::onMusicButton()
{
    if (!m_trackList || isBusy()) {
        return;
    }
    if (m_previewPanel) {
        m_previewPanel->stop();
    }
    // Music, picture count and show length are taken before the dialog, which can change the music
    // list. The old show length is needed again at the end to decide whether to cut.
    const double music = m_musicManager->getTotalDuration();
    const std::int32_t pictures = m_trackList->getPictureCount();
    const double before = m_trackList->getTotalLength();
    auto* dialog = new CSlideshowSelectMusicDialog(this);
    bool accepted = false;
    try {
        accepted = dialog->runForSlideshow(*m_musicManager, m_slideDuration, music, pictures);
    } catch (...) {
        dialog->Destroy();
        throw;
    }
    dialog->Destroy();
    if (!accepted) {
        return;
    }
    setModified();
    // The same rule as in the properties dialog: no music, no automatic length. It has to be
    // settled before the picture duration is computed for the layout.
    if (std::abs(m_musicManager->getTotalDuration()) < kLengthEpsilon) {
        m_slideDuration->setAutoLengthEnabled(false);
    }
    m_trackList->relayout(m_slideDuration->getTransition().get(), computePictureDuration(),
                          computeTransitionDuration(), false, false);
    m_musicManager->dumpItems();
    truncateAfterShortening(before);
}

bool CBrindeckFrame::editTitle()
{
    // A title that is no longer the default counts as answered and is not asked for again. False
    // therefore means that the user was asked and did not confirm.
    if (!m_slideDuration->isDefaultTitle()) {
        return true;
    }
    if (m_previewPanel) {
        m_previewPanel->stop();
    }
    auto* dialog = new CEditTitleDialog(
        this, localized("halv.CBrindeckFrame.edittitle.caption", "Edit slideshow title"),
        localized("halv.CBrindeckFrame.edittitle.toplabel", "Please enter your title for this slideshow"));
    wxString title = m_slideDuration->getTitle();
    bool accepted = false;
    try {
        accepted = dialog->editTitle(title);
    } catch (...) {
        dialog->Destroy();
        throw;
    }
    dialog->Destroy();
    // Confirming the title unchanged returns true but is no edit.
    if (accepted && title != m_slideDuration->getTitle()) {
        m_slideDuration->setTitle(title);
        // A new title is an edit: the close question must not drop it.
        setModified();
    }
    return accepted;
}

bool CBrindeckFrame::addCredits()
{
    // Measured before the base method changes the list, as truncateAfterShortening() compares
    // against it.
    const double before = m_trackList->getTotalLength();
    if (!CSlideshowHalvernFrame::addCredits()) {
        return false;
    }
    // The base addCredits() inserts without marking the change, so it is done here. The base
    // editCredits() marks it itself, which is why the method below has no such call.
    setModified();
    m_trackList->relayout(m_slideDuration->getTransition().get(), computePictureDuration(),
                          computeTransitionDuration(), false, false);
    truncateAfterShortening(before);
    return true;
}

bool CBrindeckFrame::editCredits(CDynamicRowListBoxRowItem* entry)
{
    // Taken before the edit: shorter credits can make the whole show shorter, and the cut after
    // the layout depends on this value.
    const double before = m_trackList->getTotalLength();
    if (!CSlideshowHalvernFrame::editCredits(entry)) {
        return false;
    }
    m_trackList->relayout(m_slideDuration->getTransition().get(), computePictureDuration(),
                          computeTransitionDuration(), false, false);
    truncateAfterShortening(before);
    return true;
}

std::unique_ptr<wxBitmap> CBrindeckFrame::renderCreditsPreview(double time)
{
    if (!m_trackList || !m_slideDuration) {
        return nullptr;
    }
    const CTrackListBox::VideoItemList found = m_trackList->getItemsAtTime(time);
    // The renderer takes another list type, so the items found at this time are copied over.
    const TrackItemList items(found.begin(), found.end());
    try {
        // A frame that fails with a CError is logged and answered with null, so the wizard goes on
        // without a preview image. Other exceptions reach the caller.
        return renderFrameAtTime(items, time, nullptr, m_slideDuration->isBackgroundEnabled(),
                                 m_slideDuration->isBackgroundAutomaticColor(),
                                 m_slideDuration->getBackgroundCastShadows(),
                                 m_slideDuration->getBackgroundColor());
    } catch (const CError& error) {
        // The error text may be null and is then replaced by an empty one, so the log line is
        // still written.
        m_app->logError("credits preview: the frame could not be rendered: " +
                        wxString::FromUTF8(error.getString() ? error.getString() : ""));
        return nullptr;
    }
}

void CBrindeckFrame::onMusic(wxCommandEvent&)
{
    onMusicButton();
}

void CBrindeckFrame::onChangePictureDuration(wxCommandEvent&)
{
    onChangePictureDurationButton();
}

void CBrindeckFrame::onProperties(wxCommandEvent&)
{
    onPropertiesButton();
}

void CBrindeckFrame::onEditMovie(wxCommandEvent&)
{
    onEdit();
}

void CBrindeckFrame::onKenBurns(wxCommandEvent&)
{
    onKenBurnsButton();
}

void CBrindeckFrame::onTransitionButton(wxCommandEvent&)
{
    onTransitionPopup();
}

void CBrindeckFrame::onSetTransition(wxCommandEvent& event)
{
    // The id is passed on as it is, because it carries the index of the chosen plugin.
    onTransitionMenu(event.GetId());
}

void CBrindeckFrame::onChooseTransition(wxCommandEvent&)
{
    onEditTransition();
}

} // namespace halv
