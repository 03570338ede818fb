/*
 * Maps a set path and its value to an HTTP request and checks method, path, body and result.
 * runHttpSet strips the prefix, takes an optional method word, puts the value in place of @value
 * or sends it as the body, and hands the request to a callback. The callback here records it in a
 * Sent and reports a chosen status, so no network is involved. Refused and empty values must not
 * reach the callback, and the log has to give the reason. The helpers for cleaning paths and
 * replacing placeholders are also tested directly.
 */
#include "nodes/common/HttpRequestPath.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace tvq::nodes;
using tvq::test::LogCapture;

namespace {

struct Sent {
    bool called = false;
    std::string method, path, body;
};

struct Case {
    const char* setPath;
    const char* value;
    // Kept apart from result because an empty @value sends nothing and still counts as success.
    bool expectSent;
    const char* method;
    const char* path;
    const char* body;
    bool result;
};

// Runs one set with a callback that records the request in sent. The callback itself returns true,
// so a false result comes either from a refusal before the call or from the status.
bool runSet(LogCapture& log, const std::string& setPath, const std::string& value, Sent& sent, int32_t status = 200) {
    return runHttpSet(setPath, value, "/HTTP-REST", "HTTP-REST", log.logger(),
                      [&](const std::string& m, const std::string& p, const std::string& b, int32_t& s) {
                          sent = {true, m, p, b};
                          s = status;
                          return true;
                      });
}

} // namespace

TEST(HttpRequestPath, SetPathsBecomeRequests) {
    // A method word counts in any case but only as a whole segment: gEt gives GET, while GETX
    // stays in the path and the method is POST. A value that fills a placeholder leaves the body
    // empty. Inside a path it is escaped as one segment, so "a b/c" becomes a%20b%2Fc and cannot
    // add a level. A lone @value is the whole path and keeps its slashes, query and spaces. Dot
    // segments are refused in the path, but "." is plain data in a query.
    const Case cases[] = {
        {"/HTTP-REST/api/cue", "42", true, "POST", "/api/cue", "42", true},
        {"/HTTP-REST/get/api/state", "x", true, "GET", "/api/state", "x", true},
        {"/HTTP-REST/DELETE/items/@value", "a b/c", true, "DELETE", "/items/a%20b%2Fc", "", true},
        {"/HTTP-REST/PUT/s?q=@value&x=1", "k=v", true, "PUT", "/s?q=k%3Dv&x=1", "", true},
        {"/HTTP-REST/@value", "run?x=1 2", true, "POST", "/run?x=1 2", "", true},
        {"/HTTP-REST/items/@value", "..", false, "", "", "", false},
        {"/HTTP-REST/items/@value", "", false, "", "", "", true},
        {"/HTTP-REST/@value", "", false, "", "", "", true},
        {"/HTTP-REST", "x", false, "", "", "", false},
        {"/http-rest/x", "x", false, "", "", "", false},
        {"/HTTP-REST/", "v", true, "POST", "/", "v", true},
        {"/HTTP-REST/Get", "v", true, "GET", "/", "v", true},
        {"/HTTP-REST/gEt/", "v", true, "GET", "/", "v", true},
        {"/HTTP-REST/GET", "v", true, "GET", "/", "v", true},
        {"/HTTP-REST/PATCH/x", "v", true, "POST", "/PATCH/x", "v", true},
        {"/HTTP-REST/GETX/a", "v", true, "POST", "/GETX/a", "v", true},
        {"/HTTP-RESTabc", "v", true, "POST", "/abc", "v", true},
        {"/HTTP-REST/put/a/b", "v", true, "PUT", "/a/b", "v", true},
        {"/HTTP-REST/a/x@value", "v", true, "POST", "/a/x@value", "v", true},
        {"/HTTP-REST/a#@value", "v", true, "POST", "/a#@value", "v", true},
        {"/HTTP-REST/a/@value/b?@value", "x y", true, "POST", "/a/x%20y/b?x%20y", "", true},
        {"/HTTP-REST/s?q=@value", ".", true, "POST", "/s?q=.", "", true},
        {"/HTTP-REST/s/@value", ".", false, "", "", "", false},
        {"/HTTP-REST/s?@value=1", "n", true, "POST", "/s?n=1", "", true},
        {"/HTTP-REST/s?a&&@value&", "z", true, "POST", "/s?a&&z&", "", true},
        {"/HTTP-REST/s/@value", "\xC3\xA9", true, "POST", "/s/%C3%A9", "", true},
        {"/HTTP-REST/s/@value", "%", true, "POST", "/s/%25", "", true},
        {"/HTTP-REST/s/@value", "a-z_.~!'()*", true, "POST", "/s/a-z_.~!'()*", "", true},
        {"/HTTP-REST/s/@value", "a\nb", false, "", "", "", false},
        // The lone form takes the whole path but may not navigate either.
        {"/HTTP-REST/@value", "../admin", false, "", "", "", false},
        {"/HTTP-REST/@value", "/a/./b", false, "", "", "", false},
        {"/HTTP-REST/@value", "/a/b/..", false, "", "", "", false},
        {"/HTTP-REST/@value", "/a/..b?x=..", true, "POST", "/a/..b?x=..", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setPath) + " <- " + c.value);
        LogCapture log;
        Sent sent;
        EXPECT_EQ(runSet(log, c.setPath, c.value, sent), c.result);
        EXPECT_EQ(sent.called, c.expectSent);
        // Without a request there is nothing to compare; the table leaves those columns empty.
        if (c.expectSent) {
            EXPECT_EQ(sent.method, c.method);
            EXPECT_EQ(sent.path, c.path);
            EXPECT_EQ(sent.body, c.body);
        }
    }
}

TEST(HttpRequestPath, MessagesNameTheReason) {
    LogCapture log;
    Sent sent;
    EXPECT_FALSE(runSet(log, "/HTTP-REST/s/@value", "a\nb", sent));
    // Positions count from 0, so the line feed in "a\nb" is at 1. The log shows it as the text
    // \x0A, which keeps the message on one line.
    EXPECT_TRUE(log.contains("HTTP-REST POST refused: control character 0x0A at position 1 (@value 'a\\x0Ab')"));
    EXPECT_FALSE(runSet(log, "/HTTP-REST/DELETE/s/@value", "..", sent));
    EXPECT_TRUE(log.contains(
        "HTTP-REST DELETE refused: a dot segment ('.' or '..') is navigation, not a name (@value '..')"));
    EXPECT_TRUE(runSet(log, "/HTTP-REST/s/@value", "", sent));
    // An empty value is logged as information, not as a refusal, in line with its true result.
    EXPECT_EQ(log.count("HTTP-REST @value: leerer Wert — keine Anfrage", Poco::Message::PRIO_INFORMATION), 1u);
    EXPECT_FALSE(runSet(log, "/HTTP-REST", "", sent));
    EXPECT_TRUE(log.contains("HTTP-REST set: bad path '/HTTP-REST'"));
    EXPECT_TRUE(runSet(log, "/HTTP-REST/get/a b", "", sent));
    // The log shows the path as the callback got it, with the space not yet escaped.
    EXPECT_TRUE(log.contains("HTTP-REST GET /a b → 200"));
}

TEST(HttpRequestPath, StatusDecidesTheResult) {
    // Success runs from 200 to 399, so redirects count; 199 and 404 lie outside it.
    const std::pair<int32_t, bool> cases[] = {{200, true}, {204, true}, {302, true}, {399, true},
                                              {199, false}, {404, false}, {500, false}};
    for (const auto& [status, expected] : cases) {
        LogCapture log;
        Sent sent;
        EXPECT_EQ(runSet(log, "/HTTP-REST/x", "v", sent, status), expected) << status;
    }
}

TEST(HttpRequestPath, SanitizeKeepsEscapesAndRefusesControlBytes) {
    std::string out, error;
    // The space becomes %20, but %41 stays as it is: escaping its percent sign again would change
    // the request. The fragment is kept.
    ASSERT_TRUE(sanitizeRequestPath("/run?x=1 2&y=%41#f", out, error));
    EXPECT_EQ(out, "/run?x=1%202&y=%41#f");
    ASSERT_TRUE(sanitizeRequestPath("", out, error));
    EXPECT_EQ(out, "/");
    EXPECT_FALSE(sanitizeRequestPath("/a\x7F", out, error));
    EXPECT_EQ(error, "control character 0x7F at position 2");
}

TEST(HttpRequestPath, WalkersCountWholeUnitsOnly) {
    std::size_t n = 0;
    // A path unit is the text between slashes. Two of them equal @value here, the empty one
    // between them stays, and the query is left to the other function.
    EXPECT_EQ(replacePathPlaceholders("/@value//@value?@value", "X", &n), "/X//X?@value");
    EXPECT_EQ(n, 2u);
    // Names and values of the query are separate units, so @value=@value counts twice. @valuex is
    // longer than the placeholder, and the fragment is not searched.
    EXPECT_EQ(replaceQueryPlaceholders("/p?@value=@value&a=@valuex#@value", "Y", &n), "/p?Y=Y&a=@valuex#@value");
    EXPECT_EQ(n, 2u);
    // A question mark after # belongs to the fragment, so there is no query. The count drops from
    // 2 to 0: it is set by the call, not added to.
    EXPECT_EQ(replaceQueryPlaceholders("/p#?@value", "Y", &n), "/p#?@value");
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(pathPartEnd("/a#b?c"), 2u);
}
