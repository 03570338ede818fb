/*
 * Covers the node's option text and its start-up configuration. normalizeOptions turns JSON into a
 * canonical string, or refuses it with a message, and setOptions on a node builds on the same
 * rules but falls back to defaults. The configuration test works on process-wide settings, the
 * rotation limit and files directory, which applyFileNodeConfig replaces on each call.
 */
#include "nodes/file/FileImpl.h"

#include "nodes/file/FileTestSupport.h"

#include <Poco/Util/MapConfiguration.h>
#include <gtest/gtest.h>

using namespace tvq::nodes;
using namespace tvq::nodes::testing;

namespace {

const std::string kDelimiterHint = " (expected auto, \",\", \";\", tab or \"|\")";

} // namespace

// Text that amounts to the defaults normalises to an empty string, so equal settings compare
// equal. Otherwise keys come out in the order format, header, delimiter, with names in lower case
// and aliases resolved: "Semicolon" becomes ";" and "txt" becomes "text". A default that is
// spelled out disappears only when nothing else differs or is dropped on its own, as the "auto"
// cases show.
TEST(FileImplOptions, NormalisedTexts) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"   ", ""},
        {"  null \n", ""},
        {"{}", ""},
        {R"({"header":true})", ""},
        {R"({"format":"auto"})", ""},
        {R"({"format":"auto","header":true,"delimiter":"auto"})", ""},
        {R"({"delimiter":""})", ""},
        {R"({"format":"csv","header":false,"delimiter":";"})", R"({"format":"csv","header":false,"delimiter":";"})"},
        {R"({"delimiter":"Semicolon","format":"CSV"})", R"({"format":"csv","delimiter":";"})"},
        {R"({"delimiter":"TAB"})", R"({"delimiter":"tab"})"},
        {R"({"delimiter":"\t"})", R"({"delimiter":"tab"})"},
        {R"({"delimiter":"Pipe"})", R"({"delimiter":"|"})"},
        {R"({"delimiter":"comma"})", R"({"delimiter":","})"},
        {R"({"format":"txt"})", R"({"format":"text"})"},
        {R"({"format":"Plain"})", R"({"format":"text"})"},
    };
    for (const auto& [text, normalized] : cases) {
        // The stale value proves that the output is overwritten even when the result is empty.
        std::string out = "stale", error;
        EXPECT_TRUE(FileImpl::normalizeOptions(text, out, error)) << text << ": " << error;
        EXPECT_EQ(out, normalized) << text;
    }
}

// The first problem in alphabetical key order is reported, because a Poco JSON object iterates its
// keys sorted by default. So "abc" is refused before the bad format is seen, while "zzz" comes
// after it. Types are strict: 0, null and "false" are not accepted as a boolean.
TEST(FileImplOptions, Refusals) {
    const std::pair<std::string, std::string> cases[] = {
        {"[1]", "the options must be a JSON object"},
        {"\"csv\"", "the options must be a JSON object"},
        {"5", "the options must be a JSON object"},
        {"true", "the options must be a JSON object"},
        {R"({"header":"false"})", "'header' must be true or false"},
        {R"({"header":0})", "'header' must be true or false"},
        {R"({"header":null})", "'header' must be true or false"},
        {R"({"delimiter":" "})", "unknown delimiter ' '" + kDelimiterHint},
        {R"({"delimiter":"XX"})", "unknown delimiter 'xx'" + kDelimiterHint},
        {R"({"delimiter":1})", "'delimiter' must be a string"},
        {R"({"format":"YAML"})", "unknown format 'YAML' (expected auto, text, xml, json or csv)"},
        {R"({"zzz":1,"format":5})", "'format' must be a string"},
        {R"({"abc":1,"format":5})", "unknown option 'abc'"},
        {R"({"FORMAT":"csv"})", "unknown option 'FORMAT'"},
        {R"({"format":"csv","header":"no"})", "'header' must be true or false"},
    };
    for (const auto& [text, message] : cases) {
        std::string out = "stale", error;
        EXPECT_FALSE(FileImpl::normalizeOptions(text, out, error)) << text;
        EXPECT_EQ(error, message) << text;
        // A refusal clears the output, so a caller cannot go on with an older value.
        EXPECT_EQ(out, "") << text;
    }
    std::string out, error;
    EXPECT_FALSE(FileImpl::normalizeOptions("{bad", out, error));
    // Only the beginning is compared, since the rest of the message comes from the Poco parser.
    EXPECT_EQ(error.rfind("the options are not valid JSON: JSON Exception", 0), 0u) << error;
}

TEST(FileImplOptions, InvalidOptionsFallBackToDefaults) {
    TempRoot temp;
    Poco::AutoPtr<RecordingChannel> channel;
    Poco::Logger& logger = recordingLogger("file-options-test", channel);
    FileImpl node("n1", "File", "list.csv", 0, "", &logger);
    node.setOptions(R"({"format":"csv","header":"no"})");
    // Invalid options are dropped as a whole: the valid "csv" next to the bad header is not kept,
    // and one warning names the reason.
    EXPECT_EQ(node.options(), "");
    EXPECT_EQ(channel->count("File 'list.csv': ignoring invalid options ('header' must be true or false)"), 1);
    node.setOptions(R"({"format":"CSV","header":false})");
    EXPECT_EQ(node.options(), R"({"format":"csv","header":false})");
    EXPECT_EQ(node.toStatusJson()->getObject("options")->getValue<std::string>("format"), "csv");
}

TEST(FileImplOptions, TypeInfo) {
    const auto& info = FileImpl::typeInfo();
    EXPECT_EQ(info.type, "file");
    EXPECT_EQ(info.displayName, "File");
    EXPECT_EQ(info.defaultPort, 0);
    EXPECT_EQ(info.transport, tvq::OtherTransport);
    EXPECT_EQ(info.direction, tvq::InOut);
    EXPECT_EQ(info.description.rfind("Liest und schreibt eine Textdatei im Tolvareen-Dateiordner.", 0), 0u);
    // Same address on both calls, so references to the type information can be held.
    EXPECT_EQ(&info, &FileImpl::typeInfo());
}

TEST(FileImplOptions, StartUpConfiguration) {
    TempRoot temp;
    Poco::AutoPtr<RecordingChannel> channel;
    Poco::Logger& logger = recordingLogger("file-config-test", channel);
    struct Case {
        const char* value;
        uint64_t limit;
        bool warned;
    } cases[] = {{"0", 0, false}, {"1", 1048576, false}, {"-1", 10485760, true}, {"ten", 10485760, true}};
    // Megabytes become bytes, so 1 gives 1048576. A negative or non-numeric value logs a warning
    // and gives the default of 10 * 1048576 = 10485760, while 0 is accepted as it is.
    for (const auto& c : cases) {
        Poco::AutoPtr<Poco::Util::MapConfiguration> config = new Poco::Util::MapConfiguration;
        config->setString("file.max_size_mb", c.value);
        config->setString("file.directory", "texts");
        // The channel keeps its messages across the loop, so the check uses the difference for
        // this case.
        const int before = channel->count("Read file.max_size_mb failed (default 10 MB): ");
        applyFileNodeConfig(*config, logger);
        EXPECT_EQ(fileRotationLimit(), c.limit) << c.value;
        EXPECT_EQ(channel->count("Read file.max_size_mb failed (default 10 MB): ") - before, c.warned ? 1 : 0);
        // A relative directory is resolved against the root folder, here the temporary one.
        EXPECT_EQ(filesDirectory(), temp.root() / "texts");
    }
    // Missing keys bring the defaults back, which also undoes the values set by the loop.
    Poco::AutoPtr<Poco::Util::MapConfiguration> empty = new Poco::Util::MapConfiguration;
    applyFileNodeConfig(*empty, logger);
    EXPECT_EQ(fileRotationLimit(), 10485760u);
    EXPECT_EQ(filesDirectory(), temp.root() / "files");
}
