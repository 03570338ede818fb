/*
 * Checks the vMix wire parsing on plain strings, without a socket or a node. The framer tests go
 * through frame, which feeds a list of chunks to one VmixFramer and gathers lines and XML
 * documents in separate lists, so the order between a line and a document is not compared. The
 * remaining tests call the XML and text helpers directly, mainly with input that is incomplete or
 * out of range.
 */
#include "nodes/video/VmixProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tvq::nodes;

namespace {

struct Framed {
    std::vector<std::string> lines;
    std::vector<std::string> documents;
};

// Feeds the chunks in order and collects what the framer hands on.
Framed frame(const std::vector<std::string>& chunks) {
    // One framer takes all chunks, because a line, a document or its closing CR LF may be split
    // between two reads.
    VmixFramer framer;
    Framed out;
    for (const auto& chunk : chunks)
        framer.feed(
            chunk.data(), chunk.size(), [&](std::string& line) { out.lines.push_back(line); },
            [&](std::string& doc) { out.documents.push_back(doc); });
    return out;
}

} // namespace

TEST(VmixFramer, LinesAndDocuments) {
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        std::vector<std::string> documents;
    };
    // The count after XML is the document's length in bytes: <vmix></vmix> is 13. When the count
    // is 0, above 4 MiB or not a number, only the header line is dropped and the bytes after it
    // are read as ordinary lines, which is why abc turns up as a line. The CR LF behind a document
    // is an empty line and is skipped.
    const std::vector<Case> cases = {
        {"document then tally", {"XML 13\r\n<vmix></vmix>\r\nTALLY OK 012\r\n"}, {"TALLY OK 012"}, {"<vmix></vmix>"}},
        {"document split over reads", {"XML 13\r\n<vm", "ix></v", "mix>", "\r\nVERSION OK 1\r\n"},
         {"VERSION OK 1"}, {"<vmix></vmix>"}},
        {"CR LF after the document in a later read", {"XML 3\r\nabc", "\r\nACTS OK Input 1 1\n"},
         {"ACTS OK Input 1 1"}, {"abc"}},
        {"partial line kept", {"TALLY O", "K 1\r", "\n"}, {"TALLY OK 1"}, {}},
        {"count 0 dropped", {"XML 0\r\nabc\r\n"}, {"abc"}, {}},
        {"count above the limit dropped", {"XML 4194305\r\nabc\r\n"}, {"abc"}, {}},
        {"count beyond 32 bits dropped", {"XML 99999999999\r\nabc\r\n"}, {"abc"}, {}},
        {"letters instead of a count", {"XML abc\r\n<vmix/>\r\n"}, {"<vmix/>"}, {}},
        {"leading blanks and trailing text", {"XML   3 bytes\r\nxyz\r\n"}, {}, {"xyz"}},
        {"XML alone is a line", {"XML\r\n"}, {"XML"}, {}},
        {"empty lines skipped", {"\r\n\n\r\nA\n"}, {"A"}, {}},
    };
    for (const auto& c : cases) {
        const Framed got = frame(c.chunks);
        EXPECT_EQ(got.lines, c.lines) << c.what;
        EXPECT_EQ(got.documents, c.documents) << c.what;
    }
}

TEST(VmixFramer, OverlongLinesAreCutAndRunawayBytesDropped) {
    // The bytes beyond kMaxLine are dropped up to the line end; they do not come out as a second
    // line.
    const Framed cut = frame({std::string(10000, 'a') + "\n"});
    ASSERT_EQ(cut.lines.size(), 1u);
    EXPECT_EQ(cut.lines[0], std::string(VmixFramer::kMaxLine, 'a'));

    // More than 128 KiB without a line end are thrown away; the next line starts fresh.
    const Framed runaway = frame({std::string(VmixFramer::kMaxBuffered + 1, 'b'), "tail\nnext\n"});
    // Dropping does not wait for a line end: tail, the first bytes after the drop, is delivered
    // whole.
    EXPECT_EQ(runaway.lines, (std::vector<std::string>{"tail", "next"}));
}

TEST(VmixFramer, FourMebibyteDocumentInPieces) {
    const std::string body(VmixFramer::kMaxDocument, 'x');
    std::vector<std::string> chunks{"XML " + std::to_string(body.size()) + "\r\n"};
    // A document of exactly kMaxDocument bytes is accepted, although it far exceeds the 128 KiB
    // allowed for bytes without a line end.
    for (std::size_t at = 0; at < body.size(); at += 16384) chunks.push_back(body.substr(at, 16384));
    chunks.push_back("\r\nTALLY OK 1\r\n");
    const Framed got = frame(chunks);
    ASSERT_EQ(got.documents.size(), 1u);
    EXPECT_EQ(got.documents[0].size(), body.size());
    EXPECT_EQ(got.lines, (std::vector<std::string>{"TALLY OK 1"}));
}

TEST(VmixXml, InputsAndElements) {
    const std::string xml = "<vmix><version>27</version><inputs>"
                            "<input key=\"k1\" number=\"1\" type=\"Colour\" title=\"Black &amp; white\" state=\"Paused\">"
                            "Black</input>"
                            "<input\tnumber=\"2\" type=\"Video\" title=\"Clip\" state=\"Running\"/>"
                            "<input title=\"no number\"/>"
                            "<inputx number=\"9\"/>"
                            "</inputs><active>2</active><preview>1</preview>"
                            "<fadeToBlack>False</fadeToBlack><recording>True</recording><streaming>yes</streaming></vmix>";
    // Two of the four tags count: one lacks a number and inputx merely begins with the same
    // letters. A tab after the tag name is accepted, and entities such as &amp; stay undecoded.
    const auto inputs = parseVmixInputs(xml);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].number, "1");
    EXPECT_EQ(inputs[0].title, "Black &amp; white");
    EXPECT_EQ(inputs[0].type, "Colour");
    EXPECT_EQ(inputs[0].state, "Paused");
    EXPECT_EQ(inputs[1].number, "2");
    EXPECT_EQ(inputs[1].title, "Clip");
    EXPECT_EQ(extractElementText(xml, "active"), "2");
    EXPECT_EQ(extractElementText(xml, "missing"), "");
    // An element that is not closed reads as empty, just like a missing one.
    EXPECT_EQ(extractElementText("<a>open only", "a"), "");
    EXPECT_EQ(xmlBoolText(xml, "fadeToBlack"), "0");
    EXPECT_EQ(xmlBoolText(xml, "recording"), "1");
    EXPECT_EQ(xmlBoolText(xml, "streaming"), "yes");
    EXPECT_TRUE(parseVmixInputs("<input number=\"1\"").empty());
}

TEST(VmixText, TallyIntsAndWords) {
    EXPECT_EQ(tallyText('0'), "safe");
    EXPECT_EQ(tallyText('1'), "program");
    EXPECT_EQ(tallyText('2'), "preview");
    EXPECT_EQ(tallyText('7'), "7");
    int n = 0;
    // Leading blanks and trailing text are ignored, so this gives 3; a number too large for int
    // fails instead of being cut.
    EXPECT_TRUE(readLeadingInt(" 03x", n));
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(readLeadingInt("-4", n));
    EXPECT_EQ(n, -4);
    EXPECT_FALSE(readLeadingInt("x", n));
    EXPECT_FALSE(readLeadingInt("99999999999", n));
    EXPECT_EQ(splitWords("  Input 3\t1 "), (std::vector<std::string>{"Input", "3", "1"}));
}
