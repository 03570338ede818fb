// Device strings, the pair notation, the device lists and the device search, against a
// scripted HID backend and against hidapi itself (which finds no devices on this machine).
#include "nodes/console/hid/HidAccess.h"

#include "peers/FakeHid.h"

#include <Poco/JSON/Stringifier.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tvq::nodes::hid {
namespace {

// Condensed output has no whitespace, and Poco's JSON object sorts its keys by default, so the
// results can be compared as plain strings.
std::string compact(Poco::JSON::Object::Ptr object) {
    std::ostringstream out;
    Poco::JSON::Stringifier::condense(object, out);
    return out.str();
}

// The notation is exactly four hex digits, a colon and four hex digits, in either letter case.
// Missing digits, extra digits, a leading blank or a second colon make it invalid; nothing is
// padded or trimmed.
TEST(HidAccess, ParseVidPid) {
    struct Case {
        const char* text;
        bool ok;
        uint16_t vendor, product;
    } cases[] = {
        {"03EB:2402", true, 0x03EB, 0x2402}, {"03eb:2fe4", true, 0x03EB, 0x2FE4}, {"ffff:0000", true, 0xFFFF, 0},
        {"03EB:2402:1", false, 0, 0},        {"3EB:2402", false, 0, 0},           {"03EB:24020", false, 0, 0},
        {"03EG:2402", false, 0, 0},          {":2402", false, 0, 0},              {"03EB:", false, 0, 0},
        {"03EB2402", false, 0, 0},           {"", false, 0, 0},                   {" 3EB:2402", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at 1 proves that a zero was written: "ffff:0000" must set the product to 0.
        // After a refused text the outputs are not checked.
        uint16_t vendor = 1, product = 1;
        EXPECT_EQ(parseVidPid(c.text, vendor, product), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(vendor, c.vendor) << c.text;
            EXPECT_EQ(product, c.product) << c.text;
        }
    }
}

TEST(HidAccess, WideStringsOneBytePerCodePoint) {
    // A null pointer and, below, an empty optional both give an empty string, so a device that
    // reports no string needs no special case.
    EXPECT_EQ(wideToAscii(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(wideToAscii(L"Airence"), "Airence");
    // Above 127, including code points beyond 16 bits (wchar_t holds 32 here), each is one "?".
    EXPECT_EQ(wideToAscii(L"D\u00e9mo \U0001F3B5!"), "D?mo ?!");
    EXPECT_EQ(wideToAscii(std::optional<std::wstring>()), "");
}

// Maker and product are joined by one blank. A part that is missing or empty drops out together
// with its blank, so "D&R" has none at its end, and with both gone a fixed text stands in.
TEST(HidAccess, DeviceNameFromMakerAndProduct) {
    struct Case {
        std::optional<std::wstring> maker, product;
        const char* name;
    } cases[] = {
        {L"D&R", L"Airence", "D&R Airence"}, {L"D&R", std::nullopt, "D&R"},      {L"D&R", L"", "D&R"},
        {std::nullopt, L"Airlite", "Airlite"}, {std::nullopt, std::nullopt, "unnamed HID device"},
        {L"", L"", "unnamed HID device"},
    };
    for (const Case& c : cases) {
        HidDeviceRecord record;
        record.manufacturer = c.maker;
        record.product = c.product;
        EXPECT_EQ(hidDeviceName(record), c.name);
    }
}

TEST(HidAccess, WordsAndNumbers) {
    // Bytes above 127 pass through unchanged: C4 stays C4 while the Z after it becomes z.
    EXPECT_EQ(toLower("AbC-\xC4Z"), "abc-\xC4z");
    // The speeds are 0 for slow, 1 for an empty text and 2 for fast, as a word in either letter
    // case or, as with "1", as a digit. -1 means not understood, which covers a leading blank and
    // the number 3.
    EXPECT_EQ(parseBlinkSpeed("FAST"), 2);
    EXPECT_EQ(parseBlinkSpeed(" fast"), -1);
    EXPECT_EQ(parseBlinkSpeed(""), 1);
    EXPECT_EQ(parseBlinkSpeed("Slow"), 0);
    EXPECT_EQ(parseBlinkSpeed("1"), 1);
    EXPECT_EQ(parseBlinkSpeed("3"), -1);
    // -1 stands for "no number". It cannot be mistaken for a value, because a minus sign is no
    // digit and "-1" is refused as well.
    EXPECT_EQ(decimalItem("17"), 17);
    EXPECT_EQ(decimalItem(""), -1);
    EXPECT_EQ(decimalItem("1a"), -1);
    EXPECT_EQ(decimalItem("-1"), -1);
    // 400 digits fit no integer type; the result stops at 1000000 instead of wrapping round or
    // throwing.
    EXPECT_EQ(decimalItem(std::string(400, '9')), 1000000);
}

TEST(HidAccess, ListsWithTheFakeBackend) {
    test::FakeHidBackend backend;
    EXPECT_EQ(compact(listAirenceDevices(backend)), R"({"devices":[],"ok":true,"others":[]})");

    backend.addConsole(kAirliteProductId, L"Airlite", L"L-1");
    // No Airence: the Airlite shows among the other Atmel devices.
    EXPECT_EQ(compact(listAirenceDevices(backend)),
              R"({"devices":[],"ok":true,"others":[{"name":"D&R Airlite","serial":"L-1","usb":"03EB:2FE4"}]})");
    EXPECT_EQ(compact(listAirliteDevices(backend)),
              R"({"devices":[{"name":"D&R Airlite","serial":"L-1","usb":"03EB:2FE4"}],"ok":true,"others":[]})");

    // One entry per interface; others stays empty once the kind's own product is there.
    backend.addConsole(kAirenceProductId, L"Airence", L"");
    // Both entries have the same name and the same empty serial, and still they are listed twice.
    backend.addConsole(kAirenceProductId, L"Airence", L"");
    auto list = listAirenceDevices(backend);
    EXPECT_EQ(list->getArray("devices")->size(), 2u);
    EXPECT_EQ(list->getArray("others")->size(), 0u);

    // The three consoles are still in the backend, but after a failed start the lists are empty
    // and ok is false. This tells "could not look" from "nothing there".
    backend.setInitResult(-1);
    EXPECT_EQ(compact(listAirenceDevices(backend)), R"({"devices":[],"ok":false,"others":[]})");
}

TEST(HidAccess, ListsWithHidapi) {
    // hidraw finds nothing here (no /dev/hidraw): empty lists, but the library works.
    EXPECT_EQ(compact(listAirenceDevices()), R"({"devices":[],"ok":true,"others":[]})");
    EXPECT_EQ(compact(listAirliteDevices()), R"({"devices":[],"ok":true,"others":[]})");
}

class HidDeviceSearch : public ::testing::Test {
protected:
    // The order of adding is the order the search meets the devices. A device of another vendor
    // comes first, so a search that simply took the first one would fail.
    HidDeviceSearch() {
        HidDeviceRecord other;
        other.vendorId = 0x046D;
        other.productId = 0xC52B;
        other.manufacturer = L"Logitech";
        other.product = L"Receiver";
        mouse = backend.add(other);
        first = backend.addConsole(kAirenceProductId, L"Airence", L"AB12cd");
        second = backend.addConsole(kAirenceProductId, L"Airence Studio 2", L"XY99");
        lite = backend.addConsole(kAirliteProductId, L"Airlite", L"");
    }
    // Turns a search result into one line for the tables. A console without a serial leaves the
    // middle part empty, which gives the two blanks in "D&R Airlite /  / 03EB:2FE4".
    std::string pick(const std::string& host, uint16_t product = kAirenceProductId) {
        OpenedConsole opened = openConsoleDevice(backend, host, product);
        if (!opened.handle) return "none [" + opened.found + "]";
        return opened.name + " / " + opened.serial + " / " + opened.usb;
    }

    test::FakeHidBackend backend;
    std::shared_ptr<test::FakeHidDevice> mouse, first, second, lite;
};

TEST_F(HidDeviceSearch, SelectsBySerialNameOrPair) {
    // An empty host takes the first device of the asked product. A serial or a part of the name
    // matches in either letter case. A pair reaches any vendor, so "046D:C52B" opens the receiver,
    // while the word "receiver" finds nothing because names are searched among the 03EB devices
    // only.
    struct Case {
        const char* host;
        uint16_t product;
        const char* picked;
    } cases[] = {
        {"", kAirenceProductId, "D&R Airence / AB12cd / 03EB:2402"},
        {"ab12CD", kAirenceProductId, "D&R Airence / AB12cd / 03EB:2402"},
        {"xy99", kAirenceProductId, "D&R Airence Studio 2 / XY99 / 03EB:2402"},
        {"STUDIO", kAirenceProductId, "D&R Airence Studio 2 / XY99 / 03EB:2402"},
        // A part of the name picks among all Atmel devices, whatever the kind's product.
        {"airlite", kAirenceProductId, "D&R Airlite /  / 03EB:2FE4"},
        {"03eb:2fe4", kAirenceProductId, "D&R Airlite /  / 03EB:2FE4"},
        {"046D:C52B", kAirenceProductId, "Logitech Receiver /  / 046D:C52B"},
        {"", kAirliteProductId, "D&R Airlite /  / 03EB:2FE4"},
        {"receiver", kAirenceProductId,
         "none [03EB:2402 D&R Airence [AB12cd], 03EB:2402 D&R Airence Studio 2 [XY99], 03EB:2FE4 D&R Airlite]"},
        {"03EB:1234", kAirenceProductId,
         "none [03EB:2402 D&R Airence [AB12cd], 03EB:2402 D&R Airence Studio 2 [XY99], 03EB:2FE4 D&R Airlite]"},
    };
    for (const Case& c : cases) EXPECT_EQ(pick(c.host, c.product), c.picked) << c.host;
}

TEST_F(HidDeviceSearch, SkipsAConsoleHeldByAnotherProgram) {
    // A device that does not open is passed over and the search goes on to the next match.
    first->setHeld(true);
    EXPECT_EQ(pick(""), "D&R Airence Studio 2 / XY99 / 03EB:2402");
    second->setHeld(true);
    // Nothing opens: the list shows every Atmel device so the user can see what is there.
    EXPECT_EQ(pick(""),
              "none [03EB:2402 D&R Airence [AB12cd], 03EB:2402 D&R Airence Studio 2 [XY99], 03EB:2FE4 D&R Airlite]");
    // The receiver is still plugged in, but it is of another vendor and so stays out of the list.
    lite->unplug();
    first->unplug();
    second->unplug();
    EXPECT_EQ(pick(""), "none []");
}

TEST_F(HidDeviceSearch, FoundTextEndsAtTheOpenedDevice) {
    // The second console opens, so the Airlite added after it is missing from the text. The list
    // is complete only when nothing was opened.
    OpenedConsole opened = openConsoleDevice(backend, "xy99", kAirenceProductId);
    ASSERT_TRUE(opened.handle);
    EXPECT_EQ(opened.found, "03EB:2402 D&R Airence [AB12cd], 03EB:2402 D&R Airence Studio 2 [XY99]");
}

TEST(HidAccess, UdevRuleGrantsTheTwoConsolesOnly) {
    std::ifstream file(std::string(TVQ_SOURCE_DIR) + "/packaging/70-tolvareen-dr-consoles.rules");
    ASSERT_TRUE(file.good());
    std::vector<std::string> rules;
    // Blank lines and comments are left out, so the count below is the count of rules.
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != '#') rules.push_back(line);
    ASSERT_EQ(rules.size(), 2u);
    const char* products[] = {"2402", "2fe4"};
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // rfind from position 0 tests for "starts with". The ids must be in lower case, as sysfs
        // writes them and udev compares them with case.
        EXPECT_EQ(rules[i].rfind("SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"03eb\", ATTRS{idProduct}==\"" +
                                     std::string(products[i]) + "\",",
                                 0),
                  0u)
            << rules[i];
        // Owner and group may read and write; others get no access.
        EXPECT_NE(rules[i].find("MODE=\"0660\""), std::string::npos);
    }
}

} // namespace
} // namespace tvq::nodes::hid
