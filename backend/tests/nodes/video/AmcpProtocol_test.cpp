/*
 * Checks the AMCP text helpers with tables of inputs and expected results, without a socket. On
 * the reply side, splitReplyLines cuts received text into lines for the channel and version
 * readers, while the completeness, success and status line checks take the raw text. On the
 * sending side, a script path and value become one command, which can be searched for control
 * bytes or recognised as a listing request.
 */
#include "nodes/video/AmcpProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tvq::nodes;
using std::chrono::microseconds;

TEST(AmcpProtocol, SplitsReplyLines) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A line feed ends a line and takes one carriage return directly before it along; a carriage
    // return elsewhere stays in the text. Text after the last line feed is still a line, but a
    // closing line feed adds no empty one.
    const Case cases[] = {
        {"", {}},
        {"201 VERSION OK\r\n2.3.3\r\n", {"201 VERSION OK", "2.3.3"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\rb\n", {"a\rb"}},
        {"\r\n", {""}},
        {"tail", {"tail"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitReplyLines(c.text), c.lines) << c.text;
}

TEST(AmcpProtocol, ReplyCompleteness) {
    // The two times lie one microsecond apart around the waiting limit: the same finished PLAY
    // reply is still open at 200999 and complete at 201000.
    const microseconds early(200999), late(201000);
    struct Case {
        std::string reply;
        microseconds since;
        bool complete;
    };
    const Case cases[] = {
        {"", late, false},
        {"20\r\n", late, false},                         // four bytes, first line too short
        {"202 PLAY OK", late, false},                   // no line end yet
        {"202 PLAY OK\r\n", early, false},              // more lines may follow this soon
        {"202 PLAY OK\r\n", late, true},
        {"200 INFO OK\r\n1 720p5000 PLAYING\r\n\r\n", microseconds(0), true},
        {"200 INFO OK\r\n1 720p5000", early, false},
        {"404 PLAY ERROR\r\n", late, false},            // an error line never ends the read
        {"400 ERROR\r\n", late, false},
        {"202x\r\n", late, false},                      // fourth character is not a blank
        {"\r\n\r\n", microseconds(0), true},
    };
    for (const auto& c : cases) EXPECT_EQ(amcpReplyComplete(c.reply, c.since), c.complete) << c.reply;

    // After every receive only the new bytes are searched for the empty line, including one
    // that starts in what was checked before.
    const std::string listing = "200 INFO OK\r\n1 720p5000 PLAYING\r\n\r\n";
    // The listing has 35 bytes and its closing CR LF CR LF starts at 31. The offset is capped at
    // 34, where three of those four bytes were already checked, so the search must step back to
    // find them.
    const std::size_t blank = listing.size() - 4;
    for (std::size_t checked = 0; checked <= listing.size(); ++checked)
        EXPECT_TRUE(amcpReplyComplete(listing, early, std::min(checked, blank + 3))) << "checked " << checked;
    EXPECT_FALSE(amcpReplyComplete("200 INFO OK\r\n1 720p5000", early, 5));
}

TEST(AmcpProtocol, ReplyJudgement) {
    struct Case {
        std::string reply;
        bool ok;
    };
    const Case cases[] = {
        {"", false},
        {"202 PLAY OK\r\n", true},
        {"404 PLAY ERROR\r\n", false},
        {"201 INFO OK\r\nchannel ERROR here\r\n", false}, // any line counts
        {"2 ERR", true},                                 // under six bytes: the first byte alone
        {"5", false},
        {"200 OK", true},
    };
    for (const auto& c : cases) EXPECT_EQ(amcpReplySucceeded(c.reply), c.ok) << c.reply;
}

TEST(AmcpProtocol, ChannelsOfAnInfoListing) {
    // Lines before the status line are passed over, a line of blanks is skipped, and the first
    // empty line ends the listing, so channel 4 is not returned. The value keeps at most two words
    // here.
    const auto channels = amcpChannels(splitReplyLines("noise\r\n200 INFO OK\r\n1 720p5000 PLAYING\r\n"
                                                       "2 1080i5000 PLAYING extra words\r\n   \r\n3\r\n\r\n"
                                                       "4 after the end\r\n"));
    // A wrong count must stop the test, because the indexing below would read past the vector.
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels[0].number, "1");
    EXPECT_EQ(channels[0].value, "720p5000 PLAYING");
    EXPECT_EQ(channels[1].value, "1080i5000 PLAYING");
    EXPECT_EQ(channels[2].number, "3");
    EXPECT_EQ(channels[2].value, "");

    EXPECT_TRUE(amcpChannels(splitReplyLines("400 ERROR\r\n1 720p5000\r\n")).empty());
    EXPECT_TRUE(amcpChannels(splitReplyLines("200\r\n1 720p5000\r\n")).empty()); // status line of 4 or more
    EXPECT_EQ(amcpChannels(splitReplyLines("200 INFO OK\r\n1  720p5000\r\n"))[0].value, "720p5000");
}

TEST(AmcpProtocol, VersionLine) {
    EXPECT_EQ(amcpVersion(splitReplyLines("201 VERSION OK\r\n2.3.3 LTS\r\n")), "2.3.3 LTS");
    EXPECT_EQ(amcpVersion(splitReplyLines("\r\n201 VERSION OK\r\n\r\n2.0.7\r\n")), "2.0.7");
    EXPECT_EQ(amcpVersion(splitReplyLines("400 ERROR\r\n")), "400 ERROR");
    EXPECT_EQ(amcpVersion(splitReplyLines("201\r\n")), "201"); // too short to be a status line
    // The 201 line is passed over rather than returned, so nothing is left; the 400 line above is
    // handed back as text.
    EXPECT_EQ(amcpVersion(splitReplyLines("201 VERSION OK\r\n")), std::nullopt);
    EXPECT_EQ(amcpVersion({}), std::nullopt);
}

TEST(AmcpProtocol, CommandsOfScriptActions) {
    struct Case {
        std::string path, value, command;
    };
    // Leading slashes go and inner ones stay. One blank joins path and value only when both have
    // text, and the value is not trimmed.
    const Case cases[] = {
        {"/PLAY", "1-10 AMB", "PLAY 1-10 AMB"},
        {"PLAY", "1-10 AMB", "PLAY 1-10 AMB"},
        {"///PLAY", "1-10 AMB", "PLAY 1-10 AMB"},
        {"/PLAY", "", "PLAY"},
        {"/", "CLEAR 1", "CLEAR 1"},
        {"", "CLEAR 1", "CLEAR 1"},
        {"///", " CLEAR 1 ", " CLEAR 1 "},
        {"/CG/ADD", "x", "CG/ADD x"},
    };
    for (const auto& c : cases) EXPECT_EQ(amcpCommand(c.path, c.value), c.command) << c.path << "|" << c.value;
}

TEST(AmcpProtocol, ListingCommands) {
    // Case and a leading blank do not matter, but words must match whole, and DATA or THUMBNAIL
    // needs LIST behind it.
    const struct {
        const char* command;
        bool listing;
    } cases[] = {
        {"CLS", true},           {"cls", true},          {"CLS AMB", true},        {"TLS", true},
        {"FLS", true},           {"DATA LIST", true},    {"data list sub", true},  {"THUMBNAIL LIST", true},
        {"DATA RETRIEVE x", false}, {"THUMBNAIL GENERATE x", false}, {"CLSX", false}, {"INFO", false},
        {"PLAY 1-10 AMB", false}, {"", false},          {" CLS", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isAmcpListingCommand(c.command), c.listing) << c.command;
}

TEST(AmcpProtocol, ControlBytes) {
    EXPECT_EQ(amcpControlBytePosition("PLAY 1\t2"), 6u);
    EXPECT_EQ(amcpControlBytePosition("PLAY 1\x7f"), 6u);
    EXPECT_EQ(amcpControlBytePosition("CLEAR 1\r\nKILL"), 7u);
    // The length is given because a string built from the literal alone would end at the zero
    // byte.
    EXPECT_EQ(amcpControlBytePosition(std::string("A\0B", 3)), 1u);
    // Bytes from 0x80 up are not control bytes. The letters b and e are escaped because, as hex
    // digits, they would otherwise be read as part of the \x9C escape.
    EXPECT_EQ(amcpControlBytePosition("PLAY 1 \"\xC3\x9C\x62\x65rblendung\" \x80\xFF"), std::string::npos);
    EXPECT_EQ(amcpControlBytePosition(""), std::string::npos);
}

TEST(AmcpProtocol, StatusLines) {
    struct Case {
        std::string reply;
        bool statusLine;
    };
    // Only the start of the reply counts: a code such as 101 or 599 but not 020 or 600, then a
    // blank and text, closed by a line feed.
    const Case cases[] = {
        {"201 VERSION OK\r\n2.3.3\r\n", true},
        {"200 INFO OK\r\n", true},
        {"400 ERROR\n", true},
        {"101 x\r\n", true},
        {"599 A\r\n", true},
        {"", false},
        {"201 VERSION OK", false},     // the line never ended
        {"12345678\r\n", false},       // digits only
        {"200\r\n", false},            // no text after the code
        {"200 \r\n", false},
        {"200    \r\n", false},
        {"2000 INFO OK\r\n", false},
        {"20 INFO OK\r\n", false},
        {"600 INFO OK\r\n", false},
        {"020 INFO OK\r\n", false},
        {"2a0 INFO OK\r\n", false},
        {"200 INFO\tOK\r\n", false},
        {"hello there\r\n", false},
        {"HTTP/1.1 200 OK\r\n", false},
        {"\r\n200 INFO OK\r\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isAmcpStatusLine(c.reply), c.statusLine) << c.reply;
}
