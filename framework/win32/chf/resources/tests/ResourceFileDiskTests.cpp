/*
 * Checks resource reading and the file stream against real files in a temporary directory. A test
 * builds bytes, writes them through the fixture and hands the UTF-16 path it gets back to the
 * reader. Good packs must give back their contents, a missing file must end in CFileNotFoundError
 * and damaged content in CChunkError, so a caller can tell the two failures apart.
 */
#include "ResourceFixtures.h"
#include "TextConversion.h"
#include "chf/ChunkError.h"
#include "chf/OrvoFileStream.h"
#include "orvo/Exceptions.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace chf::test {
namespace {

std::u16string utf16Path(const std::string& utf8)
{
    // A failed conversion ends in an empty path, not in an exception.
    auto units = langpack::utf8ToUtf16(utf8);
    return units ? *units : std::u16string();
}

std::string examplePack()
{
    // Binary mode keeps the line ends as they are on disk; text mode on Windows would turn CR LF
    // into LF before the parser sees them.
    std::ifstream in(std::string(CHF_TEST_DATA_DIR) + "/example-de.txt", std::ios::binary);
    std::ostringstream source;
    source << in.rdbuf();
    return langpack::writeLanguagePack(langpack::parseLanguagePackSource(source.str()));
}

class ResourceFileDiskTest : public ::testing::Test {
protected:
    std::u16string write(const std::string& name, const std::string& bytes)
    {
        return utf16Path(m_dir.write(name, bytes));
    }

    testsupport::TempDir m_dir;
};

TEST_F(ResourceFileDiskTest, PackOnDiskReadsBack)
{
    // The space and the umlaut make the test depend on a path that survives as UTF-16 all the way
    // to the open call.
    const std::u16string path = write("de \u00e4.kvoLang", examplePack());
    CResourceFile info;
    info.readInfo(path.c_str());
    EXPECT_EQ(std::u16string(info.getHeaderTextA()), u"orvo");
    EXPECT_EQ(info.getLanguageHeader().code.getText(), u"de-de");
    // The pack does hold strings, four by the full read below; readInfo must leave them out.
    EXPECT_EQ(info.getStringTable().getEntryCount(), 0);

    CResourceFile resources;
    resources.read(path.c_str());
    EXPECT_EQ(resources.getVersion(), 3);
    EXPECT_EQ(resources.getStringTable().getEntryCount(), 4);
    bool found = false;
    // Searches all entries, so the test does not depend on the table's iteration order.
    for (const auto& [key, text] : entriesOf(resources))
        found = found || (key == u"orvo.CEndOfEnumError.desc" && text == u"Keine weiteren Eintr\u00e4ge.");
    EXPECT_TRUE(found);
}

TEST_F(ResourceFileDiskTest, MissingFileIsNotFound)
{
    const std::u16string path = utf16Path(m_dir.file("missing.kvoLang"));
    CResourceFile resources;
    EXPECT_THROW(resources.read(path.c_str()), orvo::CFileNotFoundError);
    EXPECT_THROW(openChunkFile(path.c_str()), orvo::CFileNotFoundError);
}

TEST_F(ResourceFileDiskTest, DamagedFilesAreRefused)
{
    const std::string pack = examplePack();
    std::string wrongSignature = pack;
    wrongSignature[0] = 'X';
    // The 10-byte case ends inside the 16-byte file header, after the 8 signature bytes and 2 of
    // the 8 length bytes.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"header only in part", pack.substr(0, 10)},
        {"cut inside a chunk", pack.substr(0, pack.size() / 2)},
        {"wrong signature", wrongSignature},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const std::u16string path = write(std::string(name) + ".kvoLang", bytes);
        CResourceFile resources;
        EXPECT_THROW(resources.read(path.c_str()), CChunkError);
    }
}

TEST_F(ResourceFileDiskTest, FileStreamReadsSeeksAndRefusesWrites)
{
    const std::u16string path = write("bytes.bin", "0123456789");
    auto stream = Ref<COrvoFileStream>::adopt(new COrvoFileStream(path.c_str(), 1));
    EXPECT_EQ(stream->getSize(), 10);
    stream->setPosition(6);
    char bytes[4];
    stream->read(bytes, 4);
    EXPECT_EQ(std::string(bytes, 4), "6789");
    EXPECT_EQ(stream->getPosition(), 10);
    // Two bytes are left from here, so a read of 4 must fail and not return a short count.
    stream->setPosition(8);
    EXPECT_THROW(stream->read(bytes, 4), orvo::CEndOfStreamError);
    EXPECT_THROW(stream->write("x", 1), std::exception);
    EXPECT_THROW(stream->truncate(2), std::exception);
    EXPECT_THROW(stream->extend(20), std::exception);
    // Refused although 5 is below the current size of 10 and would ask for no growth.
    EXPECT_THROW(stream->extend(5), std::exception);
    // Read again from disk, to show that the refused calls left the file untouched.
    EXPECT_EQ(testsupport::readFile(m_dir.file("bytes.bin")), "0123456789");
}

} // namespace
} // namespace chf::test
