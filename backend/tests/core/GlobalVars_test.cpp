/*
 * Exercises a table of 1000 numbered slots, each with a name, a live value and an edited value
 * that are read and written by index. Writes outside the table are dropped and reads there give
 * empty text. The JSON list and nextSet pass over unused slots, and several threads may use one
 * table at once.
 */
#include "core/GlobalVars.h"

#include <Poco/JSON/Stringifier.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

using tvq::GlobalVars;

namespace {

std::string text(const Poco::JSON::Array::Ptr& arr) {
    std::ostringstream out;
    Poco::JSON::Stringifier::stringify(arr, out);
    return out.str();
}

} // namespace

TEST(GlobalVars, LastSlotWorksAndOutOfRangeIsIgnored) {
    GlobalVars vars;
    vars.setName(999, "last");
    vars.setValue(999, "v");
    EXPECT_EQ(vars.getName(999), "last");
    EXPECT_EQ(vars.getValue(999), "v");

    // 1000 is the first index past the end, and -1 converts to the largest size_t, where adding to
    // the index would wrap around.
    for (std::size_t index : {std::size_t{1000}, std::size_t{1024}, static_cast<std::size_t>(-1)}) {
        vars.setName(index, "x");
        vars.setValue(index, "y");
        EXPECT_EQ(vars.getName(index), "");
        EXPECT_EQ(vars.getValue(index), "");
    }
    EXPECT_EQ(vars.toJson()->size(), 1u);
}

TEST(GlobalVars, NameAndValueAreIndependent) {
    GlobalVars vars;
    vars.setName(3, "gain");
    EXPECT_EQ(vars.getValue(3), "");
    vars.setValue(3, "-6");
    vars.setName(3, "level");
    EXPECT_EQ(vars.getValue(3), "-6");
    EXPECT_EQ(vars.getName(3), "level");
}

TEST(GlobalVars, ToJsonListsUsedSlotsInIndexOrder) {
    GlobalVars vars;
    EXPECT_EQ(text(vars.toJson()), "[]");

    vars.setValue(500, "only value");
    vars.setName(7, "only name");
    vars.setName(42, "both");
    vars.setValue(42, "1");
    // A slot whose name and value are both emptied again counts as unused and leaves the list.
    vars.setName(100, "cleared");
    vars.setValue(100, "x");
    vars.setName(100, "");
    vars.setValue(100, "");

    EXPECT_EQ(text(vars.toJson()),
              R"([{"idx":7,"name":"only name","value":""},)"
              R"({"idx":42,"name":"both","value":"1"},)"
              R"({"idx":500,"name":"","value":"only value"}])");
}

TEST(GlobalVars, ConcurrentWritersAndReadersSeeWholeValues) {
    GlobalVars vars;
    const std::string a(64, 'a');
    const std::string b(64, 'b');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // Threads disagree on every slot: in slot 0, threads 0 and 2 write b while 1 and 3
                // write a, so a torn value would mix letters.
                vars.setValue(i % 10, (i + t) % 2 ? a : b);
                const std::string seen = vars.getValue((i + 1) % 10);
                // Empty is allowed because the slot read is the next one, which may not have been
                // written yet.
                EXPECT_TRUE(seen.empty() || seen == a || seen == b);
                if (i % 100 == 0) vars.toJson();
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(vars.toJson()->size(), 10u);
}

// A script's write changes the live value only; the value a person set stays beside it until a
// person sets another, which is both the live and the edited value again.
TEST(GlobalVars, AScriptsWriteLeavesThePersonsValueBesideTheLiveOne) {
    GlobalVars vars;
    vars.setName(4, "tally");
    vars.setValue(4, "by hand");
    EXPECT_EQ(vars.getEditedValue(4), "by hand");
    vars.setLiveValue(4, "from a rule");
    // The second write in a row shows that the earlier live value is not taken over as the edited
    // one.
    vars.setLiveValue(4, "from a rule again");
    EXPECT_EQ(vars.getValue(4), "from a rule again");
    EXPECT_EQ(vars.getEditedValue(4), "by hand");
    std::size_t index = 0;
    std::string name, value, edited;
    // The search starts at index 0 and moves index on to the first used slot, 4.
    ASSERT_TRUE(vars.nextSet(index, name, value, edited));
    EXPECT_EQ(index, 4u);
    EXPECT_EQ(value, "from a rule again");
    EXPECT_EQ(edited, "by hand");
    vars.setValue(4, "by hand again");
    EXPECT_EQ(vars.getValue(4), "by hand again");
    EXPECT_EQ(vars.getEditedValue(4), "by hand again");
    EXPECT_EQ(vars.getEditedValue(1000), "");
    vars.setLiveValue(1000, "ignored");
    EXPECT_EQ(vars.getValue(1000), "");
}
