#include "service/live/WsSnapshots.h"

#include "core/DataPoint.h"
#include "core/JsonTextWriter.h"
#include "core/ValueStore.h"
#include "facility/SyslogServer.h"
#include "support/ListTexts.h"

#include <gtest/gtest.h>

using namespace tvq;

// The store messages are written as text while the other messages go through POCO
// objects: both envelopes must read the same.
TEST(WsSnapshotsText, EnvelopeMatchesTheObjectEnvelope) {
    Poco::JSON::Object::Ptr payload = new Poco::JSON::Object;
    payload->set("b", std::string("x\"y"));
    payload->set("a", true);
    const std::string written = WsSnapshots::envelope("tolvareen.t", [](JsonTextWriter& out) {
        out.startObject();
        out.key("a");
        out.boolean(true);
        out.key("b");
        out.text("x\"y");
        out.endObject();
    });
    EXPECT_EQ(written, WsSnapshots::envelope("tolvareen.t", payload));
}

TEST(WsSnapshotsText, StoreMessagesCarryTheStoreTexts) {
    ValueStore store;
    store.upsert(ValueStore::Kind::Store, "n\xFF", "osc", "h", "/p", Poco::Dynamic::Var(7));
    EXPECT_EQ(WsSnapshots::storeSnapshotMessage(store),
              R"({"payload":)" + store.snapshotText() + R"(,"type":"tolvareen.store.snapshot"})");
    const DataPoint dp = store.stores().at(0);
    EXPECT_EQ(WsSnapshots::storeUpdateMessage(dp), R"({"payload":)" + dataPointJson(dp) + R"(,"type":"tolvareen.store.update"})");
    EXPECT_TRUE(isUtf8(WsSnapshots::storeSnapshotMessage(store)));
}

// The syslog snapshot is written a page at a time: it reads as the object envelope of the
// whole list did, hostile texts and a list longer than a page included.
TEST(WsSnapshotsText, SyslogMessageMatchesTheObjectEnvelope) {
    SyslogServer server(0, 200, Poco::Logger::get("ws-snapshots-test"));
    Poco::JSON::Object::Ptr emptyPayload = new Poco::JSON::Object;
    emptyPayload->set("entries", server.entriesJson());
    EXPECT_EQ(WsSnapshots::syslogMessage(server), WsSnapshots::envelope("tolvareen.syslog.snapshot", emptyPayload));

    for (int i = 0; i < 150; ++i) server.logInternal("info", "bulk", "message " + std::to_string(i));
    for (const std::string& value : test::listTexts()) {
        Poco::Message msg(value, value, Poco::Message::PRIO_ERROR);
        msg.set("host", value);
        msg.set("app", value);
        server.ingest(msg);
    }
    Poco::JSON::Object::Ptr payload = new Poco::JSON::Object;
    payload->set("entries", server.entriesJson());
    EXPECT_EQ(WsSnapshots::syslogMessage(server), WsSnapshots::envelope("tolvareen.syslog.snapshot", payload));
}
