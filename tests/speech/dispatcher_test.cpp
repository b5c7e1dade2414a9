// The system-voice slot on a real speech-dispatcher (the private instance that the test script starts,
// speaking into PulseAudio's null sink).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

#include "runtime/cp1250.h"
#include "runtime/qteventpump.h"
#include "runtime/zemcommands.h"
#include "speech/dispatcherengine.h"
#include "speech/speaking.h"

namespace {

class DispatcherTest : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SPEECHD_ADDRESS"))
            GTEST_SKIP() << "no private speech-dispatcher (run through tools/test.sh)";
        engine = std::make_unique<SpeechDispatcherEngine>(postToMainThread);
        ASSERT_TRUE(engine->waitConnected());
        speech = std::make_unique<SpeechOutput>(runtime, nullptr, engine.get());
        speech->usesapi5 = true;
        speech->engineready = true;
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
    EXPECT_FALSE(speech->sapi5speaking);
    EXPECT_GT(elapsed.elapsed(), 500); // the words take their time in real time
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
    EXPECT_FALSE(speech->sapi5speaking);
    // The next text is spoken and waited for as usual.
    elapsed.restart();
    speech->speak("ahoj");
    EXPECT_GT(elapsed.elapsed(), 100);
}

TEST_F(DispatcherTest, TheEchoGoesAsMarkupWithoutWaiting) {
    EchoTable echoes;
    echoes[0] = {'a', "a"};
    speech->echotable = &echoes;
    QElapsedTimer elapsed;
    elapsed.start();
    speech->speakchar("a");
    EXPECT_LT(elapsed.elapsed(), 100);
    speech->stopspeech();
}

} // namespace
