/*
 * Presents a USB-HID console as a node whose state arrives as key and value texts.
 * parseInputReport() merges each decoded report into stateValues_ under stateMutex_ and notifies
 * subscribers of the differences once the lock is released; tree() shows the keys that have come
 * so far beside a fixed list of controls. Writes go through set() to the session and do not touch
 * the stored values. connect() and disconnect() exclude each other by lifecycleMutex_, and a
 * disconnect stops the session before it clears the store, so that no late report fills it again.
 */
#include "nodes/console/DrAirliteImpl.h"

#include "nodes/common/TreeBuilders.h"
#include "nodes/console/AirliteControls.h"
#include "nodes/console/AirliteReports.h"

#include <vector>

namespace tvq::nodes {

namespace {

const char kStatePrefix[] = "/Airlite/state/";

// The product ID also stands in this text and in typeInfo(), so a change of kAirliteProductId has
// to reach both. serialAfter keeps its default.
hid::ConsoleProfile airliteProfile() {
    hid::ConsoleProfile profile;
    profile.tag = "Airlite";
    profile.productId = hid::kAirliteProductId;
    profile.payloadBytes = 10;
    profile.waitingForAnyText =
        "Airlite: kein Pult mit VID 0x03EB / PID 0x2FE4 angeschlossen — es wird gewartet. Die PID steht NICHT in der "
        "Spezifikation; passt sie nicht, das Geraet im Add-Formular aus den Atmel-Geraeten waehlen. Vorhanden: ";
    profile.serialBefore = " serial ";
    return profile;
}

// Every leaf gets the same value, because the positions of the controls are not looked up; only
// "led" passes one of its own.
void addCtrlFolder(Poco::JSON::Array::Ptr children, const std::string& name, const std::vector<std::string>& items,
                   const std::string& value = "") {
    Poco::JSON::Array::Ptr leaves = new Poco::JSON::Array;
    for (const std::string& item : items) addLeaf(leaves, item, "string", value, false);
    addFolder(children, name, leaves);
}

// numbered(3, {"all"}) yields "1", "2", "3", "all"; an empty `extra` yields the numbers alone.
std::vector<std::string> numbered(int last, std::vector<std::string> extra) {
    std::vector<std::string> items;
    for (int n = 1; n <= last; ++n) items.push_back(std::to_string(n));
    items.insert(items.end(), extra.begin(), extra.end());
    return items;
}

} // namespace

DrAirliteImpl::DrAirliteImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger)
    : DrAirliteImpl(std::move(id), std::move(name), std::move(host), port, std::move(password), logger,
                    hid::hidapiBackend()) {}

// session_ is given id_ because id has been moved into the base, while host was only copied and is
// still whole. The hooks capture `this`, so the session must not call them before the object is
// complete.
DrAirliteImpl::DrAirliteImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                             Poco::Logger* logger, hid::HidBackend& backend)
    : StubNode(std::move(id), std::move(name), host, port, std::move(password), logger),
      session_(backend, *logger, id_, host, airliteProfile(),
               hid::HidConsoleSession::Hooks{
                   [this](NodeState next) { setState(next); },
                   [this](const std::string& deviceName, const std::string& serial, const std::string& usb) {
                       std::lock_guard<std::mutex> lock(stateMutex_);
                       deviceName_ = deviceName;
                       serial_ = serial;
                       usbId_ = usb;
                   },
                   [this] { sendStateRequests(); },
                   [this](const uint8_t* bytes, std::size_t count) { parseInputReport(bytes, count); },
                   [this] { clearConsoleState(false); }}) {}

// The hooks use this object's members, so the session has to be stopped before any of them is
// destroyed.
DrAirliteImpl::~DrAirliteImpl() { DrAirliteImpl::disconnect(); }

const NodeTypeInfo& DrAirliteImpl::typeInfo() {
    static const NodeTypeInfo info{
        "dr-airlite",
        "D&R Airlite",
        "D&R Airlite console over raw USB-HID (VID 0x03EB / PID 0x2FE4), no vendor library needed. The device field "
        "picks one of several consoles; empty waits for the first one to appear. Port and password are unused.",
        0,
        OtherTransport,
        InOut};
    return info;
}

std::string DrAirliteImpl::type() const { return typeInfo().type; }
std::string DrAirliteImpl::displayName() const { return typeInfo().displayName; }
NodeTransport DrAirliteImpl::transport() const { return typeInfo().transport; }
NodeDirection DrAirliteImpl::direction() const { return typeInfo().direction; }

bool DrAirliteImpl::connect() {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    return session_.start();
}

void DrAirliteImpl::disconnect() {
    std::lock_guard<std::mutex> lock(lifecycleMutex_);
    session_.stop();
    clearConsoleState(true);
    StubNode::disconnect();
}

// A lost console passes false and keeps the event count running; disconnect() passes true and
// starts it at 0. Emptying stateValues_ makes the next reports count as changed, so subscribers
// hear a value again even if it is the same.
void DrAirliteImpl::clearConsoleState(bool resetEvents) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    stateValues_.clear();
    if (resetEvents) events_ = 0;
    firmware_.clear();
    deviceName_.clear();
    serial_.clear();
    usbId_.clear();
}

void DrAirliteImpl::sendStateRequests() {
    for (const uint8_t command : airlite::stateRequestCommands()) {
        // Command 0x05 would go out as 0x45. The cast is needed because | yields an int, which
        // braces do not narrow to a byte. The answers arrive through parseInputReport().
        const uint8_t request[] = {0x02, static_cast<uint8_t>(command | 0x40)};
        session_.writeReport(request, sizeof request);
    }
}

void DrAirliteImpl::parseInputReport(const uint8_t* bytes, std::size_t length) {
    const airlite::InputReport report = airlite::decodeInputReport(bytes, length);
    if (!report.accepted || !report.known) {
        try {
            logger().debug(report.accepted ? "Airlite: unknown command " + std::to_string(report.command) + " ignored"
                                           : "Airlite: " + report.ignoredBecause + " ignored");
        } catch (...) {
        }
    }
    // An unknown command is still an accepted report: it is logged, counted in events_ and handled
    // like a known one from here on.
    if (!report.accepted) return;
    std::map<std::string, std::string> changed;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        ++events_;
        if (report.firmware) firmware_ = *report.firmware;
        for (const auto& [key, value] : report.values) {
            // Unchanged values are passed over: with x stored as "1", a report of x "1" and y "0"
            // notifies y alone. A key seen for the first time always counts as changed.
            auto found = stateValues_.find(key);
            if (found != stateValues_.end() && found->second == value) continue;
            stateValues_[key] = value;
            changed[key] = value;
        }
    }
    for (const auto& [key, value] : changed) subscribers_.notify(kStatePrefix + key, value);
}

bool DrAirliteImpl::subscribe(const std::string& path, ValueCallback callback) {
    // The tree's other leaves, such as firmware and events, are never notified and so are refused.
    if (path.rfind(kStatePrefix, 0) != 0) return false;
    subscribers_.add(path, std::move(callback));
    return true;
}

bool DrAirliteImpl::unsubscribe(const std::string& path) { return subscribers_.remove(path); }

bool DrAirliteImpl::set(const std::string& path, const std::string& value) {
    // Both texts are captured by reference, so writeCommand() has to call the lambda before it
    // returns.
    return session_.writeCommand([&] { return airlite::encodeControl(path, value); });
}

Poco::JSON::Array::Ptr DrAirliteImpl::tree() {
    std::map<std::string, std::string> values;
    std::string firmware, deviceName, serial, usb;
    int64_t events = 0;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        values = stateValues_;
        firmware = firmware_;
        deviceName = deviceName_;
        serial = serial_;
        usb = usbId_;
        events = events_;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "state", "string", nodeStateText(state()), true);
    addLeaf(children, "device", "string", deviceName, true);
    addLeaf(children, "serial", "string", serial, true);
    addLeaf(children, "usb", "string", usb, true);
    addLeaf(children, "firmware", "string", firmware, true);
    addLeaf(children, "events", "integer", std::to_string(events), true);

    Poco::JSON::Array::Ptr stateFolder = new Poco::JSON::Array;
    std::map<std::string, Poco::JSON::Array::Ptr> groups;
    for (const auto& [key, value] : values) {
        // Splits at the first slash: a key "metering/left" becomes the leaf "left" in the folder
        // "metering", "a/b/c" the leaf "b/c" in "a". A key without a slash goes straight into the
        // state folder.
        const std::size_t slash = key.find('/');
        if (slash == std::string::npos) {
            addLeaf(stateFolder, key, "boolean", value, true);
            continue;
        }
        const std::string group = key.substr(0, slash);
        // A reference into the map: a new group starts as a null pointer, and the array assigned
        // next is kept there.
        Poco::JSON::Array::Ptr& leaves = groups[group];
        if (!leaves) leaves = new Poco::JSON::Array;
        addLeaf(leaves, key.substr(slash + 1), group == "metering" ? "string" : "boolean", value, true);
    }
    // Folders follow the loose leaves, in the map's sorted order.
    for (const auto& [group, leaves] : groups) addFolder(stateFolder, group, leaves);
    addFolder(children, "state", stateFolder);

    Poco::JSON::Array::Ptr ctrl = new Poco::JSON::Array;
    addCtrlFolder(ctrl, "on", numbered(8, {"all"}));
    addCtrlFolder(ctrl, "cue", numbered(8, {"aux", "nonstop", "air", "all"}));
    addCtrlFolder(ctrl, "comm", numbered(3, {}));
    addCtrlFolder(ctrl, "cough", numbered(3, {}));
    addCtrlFolder(ctrl, "vt", {"1", "2", "3", "8"});
    addCtrlFolder(ctrl, "led", numbered(16, {"all"}), airlite::colourName(0));
    addCtrlFolder(ctrl, "blink", numbered(16, {"all"}));
    addCtrlFolder(ctrl, "track", numbered(8, {"all"}));
    addCtrlFolder(ctrl, "auto_cue", {"ann", "crm"});
    addLeaf(ctrl, "non_stop", "string", "", false);
    addLeaf(ctrl, "cue_reset", "string", "", false);
    addLeaf(ctrl, "config_save", "string", "", false);
    addFolder(children, "ctrl", ctrl);
    return deviceTree("Airlite", children);
}

} // namespace tvq::nodes
