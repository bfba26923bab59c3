// velmora_langpack: writes a language pack from its text source, or lists one.
//   velmora_langpack SOURCE OUTPUT.kvoLang
//   velmora_langpack --list FILE.kvoLang

#include "LanguagePack.h"
#include "TextConversion.h"

#include "chf/ChunkError.h"
#include "chf/ChunkFile.h"
#include "chf/MemoryStream.h"
#include "chf/WideText.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Binary mode keeps line ends and chunk bytes as they are on disk. An empty file gives an empty
// string.
std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        throw std::runtime_error("cannot read " + path);
    return bytes.str();
}

// Writes beside the target and renames, so a failed run leaves no half-written pack.
void writeWholeFile(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing here flushes what is still buffered, so a full disk shows up in the test below;
        // the destructor would swallow that failure.
        out.close();
        if (!out) {
            // The non-throwing remove keeps a failed clean-up from replacing the write error.
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("cannot write " + temporary);
        }
    }
    // The file is closed by now, which Windows needs before it can be renamed.
    std::filesystem::rename(temporary, path);
}

// Puts back the escapes that the source parser resolves, so a text with tabs or line breaks stays
// in its column and on its line. An absent text prints as (absent), an empty one as nothing.
std::string escaped(const chf::CWideText& text)
{
    if (text.isAbsent())
        return "(absent)";
    std::string out;
    // Going byte by byte cannot split a character: the four bytes tested are ASCII, and UTF-8 uses
    // no ASCII bytes inside longer sequences.
    for (char c : langpack::utf16ToUtf8(std::u16string_view(text.get(), text.getLength()))) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Prints the first count texts of the current chunk, so next() must have returned true before the
// call. The count must not exceed the texts the chunk holds.
void listTexts(chf::CChunkIterator& chunks, int count)
{
    auto stream = chunks.openStream();
    chf::CWideText text;
    for (int i = 0; i < count; ++i) {
        text.read(*stream);
        std::cout << '\t' << escaped(text);
    }
    std::cout << '\n';
}

// Walks the top-level chunks in file order, with the string-table entries below their "STMP" line.
// It reads the chunks itself rather than through CResourceFile, so repeated chunks and tables show
// up as well.
void listPack(const std::string& path)
{
    auto stream = chf::CMemoryStream::create(readWholeFile(path));
    auto file = chf::CChunkFile::open(stream.get());
    // Nine bytes take in the terminating zero, so a longer signature that merely starts with
    // URESFILE is refused.
    if (std::memcmp(file->getSignature(), "URESFILE", 9) != 0)
        throw std::runtime_error(path + " is not a resource file");
    while (file->next()) {
        const int32_t id = file->getId();
        std::cout << chf::chunkIdText(id);
        if (id == chf::makeChunkId("lang")) {
            listTexts(*file, 3);
        } else if (id == chf::makeChunkId("apid")) {
            listTexts(*file, 2);
        } else if (id == chf::makeChunkId("cmnt") || id == chf::makeChunkId("RSID")) {
            listTexts(*file, 1);
        } else if (id == chf::makeChunkId("STMP")) {
            std::cout << '\n';
            auto table = file->openIterator();
            while (table->next()) {
                if (table->getId() != chf::makeChunkId("data"))
                    continue;
                auto data = table->openStream();
                // The count is stored low byte first: 2C 01 00 00 is 300.
                unsigned char countBytes[4];
                data->read(countBytes, 4);
                const auto count = static_cast<int32_t>(countBytes[0] | countBytes[1] << 8 |
                                                        countBytes[2] << 16 | countBytes[3] << 24);
                chf::CWideText key, text, extra;
                for (int32_t i = 0; i < count; ++i) {
                    // The value is not printed but has to be read to reach the key.
                    unsigned char value[4];
                    data->read(value, 4);
                    key.read(*data);
                    text.read(*data);
                    // Two further texts end the entry; reading past both puts the stream at the
                    // next entry's value.
                    extra.read(*data);
                    extra.read(*data);
                    std::cout << '\t' << escaped(key) << '\t' << escaped(text) << '\n';
                }
            }
        } else {
            // Chunks without a branch above, "xdid" and "vers" among them, show just their size.
            std::cout << "\t(" << file->getLength() << " bytes)\n";
        }
    }
}

int usage()
{
    std::cerr << "usage: velmora_langpack SOURCE OUTPUT.kvoLang\n"
                 "       velmora_langpack --list FILE.kvoLang\n";
    return 2;
}

} // namespace

// The exit code is 0 for success, 1 for a reported failure and 2 for a wrong number of arguments.
int main(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    try {
        if (std::strcmp(argv[1], "--list") == 0) {
            listPack(argv[2]);
        } else {
            const auto pack = langpack::parseLanguagePackSource(readWholeFile(argv[1]));
            // The pack is built in memory before the output is touched, so a source error leaves
            // an existing pack as it was.
            writeWholeFile(argv[2], langpack::writeLanguagePack(pack));
        }
    } catch (const std::exception& error) {
        const char* subject = std::strcmp(argv[1], "--list") == 0 ? argv[2] : argv[1];
        std::cerr << "velmora_langpack: " << subject << ": " << error.what() << '\n';
        return 1;
    }
    return 0;
}
