/*
 * Checks the mDNS codec on messages built in memory: writing queries, reading and skipping names,
 * decoding record data and walking all records of a message. The walker hands over records that
 * hold offsets into the message, and the decoders are then called with the same buffer, so it must
 * still be there. Names come out with a closing dot and a returned length. Lengths and pointers
 * inside a message may be wrong, and such input must end in an empty or shorter result.
 */
#include "facility/rixa/MdnsCodec.h"
#include "support/DnsMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rixa;

namespace {

using namespace tvq::test::dns;

struct Collected {
    std::vector<MdnsRecord> records;
};

// Returning 0 lets the walk go on to the next record. The void pointer is the Collected object
// passed to mdnsParseMessage.
int collect(const MdnsRecord& r, void* user) {
    static_cast<Collected*>(user)->records.push_back(r);
    return 0;
}

// The result is built from the returned length, not from a terminator. pos is a copy, so tests
// that check where reading ends call mdnsReadName themselves.
std::string readNameAt(const Bytes& msg, std::size_t pos, std::size_t capacity = 256) {
    std::vector<char> out(capacity + 1);
    const std::size_t n = mdnsReadName(msg.data(), msg.size(), pos, out.data(), capacity);
    return std::string(out.data(), n);
}

} // namespace

TEST(MdnsCodec, DanteTypeQueryIs133Bytes) {
    const char* types[] = {"_netaudio-arc._udp.local.", "_netaudio-cmc._udp.local.", "_netaudio-dbc._udp.local.",
                           "_netaudio-chan._udp.local."};
    MdnsQuestion q[4];
    for (int i = 0; i < 4; ++i) q[i] = {kMdnsPtr, types[i], std::char_traits<char>::length(types[i])};
    uint8_t buffer[2048];
    const int used = mdnsBuildQuery(q, 4, buffer, sizeof buffer, 0, kMdnsClassIn);
    // 12 bytes of header, three questions of 26 + 4 bytes and one of 27 + 4, as "chan" is a letter
    // longer: 12 + 90 + 31 = 133. The repeated "_udp.local" is written out each time, not
    // compressed.
    ASSERT_EQ(used, 133);
    const Bytes head(buffer, buffer + 12);
    EXPECT_EQ(head, (Bytes{0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0}));
    Bytes first;
    putName(first, "_netaudio-arc._udp.local");
    put16(first, 12);
    put16(first, 1);
    EXPECT_EQ(Bytes(buffer + 12, buffer + 12 + first.size()), first);
    EXPECT_EQ(buffer[used - 1], 1); // class IN, no unicast-reply bit
}

TEST(MdnsCodec, NameEncodingCases) {
    struct Case {
        const char* name;
        Bytes encoded;
    };
    // The closing dot is optional and makes no difference; an empty name is the root, a single
    // zero byte.
    const std::vector<Case> cases = {
        {"local.", {5, 'l', 'o', 'c', 'a', 'l', 0}},
        {"local", {5, 'l', 'o', 'c', 'a', 'l', 0}},
        {"", {0}},
    };
    for (const Case& c : cases) {
        MdnsQuestion q{kMdnsA, c.name, std::char_traits<char>::length(c.name)};
        uint8_t buffer[64];
        const int used = mdnsBuildQuery(&q, 1, buffer, sizeof buffer, 0, kMdnsClassIn | kMdnsUnicastReply);
        ASSERT_EQ(used, static_cast<int>(12 + c.encoded.size() + 4)) << c.name;
        EXPECT_EQ(Bytes(buffer + 12, buffer + 12 + c.encoded.size()), c.encoded) << c.name;
        // The unicast-reply flag is the top bit of the class field, so it appears in the high
        // byte, next to class IN in the low one.
        EXPECT_EQ(buffer[used - 2], 0x80) << "QU class";
    }
}

TEST(MdnsCodec, TooSmallBufferBuildsNothing) {
    const std::string name = "_netaudio-arc._udp.local.";
    MdnsQuestion q{kMdnsPtr, name.data(), name.size()};
    uint8_t buffer[64];
    EXPECT_EQ(mdnsBuildQuery(&q, 1, buffer, 17, 0, 1), -1);   // below 12 + 6
    EXPECT_EQ(mdnsBuildQuery(&q, 1, buffer, 30, 0, 1), -1);   // name does not fit
    EXPECT_EQ(mdnsBuildQuery(&q, 0, buffer, 64, 0, 1), -1);
    // Header, 26 bytes of name, type and class fit exactly into 42 bytes; one byte less is
    // refused.
    EXPECT_EQ(mdnsBuildQuery(&q, 1, buffer, 12 + 26 + 4, 0, 1), 42);
    EXPECT_EQ(mdnsBuildQuery(&q, 1, buffer, 12 + 26 + 3, 0, 1), -1);
}

TEST(MdnsCodec, PointerLoopsReadAsEmpty) {
    Bytes self = header(0, 0, 0, 0, 0);
    self.push_back(0xC0);
    self.push_back(12); // points to itself
    std::size_t pos = 12;
    EXPECT_FALSE(mdnsSkipName(self.data(), self.size(), pos));
    // A failed skip leaves the position where it was.
    EXPECT_EQ(pos, 12u);
    EXPECT_EQ(readNameAt(self, 12), "");

    Bytes labelLoop = header(0, 0, 0, 0, 0);
    // The pointer leads back to the label before it. The result is empty, so the labels gathered
    // before the loop is noticed are dropped.
    labelLoop.insert(labelLoop.end(), {1, 'a', 0xC0, 12});
    EXPECT_EQ(readNameAt(labelLoop, 12), "");
}

TEST(MdnsCodec, CompressedNamesAndCapacity) {
    Bytes msg = header(0, 0, 0, 0, 0);
    putName(msg, "dev.local"); // at 12
    msg.insert(msg.end(), {4, '_', 'a', 'r', 'c', 0xC0, 12});
    // "dev.local" takes 11 bytes from offset 12, so the second name starts at 23. Its pointer is
    // its last part, so reading must end right behind the pointer and not where it led.
    std::size_t pos = 23;
    char out[256];
    const std::size_t n = mdnsReadName(msg.data(), msg.size(), pos, out, sizeof out);
    EXPECT_EQ(std::string(out, n), "_arc.dev.local.");
    EXPECT_EQ(pos, msg.size());
    // A name too long for the buffer is cut at the capacity, here after 7 characters, and not
    // rejected.
    EXPECT_EQ(readNameAt(msg, 23, 7), "_arc.de");
    std::size_t skip = 23;
    EXPECT_TRUE(mdnsSkipName(msg.data(), msg.size(), skip));
    EXPECT_EQ(skip, msg.size());
}

TEST(MdnsCodec, LabelHoldingADotIsCopiedUnchanged) {
    Bytes msg = header(0, 0, 0, 0, 0);
    msg.insert(msg.end(), {3, 'a', '.', 'b', 0});
    // The text is the same as for the two labels "a" and "b", so labels cannot be recovered from
    // it by splitting at dots.
    EXPECT_EQ(readNameAt(msg, 12), "a.b.");
}

TEST(MdnsCodec, TxtStrings) {
    Bytes data;
    // Three of the six strings are dropped: the one with an empty key, the one with a control
    // character in its key, and the empty one. Only the first '=' separates, so "a=b=c" has the
    // value "b=c".
    for (const std::string& s : std::vector<std::string>{"=skip", "flag", "a=b=c", "empty=", "bad\x01=x", ""}) {
        data.push_back(static_cast<uint8_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
    }
    MdnsTxtEntry entries[64];
    const std::size_t n = mdnsReadTxt(data.data(), data.size(), 0, data.size(), entries, 64);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(std::string(entries[0].key, entries[0].keyLength), "flag");
    // A null value marks a key without '='; "empty=" below has a value of length 0 instead, and
    // callers can tell the two apart.
    EXPECT_EQ(entries[0].value, nullptr);
    EXPECT_EQ(std::string(entries[1].key, entries[1].keyLength), "a");
    EXPECT_EQ(std::string(entries[1].value, entries[1].valueLength), "b=c");
    EXPECT_EQ(std::string(entries[2].key, entries[2].keyLength), "empty");
    EXPECT_EQ(entries[2].valueLength, 0u);

    Bytes many;
    // 70 valid strings against room for 64: reading stops when the array is full.
    for (int i = 0; i < 70; ++i) many.insert(many.end(), {3, 'k', '=', static_cast<uint8_t>('0' + i % 10)});
    EXPECT_EQ(mdnsReadTxt(many.data(), many.size(), 0, many.size(), entries, 64), 64u);

    // The length byte promises 5 bytes but 3 follow, so the string is dropped and not shortened.
    Bytes overrun = {5, 'a', '=', 'b'};
    EXPECT_EQ(mdnsReadTxt(overrun.data(), overrun.size(), 0, overrun.size(), entries, 64), 0u);
}

TEST(MdnsCodec, RecordDataDecoders) {
    Bytes msg = header(0, 0, 0, 0, 0);
    const std::size_t a = msg.size();
    msg.insert(msg.end(), {10, 0, 0, 7});
    // The address is returned as the four bytes lie in memory, in network order, which is why it
    // is compared without a byte swap.
    EXPECT_EQ(mdnsReadA(msg.data(), msg.size(), a, 4), *reinterpret_cast<const uint32_t*>(msg.data() + a));
    EXPECT_EQ(mdnsReadA(msg.data(), msg.size(), a, 3), 0u);
    const std::size_t srv = msg.size();
    // Priority and weight are zero, and 0x1158 is port 4440.
    msg.insert(msg.end(), {0, 0, 0, 0, 0x11, 0x58});
    putName(msg, "host.local");
    char out[256];
    MdnsSrv s = mdnsReadSrv(msg.data(), msg.size(), srv, msg.size() - srv, out, sizeof out);
    EXPECT_EQ(s.port, 4440);
    EXPECT_EQ(std::string(out, s.targetLength), "host.local.");
    // Seven bytes are the six fixed ones and a single byte for the target, too little for a
    // record, so the port is cleared as well.
    s = mdnsReadSrv(msg.data(), msg.size(), srv, 7, out, sizeof out);
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.targetLength, 0u);
    EXPECT_EQ(mdnsReadPtr(msg.data(), msg.size(), srv + 6, 1, out, sizeof out), 0u);
}

TEST(MdnsCodec, WalkerStopsAfterAnOverrunAndSkipsLaterSections) {
    // The arguments are the message id, then the counts of questions, answers, authority and
    // additional records. The question has to be stepped over before the first answer is found.
    Bytes msg = header(0, 1, 3, 0, 1);
    putName(msg, "_netaudio-arc._udp.local");
    put16(msg, 12);
    put16(msg, 1);
    putRecord(msg, "a.local", kMdnsA, {1, 2, 3, 4});
    putRecord(msg, "b.local", kMdnsA, {1, 2, 3, 4});
    // Third answer and the additional record are missing.
    Collected c;
    EXPECT_EQ(mdnsParseMessage(msg.data(), msg.size(), collect, &c, 0), 2u);
    ASSERT_EQ(c.records.size(), 2u);
    EXPECT_EQ(c.records[0].kind, kMdnsAnswer);
    EXPECT_EQ(readNameAt(msg, c.records[1].nameOffset), "b.local.");

    Bytes complete = header(7, 0, 1, 1, 1);
    putRecord(complete, "a.local", kMdnsA, {1, 2, 3, 4});
    putRecord(complete, "b.local", kMdnsA, {1, 2, 3, 4});
    putRecord(complete, "c.local", kMdnsA, {1, 2, 3, 4});
    Collected all;
    // An expected id of 0 accepts any message, so this one with id 7 is read. Below, 8 rejects it
    // and 7 accepts it.
    EXPECT_EQ(mdnsParseMessage(complete.data(), complete.size(), collect, &all, 0), 3u);
    EXPECT_EQ(all.records[1].kind, kMdnsAuthority);
    EXPECT_EQ(all.records[2].kind, kMdnsAdditional);
    EXPECT_EQ(mdnsParseMessage(complete.data(), complete.size(), collect, &all, 8), 0u);
    // Records are counted even without a callback.
    EXPECT_EQ(mdnsParseMessage(complete.data(), complete.size(), nullptr, nullptr, 7), 3u);
    // 11 bytes are one less than a header.
    EXPECT_EQ(mdnsParseMessage(complete.data(), 11, collect, &all, 0), 0u);
}

TEST(MdnsCodec, RecordDataOverrunIsNotHandedOver) {
    Bytes msg = header(0, 0, 1, 0, 0);
    putRecord(msg, "a.local", kMdnsA, {1, 2, 3, 4});
    // The record still declares four bytes of data but only two remain, so it is not counted
    // either.
    msg.resize(msg.size() - 2);
    Collected c;
    EXPECT_EQ(mdnsParseMessage(msg.data(), msg.size(), collect, &c, 0), 0u);
}
