// The OBS authentication diagnostic route against the running API.

#include "ApiTestEnv.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::ApiEnv;

// Posts a fixed password, salt and challenge to one running service and expects the exact
// authResponse text, so a change in how the three are combined shows up here. The other rows hold
// the edges: an extra path segment, a body that is no JSON, and GET.
TEST(DiagnosticRoutes, ObsAuthAnswers) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    test::expectRoutes(
        env,
        {
            {"POST", "/api/_debug/obs-auth",
             R"({"password":"supersecretpassword","salt":"lM1GncleQOaCu9lT1yeUZhFYnqhsLLP1G5lAGo3ixaI=",)"
             R"("challenge":"+IxH4CnCiqpX1rM9scsNynZzbOe4KhDeYcTNS3PDaeY="})",
             200, R"({"authResponse":"1Ct943GAT+6YQUUX47Ia/ncufilbe6+oD6lY+5kaCu4=","ok":true})"},
            // Missing members are empty texts.
            {"POST", "/api/_debug/obs-auth/extra", "{}", 200, nullptr},
            {"POST", "/api/_debug/obs-auth", "not json", 400, R"({"error":"json body required","ok":false})"},
            {"GET", "/api/_debug/obs-auth", "", 404, nullptr},
        });
}

} // namespace
} // namespace tvq
