// The system-voice slot on a real speech-dispatcher (the private instance that the test script starts,
// speaking into PulseAudio's null sink).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <libspeechd.h>
#include <map>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "qt/eventloop.h"
#include "runtime/cp1250.h"
#include "runtime/zemcommands.h"
#include "speech/dispatcherengine.h"
#include "speech/speaking.h"
#include "tests/support/fakecommands.h"

namespace {

class DispatcherTest : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SPEECHD_ADDRESS"))
            GTEST_SKIP() << "no private speech-dispatcher (run through tools/test.sh)";
        engine = std::make_unique<SpeechDispatcherEngine>(postToMainThread);
        ASSERT_TRUE(engine->waitConnected());
        speech = std::make_unique<SpeechOutput>(runtime, nullptr, engine.get());
        speech->setUsesapi5(true);
        speech->setEngineready(true);
    }
    QtEventPump pump;
    Runtime runtime{{.pump = &pump}};
    std::unique_ptr<SpeechDispatcherEngine> engine;
    std::unique_ptr<SpeechOutput> speech;
};

TEST_F(DispatcherTest, SpeakWaitsForTheEndOfTheText) {
    QElapsedTimer elapsed;
    elapsed.start();
    speech->speak(cp1250::fromUtf8("Karetní hra Kalvo šedesát, rozdávám."));
    EXPECT_FALSE(speech->sapi5speaking());
    EXPECT_GT(elapsed.elapsed(), 500); // the words take their time in real time
}

// Another program (a screen reader reading a page) keeps the service busy with a long text queued first:
// the program's texts wait their turn behind it and are spoken by the system voice, with no switch to the
// embedded voice and no failure said.
TEST_F(DispatcherTest, TextsQueuedBehindAnotherProgramsSpeechWaitTheirTurn) {
    char* error = nullptr;
    SPDConnection* other = spd_open2("other", "reader", nullptr, SPD_MODE_SINGLE, nullptr, 0, &error);
    ASSERT_NE(other, nullptr) << (error ? error : "");
    std::string page;
    for (int sentence = 0; sentence < 4; ++sentence)
        page += "This long sentence is read by another program, and the game's own texts wait behind it. ";
    ASSERT_GE(spd_say(other, SPD_MESSAGE, page.c_str()), 0);
    RecordingCommands program;
    speech->setProgram(&program);
    QElapsedTimer elapsed;
    elapsed.start();
    speech->speak("9");
    speech->speak("40");
    spd_close(other);
    EXPECT_EQ(program.systemVoiceFailures, 0);
    EXPECT_TRUE(speech->usesapi5());
    // A text ended only after the long one (the service may slip the first in before it starts): far past
    // the 1.65 s either may take to say by itself.
    EXPECT_GT(elapsed.elapsed(), 4000);
    EXPECT_FALSE(speech->sapi5speaking());
}

// The language the service was last told on the connection that sent the text, from the service's log
// (its lines read "  <fd>:DATA:|<what the client sent>"); empty when the text never arrived.
std::string languageOfText(const std::string& logPath, const std::string& text) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::ifstream log(logPath);
        std::map<std::string, std::string> languages; // by connection
        for (std::string line; std::getline(log, line);) {
            const size_t data = line.find(":DATA:|");
            if (data == std::string::npos) continue;
            const size_t start = line.find_last_of(' ', data) + 1;
            const std::string connection = line.substr(start, data - start);
            std::string sent = line.substr(data + 7);
            while (!sent.empty() && (sent.back() == '\r' || sent.back() == '\n'))
                sent.pop_back();
            if (sent.rfind("SET SELF LANGUAGE ", 0) == 0) languages[connection] = sent.substr(18);
            if (sent.find(text) != std::string::npos) return languages[connection];
        }
        QTest::qWait(100);
    }
    return {};
}

TEST_F(DispatcherTest, TheServiceHearsCzechForTheGameAndTheInterfaceLanguageForTheShell) {
    const char* log = std::getenv("KALVO_SPEECHD_LOG");
    if (!log) GTEST_SKIP() << "no log of the private speech-dispatcher";
    // Other tests speak on the same service at the same time: the texts carry this run's own mark.
    const std::string mark = std::to_string(::getpid());
    speech->setInterfaceLanguage("en");
    speech->speak(cp1250::fromUtf8("Rozdávám " + mark));
    speech->speakinterface("Sounds settings " + mark);
    for (int i = 0; i < 100 && speech->sapi5speaking(); ++i)
        QTest::qWait(50);
    speech->speak(cp1250::fromUtf8("Začínáš " + mark));
    EXPECT_EQ(languageOfText(log, "Rozdávám " + mark), "cs");
    EXPECT_EQ(languageOfText(log, "Sounds settings " + mark), "en");
    EXPECT_EQ(languageOfText(log, "Začínáš " + mark), "cs");
}

TEST_F(DispatcherTest, StopspeechEndsALongTextAtOnce) {
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "Tohle je velmi dlouhý text, který by trval mnoho sekund. ";
    QTimer::singleShot(400, [this] { speech->stopspeech(); });
    QElapsedTimer elapsed;
    elapsed.start();
    speech->speak(cp1250::fromUtf8(text));
    EXPECT_LT(elapsed.elapsed(), 2000);
    EXPECT_FALSE(speech->sapi5speaking());
    // The next text is spoken and waited for as usual.
    elapsed.restart();
    speech->speak("ahoj");
    EXPECT_GT(elapsed.elapsed(), 100);
}

TEST_F(DispatcherTest, TheEchoGoesAsMarkupWithoutWaiting) {
    EchoTable echoes;
    echoes[0] = {'a', "a"};
    speech->setEchotable(&echoes);
    QElapsedTimer elapsed;
    elapsed.start();
    speech->speakchar("a");
    EXPECT_LT(elapsed.elapsed(), 100);
    speech->stopspeech();
}

} // namespace

namespace {

// A speech service that accepts a connection and never answers, as a wedged server does.
class SilentService {
public:
    SilentService() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kalvo-silent-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        path_ = folder_ / "speechd.sock";
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 4); // the kernel accepts on its behalf; nothing ever reads or replies
    }
    ~SilentService() {
        ::close(fd_);
        std::filesystem::remove_all(folder_);
    }
    std::string address() const { return "unix_socket:" + path_.string(); }

private:
    std::filesystem::path folder_, path_;
    int fd_ = -1;
};

// A speech-dispatcher of the test's own (the one of the test script serves the other tests), started and
// ended again; its log at the level that records every text.
class OwnService {
public:
    OwnService() {
        folder_ = std::filesystem::temp_directory_path() / ("kalvo-speechd-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::copy("/etc/speech-dispatcher", folder_ / "conf",
                              std::filesystem::copy_options::recursive);
    }
    ~OwnService() {
        stop();
        std::filesystem::remove_all(folder_);
    }
    std::string address() const { return "unix_socket:" + (folder_ / "sock").string(); }
    // Starts it, its log in the folder named; true once it takes connections.
    bool start(const std::string& logs) {
        std::filesystem::create_directories(folder_ / logs);
        const std::string command = "speech-dispatcher -d -t 0 -l 5 -c unix_socket -S " +
                                    (folder_ / "sock").string() + " -C " + (folder_ / "conf").string() +
                                    " -P " + (folder_ / "pid").string() + " -L " + (folder_ / logs).string() +
                                    " 2>/dev/null";
        if (std::system(command.c_str()) != 0) return false;
        for (int i = 0; i < 500 && !std::filesystem::exists(folder_ / "sock"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::filesystem::exists(folder_ / "sock");
    }
    // Ends it and waits until it has gone, its socket with it.
    void stop() {
        std::ifstream pidFile(folder_ / "pid");
        pid_t pid = 0;
        if (!(pidFile >> pid) || pid <= 0) return;
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 500 && ::kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::filesystem::remove(folder_ / "pid");
        std::filesystem::remove(folder_ / "sock");
    }
    std::string logPath(const std::string& logs) const {
        return (folder_ / logs / "speech-dispatcher.log").string();
    }

private:
    std::filesystem::path folder_;
};

// The service restarted (an update, a crash): the next text goes to the new one, in the language set
// before, with no fall back to the embedded voice.
TEST(RestartedSpeechService, TheNextTextReachesTheNewService) {
    if (!std::getenv("SPEECHD_ADDRESS"))
        GTEST_SKIP() << "no private speech-dispatcher (run through tools/test.sh)";
    OwnService service;
    ASSERT_TRUE(service.start("first"));
    const std::string saved = std::getenv("SPEECHD_ADDRESS");
    ::setenv("SPEECHD_ADDRESS", service.address().c_str(), 1);
    QtEventPump pump;
    Runtime runtime{{.pump = &pump}};
    RecordingCommands program;
    {
        SpeechDispatcherEngine engine(postToMainThread);
        ASSERT_TRUE(engine.waitConnected());
        SpeechOutput speech(runtime, nullptr, &engine);
        speech.setProgram(&program);
        speech.setUsesapi5(true);
        speech.setEngineready(true);
        speech.setGameLanguage("sk");
        speech.speak("prvy");
        service.stop();
        ASSERT_TRUE(service.start("second"));
        speech.speak("druhy");
        EXPECT_FALSE(speech.sapi5speaking());
        EXPECT_EQ(program.systemVoiceFailures, 0);
    }
    ::setenv("SPEECHD_ADDRESS", saved.c_str(), 1);
    EXPECT_EQ(languageOfText(service.logPath("second"), "druhy"), "sk");
}

TEST(SilentSpeechService, NeitherAWaitNorTheEndOfTheEngineHangs) {
    SilentService service;
    const std::string saved = std::getenv("SPEECHD_ADDRESS") ? std::getenv("SPEECHD_ADDRESS") : "";
    ::setenv("SPEECHD_ADDRESS", service.address().c_str(), 1);
    QtEventPump pump;
    Runtime runtime{{.pump = &pump}};
    RecordingCommands program;
    QElapsedTimer elapsed;
    elapsed.start();
    {
        SpeechDispatcherEngine engine(postToMainThread, std::chrono::milliseconds(300));
        SpeechOutput speech(runtime, nullptr, &engine);
        speech.setProgram(&program);
        speech.setUsesapi5(true);
        speech.setEngineready(true);
        speech.speak("ahoj"); // before the time is up: queued, and waited for at most its length
        EXPECT_FALSE(engine.waitConnected());
        EXPECT_TRUE(engine.failed());
        // A failed service is not waited for; each text that meets it goes to the program, which says it
        // once and speaks with the embedded voice.
        speech.speak("ahoj");
        EXPECT_EQ(program.systemVoiceFailures, 2);
    }
    EXPECT_LT(elapsed.elapsed(), 4000);
    if (saved.empty())
        ::unsetenv("SPEECHD_ADDRESS");
    else
        ::setenv("SPEECHD_ADDRESS", saved.c_str(), 1);
}

} // namespace
