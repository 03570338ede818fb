// Threads and callbacks of a node log for that node, and leave a borrowed thread as it was.

#include "core/LogSubject.h"
#include "nodes/common/NodeThread.h"
#include "nodes/common/NodeWorker.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>

namespace tvq::nodes {
namespace {

using Seen = std::pair<LogSubject::Kind, std::string>;

// Reads the subject of the thread that calls it, so the tests call it inside the job and not after
// it.
Seen current() { return {LogSubject::currentKind(), LogSubject::currentId()}; }

TEST(NodeThread, ThreadsOfANodeLogForItFromTheirFirstLine) {
    const Seen node{LogSubject::Kind::Node, "n1"};
    Seen seen;
    std::thread thread = startNodeThread("n1", [&] { seen = current(); });
    thread.join();
    // seen has no lock; it may be read here because join has waited for the thread that wrote it.
    EXPECT_EQ(seen, node);

    NodeWorker worker("n1");
    // Cleared so that the value from the first thread cannot satisfy the check of the worker.
    seen = {};
    ASSERT_TRUE(worker.start({}, [&] { seen = current(); }));
    worker.stop({}, {});
    EXPECT_EQ(seen, node);
}

TEST(NodeThread, ALibraryCallbackLogsForTheNodeAndGivesTheThreadBack) {
    const LogSubject rule(LogSubject::Kind::Rule, "r1");
    Seen seen;
    const auto callback = onNodeThread<int>("n1", [&](int) { seen = current(); });
    // Runs on the test's own thread, which already logs for rule r1; that subject has to be back
    // afterwards.
    callback(7);
    EXPECT_EQ(seen, Seen(LogSubject::Kind::Node, "n1"));
    EXPECT_EQ(current(), Seen(LogSubject::Kind::Rule, "r1"));
}

} // namespace
} // namespace tvq::nodes
