/*
 * Drives the rixa C API, mostly against a fake device on loopback, and checks both what the caller
 * gets back and how many requests the fake received. A test shapes the fake first (channels,
 * records per page, reply mode), then calls the API through the fixture's handle and compares. The
 * fake's request tallies add up over a whole test, so an expected number includes the calls made
 * earlier in it, and adding or moving a call changes it.
 */
#include "facility/rixa/rixa.h"
#include "peers/FakeDanteDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using tvq::test::FakeDanteDevice;

namespace {

// Each test talks to its own loopback address on the fixed control port.
struct DeviceFixture {
    // The fake is the first member, so it exists before the body opens the device at its address
    // and is destroyed only after the destructor's body has closed the device.
    explicit DeviceFixture(const std::string& address) : fake(address, 4440) {
        rixa_context_create(&ctx);
        // ASSERT returns from its function and cannot be used in a constructor, so a failed open
        // is reported but does not stop the test.
        EXPECT_EQ(rixa_device_open(ctx, address.c_str(), &device), RIXA_OK);
    }
    ~DeviceFixture() {
        rixa_device_close(device);
        rixa_context_free(ctx);
    }
    FakeDanteDevice fake;
    rixa_context* ctx = nullptr;
    rixa_device* device = nullptr;
};

// Counts from 1 as the channel ids do: with the prefix "out", id 10 is "out10" and sits at index
// 9.
std::vector<std::string> names(const std::string& prefix, int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

// The channels are unrouted: transmit channel and transmit device are empty and the status is 0.
std::vector<FakeDanteDevice::RxChannel> rxChannels(int n) {
    std::vector<FakeDanteDevice::RxChannel> out;
    for (int i = 1; i <= n; ++i) out.push_back({"in" + std::to_string(i), "", "", 0});
    return out;
}

} // namespace

TEST(RixaDevice, OpenByAddress) {
    rixa_context* ctx = nullptr;
    ASSERT_EQ(rixa_context_create(&ctx), RIXA_OK);
    rixa_device* d = nullptr;
    EXPECT_EQ(rixa_device_open(ctx, "192.168.1.300", &d), RIXA_EINVAL);
    EXPECT_EQ(rixa_device_open(ctx, nullptr, &d), RIXA_EINVAL);
    // Text after a complete address is accepted, while an octet above 255 is refused. No fake is
    // set up here, so success does not depend on a device answering.
    EXPECT_EQ(rixa_device_open(ctx, "192.168.1.20abc", &d), RIXA_OK);
    rixa_device_close(d);
    EXPECT_EQ(rixa_context_create(nullptr), RIXA_EINVAL);
    rixa_context_free(ctx);
}

TEST(RixaDevice, ListsChannelsOverPages) {
    DeviceFixture f("127.21.0.1");
    f.fake.setTxChannels(names("out", 24));
    f.fake.setRxChannels(rxChannels(3));
    std::size_t count = 0;
    // A null buffer of capacity 0 asks for the total alone.
    ASSERT_EQ(rixa_get_channels(f.device, 0, nullptr, 0, &count), RIXA_OK);
    EXPECT_EQ(count, 24u);
    rixa_channel_info items[10];
    // With a buffer, count becomes the number of entries written, 10, not the total of 24. The
    // small buffer does not shorten the reading: both pages are requested again.
    ASSERT_EQ(rixa_get_channels(f.device, 0, items, 10, &count), RIXA_OK);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(items[9].id, 10);
    EXPECT_STREQ(items[9].name, "out10");
    EXPECT_EQ(items[0].isRx, 0);
    EXPECT_EQ(f.fake.requestCount(0x2000), 4u); // two pages, twice
    rixa_channel_info rx[8];
    // 7 selects the receive channels just as 1 does in other tests, and it comes back unchanged in
    // isRx.
    ASSERT_EQ(rixa_get_channels(f.device, 7, rx, 8, &count), RIXA_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(rx[2].isRx, 7);
    EXPECT_STREQ(rx[2].name, "in3");
}

TEST(RixaDevice, PagingLimitsAndStops) {
    DeviceFixture f("127.21.0.2");
    f.fake.setRxChannels(rxChannels(600));
    std::size_t count = 0;
    ASSERT_EQ(rixa_get_channels(f.device, 1, nullptr, 0, &count), RIXA_OK);
    EXPECT_EQ(count, 512u);
    // 32 pages of 16 records make the 512 listed; the remaining 88 channels are left out and the
    // call still succeeds.
    EXPECT_EQ(f.fake.requestCount(0x3000), 32u);

    f.fake.setRxChannels(rxChannels(0));
    ASSERT_EQ(rixa_get_channels(f.device, 1, nullptr, 0, &count), RIXA_OK);
    EXPECT_EQ(count, 0u);
    // The tally still stands at 32 from the first listing, so a device without channels is asked
    // for no page.
    EXPECT_EQ(f.fake.requestCount(0x3000), 32u);

    f.fake.setRxChannels(rxChannels(40));
    // A page holding 15 records instead of 16 counts as the last one, so the listing ends after it
    // although 40 channels exist.
    f.fake.setRecordsPerPage(15);
    ASSERT_EQ(rixa_get_channels(f.device, 1, nullptr, 0, &count), RIXA_OK);
    EXPECT_EQ(count, 15u);
}

TEST(RixaDevice, FailedPageFailsTheListingAndLeavesCountAlone) {
    DeviceFixture f("127.21.0.3");
    f.fake.setRxChannels(rxChannels(40));
    // Page 0 is still answered, but its channels are not reported once page 1 times out. The 99 is
    // a marker that shows count is not written on failure.
    f.fake.setSilentFromPage(1);
    std::size_t count = 99;
    EXPECT_EQ(rixa_get_channels(f.device, 1, nullptr, 0, &count), RIXA_ETIMEDOUT);
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(rixa_get_subscriptions(f.device, nullptr, 0, &count), RIXA_ETIMEDOUT);
    EXPECT_EQ(count, 99u);
}

TEST(RixaDevice, TransmitPagesThatOverlapListEachChannelOnce) {
    DeviceFixture f("127.21.0.4");
    f.fake.setTxChannels(names("o", 40));
    f.fake.setRecordsPerPage(20); // page 0 answers 1..20, page 1 starts again at 17
    std::size_t count = 0;
    rixa_channel_info items[64];
    ASSERT_EQ(rixa_get_channels(f.device, 0, items, 64, &count), RIXA_OK);
    // The pages bring 1..20, 17..36 and 33..40; without the repeats that is 20 + 16 + 4 = 40. The
    // loop below reads count entries, so a wrong count must stop the test here.
    ASSERT_EQ(count, 40u);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(items[i].id, i + 1);
}

TEST(RixaDevice, LongNamesAreCut) {
    DeviceFixture f("127.21.0.5");
    // A listing cuts a long name to 31 characters plus the terminator, whereas rixa_subscribe
    // refuses a name of 32.
    f.fake.setTxChannels({std::string(40, 'n')});
    std::size_t count = 0;
    rixa_channel_info item;
    ASSERT_EQ(rixa_get_channels(f.device, 0, &item, 1, &count), RIXA_OK);
    EXPECT_EQ(std::string(item.name), std::string(31, 'n'));
}

TEST(RixaDevice, SubscriptionsListOnlyRoutedChannels) {
    DeviceFixture f("127.21.0.6");
    // A transmit device alone makes a channel routed, so "c" is listed and only "b", with both
    // names empty, is skipped.
    f.fake.setRxChannels({{"a", "ch1", "dev", 9}, {"b", "", "", 0}, {"c", "", "onlydev", 0xABCD}});
    std::size_t count = 0;
    rixa_subscription_info subs[4];
    ASSERT_EQ(rixa_get_subscriptions(f.device, subs, 4, &count), RIXA_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(subs[0].rxChannel, 1);
    EXPECT_STREQ(subs[0].txChannel, "ch1");
    EXPECT_STREQ(subs[0].statusText, "0x0009");
    // The entry keeps the channel's own number: the second entry is channel 3, not 2.
    EXPECT_EQ(subs[1].rxChannel, 3);
    EXPECT_STREQ(subs[1].txDevice, "onlydev");
    EXPECT_STREQ(subs[1].statusText, "0xABCD");
}

TEST(RixaDevice, SubscribeAndUnsubscribeResults) {
    DeviceFixture f("127.21.0.7");
    f.fake.setRxChannels(rxChannels(4));
    EXPECT_EQ(rixa_subscribe(f.device, 2, "out1", "Tx-Dev"), RIXA_OK);
    EXPECT_EQ(f.fake.rxChannels()[1].txDevice, "Tx-Dev");
    EXPECT_EQ(rixa_unsubscribe(f.device, 2), RIXA_OK);
    EXPECT_EQ(f.fake.rxChannels()[1].txDevice, "");

    EXPECT_EQ(rixa_subscribe(f.device, 256, "a", "b"), RIXA_EINVAL);
    EXPECT_EQ(rixa_subscribe(f.device, 1, std::string(32, 'x').c_str(), "b"), RIXA_EINVAL);
    // Still the single request of the first subscribe: the two calls refused above sent nothing.
    EXPECT_EQ(f.fake.requestCount(0x3010), 1u);
    f.fake.setRoutingResult(0x0002);
    EXPECT_EQ(rixa_subscribe(f.device, 1, "a", "b"), RIXA_EREJECTED);
    EXPECT_EQ(rixa_unsubscribe(f.device, 256), RIXA_EREJECTED); // sent without a range check
    std::size_t count = 0;
    f.fake.setMode(FakeDanteDevice::Mode::ShortReplies);
    EXPECT_EQ(rixa_subscribe(f.device, 1, "a", "b"), RIXA_EPROTO); // 10 bytes declaring 40
    EXPECT_EQ(rixa_get_channels(f.device, 1, nullptr, 0, &count), RIXA_EPROTO);
}

TEST(RixaDevice, CountsErrors) {
    DeviceFixture f("127.21.0.8");
    f.fake.setMode(FakeDanteDevice::Mode::Silent);
    std::size_t count = 5;
    EXPECT_EQ(rixa_get_channels(f.device, 0, nullptr, 0, &count), RIXA_ETIMEDOUT);
    // An unanswered request is sent three times in all before the call gives up.
    EXPECT_EQ(f.fake.requestCount(0x1000), 3u);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(rixa_get_channels(nullptr, 0, nullptr, 0, &count), RIXA_EINVAL);
    EXPECT_EQ(rixa_get_channels(f.device, 0, nullptr, 0, nullptr), RIXA_EINVAL);
}

TEST(RixaDevice, WrongSequenceIsIgnoredAndTheRetryAnswers) {
    DeviceFixture f("127.21.0.9");
    f.fake.setRxChannels(rxChannels(2));
    f.fake.setMode(FakeDanteDevice::Mode::WrongSequenceFirst);
    EXPECT_EQ(rixa_subscribe(f.device, 1, "a", "b"), RIXA_OK);
    // The first answer, of the wrong sequence, was not taken: the call asked again. A loaded
    // machine may let an attempt's wait run out before the right answer comes, so more may be
    // asked; every attempt repeats the same sequence.
    EXPECT_GE(f.fake.requestCount(0x3010), 2u);
    const auto requests = f.fake.requests();
    // Guards requests[0] below. Since attempts share one sequence, a late answer to an earlier
    // attempt still matches.
    ASSERT_GE(requests.size(), 2u);
    for (const auto& r : requests)
        EXPECT_EQ(r.sequence, requests[0].sequence);
}
