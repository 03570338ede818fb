// The compiled-in web app as the HTTP server serves it: every embedded file with its content
// type and cache policy, client-side routes answered with the start page, and 404 for paths
// that name a file that is not there.
#include "service/EmbeddedAssets.h"

#include <gtest/gtest.h>

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/StreamCopier.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>

#ifdef TVQ_HAVE_WEBASSETS

namespace tvq::embedded {
// Declared by hand so that the path rule can be tested without a server. Name, namespace and
// parameter must match the definition, or the test does not link.
bool hasFileExtension(const std::string& path);
}

namespace {

class NotFound : public Poco::Net::HTTPRequestHandler {
public:
    void handleRequest(Poco::Net::HTTPServerRequest&, Poco::Net::HTTPServerResponse& res) override {
        // Status and type have to be set before send(), which writes the header out and returns
        // the stream for the body.
        res.setStatus(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
        res.setContentType("text/plain; charset=utf-8");
        res.send() << "404 Not Found";
    }
};

// Serves only the embedded lookup, the way the HTTP front falls back to it.
class AssetFactory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    // The server deletes the handler after the request, so each call has to hand over an object of
    // its own. The URI is passed on with its query, which leaves it to the lookup to drop that
    // part; null means no embedded answer and becomes a 404.
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest& req) override {
        if (auto* h = tvq::embedded::handlerFor(req.getURI())) return h;
        return new NotFound;
    }
};

// Holds copies of what the tests check, since the response stream ends with its session. The
// length stays -1 when the header is absent, and the body stays empty for HEAD.
struct Reply {
    int status = 0;
    std::string contentType;
    std::string cacheControl;
    std::string body;
    bool hasLength = false;
    long long length = -1;
    bool chunked = false;
};

class EmbeddedAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port. The socket is bound and listening once
        // constructed, so the port can be read before the server starts.
        Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
        port_ = socket.address().port();
        // Reference counted: the server takes over this first reference, so nothing here deletes
        // it.
        auto* params = new Poco::Net::HTTPServerParams;
        params->setMaxThreads(4);
        server_ = std::make_unique<Poco::Net::HTTPServer>(new AssetFactory, socket, params);
        server_->start();
    }
    // With true, connections still open are shut down instead of being waited for.
    void TearDown() override { server_->stopAll(true); }

    Reply get(const std::string& uri, const std::string& method = "GET") {
        Poco::Net::HTTPClientSession session("127.0.0.1", port_);
        Poco::Net::HTTPRequest req(method, uri, Poco::Net::HTTPMessage::HTTP_1_1);
        session.sendRequest(req);
        Poco::Net::HTTPResponse res;
        std::istream& in = session.receiveResponse(res);
        Reply r;
        r.status = res.getStatus();
        r.contentType = res.getContentType();
        r.cacheControl = res.get("Cache-Control", "");
        r.hasLength = res.hasContentLength();
        r.length = r.hasLength ? res.getContentLength64() : -1;
        r.chunked = res.getChunkedTransferEncoding();
        // A reply to HEAD may announce a length but carries no body, so there is nothing to read.
        if (method != "HEAD") {
            std::ostringstream body;
            Poco::StreamCopier::copyStream(in, body);
            r.body = body.str();
        }
        return r;
    }

    // The hashed names change with every build of the app: read them from the start page.
    std::string assetFromStartPage(const std::string& pattern) {
        // Kept in a named variable because the match holds iterators into it; the result is copied
        // out before the page goes. The pattern's first group is returned, and no match gives an
        // empty string, which callers must check.
        const std::string page = get("/").body;
        std::smatch m;
        if (!std::regex_search(page, m, std::regex(pattern))) return {};
        return m[1].str();
    }

    unsigned short port_ = 0;
    std::unique_ptr<Poco::Net::HTTPServer> server_;
};

// The page names the hashed files of its build, so a browser must revalidate it or it could go on
// asking for files of an older build. The length must equal the bytes received, and the reply must
// not be chunked.
void expectStartPage(const Reply& r, const std::string& uri) {
    SCOPED_TRACE(uri);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(r.cacheControl, "no-cache");
    EXPECT_NE(r.body.find("<div id=\"app\"></div>"), std::string::npos);
    EXPECT_NE(r.body.find("lang=\"de\""), std::string::npos);
    EXPECT_TRUE(r.hasLength);
    EXPECT_FALSE(r.chunked);
    EXPECT_EQ(r.length, static_cast<long long>(r.body.size()));
}

TEST_F(EmbeddedAssetsTest, StartPageAndClientRoutesGetTheStartPage) {
    // The routes cover the ways a path can name no file: "/a.b/c" has its dot in an earlier
    // segment, "/manual/" and "/x/" end in an empty one, and "/points?x=1" is judged without its
    // query.
    for (const char* uri : {"/", "/index.html", "/settings", "/nodes/abc", "/a.b/c", "/manual/", "/points?x=1", "/x/"})
        expectStartPage(get(uri), uri);
    // Every method is answered alike.
    expectStartPage(get("/", "POST"), "POST /");
}

TEST_F(EmbeddedAssetsTest, HashedAssetsAreImmutableAndIgnoreTheQuery) {
    // The backslash before the last quote keeps the parenthesis and quote from ending the raw
    // string early; to the regex it is still a plain quote. The group leaves out "./", so the
    // callers put "/" in front.
    const std::string js = assetFromStartPage(R"(src="\./(assets/index-[A-Za-z0-9_-]+\.js)\")");
    const std::string css = assetFromStartPage(R"(href="\./(assets/index-[A-Za-z0-9_-]+\.css)\")");
    ASSERT_FALSE(js.empty());
    ASSERT_FALSE(css.empty());
    struct Case {
        std::string uri, type;
    };
    for (const Case& c : {Case{"/" + js + "?v=1", "application/javascript; charset=utf-8"},
                          Case{"/" + css, "text/css; charset=utf-8"}}) {
        SCOPED_TRACE(c.uri);
        const Reply r = get(c.uri);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, c.type);
        // 31536000 seconds are 365 days. Caching that long without asking again works only because
        // a new build brings new names.
        EXPECT_EQ(r.cacheControl, "public, max-age=31536000, immutable");
        EXPECT_GT(r.body.size(), 1000u);
        EXPECT_EQ(r.length, static_cast<long long>(r.body.size()));
    }
    // The stylesheet names its two fonts; both are served as immutable WOFF2.
    const std::string sheet = get("/" + css).body;
    // The iterator keeps a pointer to the regex and iterators into the sheet, so both need to be
    // named objects that outlive the loop.
    std::regex fontRe(R"((inter-latin-wght-(normal|italic)-[A-Za-z0-9_-]+\.woff2))");
    int fonts = 0;
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), fontRe); it != std::sregex_iterator(); ++it) {
        const Reply r = get("/assets/" + (*it)[1].str());
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, "font/woff2");
        EXPECT_EQ(r.cacheControl, "public, max-age=31536000, immutable");
        // The signature at the start of a WOFF2 file, which shows that the binary content arrives
        // from its first byte.
        EXPECT_EQ(r.body.substr(0, 4), "wOF2");
        ++fonts;
    }
    // Counts mentions, not distinct names: a sheet that named one font twice would fail here too.
    EXPECT_EQ(fonts, 2);
}

TEST_F(EmbeddedAssetsTest, ImagesAndManualsAreRevalidated) {
    // These names carry no hash, so their content can change under the same URL and the browser
    // has to ask again each time.
    for (const char* uri : {"/favicon.svg", "/norvelcom.svg", "/kestrabond.svg"}) {
        SCOPED_TRACE(uri);
        const Reply r = get(uri);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, "image/svg+xml");
        EXPECT_EQ(r.cacheControl, "no-cache");
        EXPECT_NE(r.body.find("<svg"), std::string::npos);
    }
    for (const char* lang : {"de", "en", "es", "fr", "it", "nl", "pt"}) {
        const std::string uri = std::string("/manual/user_manual_") + lang + ".html";
        SCOPED_TRACE(uri);
        const Reply r = get(uri);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, "text/html; charset=utf-8");
        EXPECT_EQ(r.cacheControl, "no-cache");
        // Each manual must declare its own language, so two manuals swapped under each other's
        // names would fail.
        EXPECT_NE(r.body.find(std::string("<html lang=\"") + lang + "\""), std::string::npos);
    }
}

TEST_F(EmbeddedAssetsTest, MissingFilesAreNotFound) {
    // Here the last segment has a dot, so a miss must not fall back to the start page, or a
    // missing script would be answered with HTML and status 200. "/Index.html" shows that case
    // counts, and "/a/b.c?x=1" that the query does not hide the extension.
    for (const char* uri : {"/favicon.ico", "/assets/other.js", "/Index.html", "/manual/user_manual_xx.html", "/a/b.c?x=1"}) {
        SCOPED_TRACE(uri);
        EXPECT_EQ(tvq::embedded::handlerFor(uri), nullptr);
        EXPECT_EQ(get(uri).status, 404);
    }
}

TEST_F(EmbeddedAssetsTest, HeadGetsTheHeadersOnly) {
    const Reply r = get("/", "HEAD");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.cacheControl, "no-cache");
    // The length comes from the header alone. As get() gives -1 when that is missing, this also
    // proves that HEAD announces one.
    EXPECT_GT(r.length, 0);
}

TEST(EmbeddedAssetsPaths, FileExtensionIsDecidedByTheLastSegment) {
    struct Case {
        const char* path;
        bool ext;
    };
    // Only the text after the last slash counts, or the whole path if it has none, as in "x.y". A
    // dot at its start is enough, so "/.hidden" counts as a file, while an empty segment does not.
    for (const Case& c : {Case{"/a.b/c", false}, Case{"/favicon.ico", true}, Case{"/manual/", false}, Case{"x.y", true},
                          Case{"/settings", false}, Case{"", false}, Case{"/.hidden", true}}) {
        EXPECT_EQ(tvq::embedded::hasFileExtension(c.path), c.ext) << c.path;
    }
}

}  // namespace

#else

// The lookup still links in a build without the app and finds nothing, so even "/" gives null. The
// check stands before the skip because GTEST_SKIP returns from the test.
TEST(EmbeddedAssetsTest, NotBuiltWithTheWebApp) {
    EXPECT_EQ(tvq::embedded::handlerFor("/"), nullptr);
    GTEST_SKIP() << "configured with TVQ_BUILD_WEB=OFF";
}

#endif
