// Adding nodes through the API stops at the bound of the number of nodes; the nodes that
// exist stay changeable.
#include "ApiTestEnv.h"
#include "support/NodeBoundLimits.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

using test::ApiEnv;
using test::jsonObject;

// 100 descriptors open beside four for each node, under a limit that leaves room for two
// nodes above a reserve of 100.
void limitToTwoNodes(NodeManager& nodes) { test::limitNodesByDescriptors(nodes, 208, 100, true); }

TEST(NodeRoutesBound, AddsPastTheBoundAreRefusedWithTheNumbersAndStoreNothing) {
    test::ApiTempDir dir;
    ApiEnv env(dir.path());
    limitToTwoNodes(*env.nodeManager);
    const std::string body = R"({"type":"fake","name":"Desk","ip":"10.0.0.5","port":8080})";
    const std::string refused =
        R"({"error":"too many nodes: 1 more beside 2 pass the descriptor bound (limit 208 less 100 kept for )"
        R"(the HTTP front, the database and the log; 108 open now, 4 per node): room for 0 more","ok":false})";
    const struct {
        int status;
        std::string reply; // empty: an id
    } adds[] = {{201, ""}, {201, ""}, {400, refused}, {400, refused}};
    std::string first;
    for (const auto& add : adds) {
        auto r = env.call("POST", "/api/nodes", body);
        EXPECT_EQ(r.status, add.status) << r.body;
        if (add.reply.empty()) {
            if (first.empty()) first = jsonObject(r.body)->getValue<std::string>("id");
        } else {
            EXPECT_EQ(r.body, add.reply);
        }
    }
    EXPECT_EQ(env.nodeManager->nodeIds().size(), 2u);
    EXPECT_EQ(env.database->loadNodeRows().size(), 2u);

    // At the bound a node that exists is still changed (its replacement takes its share).
    auto changed = env.call("PUT", "/api/nodes/" + first, R"({"name":"Desk 2","ip":"10.0.0.6","port":8081})");
    EXPECT_EQ(changed.status, 200) << changed.body;
    // And a removal makes room again.
    EXPECT_EQ(env.call("DELETE", "/api/nodes/" + first).status, 200);
    EXPECT_EQ(env.call("POST", "/api/nodes", body).status, 201);
}

} // namespace
} // namespace tvq
