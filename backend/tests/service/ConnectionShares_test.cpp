// Whose share of an address's connections each connection takes: an office's logins their own
// places, while one login or the callers without one never take the last of the address's.

#include "service/front/ConnectionShares.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvq {
namespace {

const Poco::Net::IPAddress kOffice("192.0.2.10");
const Poco::Net::IPAddress kElsewhere("192.0.2.11");

ConnectionShares::Holder login(int n)
{
    return {"session " + std::to_string(n), true};
}

const ConnectionShares::Holder kStranger{};

// Places for `count` connections of `holder`, until the first refusal: how many were placed.
std::size_t placeMany(ConnectionShares& shares, const Poco::Net::IPAddress& at, const ConnectionShares::Holder& holder,
                      std::size_t count, std::vector<ConnectionShares::Place>& held, std::string* refusal = nullptr)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::string why;
        ConnectionShares::Place place = shares.place(at, holder, {}, why);
        if (!place) {
            if (refusal)
                *refusal = why;
            return i;
        }
        held.push_back(std::move(place));
    }
    return count;
}

TEST(ConnectionShares, EveryLoginOfAnOfficeHasItsOwnPlaces)
{
    auto shares = ConnectionShares::create({64, 8, 16});
    std::vector<ConnectionShares::Place> held;
    for (int n = 0; n < 40; ++n)
        ASSERT_EQ(placeMany(*shares, kOffice, login(n), 6, held), 6u) << "browser " << n;
    EXPECT_EQ(shares->ownAt(kOffice), 240u) << "none of them in the address's places";
    for (const auto& place : held)
        EXPECT_TRUE(place.own());
    held.clear();
    EXPECT_EQ(shares->ownAt(kOffice), 0u) << "given back as the connections end";
}

// What one holder may take, and the refusal it is told: a table of holders.
TEST(ConnectionShares, NoOneHolderTakesTheLastOfTheAddresssPlaces)
{
    struct Case {
        const char* what;
        ConnectionShares::Holder holder;
        std::size_t placed; // before the first refusal
        std::size_t own;
        const char* refusal;
    };
    const Case cases[] = {
        {"one login", login(1), 8 + 48, 8,
         "this login holds its own 8 connections and 48 of the 64 of 192.0.2.10 (the rest is kept for the "
         "address's other browsers)"},
        {"callers without a login", kStranger, 48, 0,
         "callers without a login hold 48 of the 64 connections of 192.0.2.10 (the rest is kept for the address's "
         "other browsers)"},
        {"logins being checked", {"logging in", false, "logins being checked"}, 48, 0,
         "logins being checked hold 48 of the 64 connections of 192.0.2.10 (the rest is kept for the address's "
         "other browsers)"},
    };
    for (const Case& c : cases) {
        auto shares = ConnectionShares::create({64, 8, 16});
        std::vector<ConnectionShares::Place> held;
        std::string refusal;
        EXPECT_EQ(placeMany(*shares, kOffice, c.holder, 1000, held, &refusal), c.placed) << c.what;
        EXPECT_EQ(shares->ownAt(kOffice), c.own) << c.what;
        EXPECT_EQ(refusal, c.refusal) << c.what;
        // Beside it, another login of the address and the same holder at another address get in.
        EXPECT_EQ(placeMany(*shares, kOffice, login(2), 6, held), 6u) << c.what;
        EXPECT_EQ(placeMany(*shares, kElsewhere, c.holder, 6, held), 6u) << c.what;
        held.erase(held.begin()); // one ends: its holder may take one more
        EXPECT_EQ(placeMany(*shares, kOffice, c.holder, 2, held), 1u) << c.what;
    }
}

// A kept-alive connection keeps its place while its requests come from where it counts, and moves
// to its login's own places once a request names it (a login page's connection after the login).
TEST(ConnectionShares, AConnectionMovesToTheLoginItsRequestNames)
{
    auto shares = ConnectionShares::create({64, 8, 16});
    std::string refusal;
    ConnectionShares::Place place = shares->place(kOffice, kStranger, {}, refusal);
    ASSERT_TRUE(place);
    EXPECT_FALSE(place.own());
    place = shares->place(kOffice, kStranger, std::move(place), refusal);
    EXPECT_EQ(shares->pooledBy(kOffice, ""), 1u) << "the same holder again: counted once";
    place = shares->place(kOffice, login(1), std::move(place), refusal);
    EXPECT_TRUE(place.own());
    EXPECT_EQ(shares->pooledBy(kOffice, ""), 0u);
    EXPECT_EQ(shares->ownAt(kOffice), 1u);
    place = shares->place(kOffice, login(1), std::move(place), refusal);
    EXPECT_EQ(shares->ownAt(kOffice), 1u) << "its login again: counted once";

    // Its own places full, a login's further connection counts among the address's, and moves to
    // its own once one is free again.
    std::vector<ConnectionShares::Place> held;
    ASSERT_EQ(placeMany(*shares, kOffice, login(1), 7, held), 7u);
    ConnectionShares::Place beyond = shares->place(kOffice, login(1), {}, refusal);
    ASSERT_TRUE(beyond);
    EXPECT_FALSE(beyond.own());
    beyond = shares->place(kOffice, login(1), std::move(beyond), refusal);
    EXPECT_FALSE(beyond.own()) << "no own place free: it stays";
    held.pop_back();
    beyond = shares->place(kOffice, login(1), std::move(beyond), refusal);
    EXPECT_TRUE(beyond.own());
    EXPECT_EQ(shares->pooledBy(kOffice, "session 1"), 0u);
}

} // namespace
} // namespace tvq
