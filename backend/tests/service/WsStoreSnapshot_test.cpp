// Browsers share the store's snapshot while the store has not changed since it was built; the
// snapshots held count against a budget of bytes, a browser that finds no room waits up to its
// bound and is then closed with the reason.
#include "core/MibText.h"
#include "core/ValueStore.h"
#include "service/live/WsStoreSnapshot.h"

#include "support/HangDeadline.h"
#include "support/WsTestHub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

namespace tvq {
namespace {

using namespace std::chrono_literals;

void addEntry(ValueStore& store, const std::string& name)
{
    store.upsert(ValueStore::Kind::Store, name, "udp", "10.0.0.1:1", "/" + name, Poco::Dynamic::Var(std::string("7")));
}

WsStoreSnapshot::Limits limits(std::size_t bytes, std::chrono::milliseconds maxWait)
{
    WsStoreSnapshot::Limits l;
    l.bytes = bytes;
    l.maxWait = maxWait;
    return l;
}

const auto kLongWait = std::chrono::duration_cast<std::chrono::milliseconds>(test::kHangDeadline);

TEST(WsStoreSnapshot, SharedWhileTheStoreIsUnchangedAndHeld)
{
    const struct {
        const char* name;
        bool changeBetween;
        bool shared;
    } cases[] = {
        {"unchanged: shared", false, true},
        {"changed since: built anew", true, false},
    };
    for (const auto& c : cases) {
        auto store = std::make_shared<ValueStore>();
        addEntry(*store, "a");
        WsStoreSnapshot snapshots(store, limits(1u << 20, 0ms));
        WsStoreSnapshot::Result first = snapshots.get();
        ASSERT_TRUE(first.text) << c.name;
        const WsSharedText* firstText = first.text.get();
        if (c.changeBetween)
            addEntry(*store, "b");
        const WsStoreSnapshot::Result second = snapshots.get();
        ASSERT_TRUE(second.text) << c.name;
        EXPECT_EQ(second.text.get() == firstText, c.shared) << c.name;
        EXPECT_NE(second.text->text.find("\"type\":\"tolvareen.store.snapshot\""), std::string::npos) << c.name;
        EXPECT_EQ(second.text->text.find("\"b\"") != std::string::npos, c.changeBetween) << c.name;
    }
}

TEST(WsStoreSnapshot, HeldSnapshotsCountUntilTheLastHolderLetsGo)
{
    auto store = std::make_shared<ValueStore>();
    addEntry(*store, "a");
    // Room for one snapshot of this store: a second, different one waits and is refused.
    WsStoreSnapshot::Result first = WsStoreSnapshot(store, limits(1u << 20, 0ms)).get();
    ASSERT_TRUE(first.text);
    const std::size_t size = first.text->text.size();
    first.text.reset();

    WsStoreSnapshot snapshots(store, limits(size + size / 2, 0ms));
    WsStoreSnapshot::Result a = snapshots.get();
    WsStoreSnapshot::Result sharer = snapshots.get();
    ASSERT_TRUE(a.text);
    EXPECT_EQ(sharer.text, a.text);
    EXPECT_EQ(snapshots.bytesHeld(), size); // counted once, however many hold it

    addEntry(*store, "b");
    const WsStoreSnapshot::Result refused = snapshots.get();
    EXPECT_FALSE(refused.text);
    EXPECT_TRUE(refused.busy);
    EXPECT_EQ(refused.refusal.rfind("busy: store snapshots still being sent hold " + mibText(size) + " of ", 0),
              0u)
        << refused.refusal;

    a.text.reset();
    EXPECT_EQ(snapshots.bytesHeld(), size); // the sharer still has it
    sharer.text.reset();
    EXPECT_EQ(snapshots.bytesHeld(), 0u);
    const WsStoreSnapshot::Result fits = snapshots.get();
    ASSERT_TRUE(fits.text);
    EXPECT_NE(fits.text->text.find("\"b\""), std::string::npos);
}

TEST(WsStoreSnapshot, AWaitEndsWithRoomOrWhenToldToGiveUp)
{
    auto store = std::make_shared<ValueStore>();
    addEntry(*store, "a");
    WsStoreSnapshot snapshots(store, limits(1, kLongWait * 10));
    WsStoreSnapshot::Result held = snapshots.get();
    ASSERT_TRUE(held.text);
    addEntry(*store, "b");

    // Told to give up (the service stopping): refused long before its own bound.
    const WsStoreSnapshot::Result gaveUp = snapshots.get([] { return true; });
    EXPECT_TRUE(gaveUp.busy);

    // Room comes: the waiting browser gets its snapshot.
    std::promise<void> asking;
    auto waiter = std::async(std::launch::async, [&] {
        asking.set_value();
        return snapshots.get();
    });
    asking.get_future().wait();
    held.text.reset();
    ASSERT_EQ(waiter.wait_for(test::kHangDeadline), std::future_status::ready);
    const WsStoreSnapshot::Result got = waiter.get();
    ASSERT_TRUE(got.text);
    EXPECT_NE(got.text->text.find("\"b\""), std::string::npos);
}

TEST(WsStoreSnapshot, ABrowserWithoutRoomIsClosedWithTheReason)
{
    test::Hub hub;
    addEntry(*hub.store, "a");
    hub.storeSnapshot = std::make_shared<WsStoreSnapshot>(hub.store, limits(1, 0ms));
    WsStoreSnapshot::Result held = hub.storeSnapshot->get();
    ASSERT_TRUE(held.text);
    addEntry(*hub.store, "b");

    test::Browser b(hub.port());
    EXPECT_NE(b.frame().find("session.welcome"), std::string::npos);
    const std::string close = b.frame();
    EXPECT_EQ(b.lastFlags & 0x0F, 0x08);
    ASSERT_GE(close.size(), 2u);
    EXPECT_EQ((static_cast<unsigned char>(close[0]) << 8) | static_cast<unsigned char>(close[1]), 1013);
    EXPECT_EQ(close.substr(2).rfind("busy: store snapshots still being sent hold ", 0), 0u) << close;
    EXPECT_NE(close.find(" of " + mibText(1) + ";"), std::string::npos) << close;
    EXPECT_TRUE(b.ended());

    // With room again the next browser gets its snapshot.
    held.text.reset();
    test::Browser next(hub.port());
    EXPECT_NE(next.frame().find("session.welcome"), std::string::npos);
    EXPECT_EQ(next.nextType(), "tolvareen.store.snapshot");
}

} // namespace
} // namespace tvq
