// The slave program itself: it refuses bad arguments and a program that is
// not its parent at once, and it encodes what the program encodes in process.

#include "WemTestSupport.h"

#include "wem/Error.h"
#include "wem/GraphBuilderFactory.h"
#include "wem/slv/BoxedGraphBuilder.h"

#include "orvo/ISystem.h"
#include "orvo/URI.h"
#include "testsupport/StringText.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the slave executable at SLAVE_PATH and checks it from outside, through its exit status, its
// log, its output files and the errors that come back. The argument test spawns it directly with
// runSlave; the other tests reach it through a graph builder made with the out-of-process flag
// set. The comparison test lets encode() handle one ShowFiles input twice, first in this process
// and then in the slave, and compares frame hashes and reported positions. Where this process
// cannot build the show, the encoding tests skip. The last tests break a build, then kill the
// slave, and read the report each leaves.
extern char** environ;

namespace {

using orvo::P;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Runs the slave with the arguments; its exit status, or -1 when it had to
// be killed after 10 s.
int runSlave(const std::vector<std::string>& arguments)
{
    // argv needs writable char pointers, so the words are copied into strings that live until the
    // function returns. The pointers refer to these elements, so the vector must not grow once
    // argv is filled.
    std::vector<std::string> words{SLAVE_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A program that could not be started gives -2, which no exit status can equal and which
    // differs from the -1 for a killed one.
    if (::posix_spawn(&pid, SLAVE_PATH, nullptr, nullptr, argv.data(), environ) != 0) {
        return -2;
    }
    int status = 0;
    // The deadline is 60 s, polled every 10 ms. After the kill a blocking waitpid collects the
    // child, so no zombie is left behind.
    const auto until = Clock::now() + std::chrono::seconds(60); // a hang, not a slow exit
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A slave that died from a signal has no exit status and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SlaveProgram, BadArgumentsAndAForeignProgramEndItAtOnce)
{
    testsupport::TempDir dir;
    // The log starts empty, so the text read at the end of the test was put there by a slave.
    const std::string log = dir.write("wemslv_00000001_log", "");
    const std::string logUri = juxtest::fileUri(log);
    const std::string name = "wem_slv-0000abcd-00001234-deadbeef";
    const std::string parent = std::to_string(::getpid());
    // Apart from the empty list, each case spoils one thing in an otherwise well-formed call: the
    // argument count, the process id, the pipe name or the log URI. "12x" checks that leading
    // digits alone do not pass as a number.
    const std::vector<std::vector<std::string>> cases{
        {},
        {parent, name},
        {parent, name, logUri, "extra"},
        {"12x", name, logUri},
        {"-5", name, logUri},
        {parent, "wem_slv-0000abcd-00001234", logUri},
        {parent, "../wem_slv-0000abcd-00001234-deadbeef", logUri},
        {parent, name, "http://example.org/log"},
        // Arguments of the right form, but this test is not the slave's parent.
        {"1", name, logUri},
    };
    for (const auto& arguments : cases) {
        const auto before = Clock::now();
        // Status 2 means refused on its arguments or its parent; the valid call after the loop
        // expects 1, a fatal error once the arguments were accepted.
        EXPECT_EQ(runSlave(arguments), 2) << ::testing::PrintToString(arguments);
        EXPECT_LT(Clock::now() - before, std::chrono::seconds(5));
    }
    // The parent is right but no pipe of that name exists: a fatal error in
    // the log.
    EXPECT_EQ(runSlave({parent, name, logUri}), 1);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("wem_slv: ", 0), 0u) << text;
}

// ---- the same encode through the slave and in process ----

struct ShowFiles {
    // The URIs in the strings below point into this directory, so a ShowFiles object must outlive
    // every encode that uses it.
    testsupport::TempDir dir;
    std::string filters;
    std::string infile;
    std::string soundInfile;

    ShowFiles()
    {
        // One picture for two seconds, drawn by the renderer's picture effect.
        fs::create_directories(dir.path() / "filters" / "picture");
        // The slash at the end matters: under the usual URI rules the last segment of a base
        // without one is dropped when "picture/still.xml" is resolved against it.
        filters = juxtest::fileUri((dir.path() / "filters").string()) + "/";
        dir.write("filters/picture/still.xml",
                  "<rendering version=\"1\">\n  <effect id=\"picture\"/>\n</rendering>\n");
        const std::string picture = dir.path().string() + "/picture.ppm";
        std::string pixels = "P6\n64 48\n255\n";
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                // The largest values are 63 * 4 = 252 and 47 * 5 = 235, so both gradients fit a
                // byte without wrapping. With three bytes a pixel, 9216 bytes follow the header.
                pixels += char(x * 4);
                pixels += char(y * 5);
                pixels += char(128);
            }
        }
        // The temporary stream is closed at the end of this statement, so the picture is complete
        // on disk before anything opens it.
        std::ofstream(picture, std::ios::binary) << pixels;
        infile = "<infile id=\"show\">\n\t<videotracklist duration=\"2\" id=\"slideshow\">\n"
                 "\t\t<track duration=\"2\" start=\"0\" index=\"-100000\">\n"
                 "\t\t\t<filter duration=\"2\" src=\"picture/still.xml\">\n"
                 "\t\t\t\t<string name=\"color\" value=\"#000000\" />\n"
                 "\t\t\t\t<uri name=\"first\" value=\"" +
                 juxtest::fileUri(picture) +
                 "\" />\n"
                 "\t\t\t</filter>\n\t\t</track>\n\t</videotracklist>\n</infile>\n";
        // The list has no track at all, yet an encode that uses it is still expected to carry a
        // sound stream.
        soundInfile = "<infile id=\"show\">\n\t<audiotracklist duration=\"2\" id=\"sound\" />\n</infile>\n";
    }
};

// The kind selects the factory method in encode() and also serves as file extension and as test
// name. A kind that encode() does not compare against falls through to the ffmpeg builder with
// "mux.mpeg2".
struct Encode {
    std::string kind; // "wmf", "mpeg2", "m2ts", "h264"
    bool twoPass = false;
    bool audio = false;
};

// Builds and runs one encode; the listener gets what the status nodes tell.
void encode(const Encode& e, bool outOfProcess, const ShowFiles& show, const std::string& target,
            wemtest::CRecordingListener* listener, bool& built)
{
    juxtest::Context context;
    P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context.get(), 0);
    P<orvo::IURI> out = orvo::createObject<orvo::CURI>(orvo::String(juxtest::fileUri(target).c_str()));
    P<orvo::IURI> temp = orvo::createObject<orvo::CURI>(
        orvo::String((juxtest::fileUri(show.dir.path().string()) + "/").c_str()));
    P<wem::IGraphBuilder> builder;
    if (e.kind == "wmf") {
        factory->createWmfGraphBuilder(builder, outOfProcess, out.get(), e.twoPass);
    } else if (e.kind == "m2ts") {
        factory->createBlurayM2TSGraphBuilder(builder, outOfProcess, out.get(), temp.get(), e.twoPass);
    } else if (e.kind == "h264") {
        factory->createBlurayM2TSH264GraphBuilder(builder, outOfProcess, out.get(), temp.get(), e.twoPass);
    } else {
        factory->createFfmpegGraphBuilder(builder, outOfProcess, out.get(), "mux.mpeg2", temp.get(),
                                          e.twoPass);
    }
    wem::VideoEncoderInfo video = wemtest::videoInfo(320, 240, 1000);
    // c_str() only lends the text; show is the caller's object and stays alive through build and
    // run.
    video.infile = show.infile.c_str();
    video.filterBaseUri = show.filters.c_str();
    video.listener = listener;
    std::vector<wem::AudioEncoderInfo> audios;
    if (e.audio) {
        wem::AudioEncoderInfo audio = wemtest::audioInfo();
        audio.infile = show.soundInfile.c_str();
        audio.baseUri = "file:///C:/";
        audios.push_back(audio);
    }
    P<wem::IEncoder> encoder;
    // The result goes out through a parameter because ASSERT_TRUE below compiles only in a
    // function returning void. It stays false on each way out before the build has succeeded.
    built = false;
    try {
        builder->build(encoder, {video}, audios, 0);
    } catch (const wem::IError& error) {
        // The renderer gives no node yet: nothing to compare.
        if (!outOfProcess && std::string(error.getMessage()).find("cant create") != std::string::npos) {
            // Only the in-process build may end quietly here. The same message from the slave is
            // thrown on and fails the test, since the in-process build has by then shown that the
            // renderer works.
            return;
        }
        throw;
    }
    built = true;
    // A failed assertion leaves only encode(), not the calling test. As built is already true, a
    // failing run counts as a failure and not as a skip.
    ASSERT_TRUE(encoder->run(nullptr));
    builder->deleteTemporaryFiles();
}

// ffmpeg decodes the file and prints one line with a hash for each frame, led by the stream
// number. Two files thus compare equal when their frames and timing agree, even if their container
// bytes differ.
std::string framemd5(const std::string& path)
{
    juxtest::ToolResult result =
        juxtest::runTool({"ffmpeg", "-v", "error", "-i", path, "-f", "framemd5", "-"});
    EXPECT_EQ(result.rc, 0) << result.err;
    return result.out;
}

class SameEncode : public ::testing::TestWithParam<Encode> {};

TEST_P(SameEncode, TheSlaveEncodesWhatTheProgramEncodes)
{
    if (!juxtest::haveTool("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    ShowFiles show;
    const Encode e = GetParam();
    const std::string inProcess = show.dir.file("in." + e.kind);
    const std::string inSlave = show.dir.file("slave." + e.kind);
    P<wemtest::CRecordingListener> local = orvo::createObject<wemtest::CRecordingListener>();
    P<wemtest::CRecordingListener> remote = orvo::createObject<wemtest::CRecordingListener>();
    bool built = false;
    // Both M2TS kinds make the one M2TS builder in the slave: compare with it.
    Encode reference = e;
    if (reference.kind == "h264") {
        reference.kind = "m2ts";
    }
    // The in-process encode has to come first, because its result decides whether the test is
    // skipped.
    encode(reference, false, show, inProcess, local.get(), built);
    if (!built) {
        GTEST_SKIP() << "the show renderer gives no rendering node yet";
    }
    encode(e, true, show, inSlave, remote.get(), built);
    const std::string expected = framemd5(inProcess);
    EXPECT_EQ(framemd5(inSlave), expected);
    // Two seconds of pictures (stream 0), and the sound (stream 1) where asked.
    EXPECT_NE(expected.find("\n0,"), std::string::npos) << expected;
    // The comparison works both ways: a sound stream that was not asked for fails as much as a
    // missing one. The newline ties the "1," to the start of a line.
    EXPECT_EQ(expected.find("\n1,") != std::string::npos, e.audio) << expected;
    // This must be an assertion that stops the test, because the loop indexes both lists by the
    // size of one.
    ASSERT_EQ(remote->positions.size(), local->positions.size());
    for (std::size_t i = 0; i < local->positions.size(); ++i) {
        EXPECT_DOUBLE_EQ(remote->positions[i].time, local->positions[i].time);
    }
    EXPECT_FALSE(remote->imageSizes.empty());
}

// The kinds become the test names, so they must stay distinct and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Slave, SameEncode,
                         ::testing::Values(Encode{"wmf", true, false}, Encode{"mpeg2", false, true},
                                           Encode{"h264", false, false}),
                         [](const auto& info) { return info.param.kind; });

TEST(SlaveEncode, AnAbortAndDeletingTheOutputReachTheSlave)
{
    ShowFiles show;
    P<wemtest::CRecordingListener> listener = orvo::createObject<wemtest::CRecordingListener>();
    const std::string target = show.dir.file("aborted.mpg");
    bool built = false;
    {
        juxtest::Context context;
        P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context.get(), 0);
        P<orvo::IURI> out = orvo::createObject<orvo::CURI>(orvo::String(juxtest::fileUri(target).c_str()));
        P<orvo::IURI> temp = orvo::createObject<orvo::CURI>(
            orvo::String((juxtest::fileUri(show.dir.path().string()) + "/").c_str()));
        P<wem::IGraphBuilder> probe;
        // An in-process builder tries the show first, so that a renderer unable to draw it leads
        // to a skip and an error from the slave's build still fails the test.
        factory->createFfmpegGraphBuilder(probe, false, out.get(), "mux.mpeg2", temp.get(), false);
        wem::VideoEncoderInfo video = wemtest::videoInfo(320, 240, 1000);
        video.infile = show.infile.c_str();
        video.filterBaseUri = show.filters.c_str();
        P<wem::IEncoder> encoder;
        try {
            probe->build(encoder, {video}, {}, 0);
            built = true;
        } catch (const wem::IError&) {
        }
        // The probe and its encoder used the same target and temporary URIs, so they are let go
        // before the slave's builder takes these over.
        encoder = nullptr;
        probe = nullptr;
        if (!built) {
            GTEST_SKIP() << "the show renderer gives no rendering node yet";
        }
        P<wem::IGraphBuilder> builder;
        factory->createFfmpegGraphBuilder(builder, true, out.get(), "mux.mpeg2", temp.get(), false);
        // The listener sits in this process while the encode runs in the slave, so its wish to
        // abort has to travel back there before run can return false.
        listener->abortAfter = 5;
        video.listener = listener;
        builder->build(encoder, {video}, {}, 0);
        EXPECT_FALSE(encoder->run(nullptr));
        EXPECT_GE(listener->positions.size(), 5u);
        builder->deleteOutputFiles();
        EXPECT_FALSE(fs::exists(target));
    }
}

} // namespace

namespace {

// The program's slave end to end, whatever the renderer can do: builders are
// made and answer, and a build that fails comes back as the slave's report.
TEST(SlaveEncode, ABuildThatFailsInTheSlaveComesBackAsItsReport)
{
    testsupport::TempDir dir;
    juxtest::Context context;
    P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context.get(), 0);
    P<orvo::IURI> out =
        orvo::createObject<orvo::CURI>(orvo::String(juxtest::fileUri(dir.file("x.wmv")).c_str()));
    P<wem::IGraphBuilder> builder;
    factory->createWmfGraphBuilder(builder, true, out.get(), false);
    auto* boxed = dynamic_cast<wem::slv::CBoxedGraphBuilder*>(builder.get());
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->getHandle(), 1);
    // The process id and the log path are fetched now, because boxed points into the builder and
    // dangles once that is released.
    const std::uint32_t pid = boxed->getProcessManager()->getSlaveProcessId();
    const std::string log = testsupport::utf8(
        orvo::getSystem()->uriToPath(boxed->getProcessManager()->getLogFileUri().get(), false));
    builder->setOutputFileUri(out.get());
    builder->deleteOutputFiles();

    wem::VideoEncoderInfo video = wemtest::videoInfo(320, 240, 1000);
    video.infile = "<infile"; // no show any renderer draws
    P<wem::IEncoder> encoder;
    std::string message;
    try {
        builder->build(encoder, {video}, {}, 0);
    } catch (const wem::slv::CSlvError& e) {
        message = testsupport::utf8(e.getText());
    }
    // If nothing was thrown the message is still empty and this prefix check fails, so a build
    // that wrongly succeeds is noticed too.
    EXPECT_EQ(message.rfind("Error in wem_slv:\n\nwem_slv: CouldNotBuildGraph: ", 0), 0u) << message;
    EXPECT_FALSE(encoder);
    builder = nullptr;
    // Signal 0 sends nothing and only asks whether the process exists. A zombie still counts as
    // existing, so the slave must have been collected as well as ended within about 3 s.
    for (int i = 0; i < 300 && ::kill(pid_t(pid), 0) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(::kill(pid_t(pid), 0), 0);
    // The report stays for whoever looks into it.
    EXPECT_TRUE(fs::exists(log));
    fs::remove(log);
}

} // namespace

namespace {

TEST(SlaveEncode, AFatalSignalLeavesTheCrashReportForTheProgram)
{
    testsupport::TempDir dir;
    juxtest::Context context;
    P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(context.get(), 0);
    P<orvo::IURI> out =
        orvo::createObject<orvo::CURI>(orvo::String(juxtest::fileUri(dir.file("x.avi")).c_str()));
    P<wem::IGraphBuilder> builder;
    factory->createFfmpegGraphBuilder(builder, true, out.get(), "mux.avi", out.get(), false);
    auto* boxed = dynamic_cast<wem::slv::CBoxedGraphBuilder*>(builder.get());
    ASSERT_TRUE(boxed);
    const std::uint32_t pid = boxed->getProcessManager()->getSlaveProcessId();
    const std::string log = testsupport::utf8(
        orvo::getSystem()->uriToPath(boxed->getProcessManager()->getLogFileUri().get(), false));
    // The signal arrives between two calls, so the next call on the builder is the one that meets
    // the dead slave and has to turn its crash report into a CSlvError.
    ASSERT_EQ(::kill(pid_t(pid), SIGSEGV), 0);
    std::string message;
    try {
        builder->setOutputFileUri(out.get());
    } catch (const wem::slv::CSlvError& e) {
        message = testsupport::utf8(e.getText());
    }
    EXPECT_EQ(message.rfind("Error in wem_slv:\n\nwem_slv 0.1\n", 0), 0u) << message;
    EXPECT_NE(message.find("Fatal Exception at "), std::string::npos) << message;
    builder = nullptr;
    fs::remove(log);
}

} // namespace
