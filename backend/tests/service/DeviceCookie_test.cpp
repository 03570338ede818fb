// A device cookie counts only as this service made it, unchanged, within its lifetime, under the
// password it proved; a renewal spends the cookie before it once the renewed one is shown.

#include "service/sessions/DeviceCookie.h"
#include "service/sessions/DeviceRenewals.h"

#include "core/ServiceKey.h"

#include <Poco/DigestEngine.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <functional>

namespace tvq {
namespace {

constexpr std::int64_t kIssued = 1'800'000'000;
const std::string kGeneration = "0123456789abcdef0123456789abcdef"; // a password record's salt

// Builds the MAC text as the cookie carries it, two lower-case hex digits a byte, so that a row of
// the case table can sign text of its own choosing. The bytes are copied into a Poco digest only
// because digestToHex takes that type.
std::string hexMac(std::string_view purpose, const std::string& data)
{
    const auto mac = ServiceKey::mac(purpose, data);
    return Poco::DigestEngine::digestToHex(Poco::DigestEngine::Digest(mac.begin(), mac.end()));
}

// Cuts at the last dot, because the signed text holds a dot of its own between the device part and
// the issue time; the first dot would drop the time as well.
std::string withoutMac(const std::string& value)
{
    return value.substr(0, value.rfind('.'));
}

TEST(DeviceCookie, OnlyAnUnchangedCookieOfThisServiceWithinItsLifetimeNamesADevice)
{
    const std::string good = DeviceCookie::issue(kIssued, kGeneration);
    const std::string id = good.substr(0, 32);
    // The 32 characters of the id and 16 more that differ from copy to copy put the first dot at
    // 48. This is an ASSERT because the rows below cut the cookie at these offsets.
    ASSERT_EQ(good.find('.'), 48u) << "the device id, then the copy's own part";
    EXPECT_NE(DeviceCookie::issue(kIssued, kGeneration).substr(0, 32), id) << "each device its own id";
    const std::string renewed = DeviceCookie::issue(kIssued, kGeneration, id);
    EXPECT_EQ(renewed.substr(0, 32), id) << "a renewal keeps it";
    EXPECT_NE(renewed, good) << "and is another cookie, even within the same second";

    // A row that leaves out the generation reads under kGeneration, the one its cookie was issued
    // with; the rows on a changed or missing password name another. The cookie stays the same
    // there and only what it is checked against differs.
    struct Case {
        const char* what;
        std::function<std::string()> value;
        // The clock handed to read, in seconds. The time rows move this and not the cookie, so
        // their MAC stays right and only the lifetime check can refuse them.
        std::int64_t at;
        bool valid;
        std::string generation = kGeneration;
    };
    // The signed part of the cookie. Its length is also the offset of the dot before the MAC,
    // which the row with the moved issue time uses to put the old MAC behind a new time.
    const std::string idAndTime = withoutMac(good);
    // The lifetime includes its last second: kLifetimeSeconds after issue is valid, one more is
    // not. The row with the MAC of the device key is the control: it shows that hexMac over
    // generation, "$" and text gives what the service makes, so the row without the generation
    // fails for that reason alone. The last row carries a right MAC over "x.y", so only the check
    // of the form can refuse it.
    const Case cases[] = {
        {"as issued", [&] { return good; }, kIssued, true},
        {"near the end of its lifetime", [&] { return good; }, kIssued + DeviceCookie::kLifetimeSeconds, true},
        {"a little clock drift", [&] { return good; }, kIssued - 30, true},
        {"expired", [&] { return good; }, kIssued + DeviceCookie::kLifetimeSeconds + 1, false},
        {"issued in the future", [&] { return good; }, kIssued - 3600, false},
        {"forged MAC", [&] { return idAndTime + "." + std::string(64, '0'); }, kIssued, false},
        {"MAC of another purpose's key",
         [&] { return idAndTime + "." + hexMac("record version", idAndTime); }, kIssued, false},
        {"MAC of the device key",
         [&] { return idAndTime + "." + hexMac(DeviceCookie::kPurpose, kGeneration + "$" + idAndTime); }, kIssued,
         true},
        {"MAC of the device key without the generation",
         [&] { return idAndTime + "." + hexMac(DeviceCookie::kPurpose, idAndTime); }, kIssued, false},
        {"after a password change", [&] { return good; }, kIssued, false, "fedcba9876543210fedcba9876543210"},
        {"with no password set", [&] { return good; }, kIssued, false, ""},
        {"other device id, same MAC",
         [&] { return std::string(32, 'a') + good.substr(32); }, kIssued, false},
        {"issue time moved on",
         [&] { return good.substr(0, 48) + "." + std::to_string(kIssued + 1) + good.substr(idAndTime.size()); },
         kIssued, false},
        {"MAC cut short", [&] { return good.substr(0, good.size() - 2); }, kIssued, false},
        {"empty", [] { return std::string(); }, kIssued, false},
        {"no dots", [] { return std::string(100, 'f'); }, kIssued, false},
        {"signed but not an id and time",
         [] { return std::string("x.y.") + hexMac(DeviceCookie::kPurpose, kGeneration + "$x.y"); }, kIssued, false},
    };
    for (const Case& c : cases) {
        // A refused cookie gives an empty device, so one comparison covers both outcomes, and a
        // valid row also proves that the id is the one issued.
        const std::string device = DeviceCookie::read(c.value(), c.at, c.generation).device;
        if (c.valid)
            EXPECT_EQ(device, id) << c.what;
        else
            EXPECT_EQ(device, "") << c.what;
    }
}

TEST(DeviceCookie, ACookieOfAnotherServiceKeyNamesNoDevice)
{
    const std::string before = DeviceCookie::issue(kIssued, kGeneration);
    Poco::TemporaryFile file; // another data root's key
    std::string error;
    // Loading replaces the key for the whole process, and nothing here puts the earlier one back.
    // A test must therefore read only cookies issued since the last load.
    ASSERT_TRUE(ServiceKey::load(file.path(), error)) << error;
    EXPECT_EQ(DeviceCookie::read(before, kIssued, kGeneration).device, "");
    // The control: a cookie made under the new key is accepted, so the refusal above comes from
    // the change of key.
    const std::string after = DeviceCookie::issue(kIssued, kGeneration);
    EXPECT_NE(DeviceCookie::read(after, kIssued, kGeneration).device, "");
}

TEST(DeviceCookie, TheLoginSetsItForEveryPathOfTheSiteHttpOnlyAndLax)
{
    const auto cookie = DeviceCookie::make(DeviceCookie::issue(DeviceCookie::now(), kGeneration));
    EXPECT_EQ(cookie.getName(), "tvq_device");
    EXPECT_NE(DeviceCookie::read(cookie.getValue(), DeviceCookie::now(), kGeneration).device, "");
    EXPECT_EQ(cookie.getMaxAge(), DeviceCookie::kLifetimeSeconds);
    // Poco writes "expires" and a lower-case "path" for a version 0 cookie, where version 1 would
    // write Max-Age, so these spellings pin the cookie version too.
    const std::string header = cookie.toString(); // the age as "expires", as the session cookie's
    for (const char* attribute : {"; path=/", "; expires=", "; HttpOnly", "; SameSite=Lax"})
        EXPECT_NE(header.find(attribute), std::string::npos) << attribute << " in " << header;
}

// Which cookies stand: a renewal spends the cookie before it once the renewed one is shown, the
// records bounded per client and in all.
TEST(DeviceRenewals, ARenewedCookieSpendsTheOneBeforeOnlyOnceItIsShown)
{
    // The run starts at 100: an unrecorded cookie issued before that stands, a later one needs a
    // record. The other numbers bound the records, 8 in all and 4 per client. Showing a cookie can
    // change what stands, so the expectations below depend on their order.
    DeviceRenewals renewals(100, 8, 4);
    EXPECT_TRUE(renewals.presented("old", {90, "o1"})) << "a cookie of a run before stands";
    EXPECT_FALSE(renewals.presented("new", {110, "n1"})) << "a cookie of this run stands only as recorded";
    renewals.issued("a", "client 1", {110, "a1"});
    EXPECT_TRUE(renewals.presented("a", {110, "a1"}));
    renewals.renewed("a", "client 1", {110, "a1"}, {120, "a2"});
    EXPECT_TRUE(renewals.presented("a", {110, "a1"})) << "the answer that carried a2 may have been lost";
    // Renewed from a1 again, as by a browser that never got a2. Only one unshown renewal is kept
    // beside the current cookie, so a3 takes the place of a2 while a1 still stands.
    renewals.renewed("a", "client 1", {110, "a1"}, {125, "a3"});
    EXPECT_FALSE(renewals.presented("a", {120, "a2"})) << "a renewal never shown, replaced by the next";
    EXPECT_TRUE(renewals.presented("a", {125, "a3"})) << "the browser shows the renewed cookie";
    EXPECT_FALSE(renewals.presented("a", {110, "a1"})) << "so the one before it is spent";
    EXPECT_TRUE(renewals.presented("a", {125, "a3"}));

    // The device had no record until now; its cookie stood only because 90 lies before the start
    // at 100. The renewal records it, and from then on the record decides, which is why {80, "o0"}
    // fails below although it is older still.
    renewals.renewed("old", "client 1", {90, "o1"}, {130, "o2"});
    EXPECT_TRUE(renewals.presented("old", {90, "o1"}));
    EXPECT_TRUE(renewals.presented("old", {130, "o2"}));
    EXPECT_FALSE(renewals.presented("old", {90, "o1"}));
    EXPECT_FALSE(renewals.presented("old", {80, "o0"})) << "recorded: an older cookie of a run before is spent";

    renewals.spend("a");
    EXPECT_FALSE(renewals.presented("a", {125, "a3"})) << "spent: its standing was taken";
}

TEST(DeviceRenewals, OneClientsLoginsForgetOnlyItsOwnDevices)
{
    DeviceRenewals renewals(100, 8, 4);
    for (int i = 0; i < 3; ++i)
        renewals.issued("user " + std::to_string(i), "user client " + std::to_string(i), {110, "u"});
    // Logins 0, 7, 14 up to 49 come from client "crowd 0", eight in all and twice its share; the
    // others spread over three more clients. Four full shares would be 16 records, above the 8
    // allowed, so both bounds are at work, and the room has to come from the crowd and not from
    // the users with one device each.
    for (int i = 0; i < 50; ++i) // one client past its share, then many clients filling the table
        renewals.issued("crowd " + std::to_string(i), "crowd " + std::to_string(i % 7 == 0 ? 0 : i % 3 + 1),
                        {120, "c"});
    EXPECT_LE(renewals.devices(), 8u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(renewals.presented("user " + std::to_string(i), {110, "u"})) << i;
    EXPECT_TRUE(renewals.presented("crowd 49", {120, "c"})) << "the newest stands";
    EXPECT_FALSE(renewals.presented("crowd 0", {120, "c"})) << "a forgotten one of this run stands no more";

    // Ten more logins of the same client push this record out. Without a record, {90, "o1"} would
    // count as an unrecorded cookie of an earlier run and stand again, so forgetting it raises the
    // floor to 90. Any device's cookie issued at 90 falls with it, while one from 95 stays.
    renewals.renewed("old", "crowd 1", {90, "o1"}, {130, "o2"});
    for (int i = 50; i < 60; ++i)
        renewals.issued("crowd " + std::to_string(i), "crowd 1", {140, "c"});
    EXPECT_FALSE(renewals.presented("old", {90, "o1"})) << "its cookie of a run before went under the floor";
    EXPECT_FALSE(renewals.presented("other", {90, "x"})) << "as did every one issued as early";
    EXPECT_TRUE(renewals.presented("other", {95, "x"})) << "a later one of a run before stands";
}

// A browser that keeps showing its cookie keeps its record beside any number of new devices of
// its own client: the one forgotten for room is the one issued or shown longest ago.
TEST(DeviceRenewals, ADeviceItsBrowserKeepsShowingIsNotForgotten)
{
    // One client alone cannot reach 16 records, so only its share of 4 decides who is forgotten
    // here.
    DeviceRenewals renewals(100, 16, 4);
    renewals.issued("browser", "office", {110, "b"});
    renewals.issued("idle", "office", {110, "i"});
    for (int i = 0; i < 32; ++i) { // a script logging in without its cookie, each run a new device
        // This call is part of the setup as well as a check: showing the cookie makes the browser
        // the most recently used. With "script 0" and "script 1" the share is full, "script 2"
        // pushes out "idle" and "script 3" pushes out "script 0".
        ASSERT_TRUE(renewals.presented("browser", {110, "b"})) << "login " << i;
        renewals.issued("script " + std::to_string(i), "office", {120, "s"});
    }
    EXPECT_TRUE(renewals.presented("browser", {110, "b"}));
    EXPECT_FALSE(renewals.presented("idle", {110, "i"})) << "the device not shown since went first";
    EXPECT_FALSE(renewals.presented("script 0", {120, "s"}));
    EXPECT_TRUE(renewals.presented("script 31", {120, "s"}));
}

} // namespace
} // namespace tvq
