// An import whose nodes would pass the bound of the number of nodes is refused whole, before
// anything (the safety copy included) is written.
#include "ConfigTransferSupport.h"
#include "support/NodeBoundLimits.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tvq;
using namespace tvq::test;

namespace {

// SetUp stores nodes under these two ids, so an entry that carries one of them changes a node
// already there instead of adding one.
const std::string kNodeA = "11111111-1111-4111-8111-111111111111";
const std::string kNodeB = "22222222-2222-4222-8222-222222222222";

// The id alone tells the entries apart and decides whether one adds a node or changes a stored
// one. A comma goes in only once there is text before it, so an empty list still gives valid JSON.
std::string document(const std::vector<std::string>& ids)
{
    std::string nodes;
    for (const std::string& id : ids)
        nodes += std::string(nodes.empty() ? "" : ",") + R"({"id":")" + id + R"(","type":"osc","ip":"127.0.0.1","port":1})";
    return R"({"format":"norvelcom-tolvareen-config","formatVersion":1,"nodes":[)" + nodes + "]}";
}

// Fresh ids match no stored node, so each entry counts in full against the bound.
std::vector<std::string> newIds(int count)
{
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(newId());
    return ids;
}

// 100 descriptors open, room for four more nodes of four each above a reserve of 100.
void limitTo216Descriptors(NodeManager& nodes) { limitNodesByDescriptors(nodes, 216, 100, false); }

// The 216, the 100 and the 4 per node are written into the text and must change together with
// limitTo216Descriptors. The room is what is left divided by four: (216 - 100 - 100) / 4 = 4 with
// 100 open, (216 - 100 - 92) / 4 = 6 with 92 open.
std::string refusal(std::size_t adding, std::size_t beside, std::size_t open, std::size_t room)
{
    return "too many nodes: " + std::to_string(adding) + " more beside " + std::to_string(beside) +
           " pass the descriptor bound (limit 216 less 100 kept for the HTTP front, the database and the log; " +
           std::to_string(open) + " open now, 4 per node): room for " + std::to_string(room) + " more";
}

class ConfigImportNodeBoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stack.import(document({kNodeA, kNodeB}), ImportMode::Append)->getValue<bool>("ok"));
        // Connected, they hold what a replace that removes them gives back.
        for (const std::string& id : {kNodeA, kNodeB})
            std::dynamic_pointer_cast<FakeNode>(stack.nodes->getNode(id))->markConnected();
        // Set last, so that the bound does not apply to the import that seeds the two nodes.
        limitTo216Descriptors(*stack.nodes);
    }
    std::size_t backups() const
    {
        // A missing folder counts as zero, because iterating over a folder that does not exist
        // would throw.
        const std::filesystem::path folder = std::filesystem::path(dir.str()) / "backup";
        std::size_t count = 0;
        if (std::filesystem::exists(folder))
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
                ++count;
        return count;
    }

    // The order of these members matters: the logger is made from the capture, and the stack needs
    // both the folder and the logger.
    TempDir dir;
    Poco::AutoPtr<LogCapture> capture;
    Poco::Logger& logger = capturingLogger(capture);
    StorageStack stack{dir, logger};
};

TEST_F(ConfigImportNodeBoundTest, NodesPastTheBoundRefuseTheWholeImport)
{
    const std::vector<std::string> five = newIds(5), seven = newIds(7);
    std::vector<std::string> keptAndThree = newIds(3);
    keptAndThree.insert(keptAndThree.end(), {kNodeA, kNodeB});
    // The cases share one stack. The refused ones leave the two seeded nodes in place, which the
    // next case counts on; the applied one adds nodes and so stands last.
    const struct {
        const char* what;
        std::vector<std::string> ids;
        ImportMode mode;
        std::string error; // empty: applied
    } cases[] = {
        {"five new", five, ImportMode::Append, refusal(5, 2, 100, 4)},
        // a replace gives back what the two nodes it removes hold: 92 open, room for six
        {"seven in place of two", seven, ImportMode::Replace, refusal(7, 0, 92, 6)},
        {"two changed, three new", keptAndThree, ImportMode::Append, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The export time is masked because it may differ between two exports of the same
        // configuration.
        const std::string before = maskExportTime(stack.exportText(true));
        const auto idsBefore = stack.nodes->nodeIds();
        const std::size_t backupsBefore = backups();
        auto report = stack.import(document(c.ids), c.mode);
        if (!c.error.empty()) {
            EXPECT_FALSE(report->getValue<bool>("ok"));
            EXPECT_EQ(report->getValue<std::string>("phase"), "validate");
            EXPECT_EQ(report->getValue<std::string>("error"), c.error);
            EXPECT_EQ(maskExportTime(stack.exportText(true)), before);
            EXPECT_EQ(stack.nodes->nodeIds().size(), idsBefore.size());
            EXPECT_EQ(backups(), backupsBefore);
        } else {
            EXPECT_TRUE(report->getValue<bool>("ok"));
            // Five entries are sent but only three are new, which fits the room for four; counting
            // the two changed ones as well would refuse the import.
            EXPECT_EQ(report->getObject("nodes")->getValue<int>("added"), 3);
        }
    }
}

TEST_F(ConfigImportNodeBoundTest, AReplaceThatFreesEnoughRoomIsApplied)
{
    // Six nodes need 24 descriptors, exactly what is left once the two old nodes give back their
    // eight: 216 - 100 - 92 = 24. One more node is the refused case of the test above.
    auto report = stack.import(document(newIds(6)), ImportMode::Replace);
    ASSERT_TRUE(report->getValue<bool>("ok")) << report->getValue<std::string>("error");
    EXPECT_EQ(report->getObject("removed")->getValue<int>("nodes"), 2);
    EXPECT_EQ(stack.nodes->nodeIds().size(), 6u);
}

} // namespace
