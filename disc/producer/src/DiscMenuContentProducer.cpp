#include "tovrin/data/DiscMenuContentProducer.h"

#include "tovrin/data/MovieImage.h"
#include "tovrin/data/MovieInfileFactory.h"

#include "graphics/EffectDC.h"
#include "graphics/GraphicElementRelativeLocator.h"
#include "graphics/GraphicsFunctions.h"

#include "halv/Error.h"
#include "orvo/ISystem.h"
#include "wxutil/WxString.h"
#include "wxutil/WxUtil.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tovrin::data {

namespace xml = yrk::discmenuxml;
namespace ix = vantel::infilexml;

namespace {

constexpr int kSimilarChannel = 20;
const wxString kHoverLow = "hover_low";
const wxString kHover = "hover";

xml::InfileSubtype subtypeOf(std::int32_t movieType)
{
    switch (movieType) {
    case kMovieSlideshow:
        return xml::kSubtypeSlideshow;
    case kMovieEdited:
        return xml::kSubtypeEditedMovie;
    case kMovieTheme:
        return xml::kSubtypeThemeM3d;
    default:
        return xml::kSubtypeMovie;
    }
}

orvo::String toText(const wxString& text)
{
    return wxutil::fromWxString(text);
}

wxString fileUri(const wxFileName& file)
{
    return wxutil::fileUriText(file.GetFullPath());
}

// A new empty file "tovrin<8 hex digits><suffix>" in the folder.
wxFileName createUniqueFile(const orvo::IURI* folder, const char* suffix)
{
    const orvo::P<orvo::IURI> uri = orvo::getSystem()->createUniqueFile(folder, "tovrin", suffix);
    return wxFileName(wxutil::toWxString(orvo::uriToPath(uri.get(), true)));
}

void appendDependencies(std::vector<orvo::P<ix::CInfile>>& dependencies, const ix::CInfile& show)
{
    for (int i = 0; i < show.getInfileCount(); ++i) {
        dependencies.push_back(show.getInfile(i));
    }
}

orvo::P<xml::CAction> newMenuAction(xml::ActionType type)
{
    const orvo::P<xml::CAction> action = orvo::createObject<xml::CAction>();
    action->setType(type);
    return action;
}

} // namespace

// The working data of one produce call.
struct CDiscMenuContentProducer::Run {
    orvo::P<xml::CContent> content;
    orvo::P<orvo::IURI> folderURI;
    graphics::CDoubleSize size;
    std::map<const CMovie*, wxString> movieIds;
    std::map<const CPage*, wxString> pageIds;
    std::map<wxString, orvo::P<xml::CInfile>> movieEntries;
    std::map<wxString, orvo::P<xml::CInfile>> pageEntries;
    std::deque<orvo::P<orvo::IBase>> queue;
    std::set<const orvo::IBase*> visited;
    orvo::P<CPage> mainPage;
    std::vector<orvo::P<ix::CInfile>> dependencies;
    orvo::P<graphics::CZipResources> resources;

    // Queues the thing unless it was queued before.
    void enqueue(orvo::IBase* thing)
    {
        if (thing && visited.insert(thing).second) {
            queue.emplace_back(thing);
        }
    }
};

CDiscMenuContentProducer::CDiscMenuContentProducer(CProject* project, const wxFileName& jobFolder)
    : m_project(project), m_pageDuration(getMenuPageDuration()), m_jobFolder(jobFolder)
{
    const graphics::CDoubleSize size = m_project->getVideoSize();
    m_menuWidth = static_cast<std::int32_t>(size.width);
    m_menuHeight = static_cast<std::int32_t>(size.height);
}

CDiscMenuContentProducer::~CDiscMenuContentProducer() = default;

orvo::P<xml::CContent> CDiscMenuContentProducer::produce()
{
    // The streams outlive the run's store, also when an error ends the run.
    std::unique_ptr<wxFileOutputStream> fileStream;
    std::unique_ptr<wxZipOutputStream> zipStream;
    Run run;
    run.content = orvo::createObject<xml::CContent>();
    wxFileName folder = m_jobFolder;
    folder.MakeAbsolute();
    run.folderURI = orvo::getSystem()->pathToURI(toText(folder.GetPathWithSep()));

    const graphics::CDoubleSize videoSize = m_project->getVideoSize();
    run.size = graphics::CDoubleSize(m_menuWidth < 0 ? videoSize.width : m_menuWidth,
                                     m_menuHeight < 0 ? videoSize.height : m_menuHeight);
    const orvo::P<xml::CDisplaySettings> display = run.content->getDisplaySettings();
    display->setWidth(static_cast<std::int32_t>(run.size.width));
    display->setHeight(static_cast<std::int32_t>(run.size.height));
    switch (m_project->getTVSystem()) {
    case kTVPal:
        display->setDisplayFormat(xml::kPal);
        break;
    case kTVNtsc:
        display->setDisplayFormat(xml::kNtsc);
        break;
    }
    switch (m_project->getDiscType()) {
    case kDiscDvd:
        display->setFormat(xml::kDvd);
        break;
    case kDiscBluRay720:
    case kDiscBluRay1080:
        display->setFormat(xml::kBluray);
        break;
    }
    switch (m_project->getScreenType()) {
    case kScreen169:
        display->setAspect(xml::kAspect169);
        break;
    case kScreen43:
        display->setAspect(xml::kAspect43);
        break;
    }

    for (const orvo::P<CMovie>& movie : m_project->getMovies()) {
        run.movieIds[movie.get()] = movie->makeDefaultId();
    }
    const PageList& pages = m_project->getPages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        run.pageIds[pages[i].get()] =
            pages[i]->getMain() ? wxString("mainpage") : wxString::Format("page%d", int(i));
    }

    if (m_project->isMoviesOnly()) {
        for (const orvo::P<CMovie>& movie : m_project->getMovies()) {
            run.enqueue(movie.get());
        }
    } else {
        for (const orvo::P<CPage>& page : pages) {
            if (page->getMain()) {
                run.mainPage = page;
                run.enqueue(page.get());
                break;
            }
        }
    }

    m_resourceFile = createUniqueFile(run.folderURI.get(), "tmp.zip");
    fileStream = std::make_unique<wxFileOutputStream>(m_resourceFile.GetFullPath());
    if (!fileStream->IsOk()) {
        throw halv::CError(
            halv::CError::kInternalError,
            wxString::Format("resource file could not be opened: %s", m_resourceFile.GetFullPath()));
    }
    zipStream = std::make_unique<wxZipOutputStream>(*fileStream, -1, wxConvLocal);
    run.resources = graphics::CZipResources::create(*zipStream);
    run.resources->setForcePng(true);

    while (!run.queue.empty()) {
        const orvo::P<orvo::IBase> next = run.queue.front();
        run.queue.pop_front();
        if (auto* movie = orvo::dynamicCast<CMovie>(next.get())) {
            const orvo::P<xml::CInfile> entry = createMovieInfile(run, movie);
            run.movieEntries[wxutil::toWxString(entry->getId())] = entry;
        } else if (auto* page = orvo::dynamicCast<CPage>(next.get())) {
            const orvo::P<xml::CInfile> entry = fillPage(run, page);
            run.pageEntries[wxutil::toWxString(entry->getId())] = entry;
        }
    }

    for (std::size_t i = 0; i < run.dependencies.size(); ++i) {
        const orvo::P<ix::CInfile> dependency = run.dependencies[i];
        const wxString id = wxutil::toWxString(dependency->getId());
        if (run.movieEntries.count(id)) {
            continue;
        }
        // Every dependent infile names its supplier; one without is left out.
        if (!dependency->getSource()) {
            continue;
        }
        CMovie* movie = orvo::checkedCast<CMovie>(dependency->getSource().get());
        dependency->setAudioTracklist(nullptr);
        const orvo::P<xml::CInfile> entry = orvo::createObject<xml::CInfile>();
        entry->setTitle(toText(movie->title));
        entry->setType(xml::kInfileDependent);
        entry->setSubtype(subtypeOf(movie->getType()));
        entry->setVideoWidth(movie->width);
        entry->setVideoHeight(movie->height);
        entry->setInfile(dependency.get());
        entry->setId(dependency->getId());
        dependency->setId(orvo::String(orvo::null));
        run.movieEntries[id] = entry;
    }

    const orvo::P<xml::CInfiles> infiles = run.content->getInfiles();
    for (const orvo::P<CMovie>& movie : m_project->getMovies()) {
        const auto found = run.movieEntries.find(run.movieIds[movie.get()]);
        if (found != run.movieEntries.end()) {
            infiles->addInfile(found->second.get());
            run.movieEntries.erase(found);
        }
    }
    for (const auto& [id, entry] : run.movieEntries) {
        infiles->addInfile(entry.get());
    }
    for (const auto& [id, entry] : run.pageEntries) {
        infiles->addInfile(entry.get());
    }

    run.resources = nullptr;
    zipStream.reset();
    fileStream.reset();
    return run.content;
}

orvo::P<xml::CInfile> CDiscMenuContentProducer::createMovieInfile(Run& run, CMovie* movie)
{
    const orvo::P<xml::CInfile> entry = orvo::createObject<xml::CInfile>();
    entry->setTitle(toText(movie->title));
    entry->setType(xml::kInfileMovie);
    entry->setSubtype(subtypeOf(movie->getType()));
    const orvo::P<ix::CInfile> show = movie->makeInfile(0.0);
    if (show) {
        appendDependencies(run.dependencies, *show);
        entry->setInfile(show.get());
    }
    entry->setId(toText(run.movieIds[movie]));
    entry->setVideoWidth(movie->width);
    entry->setVideoHeight(movie->height);
    for (std::int32_t i = 0; i < movie->getChapterCount(); ++i) {
        entry->addChapter(movie->getChapter(i)->getTimestamp());
    }
    return entry;
}

orvo::P<xml::CInfile> CDiscMenuContentProducer::fillPage(Run& run, CPage* page)
{
    const orvo::P<graphics::CGraphicContainer> copy = page->getDocument()->clone();
    const wxString pageId = run.pageIds[page];

    double duration = m_pageDuration;
    if (page->getUsage() == kUsageChapter) {
        duration /= 2;
    }
    for (std::int32_t i = 0; i < copy->getElementCount(); ++i) {
        const orvo::P<graphics::CGraphicElement> element = copy->getElement(i);
        auto* image = orvo::dynamicCast<CGraphicMovieImage>(element.get());
        if (image && image->hasTag("background") && image->getMovie()) {
            duration = std::max(duration, image->getMovie()->getMinDuration());
        }
    }

    const orvo::P<xml::CPage> node = orvo::createObject<xml::CPage>();
    node->setTitle(toText(page->getName()));
    node->setId(toText(pageId));

    auto* document = dynamic_cast<graphics::CGraphicDocument*>(copy.get());
    const orvo::P<graphics::vantel::CInfileCreator> creator =
        orvo::createObject<graphics::vantel::CInfileCreator>(document, this);
    creator->setResourceStore(run.resources.get());
    run.resources->clearUnique();
    const orvo::P<ix::CInfile> show = creator->createInfile(duration, run.size);
    appendDependencies(run.dependencies, *show);

    const orvo::P<CMusic> music = page->getMusic();
    if (music && !music->isEmpty()) {
        const orvo::P<ix::CAudioTracklist> audio = show->getAudioTracklist();
        audio->removeAllTracks();
        if (const orvo::P<CMovie> movie = music->getMovie()) {
            const orvo::P<ix::CInfile> looped = movie->makeLoopedInfile(0.0, duration);
            if (looped && looped->getAudioTracklist()) {
                const orvo::P<ix::CAudioTracklist> tracks = looped->getAudioTracklist();
                audio->setDuration(std::min(tracks->getDuration(), duration));
                for (int i = 0; i < tracks->getTrackCount(); ++i) {
                    audio->addTrack(tracks->getTrack(i).get());
                }
            }
        }
        if (music->getFile().IsOk()) {
            const orvo::P<ix::CTrack> track = newTrack(0, 0, duration);
            track->setItem(
                newAudio(0, std::min(duration, music->getDuration()), toText(fileUri(music->getFile())))
                    .get());
            audio->addTrack(track.get());
        }
    }

    const orvo::P<xml::CInfile> background = orvo::createObject<xml::CInfile>();
    background->setTitle(toText(page->getName()));
    background->setType(xml::kInfileBackground);
    background->setSubtype(xml::kSubtypeBackground);
    background->setId(toText(pageId));
    background->setInfile(show.get());
    node->getBackground()->setInfileId(background->getId());

    const orvo::P<graphics::CGraphicDocument> buttonDocument = graphics::CGraphicDocument::create();
    buttonDocument->setContentBox(copy->getContentBox());
    std::vector<NamedButton> buttons;
    for (std::int32_t i = 0; i < copy->getElementCount(); ++i) {
        const orvo::P<graphics::CGraphicElement> element = copy->getElement(i);
        auto* button = orvo::dynamicCast<CGraphicActionButton>(element.get());
        if (!button) {
            continue;
        }
        button->setElement(nullptr);
        buttons.push_back({orvo::P<CGraphicActionButton>(button),
                           wxString::Format("%s.button%d", pageId, int(buttons.size()))});
        buttonDocument->addElement(element);
    }

    const bool standard = m_project->getDiscType() == kDiscDvd;
    if (!buttonDocument->isEmpty() && standard) {
        const orvo::P<xml::CInfile> hover = createHoverInfile(run, page, buttonDocument.get(), duration);
        run.pageEntries[wxutil::toWxString(hover->getId())] = hover;
        node->getHover()->setInfileId(hover->getId());
    }

    Palette palette;
    addButtons(run, node.get(), copy.get(), buttonDocument.get(), buttons, palette);

    orvo::P<graphics::CGraphicElement> focused = buttonDocument->findElementWithTag("focused-control");
    if (!focused && !buttonDocument->isEmpty()) {
        focused = buttonDocument->getElement(0);
    }
    for (const NamedButton& named : buttons) {
        if (focused && named.button.get() == orvo::dynamicCast<CGraphicActionButton>(focused.get())) {
            node->setFocusedId(toText(named.name));
            break;
        }
    }

    const std::size_t colours = std::min<std::size_t>(palette.size(), xml::CDVDPalette::kEntryCount);
    for (std::size_t i = 0; i < colours; ++i) {
        const wxColour& c = palette[i];
        node->getPalette()->setEntry(int(i), (std::uint32_t(c.Alpha()) << 24) |
                                                 (std::uint32_t(c.Red()) << 16) |
                                                 (std::uint32_t(c.Green()) << 8) | std::uint32_t(c.Blue()));
    }

    run.content->getMenu()->getPages()->addPage(node.get());
    return background;
}

orvo::P<xml::CInfile> CDiscMenuContentProducer::createHoverInfile(Run& run, CPage* page,
                                                                  graphics::CGraphicDocument* buttons,
                                                                  double duration)
{
    const orvo::P<graphics::vantel::CInfileCreator> creator =
        orvo::createObject<graphics::vantel::CInfileCreator>(buttons, this);
    creator->setResourceStore(run.resources.get());
    run.resources->clearUnique();
    const orvo::P<ix::CInfile> show = creator->createInfile(duration, run.size);
    const orvo::P<ix::CTrack> first = show->getVideoTracklist()->getTrack(0);
    if (!first) {
        orvo::detail::throwCastError(nullptr, typeid(ix::CFilter));
    }
    auto* filter = orvo::dynamicCast<ix::CFilter>(first->getItem().get());
    if (!filter) {
        orvo::detail::throwCastError(first->getItem().get(), typeid(ix::CFilter));
    }
    filter->addStringParam("state", toText(kHoverLow));

    const orvo::P<xml::CInfile> entry = orvo::createObject<xml::CInfile>();
    entry->setTitle(toText(page->getName()));
    entry->setType(xml::kInfileHover);
    entry->setSubtype(xml::kSubtypeBackground);
    entry->setId(toText(run.pageIds[page] + "_hover"));
    entry->setInfile(show.get());
    return entry;
}

void CDiscMenuContentProducer::addButtons(Run& run, xml::CPage* node, graphics::CGraphicContainer* copy,
                                          graphics::CGraphicDocument* buttonDocument,
                                          const std::vector<NamedButton>& buttons, Palette& palette)
{
    const graphics::CDoubleRect box = copy->getContentBox();
    const graphics::CTransformMatrix matrix =
        graphics::CTransformMatrix::scaling(run.size.width / box.width, run.size.height / box.height);
    const orvo::P<graphics::CGraphicElementRelativeLocator> locator =
        orvo::createObject<graphics::CGraphicElementRelativeLocator>(buttonDocument);
    const bool standard = m_project->getDiscType() == kDiscDvd;

    auto nameOf = [&](const graphics::CGraphicElement* element) -> wxString {
        for (const NamedButton& named : buttons) {
            if (static_cast<const graphics::CGraphicElement*>(named.button.get()) == element) {
                return named.name;
            }
        }
        return wxString();
    };

    for (const NamedButton& named : buttons) {
        CGraphicActionButton* button = named.button.get();
        const orvo::P<xml::CButton> item = orvo::createObject<xml::CButton>();
        item->setId(toText(named.name));
        const graphics::CDoubleRect bounds = button->getBoundingRect();
        item->setRect(bounds.x / box.width, bounds.y / box.height, bounds.width / box.width,
                      bounds.height / box.height);

        const orvo::P<CAction> action = button->getAction();
        switch (action ? action->getType() : kActionUndefined) {
        case kActionChangePage:
            switch (action->getChangePageType()) {
            case kGotoMainPage: {
                const orvo::P<xml::CAction> menu = newMenuAction(xml::kActionPage);
                if (run.mainPage) {
                    menu->setTarget(toText(run.pageIds[run.mainPage.get()]));
                    run.enqueue(run.mainPage.get());
                }
                item->addOnSelectAction(menu.get());
                break;
            }
            case kGoBack:
                item->addOnSelectAction(newMenuAction(xml::kActionBack).get());
                break;
            case kGotoPage: {
                const orvo::P<xml::CAction> menu = newMenuAction(xml::kActionPage);
                if (const orvo::P<CPage> target = m_project->findPageByName(action->getPageName())) {
                    menu->setTarget(toText(run.pageIds[target.get()]));
                    run.enqueue(target.get());
                }
                item->addOnSelectAction(menu.get());
                break;
            }
            }
            break;
        case kActionPlay:
            if (const orvo::P<CMovie> movie = m_project->findMovieById(action->getMovieId())) {
                const orvo::P<xml::CAction> play = newMenuAction(xml::kActionPlay);
                play->setInfileId(toText(run.movieIds[movie.get()]));
                if (action->getChapter() > 0) {
                    play->setChapter(action->getChapter());
                }
                item->addOnSelectAction(play.get());
                run.enqueue(movie.get());
            }
            break;
        case kActionPlayAll:
            item->addOnSelectAction(newMenuAction(xml::kActionPlayAll).get());
            for (const orvo::P<CMovie>& movie : m_project->getMovies()) {
                run.enqueue(movie.get());
            }
            break;
        default:
            break;
        }

        button->setHighlighted(true);
        button->setPressed(false);
        button->setStateName(standard ? kHoverLow : kHover);
        const wxFileName picture = createUniqueFile(run.folderURI.get(), "tmp.png");
        const graphics::CDoubleRect visible = renderButtonPicture(button, picture, matrix);
        if (standard) {
            collectHoverColours(button, palette);
        }
        const orvo::P<xml::CState> state = orvo::createObject<xml::CState>();
        state->setState(xml::kStateHover);
        state->setSrc(toText(fileUri(picture)));
        state->setRect(visible.x, visible.y, visible.width, visible.height);
        item->addState(state.get());
        button->setHighlighted(false);
        button->setPressed(false);

        const std::pair<xml::CButton::ActionList, orvo::P<graphics::CGraphicElement>> neighbours[] = {
            {xml::CButton::kOnLeft, locator->getLeftNeighbour(button)},
            {xml::CButton::kOnRight, locator->getRightNeighbour(button)},
            {xml::CButton::kOnUp, locator->getUpperNeighbour(button)},
            {xml::CButton::kOnDown, locator->getLowerNeighbour(button)},
        };
        for (const auto& [list, neighbour] : neighbours) {
            if (neighbour) {
                const orvo::P<xml::CAction> select = newMenuAction(xml::kActionSelect);
                select->setTarget(toText(nameOf(neighbour.get())));
                item->addAction(list, select.get());
            }
        }
        node->addButton(item.get());
    }
}

graphics::CDoubleRect CDiscMenuContentProducer::renderButtonPicture(graphics::CGraphicElement* button,
                                                                    const wxFileName& file,
                                                                    const graphics::CTransformMatrix& matrix)
{
    const orvo::P<graphics::CGraphicDocument> document = graphics::CGraphicDocument::create();
    document->addElement(orvo::P<graphics::CGraphicElement>(button));
    const graphics::CDoubleSize unrotated = button->getSize();
    const graphics::CDoubleRect scaled = graphics::CTransformMatrix::transformRect(
        matrix, graphics::CDoubleRect::fromCenter(0, 0, unrotated.width, unrotated.height));
    const graphics::CDoubleRect bounds = button->getBoundingRect();
    const graphics::CDoubleRect visible =
        renderToPng(document.get(), bounds, graphics::CDoubleSize(scaled.width, scaled.height), matrix, file);
    document->removeElement(button);
    return visible;
}

graphics::CDoubleRect CDiscMenuContentProducer::renderToPng(graphics::CGraphicDocument* document,
                                                            const graphics::CDoubleRect& bounds,
                                                            const graphics::CDoubleSize& size,
                                                            const graphics::CTransformMatrix& matrix,
                                                            const wxFileName& file)
{
    const int width = std::max(1, static_cast<int>(size.width));
    const int height = std::max(1, static_cast<int>(size.height));
    wxBitmap colour(width, height, 32);
    wxBitmap mask(width, height, 32);
    {
        graphics::CMemoryEffectDC dc(colour);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        graphics::CMatrixStack stack;
        stack.push(matrix);
        stack.push(graphics::CTransformMatrix::translation(-bounds.x, -bounds.y));
        graphics::CPaintContext context(&dc, document);
        context.matrix = stack.getMatrix();
        context.targetRect = graphics::CDoubleRect(0, 0, width, height);
        context.visibleRect = context.targetRect;
        context.unitMode = graphics::CPaintContext::kUnitModePixels;
        document->paint(context);
        dc.getWrappedDC().SelectObject(wxNullBitmap);

        graphics::CMemoryEffectDC maskDC(mask);
        maskDC.SetBackground(*wxBLACK_BRUSH);
        maskDC.Clear();
        maskDC.setMaskMode(true);
        graphics::CPaintContext maskContext = context.derive(&maskDC, document);
        document->paint(maskContext);
        maskDC.getWrappedDC().SelectObject(wxNullBitmap);
    }
    const wxBitmap combined = graphics::applyAlphaMask(colour, mask, 255);
    const wxImage image = combined.ConvertToImage();
    bool saved = false;
    {
        wxLogNull quiet;
        saved = image.SaveFile(file.GetFullPath(), wxBITMAP_TYPE_PNG);
    }
    if (!saved) {
        throw halv::CError(halv::CError::kInternalError,
                           wxString::Format("button picture could not be written: %s", file.GetFullPath()));
    }

    int minX = width;
    int minY = height;
    int maxX = 0;
    int maxY = 0;
    if (image.HasAlpha()) {
        const unsigned char* alpha = image.GetAlpha();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (alpha[std::size_t(y) * width + x] != 0) {
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                    maxX = std::max(maxX, x);
                    maxY = std::max(maxY, y);
                }
            }
        }
    }
    if (maxX < minX || maxY < minY) {
        return graphics::CDoubleRect(0, 0, 0, 0);
    }
    return graphics::CDoubleRect(minX, minY, maxX - minX, maxY - minY);
}

void CDiscMenuContentProducer::collectHoverColours(CGraphicActionButton* button, Palette& palette)
{
    const orvo::P<graphics::skin::CSkin> skin = button ? button->getSkin() : nullptr;
    if (!skin) {
        return;
    }
    const orvo::P<graphics::skin::CState> state = skin->findState(kHoverLow);
    if (!state) {
        return;
    }
    for (std::size_t i = 0; i < state->getLayerCount(); ++i) {
        const orvo::P<graphics::skin::CLayer> layer = state->getLayer(i);
        switch (layer->getKind()) {
        case graphics::skin::CLayer::kKindAnimation:
            collectLayerBitmapColours(layer.get(), palette);
            break;
        case graphics::skin::CLayer::kKindText:
            collectTextLayerColours(layer.get(), palette);
            break;
        default:
            break;
        }
    }
}

void CDiscMenuContentProducer::collectLayerBitmapColours(graphics::skin::CLayer* layer, Palette& palette)
{
    auto* animation = orvo::checkedCast<graphics::skin::CAnimationLayer>(layer);
    const wxBitmap* bitmap = animation ? animation->getPicture(nullptr) : nullptr;
    if (!bitmap || !bitmap->IsOk()) {
        return;
    }
    const wxImage image = bitmap->ConvertToImage();
    const bool hasAlpha = image.HasAlpha();
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (image.IsTransparent(x, y, 10)) {
                continue;
            }
            addPaletteColour(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                                      hasAlpha ? image.GetAlpha(x, y) : 255),
                             palette);
        }
    }
}

void CDiscMenuContentProducer::collectTextLayerColours(graphics::skin::CLayer* layer, Palette& palette)
{
    auto* text = orvo::checkedCast<graphics::skin::CTextLayer>(layer);
    if (!text) {
        return;
    }
    addPaletteColour(text->getColor(), palette);
    const graphics::CDoublePoint offset = text->getShadowRelPosition();
    if (offset.x > 0 || offset.y > 0) {
        addPaletteColour(text->getShadowColor(), palette);
    }
}

void CDiscMenuContentProducer::addPaletteColour(const wxColour& colour, Palette& palette)
{
    auto near = [](int a, int b) { return std::abs(a - b) < kSimilarChannel; };
    for (const wxColour& present : palette) {
        if (near(present.Alpha(), colour.Alpha()) && near(present.Red(), colour.Red()) &&
            near(present.Green(), colour.Green()) && near(present.Blue(), colour.Blue())) {
            return;
        }
    }
    palette.push_back(colour);
}

void CDiscMenuContentProducer::placeElement(graphics::vantel::IInfileCreator*,
                                            graphics::CGraphicLayers* layers,
                                            graphics::CGraphicElement* element,
                                            const graphics::CDoubleRect& contentBox)
{
    placeMovieElement(layers, element, contentBox);
}

void CDiscMenuContentProducer::createMovieTracks(graphics::vantel::IInfileCreator*, ix::CInfile* show,
                                                 ix::CVideoTracklist* tracks,
                                                 graphics::CGraphicElement* element,
                                                 const graphics::CMatrixStack&, double duration,
                                                 const graphics::CDoubleSize&)
{
    createMovieTracksFor(show, tracks, element, duration);
}

void CDiscMenuContentProducer::filterCreated(ix::CAuthoringFilter* filter, graphics::IResourceOutputStore*)
{
    tagAuthoringFilter(filter, m_resourceFile);
}

} // namespace tovrin::data
