/*
 * Turns service state into the JSON that browsers receive: payload objects for discovery, Dante
 * and Livewire, and finished message texts for syslog and the value store. The payload objects
 * become text through the first envelope(), while syslog and store messages are written straight
 * into a text without a tree of JSON objects in between. Nothing is kept between calls, so each
 * result depends only on the arguments.
 */
#include "service/live/WsSnapshots.h"

#include "core/DataPoint.h"
#include "core/JsonTextWriter.h"
#include "core/PocoJsonText.h"
#include "core/ValueStore.h"
#include "facility/SyslogServer.h"

#include <Poco/JSON/Array.h>

#include <map>
#include <sstream>

namespace tvq {

Poco::JSON::Object::Ptr WsSnapshots::discovery(const std::vector<DiscoveryPacket>& newestFirst,
                                               const DiscoveryFlags& flags)
{
    // The list is newest first, so the first packet seen for a key is the newest one.
    std::map<std::string, const DiscoveryPacket*> byKey;
    // emplace leaves an existing key alone, so older packets of the same kind and peer are
    // skipped. The map holds pointers into newestFirst, which stays unchanged until the function
    // returns.
    for (const auto& packet : newestFirst)
        byKey.emplace(packet.kind + ":" + packet.peer, &packet);

    Poco::JSON::Array::Ptr packets = new Poco::JSON::Array;
    for (const auto& [key, packet] : byKey) {
        Poco::JSON::Object::Ptr o = new Poco::JSON::Object;
        o->set("ts", packet->tsMs);
        o->set("kind", packet->kind);
        o->set("peer", packet->peer);
        o->set("length", packet->length);
        o->set("sender", packet->sender);
        o->set("summary", packet->summary);
        o->set("preview", packet->preview);
        o->set("body", packet->body);
        // The key is present only for a positive count, so a reader has to cope with its absence.
        if (packet->channels > 0)
            o->set("channels", packet->channels);
        packets->add(o);
    }
    Poco::JSON::Object::Ptr payload = new Poco::JSON::Object;
    payload->set("packets", packets);
    payload->set("sap", flags.sap);
    payload->set("mdns", flags.mdns);
    payload->set("dante", flags.dante);
    payload->set("livewire", flags.livewire);
    // Counts the packets folded away above too: three packets of one kind from one peer give one
    // entry in "packets" and a total of 3.
    payload->set("totalReceived", int64_t(newestFirst.size()));
    return payload;
}

std::string WsSnapshots::syslogMessage(const SyslogServer& server)
{
    constexpr std::size_t kPageEntries = 64;
    PocoJsonText out;
    out.startObject();
    out.key("payload");
    out.startObject();
    out.key("entries");
    out.startArray();
    // Nothing here changes the cursor, so entriesBefore has to move it past the page it returned.
    // With full pages, 150 entries come as 64, 64 and 22, and the empty page after them ends the
    // loop.
    uint64_t cursor = SyslogServer::kNewest;
    for (auto page = server.entriesBefore(cursor, kPageEntries); !page.empty();
         page = server.entriesBefore(cursor, kPageEntries))
        for (const auto& entry : page)
            SyslogServer::writeEntry(entry, out);
    out.endArray();
    out.endObject();
    // The type follows the payload, the same key order that both envelope() functions produce.
    out.key("type");
    out.text("tolvareen.syslog.snapshot");
    out.endObject();
    std::string text;
    out.moveTo(text);
    return text;
}

Poco::JSON::Object::Ptr WsSnapshots::dante(const std::vector<DanteController::Device>& devices)
{
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    for (const auto& d : devices) {
        Poco::JSON::Object::Ptr o = new Poco::JSON::Object;
        o->set("name", d.name);
        o->set("fqdn", d.fqdn);
        o->set("ip", d.ip);
        o->set("manufacturer", d.manufacturer);
        o->set("model", d.model);
        o->set("numTxChannels", d.numTxChannels);
        o->set("numRxChannels", d.numRxChannels);
        o->set("resolved", d.resolved);
        o->set("channelsLoaded", d.channelsLoaded);
        Poco::JSON::Array::Ptr tx = new Poco::JSON::Array;
        for (const auto& c : d.txChannels) {
            Poco::JSON::Object::Ptr ch = new Poco::JSON::Object;
            ch->set("id", c.id);
            ch->set("name", c.name);
            tx->add(ch);
        }
        Poco::JSON::Array::Ptr rx = new Poco::JSON::Array;
        for (const auto& c : d.rxChannels) {
            Poco::JSON::Object::Ptr ch = new Poco::JSON::Object;
            ch->set("id", c.id);
            ch->set("name", c.name);
            // The three subscription fields are left out when empty, so a receive channel without
            // them carries just its id and name.
            if (!c.subDevice.empty())
                ch->set("subDevice", c.subDevice);
            if (!c.subChannel.empty())
                ch->set("subChannel", c.subChannel);
            if (!c.subStatus.empty())
                ch->set("subStatus", c.subStatus);
            rx->add(ch);
        }
        o->set("txChannels", tx);
        o->set("rxChannels", rx);
        list->add(o);
    }
    Poco::JSON::Object::Ptr payload = new Poco::JSON::Object;
    payload->set("devices", list);
    return payload;
}

Poco::JSON::Object::Ptr WsSnapshots::livewire(const std::vector<LivewireController::Device>& devices)
{
    Poco::JSON::Array::Ptr list = new Poco::JSON::Array;
    for (const auto& d : devices)
        list->add(LivewireController::deviceToJson(d, false));
    Poco::JSON::Object::Ptr payload = new Poco::JSON::Object;
    payload->set("devices", list);
    return payload;
}

Poco::JSON::Object::Ptr WsSnapshots::livewireEmpty()
{
    Poco::JSON::Object::Ptr payload = new Poco::JSON::Object;
    // Wrapped in a Ptr so that the payload shares ownership of the array; a raw pointer would be
    // stored as a bare value that nobody frees.
    payload->set("devices", Poco::JSON::Array::Ptr(new Poco::JSON::Array));
    return payload;
}

std::string WsSnapshots::envelope(const std::string& type, const Poco::JSON::Object::Ptr& payload)
{
    // A Poco object sorts its keys unless told to keep insertion order, so "payload" comes out
    // before "type" although it is set second.
    Poco::JSON::Object message;
    message.set("type", type);
    message.set("payload", payload);
    std::ostringstream out;
    message.stringify(out);
    return out.str();
}

std::string WsSnapshots::envelope(const std::string& type, const std::function<void(JsonTextWriter&)>& writePayload)
{
    JsonTextWriter out;
    out.startObject();
    out.key("payload");
    // The key is already written, so writePayload must write exactly one JSON value, or the
    // message is malformed.
    writePayload(out);
    out.key("type");
    out.text(type);
    out.endObject();
    return out.take();
}

std::string WsSnapshots::storeSnapshotMessage(const ValueStore& store)
{
    // Capturing by reference is fine here, since envelope() runs the function before it returns
    // and keeps no copy.
    return envelope("tolvareen.store.snapshot", [&store](JsonTextWriter& out) { store.writeSnapshot(out); });
}

std::string WsSnapshots::storeUpdateMessage(const DataPoint& dp)
{
    return envelope("tolvareen.store.update", [&dp](JsonTextWriter& out) { DataPointJsonWriter(out).write(dp); });
}

} // namespace tvq
