/*
 * Keeps one TCP connection to vMix alive on a worker thread and mirrors the device's state for
 * tree() and the subscribers. Received bytes pass through VmixFramer, which hands lines to
 * handleLine and XML documents to parseXmlState; both update fields guarded by stateMutex_.
 * Commands go the other way: set() checks them and queues them under sendMutex_, then wakes the
 * worker, which does all the socket input and output. Subscribers are called after stateMutex_ has
 * been released, because a callback may come back into tree() or subscribe(), which lock it again,
 * and std::mutex is not recursive.
 */
#include "nodes/video/VmixApiImpl.h"

#include "core/PrintablePreview.h"
#include "nodes/common/ActionAnswer.h"
#include "nodes/common/ConnectAttempt.h"
#include "nodes/common/RetryPause.h"
#include "nodes/common/TreeBuilders.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

#include <chrono>
#include <cstdio>
#include <optional>

namespace tvq::nodes {

namespace {

constexpr auto kXmlPollInterval = std::chrono::seconds(5);

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The prefix is 5 characters long, so "/vMix/active" becomes "/active" and a bare "/vMix" becomes
// the empty string.
std::string stripVmixPrefix(const std::string& path) { return startsWith(path, "/vMix") ? path.substr(5) : path; }

// "/inputs/<n>/<field>" of a subscribed path (with or without the device prefix).
bool splitInputPath(const std::string& path, std::string& number, std::string& field) {
    // For "/vMix/inputs/12/tally" the relative path is "/inputs/12/tally": the number starts at
    // index 8 and the next slash is at index 10, which gives number "12" and field "tally". The
    // number is not checked here, so callers that need an integer use readLeadingInt.
    const std::string relative = stripVmixPrefix(path);
    if (!startsWith(relative, "/inputs/") || relative.size() < 9) return false;
    const std::size_t slash = relative.find('/', 8);
    if (slash == std::string::npos) return false;
    number = relative.substr(8, slash - 8);
    field = relative.substr(slash + 1);
    return true;
}

// The Ptr is passed by value but shares the caller's array, so the entry lands in the tree being
// built.
void addCatalogueEntry(Poco::JSON::Array::Ptr children, const std::string& name, const std::string& note) {
    Poco::JSON::Object::Ptr entry = new Poco::JSON::Object;
    entry->set("name", name);
    entry->set("type", "string");
    entry->set("description", "FUNCTION " + name + " \u2014 " + note);
    children->add(entry);
}

void addFlag(Poco::JSON::Array::Ptr children, const std::string& name, bool value) {
    Poco::JSON::Object::Ptr flag = new Poco::JSON::Object;
    flag->set("name", name);
    flag->set("type", "boolean");
    flag->set("value", value);
    children->add(flag);
}

// Tally keys start at 1, so the -1 left by an unreadable number finds nothing. That case and an
// input without a tally code both read as "safe".
std::string tallyOf(const std::map<int, char>& tally, const std::string& numberText) {
    int number = -1;
    if (!readLeadingInt(numberText, number)) number = -1;
    const auto found = tally.find(number);
    return number > 0 && found != tally.end() ? tallyText(found->second) : "safe";
}

} // namespace

VmixApiImpl::VmixApiImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                         Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

// The worker thread uses the mutexes, the queue and the waker of this object, so it is told to
// stop while they still exist.
VmixApiImpl::~VmixApiImpl() { VmixApiImpl::disconnect(); }

const NodeTypeInfo& VmixApiImpl::typeInfo() {
    static const NodeTypeInfo info{"vmix-api", "vMix API v2",
                                   "vMix v2 TCP control protocol with TALLY+ACTS subscribe (port 8099)",
                                   8099, Tcp, InOut};
    return info;
}

std::string VmixApiImpl::type() const { return typeInfo().type; }
std::string VmixApiImpl::displayName() const { return typeInfo().displayName; }
NodeTransport VmixApiImpl::transport() const { return typeInfo().transport; }
NodeDirection VmixApiImpl::direction() const { return typeInfo().direction; }

// Returns true once the work is handed to the worker, not once vMix has answered. The outcome
// shows later in state(): Connected, or Failed when an attempt or the thread start fails.
bool VmixApiImpl::connect() {
    worker_.start([this] { setState(Connecting); }, [this] { runWorker(); },
                  [this](const std::string& reason) { markFailed("worker thread could not start: " + reason); });
    return true;
}

void VmixApiImpl::disconnect() {
    // On the worker itself (a subscriber disconnecting) the thread ends after its pass and
    // the next connect joins it.
    worker_.stop([this] { waker_.wake(); },
                 [this] {
                     {
                         // Clears what the device reported, so tree() shows no values from a
                         // connection that has ended. The lock ends before StubNode::disconnect,
                         // which therefore runs without stateMutex_ held.
                         std::lock_guard<std::mutex> state(stateMutex_);
                         version_.clear();
                         inputs_.clear();
                         active_.clear();
                         preview_.clear();
                         fadeToBlack_.clear();
                         recording_.clear();
                         streaming_.clear();
                         tallyCodes_.clear();
                         tallyByInput_.clear();
                     }
                     StubNode::disconnect();
                 });
}

void VmixApiImpl::enqueueSend(std::string command) {
    // serveConnection calls back() on each queued command, which is undefined for an empty string.
    if (command.empty()) return;
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        // A full queue gives up its oldest entries: the 257th command pushes out the first.
        sendQueue_.push_back(std::move(command));
        while (sendQueue_.size() > kMaxQueued) sendQueue_.pop_front();
    }
    // Wakes the worker after the lock is released, so it can take the queue at once instead of
    // sitting out its one-second wait.
    waker_.wake();
}

void VmixApiImpl::runWorker() {
    while (worker_.running().load()) {
        // Each attempt gets a fresh socket, since the previous one was closed or never connected.
        Poco::Net::StreamSocket socket;
        const bool connected = attemptConnect(logger(), "vMix connect failed: ", [&] {
            const Poco::Net::SocketAddress address(host(), port());
            // Timespan takes seconds and microseconds: 5 s to connect, 1 s to receive, 3 s to
            // send. These limits bound how long a silent peer can hold the worker before it looks
            // at the running flag again.
            socket.connect(address, Poco::Timespan(5, 0));
            socket.setReceiveTimeout(Poco::Timespan(1, 0));
            socket.setSendTimeout(Poco::Timespan(3, 0));
            socket.setNoDelay(true);
            setState(Connected);
            // Logging has its own try block so that an exception from the logger does not count as
            // a failed connect.
            try {
                logger().information("vMix connected: tcp://" + host() + ":" + std::to_string(port()));
            } catch (...) {
            }
            // A failed greeting does not undo the connect. serveConnection starts anyway and ends
            // when its own send or receive throws.
            try {
                const std::string greeting = kGreeting;
                socket.sendBytes(greeting.data(), static_cast<int>(greeting.size()));
            } catch (...) {
            }
        });
        if (!connected) {
            setState(Failed);
            pauseWhileRunning(worker_.running());
            continue;
        }

        // The result is not needed: in both cases the socket is closed, and the running flag
        // decides whether to connect again.
        serveConnection(socket);

        try {
            socket.close();
        } catch (...) {
        }
        setState(Disconnected);
        // A lost connection is followed by a pause before the next attempt; a requested stop skips
        // it and leaves the loop.
        if (worker_.running().load()) pauseWhileRunning(worker_.running());
    }
}

// Returns true when the worker was asked to stop and false when the connection was lost. Each pass
// sends the queued commands, polls if it is time, then waits for input or a wake-up.
bool VmixApiImpl::serveConnection(Poco::Net::StreamSocket& socket) {
    // The framer lives as long as the connection, so half a line or document from an old
    // connection cannot mix with the bytes of the next one.
    VmixFramer framer;
    // Starts from now because the greeting has just asked for the XML state.
    auto lastPoll = std::chrono::steady_clock::now();
    // Both sinks swallow exceptions. One that escaped would reach the catch-all around
    // receiveBytes and drop the connection because of one bad message or a throwing subscriber.
    const VmixFramer::Sink onLine = [this](std::string& line) {
        try {
            handleLine(line);
        } catch (...) {
        }
    };
    const VmixFramer::Sink onDocument = [this](std::string& document) {
        try {
            parseXmlState(document);
        } catch (...) {
        }
    };
    char chunk[16384];
    while (worker_.running().load()) {
        std::deque<std::string> batch;
        {
            // Takes the whole queue in one swap, so other threads can go on queueing while a slow
            // send blocks the worker.
            std::lock_guard<std::mutex> lock(sendMutex_);
            batch.swap(sendQueue_);
        }
        while (!batch.empty()) {
            const std::string& command = batch.front();
            // "FUNCTION Cut" goes out as "FUNCTION Cut\r\n"; a command that already ends in a
            // newline is sent as it is.
            const std::string wire = command.back() == '\n' ? command : command + "\r\n";
            try {
                socket.sendBytes(wire.data(), static_cast<int>(wire.size()));
            } catch (...) {
                // The connection is gone: what was not sent waits for the next connection,
                // ahead of anything queued meanwhile.
                std::lock_guard<std::mutex> lock(sendMutex_);
                // Walks backwards to keep the order: with A and B unsent and C queued meanwhile, B
                // goes in front of C and then A in front of B, giving A, B, C. The trim that
                // follows drops from the front, so the oldest commands go first.
                for (auto it = batch.rbegin(); it != batch.rend(); ++it) sendQueue_.push_front(std::move(*it));
                while (sendQueue_.size() > kMaxQueued) sendQueue_.pop_front();
                return false;
            }
            // Removed only after sendBytes has returned, so a command whose send throws is still
            // in the batch for the handler above.
            batch.pop_front();
        }
        const auto now = std::chrono::steady_clock::now();
        // Checked once per pass. As the wait below asks for at most one second, a quiet connection
        // polls shortly after the interval has passed.
        if (now - lastPoll >= kXmlPollInterval) {
            try {
                socket.sendBytes("XML\r\n", 5);
            } catch (...) {
                return false;
            }
            lastPoll = now;
        }
        try {
            // Waits on the waker and the socket together. Without data to read, the loop starts
            // over and sends whatever was queued in the meantime.
            if (!waitReadable(waker_, socket, Poco::Timespan(1, 0))) continue;
            const int n = socket.receiveBytes(chunk, sizeof(chunk));
            // Zero bytes means that vMix closed the connection.
            if (n <= 0) return false;
            framer.feed(chunk, static_cast<std::size_t>(n), onLine, onDocument);
        } catch (const Poco::TimeoutException&) {
            continue;
        } catch (...) {
            return false;
        }
    }
    return true;
}

// Picks the handler by prefix and cuts the prefix off: "TALLY OK 012" reaches handleTally as
// "012". ACTS keeps its status word, which handleActs checks itself. Lines with other prefixes are
// ignored.
void VmixApiImpl::handleLine(const std::string& line) {
    if (startsWith(line, "VERSION OK ")) {
        std::lock_guard<std::mutex> lock(stateMutex_);
        version_ = line.substr(11);
    } else if (startsWith(line, "TALLY OK ")) {
        handleTally(line.substr(9));
    } else if (startsWith(line, "ACTS ")) {
        handleActs(line.substr(5));
    } else if (startsWith(line, "FUNCTION ER ")) {
        try {
            logger().warning("vMix " + printablePreview(line, 400, true));
        } catch (...) {
        }
    }
}

void VmixApiImpl::handleActs(const std::string& text) {
    if (!startsWith(text, "OK ")) return;
    // "OK Input 3 1" gives the words "Input", "3" and "1": event name, input number and on/off
    // flag.
    const std::vector<std::string> words = splitWords(std::string_view(text).substr(3));
    if (words.empty()) return;
    const std::string& name = words[0];
    if (name == "Input" || name == "InputPreview") {
        // Only a switch to "1" is taken. An event with "0" would otherwise store the number of the
        // input that has just gone off.
        if (words.size() < 3 || words[2] != "1") return;
        const bool program = name == "Input";
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            (program ? active_ : preview_) = words[1];
        }
        notifyProgramOrPreview(program ? "/active" : "/preview", words[1]);
        return;
    }
    // The event name selects both the field to update and the path ending to notify; an unknown
    // name leaves the pointer null and is ignored.
    std::string* member = nullptr;
    std::string suffix;
    if (name == "Recording") {
        member = &recording_;
        suffix = "/recording";
    } else if (name == "Streaming") {
        member = &streaming_;
        suffix = "/streaming";
    } else if (name == "FadeToBlack") {
        member = &fadeToBlack_;
        suffix = "/fadeToBlack";
    }
    if (member == nullptr || words.size() < 2) return;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        *member = words[1];
    }
    subscriptions_.notifyEach([&](const std::string& path) -> std::optional<std::string> {
        // Matching by ending serves paths with and without the device prefix.
        if (endsWith(path, suffix)) return words[1];
        return std::nullopt;
    });
}

// The device's program/preview paths hear the input number; an input's own flag hears
// whether it is now that input ("1"/"0").
void VmixApiImpl::notifyProgramOrPreview(const std::string& suffix, const std::string& number) {
    subscriptions_.notifyEach([&](const std::string& path) -> std::optional<std::string> {
        if (!endsWith(path, suffix)) return std::nullopt;
        std::string input;
        std::string field;
        // The input test has to come before the plain answer, as both kinds of path end in the
        // suffix. With "/active" and number "3", "/vMix/active" hears "3", "/vMix/inputs/3/active"
        // hears "1" and "/vMix/inputs/2/active" hears "0".
        if (splitInputPath(path, input, field) && "/" + field == suffix) return input == number ? "1" : "0";
        return number;
    });
}

// The position of a character is the input number, counted from 1: "012" means input 1 safe, input
// 2 program, input 3 preview. Changes are collected under the lock and announced after it, so a
// repeated identical line notifies nobody.
void VmixApiImpl::handleTally(const std::string& codes) {
    std::map<int, char> changes;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        tallyCodes_ = codes;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            auto found = tallyByInput_.find(number);
            if (found == tallyByInput_.end() || found->second != codes[i]) {
                tallyByInput_[number] = codes[i];
                changes[number] = codes[i];
            }
        }
    }
    if (changes.empty()) return;
    subscriptions_.notifyEach([&](const std::string& path) -> std::optional<std::string> {
        if (!endsWith(path, "/tally")) return std::nullopt;
        // The ending includes "/inputs/", so a change of input 1 does not match the path of input
        // 11.
        for (const auto& [number, code] : changes)
            if (endsWith(path, "/inputs/" + std::to_string(number) + "/tally")) return tallyText(code);
        return std::nullopt;
    });
}

// Parses before taking the lock, which then covers only the assignments. This refreshes the stored
// state; subscribers are notified from the TALLY and ACTS handlers.
void VmixApiImpl::parseXmlState(const std::string& document) {
    std::vector<VmixInput> inputs = parseVmixInputs(document);
    const std::string active = extractElementText(document, "active");
    const std::string preview = extractElementText(document, "preview");
    std::string fadeToBlack = xmlBoolText(document, "fadeToBlack");
    std::string recording = xmlBoolText(document, "recording");
    std::string streaming = xmlBoolText(document, "streaming");
    std::lock_guard<std::mutex> lock(stateMutex_);
    inputs_ = std::move(inputs);
    // A document without these elements keeps the number last known, for example from an ACTS
    // event.
    if (!active.empty()) active_ = active;
    if (!preview.empty()) preview_ = preview;
    fadeToBlack_ = std::move(fadeToBlack);
    recording_ = std::move(recording);
    streaming_ = std::move(streaming);
}

Poco::JSON::Array::Ptr VmixApiImpl::tree() {
    std::string version, active, preview, fadeToBlack, recording, streaming;
    std::vector<VmixInput> inputs;
    std::map<int, char> tally;
    {
        // Copies everything under one lock, so the tree is built from a single consistent state
        // and the worker is not held up by the JSON work.
        std::lock_guard<std::mutex> lock(stateMutex_);
        version = version_;
        active = active_;
        preview = preview_;
        fadeToBlack = fadeToBlack_;
        recording = recording_;
        streaming = streaming_;
        inputs = inputs_;
        tally = tallyByInput_;
    }
    Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
    addLeaf(children, "state", "string", nodeStateText(state()), true);
    addLeaf(children, "url", "string", "tcp://" + host() + ":" + std::to_string(port()), true);
    addLeaf(children, "version", "string", version, true);
    addLeaf(children, "active", "string", active, true);
    addLeaf(children, "preview", "string", preview, true);
    addLeaf(children, "fadeToBlack", "string", fadeToBlack, true);
    addLeaf(children, "recording", "string", recording, true);
    addLeaf(children, "streaming", "string", streaming, true);

    Poco::JSON::Array::Ptr inputFolders = new Poco::JSON::Array;
    for (const auto& input : inputs) {
        Poco::JSON::Array::Ptr leaves = new Poco::JSON::Array;
        addLeaf(leaves, "title", "string", input.title, true);
        addLeaf(leaves, "type", "string", input.type, true);
        addLeaf(leaves, "state", "string", input.state, true);
        addLeaf(leaves, "tally", "string", tallyOf(tally, input.number), true);
        // Compared as text, since both the input's number and the active number are kept as vMix
        // wrote them.
        addFlag(leaves, "active", input.number == active);
        addFlag(leaves, "preview", input.number == preview);
        addFolder(inputFolders, input.number, leaves);
    }
    addFolder(children, "inputs", inputFolders);

    Poco::JSON::Array::Ptr functions = new Poco::JSON::Array;
    // This list only describes common functions to the reader of the tree; set() does not check
    // against it and forwards other names too.
    static const std::pair<const char*, const char*> kCatalogue[] = {
        {"Cut", "value ignored"},
        {"Fade", "optional Duration=ms in value"},
        {"FadeToBlack", "value ignored"},
        {"Quick", "optional Input=<n>"},
        {"StartRecording", "value ignored"},
        {"StopRecording", "value ignored"},
        {"StartStreaming", "value ignored"},
        {"StopStreaming", "value ignored"},
        {"OverlayInput1", "value: Input=<n> for overlay 1 toggle"},
        {"OverlayInput2", "Overlay 2 toggle"},
        {"OverlayInput3", "Overlay 3 toggle"},
        {"OverlayInput4", "Overlay 4 toggle"},
    };
    for (const auto& [name, note] : kCatalogue) addCatalogueEntry(functions, name, note);
    addFolder(children, "functions", functions);
    return deviceTree("vMix", children);
}

// True means that the command was queued, not that vMix carried it out. A refusal by vMix arrives
// later as a "FUNCTION ER" line, which handleLine logs.
bool VmixApiImpl::set(const std::string& path, const std::string& value) {
    if (state() != Connected) {
        try {
            logger().warning("vMix set: not connected");
        } catch (...) {
        }
        return false;
    }
    const std::string relative = stripVmixPrefix(path);
    if (relative.empty()) return false;
    if (startsWith(relative, "/inputs/")) {
        std::string numberText;
        std::string field;
        if (!splitInputPath(relative, numberText, field)) return false;
        int number = 0;
        // Refuses "abc", "0" and "-2". The command is built from the parsed integer, so
        // "/inputs/3/active" becomes "FUNCTION ActiveInput Input=3".
        if (!readLeadingInt(numberText, number) || number < 1) return false;
        if (field != "active" && field != "preview") return false;
        // A trigger: whatever value a rule writes (the empty one and "0" included) puts the input
        // on air or in preview.
        enqueueSend((field == "active" ? "FUNCTION ActiveInput Input=" : "FUNCTION PreviewInput Input=") +
                    std::to_string(number));
        return true;
    }
    std::string function = relative[0] == '/' ? relative.substr(1) : relative;
    // A path taken from the catalogue in the tree names its folder first.
    if (function.rfind("functions/", 0) == 0) function.erase(0, 10);
    if (function.empty()) return false;
    // "/vMix/functions/Fade" with the value "Duration=500" becomes "FUNCTION Fade Duration=500".
    std::string command = "FUNCTION " + function;
    if (!value.empty()) command += " " + value;
    // The protocol is line based, so a line break inside the name or value would end this command
    // and begin another.
    for (std::size_t i = 0; i < command.size(); ++i) {
        // Without the cast, bytes of 128 and above could be negative where char is signed, and
        // UTF-8 text would be refused as control characters.
        const auto byte = static_cast<unsigned char>(command[i]);
        if (byte < 32 || byte == 127) {
            // The longest message takes 35 characters of text plus up to 20 digits and the
            // terminator, 56 bytes in all.
            char reason[64];
            std::snprintf(reason, sizeof(reason), "control character 0x%02X at position %zu", byte, i);
            try {
                logger().warning(std::string("vMix set refused: ") + reason + " (" +
                                 printablePreview(command, 200, true) + ")");
            } catch (...) {
            }
            return false;
        }
    }
    // Taken now because the next statement moves the command away.
    const std::string preview = printablePreview(command, 200, true);
    enqueueSend(std::move(command));
    try {
        logger().information("vMix " + preview);
    } catch (...) {
    }
    return true;
}

Poco::JSON::Object::Ptr VmixApiImpl::action(const std::string& path, const std::string& value) {
    if (set(path, value)) return actionAnswer(true, {});
    return actionFailure("vMix action failed (path '" + path + "')");
}

bool VmixApiImpl::subscribe(const std::string& path, ValueCallback callback) {
    // Registered before the current value is read, so a change in between is not missed; at worst
    // the subscriber hears the same value twice.
    subscriptions_.add(path, std::move(callback));
    const std::string relative = stripVmixPrefix(path);
    std::string value;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (relative == "/active")
            value = active_;
        else if (relative == "/preview")
            value = preview_;
        else if (relative == "/recording")
            value = recording_;
        else if (relative == "/streaming")
            value = streaming_;
        else if (relative == "/fadeToBlack")
            value = fadeToBlack_;
        else {
            std::string numberText;
            std::string field;
            int number = 0;
            if (splitInputPath(relative, numberText, field) && field == "tally" && readLeadingInt(numberText, number) &&
                number >= 0) {
                const auto found = tallyByInput_.find(number);
                // A tally path whose input has no code yet starts as "safe".
                value = found != tallyByInput_.end() ? tallyText(found->second) : "safe";
            }
        }
    }
    // Nothing is sent while the value is still unknown, such as before the first XML document.
    if (!value.empty()) subscriptions_.notify(path, value);
    return true;
}

bool VmixApiImpl::unsubscribe(const std::string& path) { return subscriptions_.remove(path); }

} // namespace tvq::nodes
