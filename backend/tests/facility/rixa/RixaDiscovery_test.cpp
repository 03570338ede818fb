/*
 * Builds DNS replies byte by byte, hands them to discoveryIngest and compares the resulting
 * snapshots of devices and services. The small record builders encode the data, message() packs
 * the records into one reply, and Ctx::feed() passes it to the context. What a context has learnt
 * stays between feeds, so a test can deliver a device's records in several replies and watch the
 * listing change.
 */
#include "facility/rixa/RixaContext.h"
#include "support/DnsMessage.h"
#include "support/HangDeadline.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace rixa;

namespace {

using namespace tvq::test::dns;

// The data is already in wire form; the builders below differ only in how they encode it and in
// the DNS type number.
struct Rr {
    std::string owner;
    uint16_t type;
    Bytes data;
};

Rr ptr(const std::string& owner, const std::string& target) {
    Bytes d;
    putName(d, target);
    return {owner, 12, d};
}
Rr srv(const std::string& owner, uint16_t port, const std::string& target) {
    // An SRV record starts with priority and weight, two bytes each and zero here, before port and
    // target.
    Bytes d = {0, 0, 0, 0};
    put16(d, port);
    putName(d, target);
    return {owner, 33, d};
}
Rr a(const std::string& owner, const char* ip) {
    Bytes d(4);
    inet_pton(AF_INET, ip, d.data());
    return {owner, 1, d};
}
// Each string follows a single length byte, so "mf=Maker" becomes 8 and its 8 characters. A string
// must stay within 255 bytes to fit that length.
Rr txt(const std::string& owner, const std::vector<std::string>& strings) {
    Bytes d;
    for (const auto& s : strings) {
        d.push_back(static_cast<uint8_t>(s.size()));
        d.insert(d.end(), s.begin(), s.end());
    }
    return {owner, 16, d};
}

// One reply: the first record as the answer, the rest as additional records.
Bytes message(const std::vector<Rr>& records) {
    // Needs at least one record, since the size less one is the additional count: four records
    // give one answer and three additional.
    Bytes b = header(0, 0, 1, 0, static_cast<uint16_t>(records.size() - 1));
    for (const Rr& r : records) putRecord(b, r.owner, r.type, r.data, 0x8001);
    return b;
}

const std::string kArc = "_netaudio-arc._udp.local.";
const std::string kCmc = "_netaudio-cmc._udp.local.";

struct Ctx {
    Ctx() { rixa_context_create(&ctx); }
    ~Ctx() { rixa_context_free(ctx); }
    void feed(const std::vector<Rr>& records) {
        const Bytes m = message(records);
        discoveryIngest(*ctx, m.data(), m.size());
    }
    std::vector<PublishedDevice> devices() { return snapshotDevices(*ctx); }
    rixa_context* ctx = nullptr;
};

// Gives the address in network byte order, the form the snapshots are compared in. Text that does
// not parse gives 0, which is also how a service without an address is listed.
uint32_t ip(const char* text) {
    uint32_t v = 0;
    inet_pton(AF_INET, text, &v);
    return v;
}

} // namespace

TEST(RixaDiscovery, OneReplyListsTheDeviceWhateverTheOrder) {
    // The address comes before the SRV record that names its host, so it has to be kept until the
    // two can be joined.
    const std::vector<Rr> records = {ptr(kArc, "Stage-Box." + kArc), a("stagebox.local.", "10.1.0.5"),
                                     srv("Stage-Box." + kArc, 4455, "stagebox.local."),
                                     txt("Stage-Box." + kArc, {"mf=Maker", "md=Box 16", "mf=Other"})};
    Ctx c;
    c.feed(records);
    const auto list = c.devices();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Stage-Box");
    EXPECT_EQ(list[0].fqdn, "stagebox.local.");
    // Of two mf entries the first one counts.
    EXPECT_EQ(list[0].manufacturer, "Maker");
    EXPECT_EQ(list[0].model, "Box 16");
    EXPECT_EQ(list[0].ipv4, ip("10.1.0.5"));
    EXPECT_EQ(list[0].controlPort, 4455);
    EXPECT_EQ(list[0].cmcPort, 0);
}

TEST(RixaDiscovery, CmcOnlyDeviceAndCaseMerge) {
    Ctx c;
    c.feed({ptr(kCmc, "Desk." + kCmc), srv("desk." + kCmc, 8800, "desk.local."), a("desk.local.", "10.1.0.6")});
    auto list = c.devices();
    ASSERT_EQ(list.size(), 1u);
    // No control service has been seen yet, so the port is the default 4440; the later SRV record
    // replaces it with 4441.
    EXPECT_EQ(list[0].controlPort, 4440);
    EXPECT_EQ(list[0].cmcPort, 8800);
    EXPECT_EQ(list[0].name, "Desk");
    // Differs from the first reply only in case, so it must update the same device. It carries no
    // address: the one learnt earlier still applies.
    c.feed({ptr(kArc, "DESK." + kArc), srv("DESK." + kArc, 4441, "desk.local.")});
    list = c.devices();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].controlPort, 4441);
}

TEST(RixaDiscovery, SrvBeforePtrListsTheKeyThenTheInstanceCase) {
    Ctx c;
    c.feed({srv("Amp." + kArc, 4440, "amp.local."), a("amp.local.", "10.1.0.7")});
    ASSERT_EQ(c.devices().size(), 1u);
    // Without a PTR record the name shown is the lower-case key.
    EXPECT_EQ(c.devices()[0].name, "amp");
}

TEST(RixaDiscovery, TxtRulesForModelAndEquals) {
    Ctx c;
    // The empty md leaves the model to the model entry, and the second equals sign of mf is not
    // part of the value.
    c.feed({ptr(kArc, "X." + kArc), srv("X." + kArc, 4440, "x.local."), a("x.local.", "10.1.0.8"),
            txt("X." + kArc, {"md=", "model=M-1", "mf==Lead"})});
    ASSERT_EQ(c.devices().size(), 1u);
    EXPECT_EQ(c.devices()[0].model, "M-1");
    EXPECT_EQ(c.devices()[0].manufacturer, "Lead");
}

TEST(RixaDiscovery, NewAddressRelistsAndWakesWaiters) {
    Ctx c;
    c.feed({ptr(kArc, "Y." + kArc), srv("Y." + kArc, 4440, "y.local.")});
    EXPECT_TRUE(c.devices().empty()); // no address yet
    std::thread feeder([&c] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        c.feed({a("y.local.", "10.1.0.9")});
    });
    // A wait as long as a hang: it ends before its time only when the new address wakes it.
    const auto hang = std::chrono::duration_cast<std::chrono::milliseconds>(tvq::test::kHangDeadline);
    const auto start = std::chrono::steady_clock::now();
    // Returns the number of devices. It must stay an EXPECT: an ASSERT would leave the test before
    // join(), and destroying a running std::thread ends the process.
    EXPECT_EQ(discoveryWait(*c.ctx, 1, static_cast<uint32_t>(hang.count())), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, hang);
    feeder.join();
    c.feed({a("y.local.", "10.1.0.10")});
    EXPECT_EQ(c.devices()[0].ipv4, ip("10.1.0.10"));
    const auto waitStart = std::chrono::steady_clock::now();
    // One device is already listed, yet a wanted count of 0 does not return at once but waits the
    // full time. The check allows 10 ms of slack.
    discoveryWait(*c.ctx, 0, 300);
    EXPECT_GE(std::chrono::steady_clock::now() - waitStart, std::chrono::milliseconds(290));
}

TEST(RixaDiscovery, AddedServiceTypesAreListed) {
    Ctx c;
    const std::string type = "_ravenna_session._sub._rtsp._tcp.local.";
    ASSERT_EQ(rixa_browse_add_type(c.ctx, type.c_str()), RIXA_OK);
    // Adding a type again succeeds but stores it once.
    ASSERT_EQ(rixa_browse_add_type(c.ctx, type.c_str()), RIXA_OK);
    EXPECT_EQ(c.ctx->discovery.addedTypes.size(), 1u);
    const std::string instance = "Mic 1._ravenna_session._sub._rtsp._tcp.local.";
    c.feed({ptr(type, instance), srv(instance, 554, "node.local."), txt(instance, {"a=1", "b"})});
    auto services = snapshotServices(*c.ctx, type);
    ASSERT_EQ(services.size(), 1u);
    // Unlike a device, a service is listed before its address is known.
    EXPECT_EQ(services[0].ipv4, 0u);
    c.feed({a("node.local.", "10.1.0.11")});
    services = snapshotServices(*c.ctx, type);
    EXPECT_EQ(services[0].ipv4, ip("10.1.0.11"));
    EXPECT_EQ(services[0].port, 554);
    ASSERT_EQ(services[0].txt.size(), 2u);
    // An entry without an equals sign is kept as a key, in its place in the order.
    EXPECT_EQ(services[0].txt[1].first, "b");
    EXPECT_TRUE(snapshotServices(*c.ctx, "_other._tcp.local.").empty());
}

TEST(RixaDiscovery, KnownInstancesAreBounded) {
    Ctx c;
    // Fills the table with 4096 distinct instances, c0 to c4095, of another service type. The
    // limit is shared between types and old entries are not dropped, so the complete device that
    // follows is not listed.
    for (int i = 0; i < 4096; ++i) c.feed({ptr("_netaudio-chan._udp.local.", "c" + std::to_string(i) + "._netaudio-chan._udp.local.")});
    c.feed({ptr(kArc, "Late." + kArc), srv("Late." + kArc, 4440, "late.local."), a("late.local.", "10.1.0.12")});
    EXPECT_TRUE(c.devices().empty());
    EXPECT_EQ(c.ctx->discovery.knownInstances.size(), 4096u);
}
