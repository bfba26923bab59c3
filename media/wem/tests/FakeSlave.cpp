// A slave for the process manager's tests: it speaks the protocol without
// building anything. VELMORA_FAKE_SLAVE picks what it does:
//   serve    answers every call; a run sends each callback kind once
//   endless  as serve, but a run sends positions until it is ended
//   break    writes a line to its log at the first call and leaves
//   breaklink  at the first call puts a link to VELMORA_FAKE_SLAVE_LINK in
//            place of its log and leaves
//   garbage  answers the first call with an invalid function id
//   noack    answers function 5 with a function call
//   late     connects after 1.5 s, then serves
//   never    never connects
// VELMORA_FAKE_SLAVE_TRANSCRIPT names a file that gets the arguments and every
// call received.

#include "vantel/juxstatus/StatusImages.h"
#include "wem/slv/SlaveConnection.h"

#include "orvo/IString.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using namespace wem::slv;

std::string text(const orvo::String& value)
{
    orvo::String converted = value.toUTF8();
    return std::string(static_cast<const char*>(converted->getData()), std::size_t(converted->getDataSize()));
}

std::string environment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

CFunctionCallPacket result(std::int32_t value)
{
    CFunctionCallPacket call(1);
    call.setParameter("intresult", value);
    return call;
}

CFunctionCallPacket callback(std::int32_t id, std::int32_t listener)
{
    CFunctionCallPacket call(id);
    call.setParameter("encoderlistenerid", listener);
    return call;
}

// True when the run went to its end, false after an abort.
bool run(CSlaveConnection& connection, bool endless)
{
    connection.callForAck(CFunctionCallPacket(10));
    if (endless) {
        for (int i = 0;; ++i) {
            CFunctionCallPacket position = callback(11, 0);
            position.setParameter("timestamp", std::to_string(i * 0.04).c_str());
            connection.callForAck(position);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    CFunctionCallPacket first = callback(11, 0);
    first.setParameter("timestamp", "0.04");
    connection.callForAck(first);
    CFunctionCallPacket second = callback(11, 1);
    second.setParameter("timestamp", "1.5");
    connection.callForAck(second);
    CFunctionCallPacket stray = callback(11, 7); // no such listener
    stray.setParameter("timestamp", "9");
    connection.callForAck(stray);

    CFunctionCallPacket picture = callback(13, 0);
    picture.setParameter("imagetype", "IRGBImage");
    connection.send(picture);
    const std::uint8_t pixels[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                   13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    vantel::juxstatus::CRGBImage image(3, 2, pixels, 12);
    image.write(connection.output());
    if (text(connection.receive()->getTypeName()) != "CAckPacket") {
        return false;
    }
    CFunctionCallPacket unknownPicture = callback(13, 0);
    unknownPicture.setParameter("imagetype", "ISomethingElse");
    connection.callForAck(unknownPicture);

    CStringPacket aside; // not a call: passed over
    aside.setValue("aside");
    connection.send(aside);

    orvo::P<CFunctionCallPacket> answer = connection.callForResult(callback(12, 1));
    if (answer->getIntParameter("intresult") == 1) {
        return false; // aborted: nothing more is said about this run
    }
    connection.send(result(1));
    return true;
}

int serve(CSlaveConnection& connection, const std::string& mode, const SlaveArguments& arguments)
{
    std::string transcriptPath = environment("VELMORA_FAKE_SLAVE_TRANSCRIPT", "");
    for (bool first = true;; first = false) {
        orvo::P<IDataPacket> packet;
        try {
            packet = connection.receive();
        } catch (const orvo::CException&) {
            return 0; // the program closed the pipe
        }
        auto* call = orvo::dynamicCast<CFunctionCallPacket>(packet.get());
        if (!call) {
            continue;
        }
        if (!transcriptPath.empty()) {
            std::ofstream(transcriptPath, std::ios::app) << text(call->toString()) << "\n";
        }
        if (mode == "breaklink" && first) {
            ::unlink(arguments.logPath.c_str());
            if (::symlink(environment("VELMORA_FAKE_SLAVE_LINK", "").c_str(), arguments.logPath.c_str()) !=
                0) {
                return 5;
            }
            return 3;
        }
        if (mode == "break" && first) {
            writeSlaveLog(arguments.logPath, "the slave broke down at the first call\n");
            return 3;
        }
        if (mode == "garbage") {
            writeInt(connection.output(), 19);
            connection.output()->write("CFunctionCallPacket", 19);
            writeInt(connection.output(), 14);
            std::this_thread::sleep_for(std::chrono::seconds(30));
            return 4;
        }
        switch (call->getFunctionId()) {
        case 2:
        case 3:
        case 4:
            connection.send(result(40 + call->getFunctionId()));
            break;
        case 5:
            if (mode == "noack") {
                connection.send(result(0));
            } else {
                connection.sendAck();
            }
            break;
        case 7:
            connection.sendAck();
            break;
        case 8:
            connection.send(result(77));
            break;
        case 9:
            run(connection, mode == "endless");
            break;
        default:
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    SlaveArguments arguments;
    std::string error;
    if (!parseSlaveArguments(argc, argv, arguments, error)) {
        std::fprintf(stderr, "fake slave: %s\n", error.c_str());
        return 2;
    }
    std::string mode = environment("VELMORA_FAKE_SLAVE", "serve");
    std::string transcriptPath = environment("VELMORA_FAKE_SLAVE_TRANSCRIPT", "");
    if (!transcriptPath.empty()) {
        std::ofstream(transcriptPath, std::ios::app)
            << "arguments: " << argv[1] << "|" << argv[2] << "|" << argv[3] << "\n";
    }
    if (mode == "never") {
        std::this_thread::sleep_for(std::chrono::seconds(120));
        return 0;
    }
    if (mode == "late") {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    try {
        CSlaveConnection connection;
        connection.connect(arguments, 10000);
        return serve(connection, mode, arguments);
    } catch (const orvo::CException& e) {
        std::fprintf(stderr, "fake slave: %s\n", e.what());
        return 1;
    }
}
