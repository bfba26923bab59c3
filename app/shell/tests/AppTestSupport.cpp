/*
 * Builds throwaway program folders on disk for the application tests and converts text between
 * wxWidgets and the standard library. makeProgramFolder lays down the required folders first, then
 * puts the skin file in place and has writeHelpBook zip up a small help book in the language
 * folder. Both writers need their folder to exist already, so a folder left out on purpose also
 * leaves out its file.
 */
#include "AppTestSupport.h"

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <fstream>

namespace apptest {

namespace {

const char kMinimalXrc[] = "<?xml version=\"1.0\"?>\n"
                           "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n"
                           "</resource>\n";

} // namespace

const std::vector<std::string>& requiredFolders()
{
    static const std::vector<std::string> folders = {"skins/default",  "animations",     "profile",
                                                     "filter",         "lang",           "themes",
                                                     "skins/graphics", "skins/wxpreview"};
    return folders;
}

std::filesystem::path makeProgramFolder(const std::filesystem::path& parent, const std::string& missing)
{
    const std::filesystem::path program = parent / "share" / "velmora";
    for (const std::string& folder : requiredFolders()) {
        // Leaving out "skins/default" still creates "skins" itself, through "skins/graphics".
        if (folder != missing) {
            std::filesystem::create_directories(program / folder);
        }
    }
    // An ofstream creates no folders, so the file is written only where its folder was made.
    if (missing != "skins/default") {
        std::ofstream(program / "skins/default/halv.xrc") << kMinimalXrc;
    }
    if (missing != "lang") {
        writeHelpBook(program / "lang/Halvern-en-us.htb", "English help",
                      {{"welcome.htm", "<p>Welcome</p>"}, {"a_b_c.htm", "<p>English a b c</p>"}});
    }
    return program;
}

void writeHelpBook(const std::filesystem::path& book, const std::string& title,
                   const std::vector<std::pair<std::string, std::string>>& pages)
{
    // The zip stream writes through the file stream, so the file is declared first and destroyed
    // last.
    wxFFileOutputStream file(toWx(book));
    wxZipOutputStream zip(file);
    auto entry = [&zip](const std::string& name, const std::string& text) {
        zip.PutNextEntry(name);
        zip.Write(text.data(), text.size());
    };
    // The default topic is the first page, so pages must hold at least one entry; front() on an
    // empty vector is undefined.
    entry("book.hhp", "[OPTIONS]\nContents file=book.hhc\nIndex file=book.hhk\nTitle=" + title +
                          "\nDefault topic=" + pages.front().first + "\n\n[FILES]\n");
    std::string contents = "<html><body><ul>\n";
    for (const auto& page : pages) {
        contents += "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"" + page.first +
                    "\"><param name=\"Local\" value=\"" + page.first + "\"></object>\n";
    }
    entry("book.hhc", contents + "</ul></body></html>\n");
    entry("book.hhk", "<html><body><ul></ul></body></html>\n");
    for (const auto& page : pages) {
        entry(page.first, "<html><head><title>" + page.first + "</title></head><body>" + page.second +
                              "</body></html>\n");
    }
    // Close writes the zip's central directory, without which a reader finds no entries.
    zip.Close();
}

wxString toWx(const std::filesystem::path& path)
{
    // FromUTF8 gives an empty string when the path's bytes are not valid UTF-8.
    return wxString::FromUTF8(path.string());
}

std::string utf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

} // namespace apptest
