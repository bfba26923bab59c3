// The process manager and the proxies against a scripted slave: what the
// program sends, the callbacks it serves, and every way a slave can fail or
// misbehave. Each test bounds its own time and leaves no child and no empty
// log behind.

#include "wem/GraphBuilderFactory.h"
#include "wem/slv/BoxedGraphBuilder.h"
#include "wem/slv/ProcessManager.h"

#include "vantel/juxstatus/StatusImages.h"

#include "orvo/ISystem.h"
#include "orvo/URI.h"
#include "testsupport/RuntimeFolder.h"
#include "testsupport/StringText.h"
#include "testsupport/TempDir.h"
#include "winapi/kernel32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace wem::slv;
using orvo::P;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Runs the process manager and its proxies against a child process whose behaviour is chosen
// through environment variables. The child inherits these when it starts, so the fixture and
// manager() set them beforehand. A test then calls the builder and encoder proxies, and slvError()
// turns whatever they throw into one comparable string. The process id and log path are taken
// while the manager is still alive, since expectCleanedUp() needs them once all references have
// been dropped. The environment object registered here belongs to GoogleTest, which deletes it.
[[maybe_unused]] auto* const runtimeFolder =
    ::testing::AddGlobalTestEnvironment(new testsupport::RuntimeFolderEnvironment);

P<orvo::IURI> fileUri(const std::string& path)
{
    return orvo::getSystem()->pathToURI(orvo::String::fromUTF8(path.data(), int(path.size())));
}

std::string pathOf(const orvo::IURI* uri)
{
    return testsupport::utf8(orvo::getSystem()->uriToPath(uri, false));
}

// Polls for about 3 s, 300 times 10 ms. Signal 0 delivers nothing and only asks whether the
// process exists. An exited child that nobody has waited for still exists in this sense, so true
// also means it was reaped.
bool processGone(std::uint32_t pid)
{
    for (int i = 0; i < 300; ++i) {
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string slurp(const std::string& path)
{
    // A file that can't be opened gives an empty string, so a missing transcript shows up as a
    // failed search in the caller.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Records what reaches a listener so that a test can compare it after the run. The hook gets the
// number of positions so far, which lets a test act at an exact point in the run, such as killing
// the slave at the third.
class CListener : public orvo::CObject, public virtual vantel::juxstatus::IProcessListener {
public:
    void onPosition(JUXNode*, double time) override
    {
        positions.push_back(time);
        if (onEachPosition) {
            onEachPosition(int(positions.size()));
        }
    }
    std::int32_t onImage(vantel::juxstatus::IImage* image) override
    {
        // Other kinds of image leave no entry. Byte 23 is read without a size check, so the
        // picture must hold at least 24 bytes, as the slave's does with two rows of 12.
        auto* rgb = dynamic_cast<vantel::juxstatus::IRGBImage*>(image);
        if (rgb) {
            pictures.push_back(std::to_string(rgb->getWidth()) + "x" + std::to_string(rgb->getHeight()) +
                               ":" + std::to_string(rgb->getData()[0]) + "," +
                               std::to_string(rgb->getData()[23]));
        }
        return 0;
    }
    bool isAborted() override
    {
        // Counted so that a test can tell that the question arrived, and how often, whatever the
        // answer was.
        ++abortQuestions;
        return abort;
    }

    std::vector<double> positions;
    std::vector<std::string> pictures;
    int abortQuestions = 0;
    bool abort = false;
    std::function<void(int)> onEachPosition;
};

class CWorkCounter : public wem::IGraphWorkListener {
public:
    void onGraphWork(wem::IEncoder*) override { ++calls; }
    int calls = 0;
};

// One scripted slave per test: its mode, transcript and clean-up checks.
class SlaveManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        transcript = dir.file("transcript.txt");
        ::setenv("VELMORA_FAKE_SLAVE_TRANSCRIPT", transcript.c_str(), 1);
        // The factory takes its slave from this setting, while manager() passes the path itself.
        // The previous value is kept for TearDown().
        previousProgram = wem::setSlaveProgram(fileUri(FAKE_SLAVE_PATH).get());
        started = Clock::now();
    }
    void TearDown() override
    {
        // The setting and the variables are process-wide, so they are put back for the next test.
        wem::setSlaveProgram(previousProgram.get());
        ::unsetenv("VELMORA_FAKE_SLAVE");
        ::unsetenv("VELMORA_FAKE_SLAVE_TRANSCRIPT");
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(20));
    }

    // Creates the manager without starting the slave, so that a caller can still set timeouts or
    // ask for the pipe name. The log file has to exist from this moment on.
    P<CProcessManager> manager(const char* mode)
    {
        ::setenv("VELMORA_FAKE_SLAVE", mode, 1);
        P<CProcessManager> m = orvo::createObject<CProcessManager>(fileUri(FAKE_SLAVE_PATH).get());
        logPath = pathOf(m->getLogFileUri().get());
        EXPECT_TRUE(fs::exists(logPath));
        return m;
    }

    // After the last reference went: no child, and no log unless it holds a
    // report.
    void expectCleanedUp(std::uint32_t pid, bool reportKept = false)
    {
        // Zero means that no slave was started. It must not reach kill(), where it stands for the
        // caller's own process group.
        if (pid) {
            EXPECT_TRUE(processGone(pid)) << pid;
        }
        // symlink_status() looks at the link itself, so a link left in place of the log counts as
        // a leftover even when its target is missing.
        EXPECT_EQ(fs::exists(fs::symlink_status(logPath)), reportKept) << logPath;
        if (reportKept) {
            fs::remove(logPath);
        }
    }

    P<wem::IGraphBuilderFactory> factory = wem::createGraphBuilderFactory(nullptr, 0);
    testsupport::TempDir dir;
    std::string transcript;
    std::string logPath;
    P<orvo::IURI> previousProgram;
    Clock::time_point started;
};

// Only a CSlvError gives its bare text. Another CException gets the prefix "other: " and a step
// that throws nothing gives "no error", so one string comparison checks both the type and the
// text.
std::string slvError(const std::function<void()>& step)
{
    try {
        step();
    } catch (const CSlvError& e) {
        return testsupport::utf8(e.getText());
    } catch (const orvo::CException& e) {
        return "other: " + testsupport::utf8(e.getText());
    }
    return "no error";
}

TEST_F(SlaveManager, TheFactoryAndTheProxiesSpeakTheProtocol)
{
    // The name holds a letter outside ASCII, two bytes in UTF-8, so that the escaped and the plain
    // form of the URI differ in the transcript.
    P<orvo::IURI> output = fileUri(dir.file("sh\xc3\xb6w.mpg"));
    P<orvo::IURI> temp = fileUri(dir.path().string() + "/");
    P<wem::IGraphBuilder> builder;
    ::setenv("VELMORA_FAKE_SLAVE", "serve", 1);
    // The second argument, true, asks for a builder that works through a slave; the cast below
    // confirms that a proxy came back.
    factory->createFfmpegGraphBuilder(builder, true, output.get(), "mux.mpeg2", temp.get(), true);
    auto* boxed = dynamic_cast<CBoxedGraphBuilder*>(builder.get());
    ASSERT_TRUE(boxed);
    // The slave answers functions 2 to 4 with 40 plus the function id, so 43 shows that function 3
    // was called and its result kept as the handle.
    EXPECT_EQ(boxed->getHandle(), 43);
    const std::uint32_t pid = boxed->getProcessManager()->getSlaveProcessId();
    logPath = pathOf(boxed->getProcessManager()->getLogFileUri().get());

    builder->setOutputFileUri(output.get());
    P<CListener> first = orvo::createObject<CListener>();
    P<CListener> second = orvo::createObject<CListener>();
    wem::VideoEncoderInfo video;
    video.width = 320;
    video.height = 240;
    // The slave addresses listeners by number. The first video's listener is 0 and the second's is
    // 1, and separate objects show whether each callback reached the right one.
    video.listener = first;
    wem::VideoEncoderInfo other = video;
    other.listener = second;
    wem::AudioEncoderInfo audio;
    audio.sampleRate = 48000;
    P<wem::IEncoder> encoder;
    builder->build(encoder, {video, other}, {audio}, 0);
    ASSERT_TRUE(encoder);
    CWorkCounter work;
    EXPECT_TRUE(encoder->run(&work));
    // The slave sends function 10 once, at the start of its run.
    EXPECT_EQ(work.calls, 1);
    // The slave sends 0.04 to listener 0, 1.5 to listener 1 and 9 to listener 7. The last one
    // doesn't exist, so its position must appear in neither list, and the run must carry on after
    // it.
    EXPECT_EQ(first->positions, (std::vector<double>{0.04}));
    EXPECT_EQ(second->positions, (std::vector<double>{1.5}));
    // Six pixels in two rows of 12 bytes, numbered 1 to 24, give 1 as the first byte and 24 as the
    // last. The picture of an unknown type that follows must add no entry.
    EXPECT_EQ(first->pictures, (std::vector<std::string>{"3x2:1,24"}));
    EXPECT_EQ(second->abortQuestions, 1);
    builder->deleteOutputFiles();
    builder->deleteTemporaryFiles();

    // Both proxies have to go before the check, which expects the manager to have ended the slave
    // and removed its empty log.
    encoder = nullptr;
    builder = nullptr;
    expectCleanedUp(pid);

    std::string text = slurp(transcript);
    std::string escapedLog;
    {
        // The three arguments: our pid, the pipe name and the escaped log URI.
        std::istringstream lines(text);
        std::string line;
        // The slave writes this line before it connects, so it comes ahead of every call.
        std::getline(lines, line);
        EXPECT_EQ(line.rfind("arguments: " + std::to_string(::getpid()) + "|wem_slv-", 0), 0u) << line;
        EXPECT_NE(line.find("|file:///"), std::string::npos) << line;
        EXPECT_NE(line.find("wemslv_"), std::string::npos) << line;
    }
    // Repeats the line breaks and indentation of a packet's text form, so a change to that layout
    // breaks these searches too.
    auto param = [](const char* name, const std::string& value) {
        return std::string("      <name>") + name + "</name>\n      <value>" + value + "</value>";
    };
    // Function 3 with escaped URIs, 5 with the plain text, 8, 9 and 7.
    EXPECT_NE(text.find("<CFunctionCallPacket type=\"3\">"), std::string::npos);
    EXPECT_NE(text.find(param("juxformatname", "mux.mpeg2")), std::string::npos);
    EXPECT_NE(text.find(param("outputfileuri", testsupport::utf8(output->toASCIIString()))),
              std::string::npos);
    // Makes sure the escaped form really contains escapes; otherwise the two URI searches would
    // look for the same text.
    EXPECT_NE(testsupport::utf8(output->toASCIIString()).find("sh%c3%b6w"), std::string::npos);
    EXPECT_NE(text.find(param("twopassencoding", "1")), std::string::npos);
    EXPECT_NE(text.find("<CFunctionCallPacket type=\"5\">"), std::string::npos);
    EXPECT_NE(text.find(param("outputfileuri", testsupport::utf8(output->toString()))), std::string::npos);
    EXPECT_NE(text.find("<CFunctionCallPacket type=\"8\">"), std::string::npos);
    EXPECT_NE(text.find(param("serializedvantelcontext", "")), std::string::npos);
    EXPECT_NE(text.find("listener_id=\"1\""), std::string::npos);
    // 77 is the slave's answer to function 8, so finding it as a parameter shows that the proxy
    // hands the encoder's handle back.
    EXPECT_NE(text.find(param("encoderhandle", "77")), std::string::npos);
    EXPECT_NE(text.find("<CFunctionCallPacket type=\"7\">"), std::string::npos);
}

TEST_F(SlaveManager, BothM2TSKindsAndWindowsMediaAskForTheirBuilders)
{
    P<orvo::IURI> output = fileUri(dir.file("out.m2ts"));
    P<orvo::IURI> temp = fileUri(dir.path().string() + "/");
    ::setenv("VELMORA_FAKE_SLAVE", "serve", 1);
    P<wem::IGraphBuilder> b;
    factory->createBlurayM2TSGraphBuilder(b, true, output.get(), temp.get(), false);
    // Function 4 answers 44 and function 2 answers 42. Both M2TS kinds share function 4, so the
    // handle can't tell them apart, and the transcript is counted below to see that each sent its
    // own request.
    EXPECT_EQ(dynamic_cast<CBoxedGraphBuilder&>(*b).getHandle(), 44);
    factory->createBlurayM2TSH264GraphBuilder(b, true, output.get(), temp.get(), false);
    EXPECT_EQ(dynamic_cast<CBoxedGraphBuilder&>(*b).getHandle(), 44);
    factory->createWmfGraphBuilder(b, true, output.get(), false);
    EXPECT_EQ(dynamic_cast<CBoxedGraphBuilder&>(*b).getHandle(), 42);
    b = nullptr;
    std::string text = slurp(transcript);
    std::size_t fours = 0;
    // The slave appends to the transcript, so both requests are in the one file. Each search
    // starts one character after the last hit, which keeps the loop moving.
    for (std::size_t at = text.find("type=\"4\""); at != std::string::npos;
         at = text.find("type=\"4\"", at + 1)) {
        ++fours;
    }
    EXPECT_EQ(fours, 2u);
    EXPECT_NE(text.find("<value>0</value>"), std::string::npos); // twopassencoding "0"
}

TEST_F(SlaveManager, AnAbortEndsTheRunAndTheSlaveStaysUsable)
{
    P<CProcessManager> m = manager("serve");
    m->start();
    P<CListener> listener = orvo::createObject<CListener>();
    listener->abort = true;
    P<CBoxedGraphBuilder> builder = orvo::createObject<CBoxedGraphBuilder>(42, m);
    wem::VideoEncoderInfo video;
    // The slave puts its abort question to listener 1, so the asking video comes second. The first
    // has no listener, and the callbacks meant for it must do no harm.
    video.listener = nullptr;
    wem::VideoEncoderInfo asking = video;
    asking.listener = listener;
    P<wem::IEncoder> encoder;
    builder->build(encoder, {video, asking}, {}, 0);
    // After an abort the slave sends no final result, so run() has to return without waiting for
    // one. The call that follows shows that the two sides are still in step.
    EXPECT_FALSE(encoder->run(nullptr));
    EXPECT_EQ(listener->abortQuestions, 1);
    builder->deleteOutputFiles(); // answered with an acknowledgement
    const std::uint32_t pid = m->getSlaveProcessId();
    encoder = nullptr;
    m = nullptr;
    builder = nullptr;
    expectCleanedUp(pid);
}

TEST_F(SlaveManager, ASlaveThatWritesItsLogAndBreaksThePipeGivesExactlyThatText)
{
    P<CProcessManager> m = manager("break");
    m->start();
    const std::uint32_t pid = m->getSlaveProcessId();
    P<CBoxedGraphBuilder> builder = orvo::createObject<CBoxedGraphBuilder>(1, m);
    // The URI's value doesn't matter here. Any first call makes this slave write its log and
    // leave, and the waiting proxy must report that text under the manager's heading.
    EXPECT_EQ(slvError([&] { builder->setOutputFileUri(m->getLogFileUri().get()); }),
              "Error in wem_slv:\n\nthe slave broke down at the first call\n");
    // The connection is gone; the proxy's deleteOutputFiles does nothing.
    EXPECT_FALSE(m->isSlaveRunning());
    builder->deleteOutputFiles();
    EXPECT_EQ(slvError([&] { m->sendPacket(orvo::createObject<CAckPacket>().get()); }),
              "Can't send packet, because there is no slave process running");
    // The builder still refers to the manager, so the log can be read before the last reference
    // goes. A log with text in it must also outlive the manager.
    m = nullptr;
    std::string kept = slurp(logPath);
    EXPECT_EQ(kept, "the slave broke down at the first call\n");
    builder = nullptr;
    expectCleanedUp(pid, true);
}

TEST_F(SlaveManager, APeerThatBreaksTheProtocolIsEndedWithTheReason)
{
    P<CProcessManager> m = manager("garbage");
    m->start();
    const std::uint32_t pid = m->getSlaveProcessId();
    CFunctionCallPacket call(2);
    // The slave sends a well-formed packet name followed by function id 14, so the error must come
    // from checking the id and not from a broken pipe.
    EXPECT_EQ(slvError([&] {
                  m->sendPacket(&call);
                  m->receivePacket();
              }),
              "Error in wem_slv:\n\ninvalid function call id: 14");
    // The slave would sleep for 30 s, far longer than this check waits, so it must have been ended
    // by the manager, which is still referenced here.
    EXPECT_TRUE(processGone(pid));
    m = nullptr;
    expectCleanedUp(pid);
}

TEST_F(SlaveManager, AnAnswerThatIsNoAcknowledgementFailsTheBlockingSend)
{
    P<CProcessManager> m = manager("noack");
    m->start();
    const std::uint32_t pid = m->getSlaveProcessId();
    P<CBoxedGraphBuilder> builder = orvo::createObject<CBoxedGraphBuilder>(1, m);
    // The slave answers function 5 with a result call instead of an acknowledgement. The packet
    // itself is valid, so only the blocking send can object.
    EXPECT_EQ(slvError([&] { builder->setOutputFileUri(m->getLogFileUri().get()); }),
              "sendPacketBlocking, no ack packet returned");
    m = nullptr;
    builder = nullptr;
    expectCleanedUp(pid);
}

TEST_F(SlaveManager, ASlaveKilledMidRunFailsTheRunWithinSeconds)
{
    P<CProcessManager> m = manager("endless");
    m->start();
    const std::uint32_t pid = m->getSlaveProcessId();
    P<CListener> listener = orvo::createObject<CListener>();
    // Runs inside the position callback, while the slave is waiting for its acknowledgement, so
    // the process dies in the middle of an exchange.
    listener->onEachPosition = [pid](int count) {
        if (count == 3) {
            ::kill(pid_t(pid), SIGKILL);
        }
    };
    P<CBoxedGraphBuilder> builder = orvo::createObject<CBoxedGraphBuilder>(1, m);
    wem::VideoEncoderInfo video;
    video.listener = listener;
    P<wem::IEncoder> encoder;
    builder->build(encoder, {video}, {}, 0);
    const auto before = Clock::now();
    std::string message = slvError([&] { encoder->run(nullptr); });
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(5));
    // Only the heading is compared, because this slave writes nothing to its log before it dies.
    EXPECT_EQ(message.rfind("Error in wem_slv:\n\n", 0), 0u) << message;
    encoder = nullptr;
    m = nullptr;
    builder = nullptr;
    expectCleanedUp(pid);
}

TEST_F(SlaveManager, AStoppedSlaveIsEndedByTheWatchdog)
{
    P<CProcessManager> m = manager("endless");
    // Set before the start and given in milliseconds. It has to be well below the 6 s allowed for
    // the run further down.
    m->setRunTimeout(1000);
    m->start();
    const std::uint32_t pid = m->getSlaveProcessId();
    P<CListener> listener = orvo::createObject<CListener>();
    // A stopped process keeps its end of the pipe open, so no read fails as it does after a kill.
    // Only the time limit can notice the silence.
    listener->onEachPosition = [pid](int count) {
        if (count == 2) {
            ::kill(pid_t(pid), SIGSTOP);
        }
    };
    P<CBoxedGraphBuilder> builder = orvo::createObject<CBoxedGraphBuilder>(1, m);
    wem::VideoEncoderInfo video;
    video.listener = listener;
    P<wem::IEncoder> encoder;
    builder->build(encoder, {video}, {}, 0);
    const auto before = Clock::now();
    EXPECT_EQ(slvError([&] { encoder->run(nullptr); }), "wem_slv did not answer");
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(6));
    EXPECT_TRUE(processGone(pid));
    encoder = nullptr;
    m = nullptr;
    builder = nullptr;
    expectCleanedUp(pid);
}

TEST_F(SlaveManager, ASlaveThatNeverConnectsIsEndedAfterTheBound)
{
    P<CProcessManager> m = manager("never");
    // The 1000 ms come back as "1 s" in the message.
    m->setConnectTimeout(1000);
    EXPECT_EQ(slvError([&] { m->start(); }), "wem_slv did not connect within 1 s");
    // The id must remain available after a failed start; without it the test couldn't check that
    // the child is gone.
    const std::uint32_t pid = m->getSlaveProcessId();
    EXPECT_NE(pid, 0u);
    // This slave sleeps for 120 s, so it can't have left by itself within the 3 s of polling.
    EXPECT_TRUE(processGone(pid));
    EXPECT_FALSE(m->isSlaveRunning());
    m = nullptr;
    expectCleanedUp(pid);
}

TEST_F(SlaveManager, AForeignProcessOnThePipeNameIsRefused)
{
    P<CProcessManager> m = manager("late");
    // Asked for before the start, so that the other client can already be waiting for the name
    // when the pipe appears. The slave itself connects only after 1.5 s.
    const std::string name = "\\\\.\\pipe\\" + testsupport::utf8(m->makePipeName());
    // Another client tries the predictable name while the slave is slow.
    auto foreign = std::async(std::launch::async, [name] {
        // Widens the name byte by byte, which is right only while it is plain ASCII.
        std::u16string path(name.begin(), name.end());
        const auto until = Clock::now() + std::chrono::seconds(5);
        winapi::HANDLE pipe = winapi::INVALID_HANDLE_VALUE;
        // The pipe doesn't exist until start() creates it, so opening is retried every 10 ms for
        // up to 5 s.
        while (pipe == winapi::INVALID_HANDLE_VALUE && Clock::now() < until) {
            pipe = winapi::CreateFileW(path.c_str(), winapi::GENERIC_READ | winapi::GENERIC_WRITE, 0, nullptr,
                                       winapi::OPEN_EXISTING, 0, nullptr);
            if (pipe == winapi::INVALID_HANDLE_VALUE) {
                winapi::Sleep(10);
            }
        }
        if (pipe == winapi::INVALID_HANDLE_VALUE) {
            return std::string("never connected");
        }
        char byte = 0;
        winapi::DWORD done = 0;
        const bool read = winapi::ReadFile(pipe, &byte, 1, &done, nullptr);
        // Read before the handle is closed, because CloseHandle() may overwrite the last error.
        const winapi::DWORD error = winapi::GetLastError();
        winapi::CloseHandle(pipe);
        return read ? std::string("read something") : "refused " + std::to_string(error);
    });
    m->start();
    // get() waits for the other client. A broken pipe means that the manager dropped the
    // connection without sending it a single byte.
    EXPECT_EQ(foreign.get(), "refused " + std::to_string(winapi::ERROR_BROKEN_PIPE));
    // The connection is the slave's.
    CFunctionCallPacket call(2);
    m->sendPacket(&call);
    P<IDataPacket> answer = m->receivePacket();
    // 42 is the slave's answer to function 2, so the real slave got the connection after the other
    // client was turned away.
    EXPECT_EQ(orvo::checkedCast<CFunctionCallPacket>(answer.get())->getIntParameter("intresult"), 42);
    const std::uint32_t pid = m->getSlaveProcessId();
    m = nullptr;
    expectCleanedUp(pid);
}

TEST_F(SlaveManager, ALogThatCannotBeOpenedIsReportedWithItsPath)
{
    // An existing, empty file for the link to point at. The manager must neither read the log
    // through the link nor delete this file.
    const std::string target = dir.write("elsewhere.txt", "");
    ::setenv("VELMORA_FAKE_SLAVE_LINK", target.c_str(), 1);
    P<CProcessManager> m = manager("breaklink");
    m->start();
    const std::uint32_t pid = m->getSlaveProcessId();
    CFunctionCallPacket call(2);
    // The slave swaps its log for the link and leaves, so the manager finds the pipe broken and a
    // log that it must refuse to open. The path follows the message with no space between.
    EXPECT_EQ(slvError([&] {
                  m->sendPacket(&call);
                  m->receivePacket();
              }),
              "crash in slave, but errorfile could not be opened!" + logPath);
    ::unsetenv("VELMORA_FAKE_SLAVE_LINK");
    m = nullptr;
    EXPECT_TRUE(fs::exists(target));
    // remove() deletes the link and not its target. After that, the clean-up check can expect an
    // empty place as usual.
    fs::remove(logPath); // the link the slave left
    expectCleanedUp(pid);
}

TEST_F(SlaveManager, WithoutAStartNothingIsSent)
{
    P<CProcessManager> m = manager("serve");
    EXPECT_FALSE(m->isSlaveRunning());
    P<CBoxedGraphBuilder> builder = orvo::createObject<CBoxedGraphBuilder>(1, m);
    EXPECT_EQ(slvError([&] { builder->setOutputFileUri(m->getLogFileUri().get()); }),
              "Can't send packet, because there is no slave process running");
    builder->deleteOutputFiles(); // nothing to do
    // A program that is not there.
    P<CProcessManager> missing =
        orvo::createObject<CProcessManager>(fileUri(dir.file("none/wem_slv.exe")).get());
    std::string missingLog = pathOf(missing->getLogFileUri().get());
    // The folder "none" doesn't exist, so the launch itself fails. The code at the end of the
    // message is left out of the comparison.
    EXPECT_EQ(slvError([&] { missing->start(); }).rfind("Error while executing slave. Errorcode: ", 0), 0u);
    missing = nullptr;
    // A manager whose start failed must still remove its empty log.
    EXPECT_FALSE(fs::exists(missingLog));
    m = nullptr;
    builder = nullptr;
    // No slave was started, so only the log is checked.
    expectCleanedUp(0);
}

} // namespace
