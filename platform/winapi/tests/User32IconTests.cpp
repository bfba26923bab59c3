/*
 * Builds icon files and resource scripts in memory, writes the icons to a temporary folder and
 * loads them through the public icon, cursor and resource calls. Each icon image has a single
 * colour, so one drawn pixel tells which entry was chosen. The tests also follow ownership:
 * private icons can be destroyed once, shared and system images refuse to be destroyed, and
 * bitmaps handed out by GetIconInfo are deleted by the test. Malformed input must yield a null
 * handle or false together with a specific error.
 */
#include "GdiTestSupport.h"

#include "winapi/kernel32.h"
#include "winapi/user32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace winapi;
using gditest::DibCanvas;

namespace {

// Low byte first, as icon files store numbers; bits above the sixteenth are dropped.
void put16(std::vector<BYTE>& out, unsigned v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}
// Low half first, so 0x11223344 is written as 44 33 22 11.
void put32(std::vector<BYTE>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// An ICO file with one 32-bit BMP entry per size, each filled with its colour
// (0xAARRGGBB) and an all-opaque AND mask.
std::vector<BYTE> makeIco(const std::vector<std::pair<int, std::uint32_t>>& entries)
{
    // The images are built before the directory, because each directory entry states the size and
    // offset of its image.
    std::vector<std::vector<BYTE>> images;
    for (const auto& [size, color] : entries) {
        std::vector<BYTE> dib;
        put32(dib, 40);
        put32(dib, static_cast<std::uint32_t>(size));
        // The header gives twice the icon's height, since the colour rows and the mask rows are
        // counted together.
        put32(dib, static_cast<std::uint32_t>(size * 2));
        put16(dib, 1);
        put16(dib, 32);
        // The six remaining header fields; zero in the first means uncompressed. They bring the
        // header to the 40 bytes it declares.
        for (int i = 0; i < 6; ++i)
            put32(dib, 0);
        for (int i = 0; i < size * size; ++i)
            put32(dib, color);
        // Mask rows hold one bit per pixel, padded to four bytes: sizes 16 and 32 both take 4
        // bytes a row, size 48 takes 8.
        const int andStride = ((size + 31) / 32) * 4;
        dib.insert(dib.end(), static_cast<std::size_t>(andStride * size), 0);
        images.push_back(std::move(dib));
    }
    std::vector<BYTE> out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<unsigned>(entries.size()));
    // The first image follows the 6-byte header and one 16-byte entry per image, so with two
    // entries it starts at 38.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int size = entries[i].first;
        // The directory has one byte for each dimension, and 256 is stored as 0.
        out.push_back(static_cast<BYTE>(size == 256 ? 0 : size));
        out.push_back(static_cast<BYTE>(size == 256 ? 0 : size));
        out.push_back(0);
        out.push_back(0);
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<std::uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

// The folder of the files the tests write, removed when the program ends.
struct TempFolder {
    // Only composes the path; writeTemp creates the folder. The process id keeps runs at the same
    // time apart.
    TempFolder()
        : path(std::filesystem::temp_directory_path() / ("velmora-icons-" + std::to_string(::getpid())))
    {
    }
    ~TempFolder()
    {
        // The overload with an error code does not throw on a failed removal, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

std::string writeTemp(const std::string& name, const std::vector<BYTE>& bytes)
{
    // Static, so one folder serves all tests and the returned paths stay valid until the program
    // ends.
    static TempFolder folder;
    const auto& dir = folder.path;
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Widens byte by byte, which is right only for ASCII paths.
std::u16string wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

BITMAP bitmapInfo(HBITMAP bitmap)
{
    BITMAP bm{};
    GetObjectW(bitmap, sizeof bm, &bm);
    return bm;
}

} // namespace

TEST(User32Icons, MonochromeIconsHaveAMaskOfDoubleHeight)
{
    // 32 pixels at one bit take 4 bytes a row, for 64 rows.
    const std::vector<BYTE> rows(4 * 64, 0xF0);
    HBITMAP mask = CreateBitmap(32, 64, 1, 1, rows.data());
    // With no colour bitmap the mask carries both halves, so 32 x 64 describes a 32 x 32 icon.
    ICONINFO info{TRUE, 0, 0, mask, nullptr};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    // Deleted before the icon is used: the icon must hold its own copy.
    DeleteObject(mask);
    ICONINFO out{};
    ASSERT_TRUE(GetIconInfo(icon, &out));
    EXPECT_EQ(out.hbmColor, nullptr);
    const BITMAP bm = bitmapInfo(out.hbmMask);
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 64);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(out.hbmMask);

    // AND (top half) then XOR (bottom half): 0xF0 rows keep four pixels of
    // every eight and invert them.
    DibCanvas canvas(32, 32);
    canvas.fill(0xFF000000u);
    EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    // On black, a set mask bit keeps the pixel and the set XOR bit turns it white. At column 4
    // both bits are clear, which leaves black.
    EXPECT_EQ(canvas.at(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "kept, then inverted";
    EXPECT_EQ(canvas.at(4, 0) & 0xFFFFFF, 0u) << "cleared";
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
}

TEST(User32Icons, FilesGiveTheAskedSizeAndSharedImagesStay)
{
    // The larger entry comes first, so a loader that took the first entry whatever its size would
    // draw blue in the 16-pixel case.
    const std::string path = writeTemp("two.ico", makeIco({{32, 0xFF0000FFu}, {16, 0xFFFF0000u}}));
    HICON small =
        static_cast<HICON>(LoadImageW(nullptr, wide(path).c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    ASSERT_NE(small, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(small, &info));
    EXPECT_EQ(bitmapInfo(info.hbmColor).bmWidth, 16);
    DibCanvas canvas(40, 40);
    DrawIconEx(canvas.dc, 0, 0, small, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(canvas.at(8, 8) & 0xFFFFFF, 0xFF0000u) << "the 16-pixel entry (red)";
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(small);

    // 24 asked: the next larger entry, scaled.
    HICON mid =
        static_cast<HICON>(LoadImageW(nullptr, wide(path).c_str(), IMAGE_ICON, 24, 24, LR_LOADFROMFILE));
    ASSERT_NE(mid, nullptr);
    // Clears the earlier icon, so that the pixel at (30, 30), beyond the 24 asked for, must read
    // 0.
    canvas.fill(0);
    DrawIconEx(canvas.dc, 0, 0, mid, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(canvas.at(20, 20) & 0xFFFFFF, 0x0000FFu) << "from the 32-pixel entry (blue)";
    EXPECT_EQ(canvas.at(30, 30) & 0xFFFFFF, 0u) << "24 pixels wide";
    DestroyIcon(mid);

    HANDLE a = LoadImageW(nullptr, wide(path).c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE | LR_SHARED);
    HANDLE b = LoadImageW(nullptr, wide(path).c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE | LR_SHARED);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // A shared image belongs to the system, so destroying it is refused and the handle must keep
    // working.
    EXPECT_FALSE(DestroyIcon(static_cast<HICON>(a)));
    ICONINFO still{};
    EXPECT_TRUE(GetIconInfo(static_cast<HICON>(a), &still));
    DeleteObject(still.hbmColor);
    DeleteObject(still.hbmMask);
}

TEST(User32Icons, MalformedFilesAreInvalidData)
{
    std::vector<BYTE> good = makeIco({{16, 0xFF00FF00u}});
    // Half of the 1150 bytes keeps the header and the directory whole and cuts off inside the
    // pixel data.
    std::vector<BYTE> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    std::vector<BYTE> many = good;
    // Byte 4 is the low byte of the entry count, after two 16-bit fields. The file still holds a
    // single image.
    many[4] = 65; // entry count above 64
    std::vector<BYTE> huge = makeIco({{16, 0xFF00FF00u}});
    // Skips the header, the single entry and the DIB's own size field. 0x012C is 300, against the
    // 16 in the directory.
    huge[6 + 16 + 4] = 0x2C; // the DIB's width: 300
    huge[6 + 16 + 5] = 0x01;
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::vector<BYTE>>>{
             {"t.ico", truncated}, {"m.ico", many}, {"h.ico", huge}}) {
        const std::string path = writeTemp(name, bytes);
        // Cleared for each file, so that the code checked below comes from this load.
        SetLastError(0);
        EXPECT_EQ(LoadImageW(nullptr, wide(path).c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE), nullptr)
            << name;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << name;
    }
    EXPECT_EQ(LoadImageW(nullptr, u"/nonexistent/x.ico", IMAGE_ICON, 16, 16, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(User32Icons, SystemCursorsAndIconsAreSharedDrawnImages)
{
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
    EXPECT_FALSE(DestroyCursor(arrow));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(arrow, &info));
    // False marks a cursor, for which the hotspot fields count.
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 0u);
    EXPECT_EQ(bitmapInfo(info.hbmColor).bmWidth, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DibCanvas canvas(32, 32);
    EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, arrow, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_FALSE(canvas.changed().empty()) << "the cursor still draws";

    for (LPCWSTR id : {IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE,
                       IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_APPSTARTING, IDC_HELP})
        EXPECT_NE(LoadCursorW(nullptr, id), nullptr);
    for (LPCWSTR id : {IDI_APPLICATION, IDI_ERROR, IDI_QUESTION, IDI_WARNING, IDI_INFORMATION, IDI_SHIELD}) {
        HICON big = LoadIconW(nullptr, id);
        ASSERT_NE(big, nullptr);
        EXPECT_FALSE(DestroyIcon(big));
        HICON small = static_cast<HICON>(LoadImageW(nullptr, id, IMAGE_ICON, 16, 16, LR_SHARED));
        ASSERT_TRUE(GetIconInfo(small, &info));
        EXPECT_EQ(bitmapInfo(info.hbmColor).bmWidth, 16);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    // Sets a known cursor first, because SetCursor returns the one it replaces.
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(hand), arrow);
    EXPECT_EQ(GetCursor(), hand);
}

TEST(User32Resources, ScriptsRegisterIconsAndMenusAndNameTheirErrors)
{
    const std::string icon = writeTemp("app.ico", makeIco({{32, 0xFF112233u}, {16, 0xFF445566u}}));
    // The script names its files without a folder, so the loader is given the one they were
    // written to.
    const std::string folder = std::filesystem::path(icon).parent_path().string();
    HMODULE module = GetModuleHandleW(nullptr);
    const std::string script = "// resources\n"
                               "ICON 1 \"app.ico\"\n"
                               "ICON Logo \"app.ico\"\n"
                               "MENU 101 { POPUP \"&File\" { MENUITEM \"&Open\\tCtrl+O\", 1001\n"
                               "  MENUITEM SEPARATOR  MENUITEM \"E&xit\", 1002 } }\n";
    std::string error;
    ASSERT_TRUE(LoadResourceScript(module, script, folder, &error)) << error;
    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr);
    // "#1" is the text form of the integer id 1 and must find the same resource.
    HRSRC byName = FindResourceW(module, u"#1", RT_GROUP_ICON);
    ASSERT_NE(byName, nullptr);
    EXPECT_GT(SizeofResource(module, byName), 0u);
    EXPECT_NE(LockResource(LoadResource(module, byName)), nullptr);
    EXPECT_NE(FindResourceW(module, u"logo", RT_GROUP_ICON), nullptr) << "names without regard to case";
    HICON loaded = LoadIconW(module, MAKEINTRESOURCEW(1));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(1)), loaded);
    auto menu = FindMenuTemplate(module, u"#101");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->size(), 1u);
    EXPECT_EQ((*menu)[0].text, u"&File");
    ASSERT_EQ((*menu)[0].items.size(), 3u);
    // The script itself holds a backslash and a t; the reader must turn them into a tab.
    EXPECT_EQ((*menu)[0].items[0].text, u"&Open\tCtrl+O");
    EXPECT_EQ((*menu)[0].items[0].id, 1001u);
    EXPECT_TRUE((*menu)[0].items[1].separator);
    EXPECT_EQ((*menu)[0].items[2].id, 1002u);

    // The third line lacks the comma before the id. The icon on the first line is valid, yet it
    // must not be registered either, since a script is taken as a whole or not at all.
    EXPECT_FALSE(
        LoadResourceScript(module, "ICON 2 \"app.ico\"\nMENU 7 {\n MENUITEM \"A\" 5\n}\n", folder, &error));
    // rfind with position 0 tests only the start of the text, so the message must begin with the
    // line number.
    EXPECT_EQ(error.rfind("line 3:", 0), 0u) << error;
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(2), RT_GROUP_ICON), nullptr) << "nothing registered";
    EXPECT_FALSE(LoadResourceScript(module, "BITMAP 3 \"missing.png\"\n", folder, &error));
    EXPECT_EQ(error.rfind("line 1:", 0), 0u) << error;
}
