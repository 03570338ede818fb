// Update check and run routes against the running API and a loopback HTTPS server.

#include "../service/UpdateTestPeer.h"
#include "ApiTestEnv.h"

#include <Poco/Crypto/DigestEngine.h>
#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonObject;

// Takes the update routes through their outcomes by changing what the peer serves between
// requests. A manifest names a version, an installer URL and a digest; the check route reports
// them beside the running version, and the run route goes on to the installer. The run cases go
// one step further each time, from no configuration to a download with the right digest, so their
// order follows the route's own stages.
class UpdateRoutesTest : public ::testing::Test {
protected:
    test::UpdateTestPeer peer_;
    test::ApiTempDir dir_;
    std::unique_ptr<ApiEnv> env_ = std::make_unique<ApiEnv>(dir_.path());

    // Writes the three manifest lines in the order version, URL, digest, and points the update
    // check at them. Calling it again replaces the manifest for the next request.
    void manifest(const std::string& version, const std::string& sha) {
        peer_.writeDoc("manifest.txt", version + "\n" + peer_.url("/inst") + "\n" + sha + "\n");
        peer_.configure("/manifest.txt");
    }
    // Gives the digest as 64 lowercase hex digits, the form the manifest carries.
    static std::string sha256Of(const std::string& data) {
        Poco::Crypto::DigestEngine engine("SHA256");
        engine.update(data);
        return Poco::DigestEngine::digestToHex(engine.digest());
    }
};

TEST_F(UpdateRoutesTest, CheckRepliesTheWholeInfo) {
    // Nothing is configured yet. The check still answers 200 and puts the reason in its error
    // member, where the run route answers 502.
    auto off = env_->call("GET", "/api/update/check/extra");
    EXPECT_EQ(off.status, 200);
    EXPECT_EQ(off.body, R"({"available":false,"current":"35.1106","error":"update check not configured","latest":"","sha256":"","url":""})");

    // No installer is served in this test: the check reports the digest from the manifest without
    // downloading anything.
    const std::string sha(64, 'c');
    manifest("35.1201", sha);
    auto r = env_->call("GET", "/api/update/check");
    EXPECT_EQ(r.body, R"({"available":true,"current":"35.1106","error":"","latest":"35.1201","sha256":")" + sha +
                          R"(","url":")" + peer_.url("/inst") + R"("})");
    EXPECT_EQ(env_->call("POST", "/api/update/check").status, 404);
}

TEST_F(UpdateRoutesTest, RunAnswers) {
    auto unconfigured = env_->call("POST", "/api/update/run");
    EXPECT_EQ(unconfigured.status, 502);
    EXPECT_EQ(unconfigured.body, R"({"error":"update check not configured","ok":false})");

    peer_.configure("/status/503");
    auto failed = env_->call("POST", "/api/update/run", "{}");
    EXPECT_EQ(failed.status, 502);
    EXPECT_EQ(failed.body, R"({"error":"HTTP 503","ok":false})");

    const std::string data = "the installer";
    peer_.writeDoc("inst", data);
    // The digest is right, but the version equals the running 35.1106, so the run ends with 400.
    manifest("35.1106", sha256Of(data));
    auto current = env_->call("POST", "/api/update/run");
    EXPECT_EQ(current.status, 400);
    EXPECT_EQ(current.body, R"({"error":"already up to date","ok":false})");

    // One version higher gets past that check; the digest is not the installer's, so the run stops
    // after the download.
    manifest("35.1107", std::string(64, '0'));
    auto mismatch = env_->call("POST", "/api/update/run");
    EXPECT_EQ(mismatch.status, 500);
    EXPECT_EQ(jsonObject(mismatch.body)->getValue<std::string>("error").rfind("SHA-256 mismatch: expected ", 0), 0u);

    // With the matching digest the run gets as far as needing a session, and the failure is logged
    // as well as returned.
    manifest("35.1107", sha256Of(data));
    auto noSession = env_->call("POST", "/api/update/run");
    EXPECT_EQ(noSession.status, 500);
    EXPECT_EQ(jsonObject(noSession.body)->getValue<std::string>("error"), kNoSessionText);
    EXPECT_TRUE(env_->log.contains(std::string("Update failed: ") + kNoSessionText));

    setStandaloneAdmin(false);
    EXPECT_EQ(env_->call("POST", "/api/update/run").status, 403);
    EXPECT_EQ(env_->call("GET", "/api/update/check").status, 200);
    setStandaloneAdmin(true);
}

}  // namespace
}  // namespace tvq
