// The disc volume tree: its XML, deep copies, the kinds a copy needs, the
// parent links, and the path manager.

#include "ModelTestSupport.h"

#include "tovrin/data/Volume.h"

#include "graphics/XmlValues.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using namespace tovrin::data;
using modeltest::errorOf;
using modeltest::parse;
using modeltest::serialize;

// A folder without children or origin writes just its name. The volume tree's save and load are
// given a null store throughout these tests, as names, origins and sizes all fit in attributes.
TEST(Volume, ANewRootIsOnlyItsName)
{
    const orvo::P<CVolume> root = newVolume();
    wxXmlNode node(wxXML_ELEMENT_NODE, "volume");
    root->save(&node, nullptr);
    EXPECT_EQ(serialize(node), "<volume name=\"Root\"/>");
    EXPECT_FALSE(root->getParent());
    EXPECT_TRUE(root->isFolder());
}

TEST(Volume, OriginsAreWrittenWhenValidAndReadByKind)
{
    const orvo::P<CVolumeFolder> folder = newVolumeFolder();
    folder->setName("VIDEO_TS");
    const orvo::P<CVolumeFile> file = newVolumeFile();
    file->setName("VTS_01_1.VOB");
    // 3 GiB is 3221225472, above the 32-bit signed limit of 2147483647, so the size has to stay
    // 64-bit all the way to the XML. The LL suffix keeps the multiplication itself from
    // overflowing.
    file->setSize(1073741824LL * 3);
    folder->addChild(file.get());
    wxXmlNode node(wxXML_ELEMENT_NODE, "volume");
    folder->save(&node, nullptr);
    EXPECT_EQ(serialize(node),
              "<volume name=\"VIDEO_TS\"><file name=\"VTS_01_1.VOB\" size=\"3221225472\"/></volume>");

    // DirName treats the last part as a folder, which is why the expected origin ends in a slash
    // while that of the file doesn't.
    folder->setOrigin(wxFileName::DirName("/home/u/job"));
    file->setOrigin(wxFileName("/home/u/job/a.vob"));
    wxXmlNode withOrigins(wxXML_ELEMENT_NODE, "volume");
    folder->save(&withOrigins, nullptr);
    EXPECT_EQ(serialize(withOrigins),
              "<volume name=\"VIDEO_TS\" origin=\"/home/u/job/\"><file name=\"VTS_01_1.VOB\" "
              "origin=\"/home/u/job/a.vob\" size=\"3221225472\"/></volume>");

    // A folder takes its origin as a folder, a file as a file; an empty
    // origin leaves the one held.
    const auto document = parse("<v origin=\"/srv/disc\"><file origin=\"/srv/disc/b.vob\"/>"
                                "<folder name=\"x\" origin=\"\"/></v>");
    const orvo::P<CVolumeFolder> read = newVolumeFolder();
    read->load(document->GetRoot(), nullptr);
    // The XML says "/srv/disc" without a closing slash. Read as a file name, "disc" would become
    // the full name; read as a folder it becomes part of the path and the full name stays empty.
    EXPECT_EQ(read->getOrigin().GetFullPath(), "/srv/disc/");
    EXPECT_TRUE(read->getOrigin().GetFullName().empty());
    ASSERT_EQ(read->getChildCount(), 2);
    EXPECT_EQ(read->getChild(0)->getOrigin().GetFullName(), "b.vob");
    const orvo::P<CVolumeItem> kept = read->getChild(1);
    kept->setOrigin(wxFileName::DirName("/kept"));
    // Loads the same node a second time, now into an item that has an origin, to show that
    // origin="" doesn't clear it.
    kept->load(graphics::findXmlChild(document->GetRoot(), "folder"), nullptr);
    EXPECT_EQ(kept->getOrigin().GetFullPath(), "/kept/");
}

// Children are told apart by element name ignoring case, so "FILE" gives a file, and the unknown
// "Entry" is skipped without an error. load doesn't empty the folder first: two children and two
// more make four, so a caller who wants a fresh tree has to clear it.
TEST(Volume, ChildrenOfEitherCaseAreReadAndLoadingAppends)
{
    const auto document =
        parse("<v name=\"A\"><folder name=\"B\"/><FILE name=\"c\" size=\"5\"/><Entry name=\"d\"/></v>");
    const orvo::P<CVolumeFolder> folder = newVolumeFolder();
    folder->load(document->GetRoot(), nullptr);
    EXPECT_EQ(folder->getName(), "A");
    ASSERT_EQ(folder->getChildCount(), 2);
    const orvo::P<CVolumeItem> b = folder->getChild(0);
    EXPECT_TRUE(b->isFolder());
    EXPECT_EQ(b->getName(), "B");
    EXPECT_EQ(b->getParent(), folder.get());
    const auto* c = orvo::dynamicCast<CVolumeFile>(folder->getChild(1).get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getName(), "c");
    EXPECT_EQ(c->getSize(), 5);
    folder->load(document->GetRoot(), nullptr);
    EXPECT_EQ(folder->getChildCount(), 4);
}

TEST(Volume, CopiesAreDeepAndNeedTheSameKind)
{
    const orvo::P<CVolume> source = newVolume();
    const orvo::P<CVolumeFolder> sub = newVolumeFolder();
    sub->setName("AUDIO_TS");
    sub->setOrigin(wxFileName::DirName("/job/audio"));
    const orvo::P<CVolumeFile> file = newVolumeFile();
    file->setName("a.aob");
    file->setSize(42);
    sub->addChild(file.get());
    source->addChild(sub.get());

    const orvo::P<CVolumeFolder> copy = newVolumeFolder();
    // The source is a CVolume and the target a plain CVolumeFolder: a derived kind is accepted as
    // the source, and its name "Root" comes along.
    copy->copyFrom(source.get());
    EXPECT_EQ(copy->getName(), "Root");
    ASSERT_EQ(copy->getChildCount(), 1);
    // copiedSub and copiedFile are plain pointers into the copy's tree. They hold no reference, so
    // they can't be used after removeAll below.
    const auto* copiedSub = orvo::dynamicCast<CVolumeFolder>(copy->getChild(0).get());
    ASSERT_TRUE(copiedSub);
    EXPECT_NE(copiedSub, sub.get());
    EXPECT_EQ(copiedSub->getOrigin().GetFullPath(), "/job/audio/");
    EXPECT_EQ(copiedSub->getParent(), copy.get());
    const auto* copiedFile = orvo::dynamicCast<CVolumeFile>(copiedSub->getChild(0).get());
    ASSERT_TRUE(copiedFile);
    EXPECT_EQ(copiedFile->getSize(), 42);
    // Changes the copied file and then empties the copy; the source has to keep its size of 42 and
    // its one child.
    orvo::dynamicCast<CVolumeFile>(copiedSub->getChild(0).get())->setSize(1);
    copy->removeAll();
    EXPECT_EQ(file->getSize(), 42);
    EXPECT_EQ(source->getChildCount(), 1);

    // The message gives the full class names, the actual one first and the wanted one second, so
    // renaming or moving a class changes this text.
    const std::string castError = "Error casting a 'tovrin::data::CVolumeFile' object to "
                                  "'tovrin::data::CVolumeFolder'.";
    const orvo::P<CVolumeFolder> target = newVolumeFolder();
    target->setName("unchanged");
    // A folder checks the kind of its source before it changes anything, so its name survives the
    // failure.
    EXPECT_EQ(errorOf([&] { target->copyFrom(file.get()); }), castError);
    EXPECT_EQ(target->getName(), "unchanged");
    const orvo::P<CVolumeFile> fileTarget = newVolumeFile();
    fileTarget->setSize(9);
    // A file takes the common part first and casts afterwards: the name is already "AUDIO_TS" when
    // the error comes, while the size is still 9. After a failed copy the target may thus be half
    // changed.
    EXPECT_EQ(errorOf([&] { fileTarget->copyFrom(sub.get()); }),
              "Error casting a 'tovrin::data::CVolumeFolder' object to 'tovrin::data::CVolumeFile'.");
    EXPECT_EQ(fileTarget->getName(), "AUDIO_TS");
    EXPECT_EQ(fileTarget->getSize(), 9);
}

// A file can be listed in several folders but has one parent link, set by the latest addChild.
TEST(Volume, ParentLinks)
{
    const orvo::P<CVolumeFolder> first = newVolumeFolder();
    const orvo::P<CVolumeFolder> second = newVolumeFolder();
    const orvo::P<CVolumeFile> file = newVolumeFile();
    first->addChild(file.get());
    second->addChild(file.get());
    // Not detached from the first folder; the last adder is the parent.
    EXPECT_EQ(first->getChildCount(), 1);
    EXPECT_EQ(file->getParent(), second.get());
    const orvo::P<CVolumeFile> stranger = newVolumeFile();
    // Removing an item that isn't a child changes nothing and raises no error.
    second->removeChild(stranger.get());
    EXPECT_EQ(second->getChildCount(), 1);
    second->removeChild(file.get());
    EXPECT_EQ(second->getChildCount(), 0);
    EXPECT_FALSE(file->getParent());
    first->addChild(file.get());
    // Unlike removeChild, clear leaves the parent link of the former children in place. The count
    // of 1 shows that the folder has released its references and only the local handle remains.
    first->clear();
    EXPECT_EQ(first->getChildCount(), 0);
    EXPECT_EQ(file->getParent(), first.get());
    EXPECT_EQ(file->getReferenceCount(), 1);
}

// The manager is one object for the whole process, so a test that sets its folders earlier in the
// same run would make these checks fail.
TEST(Volume, OnePathManagerWithThreeEmptyFolders)
{
    const orvo::P<CPathManager>& manager = getPathManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager.get(), getPathManager().get());
    EXPECT_FALSE(manager->getFirstFolder().IsOk());
    EXPECT_FALSE(manager->getSecondFolder().IsOk());
    EXPECT_FALSE(manager->getThemeFolder().IsOk());
}

} // namespace
