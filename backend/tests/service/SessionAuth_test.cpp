// The password record, its file and the session set.

#include "service/sessions/SessionAuth.h"
#include "support/ReadFile.h"

#include <Poco/File.h>
#include <Poco/FileStream.h>
#include <Poco/StreamCopier.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace tvq {
namespace {

using test::readFile;

// Checks password records, the file that holds them and the set of login sessions through
// SessionAuth's static functions. A password goes through hashPassword into a record that
// setPassword writes; init reads the file back, and verifyPassword compares against what was
// loaded. This state belongs to the process and not to a fixture, so sessions and the loaded
// password carry over from one test to the next. Tests therefore call init for their own file,
// fill the session set themselves instead of counting on an empty one, and take back a callback
// they have set.
void writeFile(const std::string& path, const std::string& content) {
    Poco::FileOutputStream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

TEST(SessionAuthRecord, ParsesWellFormedAndRefusesMalformed) {
    // The first three dollars split the record and the rest belongs to the hash, so
    // "pbkdf2$5$s$h$with$dollars" gives the hash "h$with$dollars". The count is read as a leading
    // number: "12ab" gives 12 and " 7" gives 7, while 0, -3, "x1" and 99999999999, too large for
    // an int, are refused, as are an empty salt or hash and a space before the prefix.
    struct Case {
        std::string record;
        bool ok;
        int iterations;
        std::string salt, hash;
    } cases[] = {
        {"pbkdf2$200000$abc$def", true, 200000, "abc", "def"},
        {"pbkdf2$12ab$s$h", true, 12, "s", "h"},
        {"pbkdf2$5$s$h$with$dollars", true, 5, "s", "h$with$dollars"},
        {"pbkdf2$ 7$s$h", true, 7, "s", "h"},
        {"pbkdf2$0$s$h", false, 0, "", ""},
        {"pbkdf2$-3$s$h", false, 0, "", ""},
        {"pbkdf2$x1$s$h", false, 0, "", ""},
        {"pbkdf2$99999999999$s$h", false, 0, "", ""},
        {"pbkdf2$1$$h", false, 0, "", ""},
        {"pbkdf2$1$s$", false, 0, "", ""},
        {"pbkdf2$1$s", false, 0, "", ""},
        {"pbkdf2$", false, 0, "", ""},
        {" pbkdf2$1$s$h", false, 0, "", ""},
        {"sha1$1$s$h", false, 0, "", ""},
    };
    for (const auto& c : cases) {
        int it = 0;
        std::string salt, hash;
        EXPECT_EQ(SessionAuth::parseStoredHash(c.record, it, salt, hash), c.ok) << c.record;
        // The outputs are compared for accepted records only; what a refusal leaves in them is not
        // fixed here.
        if (c.ok) {
            EXPECT_EQ(it, c.iterations) << c.record;
            EXPECT_EQ(salt, c.salt) << c.record;
            EXPECT_EQ(hash, c.hash) << c.record;
        }
    }
}

TEST(SessionAuthRecord, HashIsPbkdf2HmacSha256OverTheSaltText) {
    // RFC 7914 / common PBKDF2-HMAC-SHA256 vectors.
    EXPECT_EQ(SessionAuth::hashPassword("password", "salt", 1),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    // The same input with more rounds shows that the count is honoured. The result is 32 bytes as
    // 64 lower-case hex digits.
    EXPECT_EQ(SessionAuth::hashPassword("password", "salt", 4096),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
}

TEST(SessionAuthRecord, RandomHexIsUuidWithoutDashes) {
    const std::string h = SessionAuth::randomHex();
    // A UUID's 36 characters less its 4 dashes. It is an ASSERT because the checks below index
    // into the string.
    ASSERT_EQ(h.size(), 32u);
    EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The groups are 8-4-4-4-12 digits long, so index 12 opens the third group, where the version
    // stands; 4 means random.
    EXPECT_EQ(h[12], '4');
    // Index 16 opens the fourth group; its top two bits are the variant, binary 10, which leaves
    // the digits 8, 9, a and b.
    EXPECT_NE(std::string("89ab").find(h[16]), std::string::npos);
}

class SessionAuthFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.createDirectories();
        path_ = dir_.path() + "/ui_password.dat";
    }
    Poco::TemporaryFile dir_{};
    std::string path_;
};

TEST_F(SessionAuthFileTest, SetPasswordWritesTheRecordAtomically) {
    SessionAuth::init(path_);
    EXPECT_FALSE(SessionAuth::passwordSet());
    // With no password set, the empty password must not count as a match.
    EXPECT_FALSE(SessionAuth::verifyPassword(""));

    ASSERT_TRUE(SessionAuth::setPassword("hunter2"));
    EXPECT_TRUE(SessionAuth::passwordSet());
    const std::string record = readFile(path_);
    // 6 for "pbkdf2", 6 for "200000", 32 for the salt, 64 for the hash and 3 dollars make 111, so
    // there is no room for a line end.
    ASSERT_EQ(record.size(), 111u);
    int it = 0;
    std::string salt, hash;
    ASSERT_TRUE(SessionAuth::parseStoredHash(record, it, salt, hash));
    EXPECT_EQ(it, 200000);
    EXPECT_EQ(salt.size(), 32u);
    // Hashing again with the salt from the file ties the stored hash to this password and to the
    // full count of rounds.
    EXPECT_EQ(hash, SessionAuth::hashPassword("hunter2", salt, 200000));
    EXPECT_FALSE(Poco::File(path_ + ".tmp").exists());

    EXPECT_TRUE(SessionAuth::verifyPassword("hunter2"));
    EXPECT_FALSE(SessionAuth::verifyPassword("hunter3"));
    EXPECT_FALSE(SessionAuth::verifyPassword(""));

    // Survives a restart.
    SessionAuth::init(path_);
    EXPECT_TRUE(SessionAuth::verifyPassword("hunter2"));

    // An empty password means none: the file is deleted instead of a record being written for it.
    ASSERT_TRUE(SessionAuth::setPassword(""));
    EXPECT_FALSE(SessionAuth::passwordSet());
    EXPECT_FALSE(Poco::File(path_).exists());
    EXPECT_TRUE(SessionAuth::setPassword(""));  // clearing twice is fine
}

TEST_F(SessionAuthFileTest, LoadsRecordsWrittenElsewhere) {
    const std::string salt = "somesalt";
    // 1000 rounds and a short salt that is not hex differ from what setPassword writes, so
    // verifying must take both from the record.
    const std::string record = "pbkdf2$1000$" + salt + "$" + SessionAuth::hashPassword("pw", salt, 1000);
    struct Case {
        std::string content;
        bool set;
    } cases[] = {{record, true},
                 {record + "\r\n \t", true},
                 {" " + record, false},
                 {"", false},
                 {"garbage", false}};
    for (const auto& c : cases) {
        writeFile(path_, c.content);
        // Accepted records come first, so each refused one also shows that init drops the password
        // loaded before it. Trailing white space is tolerated, leading is not.
        SessionAuth::init(path_);
        EXPECT_EQ(SessionAuth::passwordSet(), c.set) << c.content;
        EXPECT_EQ(SessionAuth::verifyPassword("pw"), c.set) << c.content;
    }
    // A malformed file stays untouched.
    EXPECT_EQ(readFile(path_), "garbage");
}

TEST_F(SessionAuthFileTest, UpperCaseStoredHashNeverMatches) {
    std::string hash = SessionAuth::hashPassword("pw", "s", 10);
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    for (char& ch : hash) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    writeFile(path_, "pbkdf2$10$s$" + hash);
    SessionAuth::init(path_);
    // The record is well formed, so a password counts as set, yet the hash is compared as exact
    // text and no input can match upper-case digits.
    EXPECT_TRUE(SessionAuth::passwordSet());
    EXPECT_FALSE(SessionAuth::verifyPassword("pw"));
}

TEST_F(SessionAuthFileTest, FailedWriteChangesNothing) {
    SessionAuth::init(path_);
    ASSERT_TRUE(SessionAuth::setPassword("old"));
    const std::string token = SessionAuth::createSession();
    ASSERT_FALSE(token.empty());

    // A directory where the temporary file should go makes the write fail.
    Poco::File(path_ + ".tmp").createDirectories();
    EXPECT_FALSE(SessionAuth::setPassword("new"));
    // The old password must stay in force in memory too, not only in the file.
    EXPECT_TRUE(SessionAuth::verifyPassword("old"));
    EXPECT_FALSE(SessionAuth::verifyPassword("new"));
    Poco::File(path_ + ".tmp").remove(true);
    // The session set outlives this test, so the session made above is ended here.
    SessionAuth::destroySession(token);
}

TEST_F(SessionAuthFileTest, WithoutInitNothingCanBeSet) {
    SessionAuth::init("");
    EXPECT_FALSE(SessionAuth::setPassword("x"));
    EXPECT_FALSE(SessionAuth::passwordSet());
}

TEST(SessionAuthSessions, TokensAreUniqueLiveAndCapped) {
    const std::string first = SessionAuth::createSession();
    ASSERT_EQ(first.size(), 64u);
    EXPECT_TRUE(SessionAuth::sessionLive(first));
    const std::string second = SessionAuth::createSession();
    EXPECT_NE(first, second);

    SessionAuth::destroySession(second);
    EXPECT_FALSE(SessionAuth::sessionLive(second));
    EXPECT_TRUE(SessionAuth::sessionLive(first));
    EXPECT_FALSE(SessionAuth::sessionLive(""));
    EXPECT_FALSE(SessionAuth::sessionLive("unknown"));

    // Filling the set past its cap drops the oldest session first.
    std::string last;
    // Each login names another client, so no client's share is reached and only the cap on the
    // whole set can end a session.
    for (std::size_t i = 0; i < SessionAuth::kMaxSessions; ++i)
        last = SessionAuth::createSession("client " + std::to_string(i));
    EXPECT_FALSE(SessionAuth::sessionLive(first));
    EXPECT_TRUE(SessionAuth::sessionLive(last));
}

// One client's logins end its own oldest sessions past its share; in a full set those of the
// client holding the most: no number of logins from one client, or from many clients of one
// password holder, ends another user's session.
TEST(SessionAuthSessions, OneClientsLoginsEndOnlyItsOwnSessions) {
    std::vector<std::string> users;
    for (int i = 0; i < 10; ++i) users.push_back(SessionAuth::createSession("user " + std::to_string(i)));
    std::vector<std::string> own;
    // Twice the share: the second half of the logins pushes out the first, the front one included.
    for (std::size_t i = 0; i < 2 * SessionAuth::kMaxSessionsPerClient; ++i)
        own.push_back(SessionAuth::createSession("one client"));
    EXPECT_FALSE(SessionAuth::sessionLive(own.front())) << "its own oldest ended";
    EXPECT_TRUE(SessionAuth::sessionLive(own.back()));
    // Deals the logins round 300 client names, 0 to 299 and then from 0 again. The ten users hold
    // one session each and must outlast them all.
    for (std::size_t i = 0; i < 2 * SessionAuth::kMaxSessions; ++i)
        SessionAuth::createSession("crowd " + std::to_string(i % 300));
    for (const std::string& user : users) EXPECT_TRUE(SessionAuth::sessionLive(user)) << "a user's session ended";
}

// Past a client's share the session ended for room is its least recently used one, never one
// its browser keeps using (a request after each login) or one with a live socket open, however
// many logins come from its address; the one ended is told why.
TEST(SessionAuthSessions, ASessionInUseOutlastsAnyNumberOfLoginsBesideIt) {
    const std::string office = "office behind one address";
    const std::string browser = SessionAuth::createSession(office);
    const std::string quiet = SessionAuth::createSession(office);  // logged in, then never used
    const std::string tab = SessionAuth::createSession(office);    // a live socket open, no requests
    // From here on nothing asks after this session until the loop is over, since sessionLive would
    // itself count as a use; the open socket alone has to keep it.
    SessionAuth::liveSocketOpened(tab);
    std::vector<std::string> script;
    for (std::size_t i = 0; i < 2 * SessionAuth::kMaxSessionsPerClient; ++i) {
        script.push_back(SessionAuth::createSession(office));
        // This check is also the browser's request: it makes the session the most recently used
        // one, without which the logins would soon push it out.
        ASSERT_TRUE(SessionAuth::sessionLive(browser)) << "ended after login " << i;
    }
    EXPECT_FALSE(SessionAuth::sessionLive(quiet)) << "logged in and never used: ended";
    EXPECT_EQ(SessionAuth::whyEnded(quiet), SessionAuth::kWhyTooManyLogins);
    EXPECT_TRUE(SessionAuth::sessionLive(tab)) << "a live socket keeps its session in use";
    EXPECT_TRUE(SessionAuth::sessionLive(script.back()));
    EXPECT_FALSE(SessionAuth::sessionLive(script.front())) << "the script's own oldest logins went";

    // Its socket closed, the tab's session is one of the least used again.
    SessionAuth::liveSocketClosed(tab);
    // One more share of logins is enough to reach the tab's session, while the browser's is used
    // at each step and stays.
    for (std::size_t i = 0; i < SessionAuth::kMaxSessionsPerClient; ++i) {
        SessionAuth::createSession(office);
        ASSERT_TRUE(SessionAuth::sessionLive(browser));
    }
    EXPECT_FALSE(SessionAuth::sessionLive(tab));
}

// In a full set the client holding the most gives up its least used session, not the busy one.
TEST(SessionAuthSessions, AFullSetEndsTheBusiestClientsLeastUsedSession) {
    const std::string used = SessionAuth::createSession("busiest client");
    const std::string unused = SessionAuth::createSession("busiest client");
    // Ten sessions for this client against one for each client that follows, so the full set takes
    // from this one.
    for (int i = 0; i < 8; ++i) SessionAuth::createSession("busiest client");
    EXPECT_TRUE(SessionAuth::sessionLive(used));
    for (std::size_t i = 0; i < SessionAuth::kMaxSessions; ++i) {
        SessionAuth::createSession("one of many " + std::to_string(i));
        // Asking after the session marks it as used, which keeps it ahead of the one that is never
        // asked after.
        ASSERT_TRUE(SessionAuth::sessionLive(used)) << i;
    }
    EXPECT_FALSE(SessionAuth::sessionLive(unused));
}

TEST_F(SessionAuthFileTest, EveryEndOfASessionIsTold) {
    SessionAuth::init(path_);
    std::vector<std::pair<std::string, std::string>> told;
    // The callback holds a reference to the local vector, so it has to be removed before the test
    // returns.
    SessionAuth::onSessionsEnded([&](const std::string& token, const std::string& why) { told.emplace_back(token, why); });
    const std::string a = SessionAuth::createSession();
    SessionAuth::destroySession(a);
    SessionAuth::destroySession(a);  // a second logout ends nothing
    // A password change is told once, with an empty token, and not under the token of any session.
    ASSERT_TRUE(SessionAuth::setPassword("x"));
    ASSERT_TRUE(SessionAuth::setPassword(""));
    // Clearing the password has just ended every session, so this one is the first in an empty
    // set. With kMaxSessions more the cap is passed by exactly one, and a single end is told.
    const std::string oldest = SessionAuth::createSession("first client");
    for (std::size_t i = 0; i < SessionAuth::kMaxSessions; ++i) SessionAuth::createSession("client " + std::to_string(i));
    SessionAuth::onSessionsEnded(nullptr);
    // Runs after the callback is gone: it empties the set for later tests without adding a fifth
    // entry.
    SessionAuth::setPassword("");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {a, "logged out"}, {"", "password changed"}, {"", "password cleared"}, {oldest, SessionAuth::kWhyTooManyLogins}};
    EXPECT_EQ(told, expected);
}

// A refused request is told why its session ended, with the words its end was told with; a
// token this run never made is one of a run before.
TEST_F(SessionAuthFileTest, WhyASessionEndedIsRemembered) {
    SessionAuth::init(path_);
    ASSERT_TRUE(SessionAuth::setPassword("x"));
    // Each session is ended before the next is made, so each token has a single reason to
    // remember.
    const std::string loggedOut = SessionAuth::createSession();
    SessionAuth::destroySession(loggedOut);
    const std::string changed = SessionAuth::createSession();
    ASSERT_TRUE(SessionAuth::setPassword("y"));
    const std::string cleared = SessionAuth::createSession();
    ASSERT_TRUE(SessionAuth::setPassword(""));
    const std::string crowded = SessionAuth::createSession();
    // No client is named, so these logins and the crowded session share one client, whose oldest
    // unused session goes first.
    for (std::size_t i = 0; i < SessionAuth::kMaxSessions; ++i) SessionAuth::createSession();
    // A password change is told without a token, yet each session it ended must still give that
    // reason. The 64 letters have a token's length but were never issued; an empty token has no
    // session behind it and gets no reason.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {loggedOut, "logged out"},
        {changed, "password changed"},
        {cleared, "password cleared"},
        {crowded, SessionAuth::kWhyTooManyLogins},
        {std::string(64, 'b'), "the service restarted"},
        {"", ""},
    };
    for (const auto& [token, why] : cases) EXPECT_EQ(SessionAuth::whyEnded(token), why) << token;
    SessionAuth::setPassword("");
}

}  // namespace
}  // namespace tvq
