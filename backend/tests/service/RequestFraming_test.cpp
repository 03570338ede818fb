// A request is framed once, by strict rules, as its bytes arrive: what the worker then reads is
// the head as parsed with the length of what its body carried, and that data; a request framed
// against the rules is refused with its reason and nothing of it is run. Every split of the bytes
// gives the same outcome.
#include "service/front/HttpFrontIncoming.h"

#include <gtest/gtest.h>

#include <string>

// A named namespace: test files are compiled several to a unit, and names like these recur.
namespace tvq::framing_table {

using Event = IncomingRequest::Event;

// The bound of a head in bytes. It has to stay above the largest head the table expects to pass,
// the one with exactly RequestFraming::kMaxFields fields: these take 7 bytes each for F0 to F9, 8
// for F10 to F99 and 9 from F100 on. A lower bound would turn that row's Whole into a refusal. The
// two rows that go past this bound build their value from kMaxHead, so they follow when it
// changes.
constexpr std::size_t kMaxHead = 2048;
// Counts the data of a body, not its framing. Several rows have numbers written out for 100: two
// chunks of 64 bytes pass it, a declared 101 is one too many, and framingMostly's 90 bytes stay
// under it. A new value means going through those rows.
constexpr std::uint64_t kMaxBody = 100;

struct Outcome {
    // Stays More when the bytes run out before the request ends, so a request left hanging fails
    // the comparison instead of passing for a refusal.
    Event event = Event::More;
    int status = 0;
    std::string reason;
    // Counted from the start of the bytes fed, so empty lines before the request line are
    // included.
    std::size_t used = 0;   // bytes that belong to the request
    std::string delivered;  // what the worker reads, when whole
};

// Feeds `bytes` in pieces of `step`; a stranger's framing bound when `stranger`.
Outcome frame(const std::string& bytes, std::size_t step, bool stranger = false)
{
    // A new request for each call, so nothing parsed at one split can carry over into the next.
    IncomingRequest in(kMaxHead, 16, ::testing::TempDir());
    Outcome out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // A step larger than the input gives a single piece; the last piece may be shorter than
        // the step.
        const std::size_t piece = std::min(step, bytes.size() - at);
        std::size_t used = 0;
        // feed() may take less than it is given, as it stops where a head or a request ends, so
        // the rest of the piece is offered again. The loop relies on feed() setting the event on
        // each call and on it either taking bytes or giving a final event.
        while (used < piece) {
            Event event;
            used += in.feed(bytes.data() + at + used, piece - used, event);
            // The end of the head is a pause, not an outcome: the body's bounds are chosen only
            // now. startBody()'s own event replaces HeadWhole, so a request without a body is
            // Whole here with no further byte fed. A stranger gets 64 and 0 where a known caller
            // gets 4096 and 16; the table's 200-byte chunk extension is refused under the first
            // and accepted under the second.
            if (event == Event::HeadWhole)
                event = stranger ? in.startBody(kMaxBody, 64, 0) : in.startBody(kMaxBody, 4096, 16);
            // The first event other than More settles the outcome, and the bytes after it are not
            // fed.
            if (event != Event::More) {
                out.event = event;
                out.status = in.refusalStatus();
                out.reason = in.error();
                // The sum of the earlier pieces and the part taken of this one. The row with no
                // body is 27 bytes long: in pieces of 7 it ends in the fourth, with at = 21 and 6
                // bytes taken, and the seventh byte of that piece already belongs to the next
                // request.
                out.used = at + used;
                // A body that is too large is still handed to the worker, so its bytes are read as
                // well. A refused request leaves `delivered` empty.
                if (event == Event::Whole || event == Event::TooLarge) {
                    RequestBytes taken = in.takeBytes();
                    // Smaller than some of the requests delivered, so that reading goes on over
                    // several calls: the chunked row past the body's bound delivers 26 + 23 + 101
                    // = 150 bytes, which takes at least two reads.
                    char buf[77];
                    for (std::size_t n; (n = taken.read(buf, sizeof buf)) > 0;)
                        out.delivered.append(buf, n);
                }
                return out;
            }
        }
        at += piece;
    }
    // Reached only when the input ended without a final event; the event is still More.
    out.used = at;
    return out;
}

// An open head: the empty line that ends it is missing, so that a row can add its own fields
// first.
const std::string kPost = "POST / HTTP/1.1\r\nHost: x\r\n";

// Gives lines F0, F1 and so on, each with its line end but without the empty line that closes a
// head. Callers put a Host field before them, which counts too: fields(kMaxFields - 1) is exactly
// at the bound and fields(kMaxFields) is one past it.
std::string fields(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "F" + std::to_string(i) + ": v\r\n";
    return text;
}
// A closed head, ready for chunks. It is built from kPost when the program starts, so it has to
// stay below kPost in this file.
const std::string kChunked = kPost + "Transfer-Encoding: chunked\r\n\r\n";

TEST(RequestFraming, EachRequestIsReadOnceByStrictRulesAtEverySplit)
{
    // Follows the bytes of each row, so that a parser reading too far is caught. Some rows also
    // place it right after a last chunk that lacks its closing empty line: there its lines must
    // not be swallowed as trailer fields, which would make a second request vanish into the first.
    const std::string next = "GET /next HTTP/1.1\r\nHost: x\r\n\r\n";
    // The 90 chunks carry 90 bytes of data, under kMaxBody, with 90 x 66 = 5940 bytes of framing.
    // The refusal expected is therefore owed to the framing and not to the size of the body.
    std::string framingMostly; // 66 bytes of framing for each byte of data
    for (int i = 0; i < 90; ++i)
        framingMostly += "1;" + std::string(60, 'e') + "\r\na\r\n";
    // A row holds one request and what must become of it. To add one, leave out the request that
    // follows, as the loop below appends it.
    const struct {
        const char* name;
        std::string bytes;
        Event event;
        // Compared only for a refusal; the other rows carry 0.
        int status;          // of a refusal
        // Not always the bytes sent. Chunks of 3 and 2 bytes arrive as Content-Length: 5 with the
        // five data bytes joined, without extensions or trailer. Two chunks of 0x40 = 64 bytes are
        // cut at kMaxBody + 1, so the worker sees 101 bytes and can tell that the body is too
        // large. A declared length of 101 is delivered with its head alone. Connection fields are
        // merged into one, or reduced to close.
        std::string delivered; // of a whole request
        // Comes last and has a default, so that only the rows about strangers name it.
        bool stranger = false;
    } cases[] = {
        {"no body", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", Event::Whole, 0, "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"empty lines before it", "\r\n\r\nGET / HTTP/1.1\r\nHost: x\r\n\r\n", Event::Whole, 0,
         "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"a length", kPost + "Content-Length: 5\r\n\r\nhello", Event::Whole, 0,
         kPost + "Content-Length: 5\r\n\r\nhello"},
        {"chunks, extensions and two trailer fields",
         kChunked + "3;x=y\r\nabc\r\n2 ; q=\"a b\"\r\nde\r\n0\r\nA: 1\r\nB: 2\r\n\r\n", Event::Whole, 0,
         kPost + "Content-Length: 5\r\n\r\nabcde"},
        {"a request line among the trailer fields", kChunked + "0\r\nA: 1\r\n" + next, Event::Refused, 400, ""},
        {"a request line as the trailer", kChunked + "0\r\n" + next, Event::Refused, 400, ""},
        {"a stranger's request line as the trailer", kChunked + "0\r\n" + next, Event::Refused, 400, "", true},
        {"Content-Length, then Transfer-Encoding",
         kPost + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", Event::Refused, 400, ""},
        {"Transfer-Encoding, then Content-Length",
         kPost + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n", Event::Refused, 400, ""},
        {"two equal lengths", kPost + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello", Event::Refused, 400, ""},
        {"a list of lengths", kPost + "Content-Length: 5, 5\r\n\r\nhello", Event::Refused, 400, ""},
        {"a hex length", kPost + "Content-Length: 0x10\r\n\r\n", Event::Refused, 400, ""},
        {"an exponent", kPost + "Content-Length: 1e3\r\n\r\n", Event::Refused, 400, ""},
        {"a length past 64 bits", kPost + "Content-Length: 99999999999999999999\r\n\r\n", Event::Refused, 400, ""},
        {"a signed length", kPost + "Content-Length: +5\r\n\r\nhello", Event::Refused, 400, ""},
        {"an empty length", kPost + "Content-Length: \r\n\r\n", Event::Refused, 400, ""},
        {"chunked, then identity", kPost + "Transfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n", Event::Refused, 400,
         ""},
        {"chunked twice", kPost + "Transfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n", Event::Refused, 400, ""},
        {"a coding not supported", kPost + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", Event::Refused, 501, ""},
        {"two Transfer-Encoding fields",
         kPost + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", Event::Refused, 400, ""},
        {"bare line feeds", "GET / HTTP/1.1\nHost: x\n\n", Event::Refused, 400, ""},
        {"a one-character field line ending in a bare line feed",
         "POST / HTTP/1.1\r\nHost: x\r\nA\nContent-Length: 5\r\n\r\nhello", Event::Refused, 400, ""},
        {"a line that starts with a lone carriage return",
         "POST / HTTP/1.1\r\n\rContent-Length: 5\r\n\r\nhello", Event::Refused, 400, ""},
        {"a lone carriage return in a value", kPost + "X: a\rb\r\n\r\n", Event::Refused, 400, ""},
        {"a field folded over lines", kPost + "X: a\r\n b\r\nContent-Length: 0\r\n\r\n", Event::Refused, 400, ""},
        {"white space before a colon", kPost + "Content-Length : 5\r\n\r\nhello", Event::Refused, 400, ""},
        {"white space before a chunk size", kChunked + " 1\r\na\r\n0\r\n\r\n", Event::Refused, 400, ""},
        {"a chunk size with 0x", kChunked + "0x1\r\na\r\n0\r\n\r\n", Event::Refused, 400, ""},
        {"a chunk size that is no number", kChunked + "g\r\na\r\n0\r\n\r\n", Event::Refused, 400, ""},
        {"a chunk size past 64 bits", kChunked + "100000000000000000\r\na\r\n0\r\n\r\n", Event::Refused, 400, ""},
        {"chunk data longer than its size", kChunked + "1\r\nab\r\n0\r\n\r\n", Event::Refused, 400, ""},
        {"a chunk line ending in a bare line feed", kChunked + "1\na\r\n0\r\n\r\n", Event::Refused, 400, ""},
        {"a stranger's long chunk extension", kChunked + "1;" + std::string(200, 'a') + "\r\na\r\n0\r\n\r\n",
         Event::Refused, 400, "", true},
        {"a known caller's chunk extension within its bound", kChunked + "1;" + std::string(200, 'a') + "\r\na\r\n0\r\n\r\n",
         Event::Whole, 0, kPost + "Content-Length: 1\r\n\r\na"},
        {"chunks of framing mostly", kChunked + framingMostly + "0\r\n\r\n", Event::Refused, 400, ""},
        {"chunks past the body's bound", kChunked + "40\r\n" + std::string(64, 'c') + "\r\n40\r\n" + std::string(64, 'c') +
                                             "\r\n0\r\n\r\n",
         Event::TooLarge, 0, kPost + "Content-Length: 101\r\n\r\n" + std::string(101, 'c')},
        {"a declared length past the body's bound", kPost + "Content-Length: 101\r\n\r\n" + std::string(101, 'c'),
         Event::TooLarge, 0, kPost + "Content-Length: 101\r\n\r\n"},
        {"a head past its bound", kPost + "X: " + std::string(kMaxHead, 'x') + "\r\n\r\n", Event::Refused, 431, ""},
        {"trailer fields past the head's bound", kChunked + "0\r\nX: " + std::string(kMaxHead, 'x') + "\r\n\r\n",
         Event::Refused, 431, ""},
        {"HTTP/2's preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", Event::Refused, 400, ""},
        {"as many fields as the bound", "GET / HTTP/1.1\r\nHost: x\r\n" + fields(RequestFraming::kMaxFields - 1) + "\r\n",
         Event::Whole, 0, "GET / HTTP/1.1\r\nHost: x\r\n" + fields(RequestFraming::kMaxFields - 1) + "\r\n"},
        {"a field past the bound", "GET / HTTP/1.1\r\nHost: x\r\n" + fields(RequestFraming::kMaxFields) + "\r\n",
         Event::Refused, 431, ""},
        // Host (RFC 9112 3.2)
        {"HTTP/1.1 without Host", "GET / HTTP/1.1\r\nX: 1\r\n\r\n", Event::Refused, 400, ""},
        {"two Host fields", "GET / HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", Event::Refused, 400, ""},
        {"HTTP/1.0 with two Host fields", "GET / HTTP/1.0\r\nHost: x\r\nhost: x\r\n\r\n", Event::Refused, 400, ""},
        {"HTTP/1.0 without Host", "GET / HTTP/1.0\r\n\r\n", Event::Whole, 0, "GET / HTTP/1.0\r\n\r\n"},
        // Connection as a token list (RFC 9112 9.3): the worker's library reads one field's whole value
        {"close among other tokens", "GET / HTTP/1.1\r\nHost: x\r\nConnection: close, foo\r\n\r\n", Event::Whole, 0,
         "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"},
        {"keep-alive, then close", "GET / HTTP/1.1\r\nHost: x\r\nConnection: keep-alive, close\r\n\r\n", Event::Whole,
         0, "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"},
        {"close in a second Connection field",
         "GET / HTTP/1.1\r\nHost: x\r\nConnection: foo\r\nConnection: Close\r\n\r\n", Event::Whole, 0,
         "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"},
        {"two Connection fields as one list",
         "GET / HTTP/1.1\r\nHost: x\r\nConnection: foo\r\nConnection: Upgrade\r\n\r\n", Event::Whole, 0,
         "GET / HTTP/1.1\r\nHost: x\r\nConnection: foo, Upgrade\r\n\r\n"},
        {"HTTP/1.0 with another token", "GET / HTTP/1.0\r\nConnection: foo\r\n\r\n", Event::Whole, 0,
         "GET / HTTP/1.0\r\nConnection: close\r\n\r\n"},
        {"HTTP/1.0 with keep-alive", "GET / HTTP/1.0\r\nConnection: foo, Keep-Alive\r\n\r\n", Event::Whole, 0,
         "GET / HTTP/1.0\r\nConnection: foo, Keep-Alive\r\n\r\n"},
        {"HTTP/1.0 with keep-alive, then close", "GET / HTTP/1.0\r\nConnection: keep-alive, close\r\n\r\n",
         Event::Whole, 0, "GET / HTTP/1.0\r\nConnection: close\r\n\r\n"},
        {"HTTP/1.0 with keep-alive and close in two fields",
         "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\nConnection: CLOSE\r\n\r\n", Event::Whole, 0,
         "GET / HTTP/1.0\r\nConnection: close\r\n\r\n"},
        // Host values (RFC 9110 7.2: uri-host [ ":" port ])
        {"a Host with a port", "GET / HTTP/1.1\r\nHost: x:8080\r\n\r\n", Event::Whole, 0,
         "GET / HTTP/1.1\r\nHost: x:8080\r\n\r\n"},
        {"an IPv6 Host with a port", "GET / HTTP/1.1\r\nHost: [::1]:9164\r\n\r\n", Event::Whole, 0,
         "GET / HTTP/1.1\r\nHost: [::1]:9164\r\n\r\n"},
        {"an IPv4 Host", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", Event::Whole, 0,
         "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
        {"a lower-case host field with a dotted name", "GET / HTTP/1.1\r\nhost: studio-1.example.\r\n\r\n",
         Event::Whole, 0, "GET / HTTP/1.1\r\nhost: studio-1.example.\r\n\r\n"},
        {"an empty Host", "GET / HTTP/1.1\r\nHost: \r\n\r\n", Event::Refused, 400, ""},
        {"a Host with a blank", "GET / HTTP/1.1\r\nHost: a b\r\n\r\n", Event::Refused, 400, ""},
        {"a Host with a path", "GET / HTTP/1.1\r\nHost: x/y\r\n\r\n", Event::Refused, 400, ""},
        {"a Host with user information", "GET / HTTP/1.1\r\nHost: user@x\r\n\r\n", Event::Refused, 400, ""},
        {"a Host whose port is no number", "GET / HTTP/1.1\r\nHost: x:8o\r\n\r\n", Event::Refused, 400, ""},
        {"a bare IPv6 Host", "GET / HTTP/1.1\r\nHost: ::1\r\n\r\n", Event::Refused, 400, ""},
        {"an IPv6 Host not closed", "GET / HTTP/1.1\r\nHost: [::1\r\n\r\n", Event::Refused, 400, ""},
        {"an IPv4 address in brackets", "GET / HTTP/1.1\r\nHost: [127.0.0.1]\r\n\r\n", Event::Refused, 400, ""},
        {"an HTTP/1.0 request's invalid Host", "GET / HTTP/1.0\r\nHost: x y\r\n\r\n", Event::Refused, 400, ""},
        // Methods are case-sensitive: one the service does not answer is 501 at the request line
        {"PATCH", "PATCH / HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", Event::Whole, 0,
         "PATCH / HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}"},
        {"a lower-case get", "get / HTTP/1.1\r\nHost: x\r\n\r\n", Event::Refused, 501, ""},
        {"a lower-case options", "options / HTTP/1.1\r\nHost: x\r\n\r\n", Event::Refused, 501, ""},
        {"an unknown method", "BREW / HTTP/1.1\r\nHost: x\r\n\r\n", Event::Refused, 501, ""},
    };
    for (const auto& c : cases) {
        // The first step takes the whole input in one piece, so feed() has to stop by itself
        // before the next request. Steps of one byte cut between the two characters of each line
        // end. Steps of seven let a piece hold the end of one element and the start of another.
        for (const std::size_t step : {c.bytes.size() + next.size(), std::size_t(1), std::size_t(7)}) {
            const Outcome out = frame(c.bytes + next, step, c.stranger);
            const std::string where = std::string(c.name) + ", in pieces of " + std::to_string(step);
            EXPECT_EQ(out.event, c.event) << where << ": " << out.reason;
            // The wording of a reason is left free; only its presence is required.
            if (c.event == Event::Refused) {
                EXPECT_EQ(out.status, c.status) << where;
                EXPECT_FALSE(out.reason.empty()) << where;
            } else {
                // Covers Whole and TooLarge alike.
                EXPECT_EQ(out.delivered, c.delivered) << where;
            }
            // Where the next request starts matters only after a whole one, so the count is not
            // compared for the other outcomes.
            if (c.event == Event::Whole)
                EXPECT_EQ(out.used, c.bytes.size()) << where << ": the next request is left to the caller";
        }
    }
}

TEST(RequestFraming, FieldsAreCountedAsTheyArriveAndAHeadPastTheBoundIsRefusedAtOnce)
{
    // A head of thousands of small fields, a byte at a time and without its end: refused as the
    // field past the bound comes, not once the head is whole (nor at its byte limit).
    const std::string head = "GET / HTTP/1.1\r\nHost: x\r\n" + fields(6200);
    // Drives the framing alone, without storage. The head is 25 bytes plus 60890 of fields, 60915
    // in all and so under these 65536: the byte limit cannot be what refuses it.
    RequestFraming framing(64 * 1024);
    std::size_t at = 0;
    // Leaves the loop at the byte that changes the state, which makes `at` the exact place of the
    // refusal.
    while (at < head.size() && framing.state() == RequestFraming::State::Head)
        at += framing.feed(head.data() + at, 1, {});
    EXPECT_EQ(framing.state(), RequestFraming::State::Refused);
    EXPECT_EQ(framing.refusalStatus(), 431);
    // Host and kMaxFields more make one field too many. The expected place is the line feed of
    // that last field, and the refusing byte counts as taken.
    const std::string bound = "GET / HTTP/1.1\r\nHost: x\r\n" + fields(RequestFraming::kMaxFields);
    EXPECT_EQ(at, bound.size()) << "refused at the line end of the field past the bound";
}

TEST(RequestFraming, ABodyLeftUnreadEndsTheRequestAtItsHeadWhateverItsFraming)
{
    // A request refused from its head alone is handed over as its head ends: a chunked body is not
    // waited for either. The worker reads a length past the bound (none of the data), as it does
    // of a declared length left unread.
    const struct {
        // The chunked row expects a length of 1 where the table above expects 101 for a bound of
        // 100: with no data wanted, one byte is already past the bound. A request without a body
        // has nothing to leave and stays Whole.
        const char* name;
        std::string head;
        Event event;
        std::string delivered;
    } cases[] = {
        {"a declared length", kPost + "Content-Length: 5\r\n\r\n", Event::TooLarge,
         kPost + "Content-Length: 5\r\n\r\n"},
        {"a chunked body", kChunked, Event::TooLarge, kPost + "Content-Length: 1\r\n\r\n"},
        {"no body", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", Event::Whole, "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
    };
    for (const auto& c : cases) {
        IncomingRequest in(kMaxHead, 16, ::testing::TempDir());
        Event event = Event::More;
        // The head goes in as one piece and has to be taken to its last byte, with HeadWhole
        // reported by the same call.
        EXPECT_EQ(in.feed(c.head.data(), c.head.size(), event), c.head.size()) << c.name;
        ASSERT_EQ(event, Event::HeadWhole) << c.name;
        // Called in place of startBody(), at the same point: after HeadWhole and before any byte
        // of the body.
        EXPECT_EQ(in.leaveBody(), c.event) << c.name;
        RequestBytes taken = in.takeBytes();
        // Sized from what size() promises, then cut to what one read gives. A read that falls
        // short therefore shows as a difference in the comparison below.
        std::string delivered(taken.size(), '\0');
        delivered.resize(taken.read(delivered.data(), delivered.size()));
        EXPECT_EQ(delivered, c.delivered) << c.name;
    }
}

} // namespace tvq::framing_table
