/*
 * Checks a map from subscribed path to callback: add stores or replaces, remove deletes by exact
 * path, notify calls the subscriber of one path, and notifyEach asks a function for the text of
 * each path. Callbacks append to a shared list, so one comparison covers who was called, with what
 * and in which order.
 */
#include "nodes/common/SubscriberMap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tvq::nodes {
namespace {

struct Call {
    std::string tag;
    std::string path;
    std::string value;
    bool operator==(const Call&) const = default;
};

// Holds the list by reference and the tag by copy, so the list must outlive the callback's last
// call.
INode::ValueCallback recorder(std::vector<Call>& calls, const std::string& tag) {
    return [&calls, tag](const std::string& path, const std::string& value) { calls.push_back({tag, path, value}); };
}

TEST(SubscriberMap, ASecondSubscribeOfAPathReplacesTheFirstAndKeepsItsPath) {
    std::vector<Call> calls;
    SubscriberMap map;
    {
        std::string path = "/UDP/lastMessage";
        map.add(path, recorder(calls, "first"));
        map.add(path, recorder(calls, "second"));
        path.assign(40, 'x'); // the map keeps no reference to the caller's text
    }
    map.add("/lastMessage", recorder(calls, "short"));
    map.notify("/UDP/lastMessage", "1");
    map.notifyEach([](const std::string& subscribed) -> std::optional<std::string> { return "each " + subscribed; });
    const std::vector<Call> expected = {
        {"second", "/UDP/lastMessage", "1"},
        // In path order, each with its own subscribed path.
        {"second", "/UDP/lastMessage", "each /UDP/lastMessage"},
        {"short", "/lastMessage", "each /lastMessage"},
    };
    EXPECT_EQ(calls, expected);
}

TEST(SubscriberMap, RemoveTakesOnlyTheExactPathOnce) {
    std::vector<Call> calls;
    SubscriberMap map;
    map.add("/a", recorder(calls, "a"));
    map.add("/ab", recorder(calls, "ab"));
    // "/" is a prefix of both paths but subscribed by neither, so nothing is removed.
    EXPECT_FALSE(map.remove("/"));
    EXPECT_TRUE(map.remove("/a"));
    EXPECT_FALSE(map.remove("/a"));
    map.notify("/a", "gone");
    map.notify("/ab", "here");
    EXPECT_EQ(calls, (std::vector<Call>{{"ab", "/ab", "here"}}));
}

TEST(SubscriberMap, ACallbackMayReplaceOrRemoveItselfWhileCalled) {
    std::vector<Call> calls;
    SubscriberMap map;
    map.add("/x", [&](const std::string& path, const std::string& value) {
        calls.push_back({"old", path, value});
        // Replaces the callback that is running, so the map must keep the old one alive until it
        // returns. The new one is not called in this round.
        map.add("/x", recorder(calls, "new"));
        map.remove("/y");
    });
    map.add("/y", recorder(calls, "y"));
    map.notifyEach([](const std::string&) -> std::optional<std::string> { return "v"; });
    map.notifyEach([](const std::string&) -> std::optional<std::string> { return "w"; });
    // The first round had taken /y before it was removed; the second sees only the new /x.
    const std::vector<Call> expected = {{"old", "/x", "v"}, {"y", "/y", "v"}, {"new", "/x", "w"}};
    EXPECT_EQ(calls, expected);
}

} // namespace
} // namespace tvq::nodes
