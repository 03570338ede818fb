/*
 * Connects a node to one MIDI input and one MIDI output, either of which may be missing. Received
 * messages are decoded, recorded as last values and counters, and passed to subscribers; text
 * commands are encoded and sent to the output. The tree is drawn from a copy of the recorded
 * values plus a fresh port list. connectMutex_ covers opening and closing, sendMutex_ the output
 * port, statusMutex_ the recorded values. Where locks are nested, they are taken in that order,
 * and new code must keep to it to avoid a deadlock.
 */
#include "nodes/control/UsbMidiImpl.h"

#include "core/QuietLog.h"
#include "nodes/common/NodeThread.h"
#include "nodes/common/TreeBuilders.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>

#include <exception>

namespace tvq::nodes {

namespace {

// Shown in the tree for the side that did not open while the other one did.
constexpr const char* kUnavailable = "(unavailable)";
// These names serve as leaf names in the tree and as keys into kindValues_, so they must match the
// kinds that decodeMidiMessage reports.
const char* const kKinds[] = {"noteOn", "noteOff", "cc", "pc", "pitchBend"};

// The index is the position in the backend's list at the time of the call; it can change when
// devices come or go.
Poco::JSON::Array::Ptr portEntries(const std::vector<std::string>& names) {
    Poco::JSON::Array::Ptr entries = new Poco::JSON::Array;
    for (std::size_t i = 0; i < names.size(); ++i) {
        Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
        entry->set("index", static_cast<int>(i));
        entry->set("name", names[i]);
        entries->add(entry);
    }
    return entries;
}

} // namespace

UsbMidiImpl::UsbMidiImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                         Poco::Logger* logger)
    : UsbMidiImpl(std::move(id), std::move(name), std::move(host), port, std::move(password), logger,
                  midi::systemBackend()) {}

// The node shares ownership of the backend, which therefore lives at least as long as the node's
// ports.
UsbMidiImpl::UsbMidiImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                         Poco::Logger* logger, std::shared_ptr<midi::Backend> backend)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger),
      backend_(std::move(backend)) {}

// The input port's callback refers to the node: it is closed before the node goes.
UsbMidiImpl::~UsbMidiImpl() { UsbMidiImpl::disconnect(); }

const NodeTypeInfo& UsbMidiImpl::typeInfo() {
    static const NodeTypeInfo info{"usb-midi",
                                   "USB-MIDI",
                                   "USB-MIDI (libremidi 5.4.3 / WinMM). Verbunden wird ueber den Geraetenamen aus der "
                                   "Auswahlliste; leer = erstes verfuegbares Geraet.",
                                   0,
                                   OtherTransport,
                                   InOut};
    return info;
}

std::string UsbMidiImpl::type() const { return typeInfo().type; }
std::string UsbMidiImpl::displayName() const { return typeInfo().displayName; }
NodeTransport UsbMidiImpl::transport() const { return typeInfo().transport; }

// One opened side is enough for success. A second caller waits at the lock, then finds the state
// Connected and returns true without opening anything again.
bool UsbMidiImpl::connect() {
    std::lock_guard<std::mutex> lock(connectMutex_);
    if (state() == Connected) return true;
    setState(Connecting);
    // Undoes a half-finished connect; the caller already holds connectMutex_. The output is
    // dropped under sendMutex_ because set() may be using it on another thread.
    auto releasePorts = [this] {
        input_.reset();
        std::lock_guard<std::mutex> send(sendMutex_);
        output_.reset();
    };
    // Also the record of success: a name stays empty until its port has opened. Declared outside
    // the try block because the closing log line needs both.
    std::string inName, outName;
    try {
        // Listed once, so the indexes found below and the names looked up with them refer to the
        // same list.
        const midi::PortList ports = backend_->listPorts();
        if (ports.inputs.empty() && ports.outputs.empty()) {
            logQuietly(logger(), Poco::Message::PRIO_WARNING, "usb-midi: keine MIDI-Ports gefunden");
            setState(Failed);
            return false;
        }
        const int in = midi::findMidiPort(ports.inputs, host(), port());
        const int out = midi::findMidiPort(ports.outputs, host(), port());
        // With a name given, a match on one side is enough to go on. With an empty name and no
        // match, neither open is tried and the check for two empty names reports the failure.
        if (!host().empty() && in < 0 && out < 0) {
            std::string present;
            for (const std::string& name : ports.inputs) present += (present.empty() ? "" : ", ") + name;
            logQuietly(logger(), Poco::Message::PRIO_ERROR,
                       "usb-midi: kein Anschluss passt auf '" + host() + "' — vorhanden: " +
                           (present.empty() ? std::string("(keine)") : present));
            setState(Failed);
            return false;
        }
        if (in >= 0) {
            // Released before the new port is opened. The assignment alone would open the new one
            // while the old one still existed, and a port held by this node could then block its
            // own reopening.
            input_.reset();
            // Messages arrive on the MIDI library's thread.
            input_ = backend_->openInput(static_cast<unsigned>(in), "Tolvareen-in",
                                         onNodeThread<const midi::Bytes&>(
                                             id_, [this](const midi::Bytes& message) { onMessage(message); }));
            if (input_) {
                inName = ports.inputs[static_cast<std::size_t>(in)];
            } else {
                logQuietly(logger(), Poco::Message::PRIO_WARNING, "usb-midi: input open failed (port in use?)");
            }
        }
        if (out >= 0) {
            {
                // Held while the port is replaced, so a concurrent set() waits and then sees
                // either the new output or none.
                std::lock_guard<std::mutex> send(sendMutex_);
                output_.reset();
                output_ = backend_->openOutput(static_cast<unsigned>(out), "Tolvareen-out");
                if (output_) outName = ports.outputs[static_cast<std::size_t>(out)];
            }
            if (outName.empty()) {
                logQuietly(logger(), Poco::Message::PRIO_WARNING, "usb-midi: output open failed");
            }
        }
        if (inName.empty() && outName.empty()) {
            setState(Failed);
            return false;
        }
        {
            // Both names change under one lock, so tree() cannot show one from this connect beside
            // one from the last. disconnect() leaves them in place.
            std::lock_guard<std::mutex> status(statusMutex_);
            portIn_ = inName.empty() ? kUnavailable : inName;
            portOut_ = outName.empty() ? kUnavailable : outName;
        }
        // Set after the ports and their names, so whoever sees Connected finds them ready.
        setState(Connected);
    } catch (const std::exception& e) {
        logQuietly(logger(), Poco::Message::PRIO_ERROR, std::string("usb-midi: connect failed: ") + e.what());
        // The input may already be open when a later step throws; without this it would go on
        // delivering messages to a node marked Failed.
        releasePorts();
        setState(Failed);
        return false;
    }
    logQuietly(logger(), Poco::Message::PRIO_INFORMATION,
               "usb-midi: connected in=\"" + (inName.empty() ? std::string("(none)") : inName) + "\" out=\"" +
                   (outName.empty() ? std::string("(none)") : outName) + "\"");
    return true;
}

// May be called repeatedly and without a connection; it then only sets the state. The destructor
// relies on it too.
void UsbMidiImpl::disconnect() {
    std::lock_guard<std::mutex> lock(connectMutex_);
    if (input_) {
        // An exception from close() is swallowed so that the output is still closed and the state
        // still set, and so that none leaves the destructor.
        try {
            input_->close();
        } catch (...) {
        }
        input_.reset();
    }
    {
        // Waits for a send in progress to finish before the port goes away.
        std::lock_guard<std::mutex> send(sendMutex_);
        if (output_) {
            try {
                output_->close();
            } catch (...) {
            }
            output_.reset();
        }
    }
    setState(Disconnected);
}

// Takes no connectMutex_, so a message that arrives while connect() is still running does not wait
// for it. The status lock ends before subscribers are told: a callback that calls tree() would
// otherwise block on the mutex its own thread holds.
void UsbMidiImpl::onMessage(const midi::Bytes& message) {
    const std::string hex = midi::midiHex(message);
    const midi::Decoded decoded = midi::decodeMidiMessage(message);
    {
        std::lock_guard<std::mutex> status(statusMutex_);
        lastIn_ = hex;
        ++received_;
        // A message without a known kind still counts and becomes lastIn_, but changes no kind
        // value. Only the latest text per kind is kept.
        if (!decoded.kind.empty()) kindValues_[decoded.kind] = decoded.value;
    }
    notifySubscribers(hex, decoded.kind, decoded.value);
}

// The lambda picks the text for each subscribed path by its last segment. For a noteOn message, a
// path ending in "/noteOn" gets the decoded text, one ending in "/cc" gets nothing, and one ending
// in "/raw" gets the hex.
void UsbMidiImpl::notifySubscribers(const std::string& hex, const std::string& kind, const std::string& text) {
    subscribers_.notifyEach([&](const std::string& path) -> std::optional<std::string> {
        const std::size_t slash = path.rfind('/');
        const std::string segment = slash == std::string::npos ? path : path.substr(slash + 1);
        if (!midi::isMidiKind(segment)) return hex;
        if (segment == kind) return text;
        return std::nullopt;
    });
}

// Needs no open port, and subscriptions outlast disconnect() and a new connect().
bool UsbMidiImpl::subscribe(const std::string& path, ValueCallback callback) {
    subscribers_.add(path, std::move(callback));
    return true;
}

bool UsbMidiImpl::unsubscribe(const std::string& path) {
    subscribers_.remove(path);
    return true;
}

// A channel in the path is put in front of the value: for channel 3, "60 100" becomes "3 60 100".
// Channel 0 means that the path names none, and the value is passed on unchanged.
bool UsbMidiImpl::set(const std::string& path, const std::string& value) {
    const int channel = midi::channelFromPath(path);
    const std::string command = channel == 0 ? value : std::to_string(channel) + " " + value;
    midi::Bytes bytes;
    // Encoded before the lock is taken, so a rejected command does not hold up other writers. Of
    // the rejections only an overlong message is logged; the others just return false.
    const midi::EncodeResult result = midi::encodeMidiCommand(path, command, bytes);
    if (result == midi::EncodeResult::TooLong) {
        logQuietly(logger(), Poco::Message::PRIO_WARNING,
                   "usb-midi: message refused, longer than " + std::to_string(midi::kMaxMessageBytes) + " bytes");
        return false;
    }
    if (result != midi::EncodeResult::Ok) return false;
    {
        std::lock_guard<std::mutex> send(sendMutex_);
        // There is no output after disconnect(), or when only the input could be opened.
        if (!output_ || !output_->isOpen()) return false;
        if (!output_->send(bytes)) {
            logQuietly(logger(), Poco::Message::PRIO_ERROR, "usb-midi: send_message failed");
            return false;
        }
        // Taken while sendMutex_ is still held. No code here may take sendMutex_ while holding
        // statusMutex_, or the two could deadlock. Refused messages have returned above, so they
        // are not counted.
        std::lock_guard<std::mutex> status(statusMutex_);
        ++sent_;
    }
    return true;
}

Poco::JSON::Array::Ptr UsbMidiImpl::tree() {
    Poco::JSON::Array::Ptr roots = new Poco::JSON::Array;
    try {
        std::string portIn, portOut, lastIn;
        std::map<std::string, std::string> kinds;
        uint64_t received = 0, sent = 0;
        {
            // Copies everything in one go and lets go of the lock, so that neither the port
            // listing nor the building of the tree holds up the input thread in onMessage().
            std::lock_guard<std::mutex> status(statusMutex_);
            portIn = portIn_;
            portOut = portOut_;
            lastIn = lastIn_;
            kinds = kindValues_;
            received = received_;
            sent = sent_;
        }
        Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
        addLeaf(children, "state", "string", state() == Connected ? "connected" : "disconnected", true);
        addLeaf(children, "portIn", "string", portIn, true);
        addLeaf(children, "portOut", "string", portOut, true);
        addIntegerLeaf(children, "received", static_cast<int64_t>(received), true);
        addIntegerLeaf(children, "sent", static_cast<int64_t>(sent), true);
        addLeaf(children, "lastIn", "string", lastIn, true);

        // Has a try block of its own so that a failed listing costs only this folder. The folder
        // is attached after both loops, so a partial list does not appear.
        try {
            const midi::PortList ports = backend_->listPorts();
            Poco::JSON::Array::Ptr available = new Poco::JSON::Array;
            for (std::size_t i = 0; i < ports.inputs.size(); ++i)
                addLeaf(available, "in/" + std::to_string(i), "string", ports.inputs[i], true);
            for (std::size_t i = 0; i < ports.outputs.size(); ++i)
                addLeaf(available, "out/" + std::to_string(i), "string", ports.outputs[i], true);
            addFolder(children, "Available ports", available);
        } catch (...) {
            // Without a MIDI system the folder is left out; the rest still shows.
        }

        Poco::JSON::Array::Ptr in = new Poco::JSON::Array;
        addLeaf(in, "raw", "string", lastIn, true);
        // Each kind gets a leaf even before its first message, with an empty text, so the tree
        // keeps the same shape.
        for (const char* kind : kKinds) {
            const auto found = kinds.find(kind);
            addLeaf(in, kind, "string", found == kinds.end() ? std::string() : found->second, true);
        }
        addFolder(children, "In", in);

        Poco::JSON::Array::Ptr send = new Poco::JSON::Array;
        // Writable leaves for set(); their value is empty because sent commands are not stored.
        for (const char* kind : kKinds) addLeaf(send, kind, "string", "", false);
        addLeaf(send, "raw", "string", "", false);
        // Channels count from 1 because set() reads 0 as "no channel in the path". "raw" stands
        // only at the top level.
        for (int channel = 1; channel <= 16; ++channel) {
            Poco::JSON::Array::Ptr leaves = new Poco::JSON::Array;
            for (const char* kind : kKinds) addLeaf(leaves, kind, "string", "", false);
            addFolder(send, "ch" + std::to_string(channel), leaves);
        }
        addFolder(children, "Send", send);
        // Assigned last: if anything above throws, the caller gets the empty array from the start.
        roots = deviceTree("USB-MIDI", children);
    } catch (const Poco::Exception& e) {
        logQuietly(logger(), Poco::Message::PRIO_ERROR, "usb-midi getTree: " + e.displayText());
    } catch (...) {
    }
    return roots;
}

// A failed listing gives "ok" false with two empty lists; "ok" true with empty lists means that
// the listing worked and found no ports.
Poco::JSON::Object::Ptr listMidiPorts(midi::Backend& backend) {
    Poco::JSON::Object::Ptr result = new Poco::JSON::Object;
    midi::PortList ports;
    bool ok = true;
    try {
        ports = backend.listPorts();
    } catch (...) {
        ok = false;
    }
    result->set("ok", ok);
    result->set("inputs", portEntries(ports.inputs));
    result->set("outputs", portEntries(ports.outputs));
    return result;
}

// The temporary shared_ptr lives until the full expression ends, so the backend outlasts the call
// that uses it by reference.
Poco::JSON::Object::Ptr listMidiPorts() { return listMidiPorts(*midi::systemBackend()); }

} // namespace tvq::nodes
