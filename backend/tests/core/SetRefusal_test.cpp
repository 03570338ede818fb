#include "core/SetRefusal.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using tvq::SetRefusal;

// What a listener hears: the first warning or error of its own thread while it lives, cut to
// its bound on a character boundary; nothing of other threads, of information lines, or of an
// inner listener's time.
TEST(SetRefusal, KeepsTheFirstWarningOfItsOwnThread) {
    SetRefusal::noteLogged(Poco::Message::PRIO_WARNING, "nobody listens");
    SetRefusal heard;
    EXPECT_EQ(heard.reason(), "");
    SetRefusal::noteLogged(Poco::Message::PRIO_INFORMATION, "UDP-Generic sent 3 bytes");
    std::thread([] { SetRefusal::noteLogged(Poco::Message::PRIO_WARNING, "another thread"); }).join();
    EXPECT_EQ(heard.reason(), "");
    SetRefusal::noteLogged(Poco::Message::PRIO_WARNING, "UDP-Generic set: bad path '/light'");
    SetRefusal::noteLogged(Poco::Message::PRIO_ERROR, "a later line");
    EXPECT_EQ(heard.reason(), "UDP-Generic set: bad path '/light'");
}

TEST(SetRefusal, AnInnerListenerHearsItsOwnCallAndHandsBack) {
    SetRefusal outer;
    {
        SetRefusal inner;
        SetRefusal::noteLogged(Poco::Message::PRIO_ERROR, "inner reason");
        EXPECT_EQ(inner.reason(), "inner reason");
    }
    EXPECT_EQ(outer.reason(), "");
    SetRefusal::noteLogged(Poco::Message::PRIO_CRITICAL, "outer reason");
    EXPECT_EQ(outer.reason(), "outer reason");
}

TEST(SetRefusal, ALongReasonIsCutOnACharacterBoundary) {
    SetRefusal heard;
    std::string text(SetRefusal::kMaxBytes - 1, 'a');
    text += "\xC3\xA4 and more"; // "ä" across the bound
    SetRefusal::noteLogged(Poco::Message::PRIO_WARNING, text);
    EXPECT_EQ(heard.reason(), std::string(SetRefusal::kMaxBytes - 1, 'a'));
}
