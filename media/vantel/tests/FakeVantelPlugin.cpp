// A stand-in plug-in for the binding's tests: canned media-info texts and
// file types from the environment, and none of the other functions.
#include "vantel/vantel.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A new object starts with one reference, which belongs to whoever receives it from
// Vantel_readMediaInfoEx.
struct MediaInfo : VantelMediaInfo {
    std::string text;
    int references = 1;
};
uint32_t mediaAddRef(VantelMediaInfo* self)
{
    return ++static_cast<MediaInfo*>(self)->references;
}
uint32_t mediaRelease(VantelMediaInfo* self)
{
    auto* info = static_cast<MediaInfo*>(self);
    // The count is copied before the delete, because info can't be read once it is gone.
    const int left = --info->references;
    if (left == 0)
        delete info;
    return left;
}
const char* mediaText(const VantelMediaInfo* self)
{
    // The pointer leads into the object's own string, so it is valid only while a reference is
    // held.
    return static_cast<const MediaInfo*>(self)->text.c_str();
}
const VantelImage* mediaThumbnail(const VantelMediaInfo*)
{
    return nullptr;
}
const VantelMediaInfoFunctions mediaTable = {&mediaAddRef, &mediaRelease, &mediaText, &mediaThumbnail};

// The items point into the strings of extensions, so both live and die together and extensions
// must not change once items is filled.
struct Types : VantelFileTypeEnumerator {
    std::vector<std::u16string> extensions;
    std::vector<VantelFileType> items;
    size_t next = 0;
    int references = 1;
};
uint32_t typesAddRef(VantelFileTypeEnumerator* self)
{
    return ++static_cast<Types*>(self)->references;
}
uint32_t typesRelease(VantelFileTypeEnumerator* self)
{
    auto* types = static_cast<Types*>(self);
    const int left = --types->references;
    if (left == 0)
        delete types;
    return left;
}
void typesReset(VantelFileTypeEnumerator* self)
{
    static_cast<Types*>(self)->next = 0;
}
const VantelFileType* typesNext(VantelFileTypeEnumerator* self)
{
    auto* types = static_cast<Types*>(self);
    // Past the last item the answer stays null until typesReset sets next back to 0.
    return types->next < types->items.size() ? &types->items[types->next++] : nullptr;
}
const VantelFileTypeEnumeratorFunctions typesTable = {&typesAddRef, &typesRelease, &typesReset, &typesNext};

// One static error: the counts are not checked here.
uint32_t keep(VantelError*)
{
    return 1;
}
int32_t code(const VantelError*)
{
    return 42;
}
const char* text(const VantelError*)
{
    return "fake failure";
}
// One function fills several slots: keep stands for both counting functions and returns 1 without
// freeing anything, as theError is static.
const VantelErrorFunctions errorTable = {&keep, &keep, &code, &text, &text, &code, &text};
VantelError theError = {&errorTable};

} // namespace

extern "C" __attribute__((visibility("default"))) VantelMediaInfo*
Vantel_readMediaInfoEx(const VantelMediaInfoRequest* request)
{
    const char* text = std::getenv("VANTEL_FAKE_MEDIA_INFO");
    // The request must have exactly the size this plug-in was built with; otherwise the answer is
    // null, as when the variable is unset.
    if (!text || request->size != sizeof(VantelMediaInfoRequest))
        return nullptr;
    auto* info = new MediaInfo;
    info->functions = &mediaTable;
    info->text = text;
    return info;
}

// "fail": none; else ".MP3" and ".ogg" (audio) and ".mkv" (video).
extern "C" __attribute__((visibility("default"))) VantelFileTypeEnumerator* Vantel_enumerateFileTypes(void)
{
    const char* mode = std::getenv("VANTEL_FAKE_FILE_TYPES");
    if (mode && std::string(mode) == "fail")
        return nullptr;
    auto* types = new Types;
    types->functions = &typesTable;
    // The list is complete before the loop takes c_str(). Short strings may keep their characters
    // inside the string object, so a later growth of the vector could leave the items dangling.
    types->extensions = {u".MP3", u".ogg", u".mkv"};
    // Matched to extensions by index, so both lists need the same length and order.
    const int32_t categories[] = {VANTEL_FILETYPE_AUDIO, VANTEL_FILETYPE_AUDIO, VANTEL_FILETYPE_VIDEO};
    for (size_t i = 0; i < types->extensions.size(); ++i)
        types->items.push_back({types->extensions[i].c_str(), categories[i]});
    return types;
}

extern "C" __attribute__((visibility("default"))) VantelError* Vantel_getLastError(void)
{
    return &theError;
}
