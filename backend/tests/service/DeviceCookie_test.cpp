// A device cookie counts only as this service made it, unchanged, within its lifetime.

#include "service/sessions/DeviceCookie.h"

#include "core/ServiceKey.h"

#include <Poco/DigestEngine.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <functional>

namespace tvq {
namespace {

constexpr std::int64_t kIssued = 1'800'000'000;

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
    const std::string good = DeviceCookie::issue(kIssued);
    const std::string id = good.substr(0, good.find('.'));
    ASSERT_EQ(id.size(), 32u);
    EXPECT_NE(DeviceCookie::issue(kIssued).substr(0, 32), id) << "each device its own id";

    struct Case {
        const char* what;
        std::function<std::string()> value;
        std::int64_t at;
        bool valid;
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
         [&] { return idAndTime + "." + hexMac(DeviceCookie::kPurpose, idAndTime); }, kIssued, true},
        {"other device id, same MAC",
         [&] { return std::string(32, 'a') + good.substr(32); }, kIssued, false},
        {"issue time moved on",
         [&] { return id + "." + std::to_string(kIssued + 1) + good.substr(idAndTime.size()); }, kIssued, false},
        {"MAC cut short", [&] { return good.substr(0, good.size() - 2); }, kIssued, false},
        {"empty", [] { return std::string(); }, kIssued, false},
        {"no dots", [] { return std::string(100, 'f'); }, kIssued, false},
        {"signed but not an id and time",
         [] { return std::string("x.y.") + hexMac(DeviceCookie::kPurpose, "x.y"); }, kIssued, false},
    };
    for (const Case& c : cases) {
        const std::string device = DeviceCookie::deviceOf(c.value(), c.at);
        if (c.valid)
            EXPECT_EQ(device, id) << c.what;
        else
            EXPECT_EQ(device, "") << c.what;
    }
}

TEST(DeviceCookie, ACookieOfAnotherServiceKeyNamesNoDevice)
{
    const std::string before = DeviceCookie::issue(kIssued);
    Poco::TemporaryFile file; // another data root's key
    std::string error;
    ASSERT_TRUE(ServiceKey::load(file.path(), error)) << error;
    EXPECT_EQ(DeviceCookie::deviceOf(before, kIssued), "");
    const std::string after = DeviceCookie::issue(kIssued);
    EXPECT_NE(DeviceCookie::deviceOf(after, kIssued), "");
}

TEST(DeviceCookie, TheLoginSetsItForEveryPathOfTheSiteHttpOnlyAndLax)
{
    const auto cookie = DeviceCookie::make();
    EXPECT_EQ(cookie.getName(), "tvq_device");
    EXPECT_NE(DeviceCookie::deviceOf(cookie.getValue(), DeviceCookie::now()), "");
    EXPECT_EQ(cookie.getMaxAge(), DeviceCookie::kLifetimeSeconds);
    const std::string header = cookie.toString(); // the age as "expires", as the session cookie's
    for (const char* attribute : {"; path=/", "; expires=", "; HttpOnly", "; SameSite=Lax"})
        EXPECT_NE(header.find(attribute), std::string::npos) << attribute << " in " << header;
}

} // namespace
} // namespace tvq
