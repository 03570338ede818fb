// A device cookie counts only as this service made it, unchanged, within its lifetime, under the
// password it proved; a renewal spends the cookie before it.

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

std::string hexMac(std::string_view purpose, const std::string& data)
{
    const auto mac = ServiceKey::mac(purpose, data);
    return Poco::DigestEngine::digestToHex(Poco::DigestEngine::Digest(mac.begin(), mac.end()));
}

std::string withoutMac(const std::string& value)
{
    return value.substr(0, value.rfind('.'));
}

TEST(DeviceCookie, OnlyAnUnchangedCookieOfThisServiceWithinItsLifetimeNamesADevice)
{
    const std::string good = DeviceCookie::issue(kIssued, kGeneration);
    const std::string id = good.substr(0, 32);
    ASSERT_EQ(good.find('.'), 48u) << "the device id, then the copy's own part";
    EXPECT_NE(DeviceCookie::issue(kIssued, kGeneration).substr(0, 32), id) << "each device its own id";
    const std::string renewed = DeviceCookie::issue(kIssued, kGeneration, id);
    EXPECT_EQ(renewed.substr(0, 32), id) << "a renewal keeps it";
    EXPECT_NE(renewed, good) << "and is another cookie, even within the same second";

    struct Case {
        const char* what;
        std::function<std::string()> value;
        std::int64_t at;
        bool valid;
        std::string generation = kGeneration;
    };
    const std::string idAndTime = withoutMac(good);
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
    ASSERT_TRUE(ServiceKey::load(file.path(), error)) << error;
    EXPECT_EQ(DeviceCookie::read(before, kIssued, kGeneration).device, "");
    const std::string after = DeviceCookie::issue(kIssued, kGeneration);
    EXPECT_NE(DeviceCookie::read(after, kIssued, kGeneration).device, "");
}

TEST(DeviceCookie, TheLoginSetsItForEveryPathOfTheSiteHttpOnlyAndLax)
{
    const auto cookie = DeviceCookie::make(DeviceCookie::issue(DeviceCookie::now(), kGeneration));
    EXPECT_EQ(cookie.getName(), "tvq_device");
    EXPECT_NE(DeviceCookie::read(cookie.getValue(), DeviceCookie::now(), kGeneration).device, "");
    EXPECT_EQ(cookie.getMaxAge(), DeviceCookie::kLifetimeSeconds);
    const std::string header = cookie.toString(); // the age as "expires", as the session cookie's
    for (const char* attribute : {"; path=/", "; expires=", "; HttpOnly", "; SameSite=Lax"})
        EXPECT_NE(header.find(attribute), std::string::npos) << attribute << " in " << header;
}

// Which cookies of renewed devices stand, the records capped at two devices.
TEST(DeviceRenewals, ARenewalSpendsTheCookieBeforeItAndAForgottenRecordRaisesTheFloor)
{
    DeviceRenewals renewals(2);
    EXPECT_TRUE(renewals.current("a", 100, "a1")) << "a device never renewed: its cookie stands";
    renewals.renewed("a", 110, "a2");
    renewals.renewed("b", 120, "b2");
    renewals.renewed("c", 130, "c2"); // forgets "a", renewed longest ago: the floor rises to 110
    struct Case {
        const char* what;
        std::string device;
        std::int64_t issued;
        std::string mac;
        bool current;
    };
    const Case cases[] = {
        {"the renewed cookie", "b", 120, "b2", true},
        {"the cookie before the renewal", "b", 100, "b1", false},
        {"a copy of another issue at the same second", "b", 120, "b3", false},
        {"a forgotten device's spent cookie", "a", 100, "a1", false},
        {"a forgotten device's last cookie, at the floor", "a", 110, "a2", false},
        {"an unrenewed device's cookie issued after the floor", "d", 111, "d1", true},
        {"an unrenewed device's cookie issued before the floor", "e", 105, "e1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renewals.current(c.device, c.issued, c.mac), c.current) << c.what;
}

} // namespace
} // namespace tvq
