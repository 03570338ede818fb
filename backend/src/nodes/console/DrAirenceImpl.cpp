/*
 * Presents a USB-HID console as a node. The session's hooks deliver names and input reports;
 * handleReport() stores what it decodes under stateMutex_ and then tells subscribers, tree()
 * renders a copy of that store, and set() sends LED commands the other way. lifecycleMutex_ keeps
 * connect() and disconnect() from overlapping and is taken before stateMutex_. Subscribers are
 * told with stateMutex_ released, since a callback may call back into the node.
 */
#include "nodes/console/DrAirenceImpl.h"

#include "nodes/common/TreeBuilders.h"
#include "nodes/console/AirenceReports.h"

#include <vector>

namespace tvq::nodes {

namespace {

// The text spells out the product ID by hand, as does typeInfo(); a change of kAirenceProductId
// has to reach both.
hid::ConsoleProfile airenceProfile() {
    hid::ConsoleProfile profile;
    profile.tag = "Airence";
    profile.productId = hid::kAirenceProductId;
    profile.payloadBytes = 8;
    profile.waitingForAnyText = "Airence: kein Pult mit VID 0x03EB / PID 0x2402 angeschlossen — es wird gewartet. "
                                "Vorhandene Atmel-Geraete: ";
    profile.serialBefore = " (serial ";
    profile.serialAfter = ")";
    return profile;
}

} // namespace

DrAirenceImpl::DrAirenceImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger)
    : DrAirenceImpl(std::move(id), std::move(name), std::move(host), port, std::move(password), logger,
                    hid::hidapiBackend()) {}

// id is moved into the base, so session_ reads id_; host is copied, as session_ still needs it.
// The hooks use members declared after session_, so none may run before the constructor is done;
// the session is started by connect().
DrAirenceImpl::DrAirenceImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger, hid::HidBackend& backend)
    : StubNode(std::move(id), std::move(name), host, port, std::move(password), logger),
      session_(backend, *logger, id_, host, airenceProfile(),
               hid::HidConsoleSession::Hooks{
                   [this](NodeState next) { setState(next); },
                   [this](const std::string& deviceName, const std::string& serial, const std::string&) {
                       std::lock_guard<std::mutex> lock(stateMutex_);
                       deviceName_ = deviceName;
                       serial_ = serial;
                   },
                   [this] {
                       // The answers are not awaited here; they come back as ordinary reports
                       // through handleReport().
                       session_.writeReport(airence::kRequestFirmware, sizeof airence::kRequestFirmware);
                       session_.writeReport(airence::kRequestSwitches, sizeof airence::kRequestSwitches);
                   },
                   [this](const uint8_t* bytes, std::size_t count) { handleReport(bytes, count); },
                   [this] { clearConsoleTexts(); }}) {}

// Stops the session before any member goes: the store, its mutex and the subscribers are declared
// after session_ and thus destroyed before it, while its hooks use them.
DrAirenceImpl::~DrAirenceImpl() { DrAirenceImpl::disconnect(); }

const NodeTypeInfo& DrAirenceImpl::typeInfo() {
    static const NodeTypeInfo info{
        "dr-airence",
        "D&R Airence",
        "D&R Airence console over raw USB-HID (VID 0x03EB / PID 0x2402), no vendor library needed. The device field "
        "picks one of several consoles; empty waits for the first one to appear. Port and password are unused.",
        0,
        OtherTransport,
        InOut};
    return info;
}

std::string DrAirenceImpl::type() const { return typeInfo().type; }
std::string DrAirenceImpl::displayName() const { return typeInfo().displayName; }
NodeTransport DrAirenceImpl::transport() const { return typeInfo().transport; }
NodeDirection DrAirenceImpl::direction() const { return typeInfo().direction; }

bool DrAirenceImpl::connect() {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    return session_.start();
}

void DrAirenceImpl::disconnect() {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    // Stopped first, so that no hook refills what is cleared next, and without stateMutex_, which
    // the hooks need to finish.
    session_.stop();
    {
        std::lock_guard<std::mutex> state(stateMutex_);
        controls_.clear();
        encoderDirection_ = 0;
        encoderValue_ = 0;
        firmware_.clear();
        deviceName_.clear();
        serial_.clear();
    }
    StubNode::disconnect();
}

void DrAirenceImpl::clearConsoleTexts() {
    // The encoder keeps its last turn across a lost console.
    std::lock_guard<std::mutex> lock(stateMutex_);
    // With the store empty, every switch in the next report counts as changed, so subscribers hear
    // the positions again when a console returns.
    controls_.clear();
    firmware_.clear();
    deviceName_.clear();
    serial_.clear();
}

void DrAirenceImpl::handleReport(const uint8_t* bytes, std::size_t count) {
    const airence::InputReport report = airence::decodeInputReport(bytes, count);
    switch (report.kind) {
    case airence::InputReport::Kind::Ignored:
        try {
            // Building or writing the log line may throw; that must not reach the session through
            // its hook.
            logger().debug("Airence: " + report.ignoredBecause + " ignored");
        } catch (...) {
        }
        return;
    case airence::InputReport::Kind::Firmware: {
        std::lock_guard<std::mutex> lock(stateMutex_);
        firmware_ = report.firmware;
        return;
    }
    case airence::InputReport::Kind::Switches: {
        std::vector<std::pair<std::string, bool>> changed;
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            for (const auto& [name, on] : report.switches) {
                // A switch not stored yet counts as changed even when it is off. With A and B
                // stored as on, a report of A on and B off notifies B alone, with "0".
                auto found = controls_.find(name);
                if (found != controls_.end() && found->second == on) continue;
                controls_[name] = on;
                changed.emplace_back(name, on);
            }
        }
        for (const auto& [name, on] : changed) subscribers_.notify("/Airence/controls/" + name, on ? "1" : "0");
        return;
    }
    case airence::InputReport::Kind::Encoder: {
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            encoderDirection_ = report.direction;
            encoderValue_ = report.value;
        }
        // Told even when nothing differs, because each encoder report is an event of its own.
        subscribers_.notify("/Airence/encoder/direction", std::to_string(report.direction));
        subscribers_.notify("/Airence/encoder/value", std::to_string(report.value));
        return;
    }
    }
}

bool DrAirenceImpl::subscribe(const std::string& path, ValueCallback callback) {
    // Checks the prefix only, so a name the console does not report is accepted and stays silent.
    if (path.rfind("/Airence/controls/", 0) != 0 && path.rfind("/Airence/encoder/", 0) != 0) return false;
    subscribers_.add(path, std::move(callback));
    return true;
}

bool DrAirenceImpl::unsubscribe(const std::string& path) { return subscribers_.remove(path); }

bool DrAirenceImpl::set(const std::string& path, const std::string& value) {
    // The lambda refers to the caller's path and value, so it must run before writeCommand()
    // returns.
    return session_.writeCommand([&] { return airence::encodeLedCommand(path, value); });
}

Poco::JSON::Array::Ptr DrAirenceImpl::tree() {
    std::map<std::string, bool> controls;
    int direction = 0, value = 0;
    std::string firmware, deviceName, serial;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        controls = controls_;
        direction = encoderDirection_;
        value = encoderValue_;
        firmware = firmware_;
        deviceName = deviceName_;
        serial = serial_;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "state", "string", nodeStateText(state()), true);
    addLeaf(children, "device", "string", deviceName, true);
    addLeaf(children, "serial", "string", serial, true);
    addLeaf(children, "firmware", "string", firmware, true);

    Poco::JSON::Array::Ptr switches = new Poco::JSON::Array;
    // Walks the table and not the store, so every switch is listed, as "0" until a report says
    // otherwise.
    for (const airence::SwitchEntry& entry : airence::airenceSwitchTable()) {
        auto found = controls.find(entry.name);
        addLeaf(switches, entry.name, "boolean", found != controls.end() && found->second ? "1" : "0", true);
    }
    addFolder(children, "controls", switches);

    Poco::JSON::Array::Ptr encoder = new Poco::JSON::Array;
    addLeaf(encoder, "direction", "integer", std::to_string(direction), true);
    addLeaf(encoder, "value", "integer", std::to_string(value), true);
    addFolder(children, "encoder", encoder);

    Poco::JSON::Array::Ptr leds = new Poco::JSON::Array;
    // Numbers 1 to 24 name a folder each and round 25 becomes "all". LED states are not stored, so
    // the leaves show fixed texts.
    for (int n = 1; n <= 25; ++n) {
        Poco::JSON::Array::Ptr led = new Poco::JSON::Array;
        addLeaf(led, "color", "string", "none", false);
        addLeaf(led, "blink", "string", "", false);
        addFolder(leds, n <= 24 ? std::to_string(n) : "all", led);
    }
    addFolder(children, "leds", leds);
    return deviceTree("Airence", children);
}

} // namespace tvq::nodes
