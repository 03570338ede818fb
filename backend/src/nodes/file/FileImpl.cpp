/*
 * Implements a node that writes one text file and publishes the content of the same file. set()
 * resolves the path, takes the lock for that path and either replaces the file or appends to it
 * with rotation; the outcome goes through recordWriteSuccess() or recordWriteFailure() into the
 * node state. Reading for subscribers is left to a FileReader created on the first accepted
 * subscription, while tree() takes its own snapshot of the file. Options, state and reader each
 * have a mutex of their own, and stopNode() ends the reader before the node goes away.
 */
#include "nodes/file/FileImpl.h"

#include "core/OutsideJson.h"
#include "nodes/file/FileReader.h"

#include <Poco/JSON/JSONException.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace tvq::nodes {
namespace {

constexpr std::size_t kValueLimit = 1048576;
constexpr uint64_t kReadLimit = 1048576;
constexpr std::size_t kDisplayLimit = 300;
// Counts leaves only; folders do not use up the budget.
constexpr int kTreeLeafBudget = 500;
// 60 seconds in nanoseconds, compared with steadyNs() values.
constexpr int64_t kFailureLogRepeatNs = 60000000000LL;

// Shared by all file nodes, in bytes; 0 turns rotation off.
std::atomic<uint64_t> rotationLimit{10485760};

// Monotonic time, so setting the system clock neither silences nor repeats failure messages.
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Browsers get valid UTF-8 only: invalid bytes are replaced, long texts cut at a character boundary.
std::string shortenForDisplay(const std::string& text) {
    std::string clean = sanitizeUtf8(text);
    if (clean.size() <= kDisplayLimit) return clean;
    clean.resize(utf8CutLength(clean, kDisplayLimit));
    return clean + "\xE2\x80\xA6";
}

// The value is stored as a string even when type says integer. The readonly key is left out for
// writable leaves rather than set to false.
void addLeaf(Poco::JSON::Array& children, const std::string& name, const std::string& type, const std::string& value,
             bool readonly) {
    Poco::JSON::Object::Ptr leaf = new Poco::JSON::Object;
    leaf->set("name", sanitizeUtf8(name));
    leaf->set("type", type);
    leaf->set("value", sanitizeUtf8(value));
    if (readonly) leaf->set("readonly", true);
    children.add(leaf);
}

// A temporary tree that tree() builds from the flat field paths. index maps a child's name to its
// position, not its address, because children may move its elements as it grows.
struct FieldTreeNode {
    std::string name;
    std::string value;
    std::vector<FieldTreeNode> children;
    std::unordered_map<std::string, std::size_t> index;

    // Finds or creates a child. The reference stays valid only until another child is added to the
    // same node.
    FieldTreeNode& child(const std::string& childName) {
        const auto it = index.find(childName);
        if (it != index.end()) return children[it->second];
        index.emplace(childName, children.size());
        children.push_back(FieldTreeNode{childName, {}, {}, {}});
        return children.back();
    }
};

// Emits a node without children as a leaf, anything else as a folder, and lowers budget across the
// whole recursion.
void addFolder(const FieldTreeNode& node, Poco::JSON::Array& out, int& budget) {
    if (budget <= 0) return;
    if (node.children.empty()) {
        addLeaf(out, node.name, "string", shortenForDisplay(node.value), true);
        --budget;
        return;
    }
    Poco::JSON::Array::Ptr kids = new Poco::JSON::Array;
    for (const auto& c : node.children) {
        // Checked before each child, so the recursion is entered only with budget for at least one
        // leaf and no empty folder results.
        if (budget <= 0) break;
        addFolder(c, *kids, budget);
    }
    Poco::JSON::Object::Ptr folder = new Poco::JSON::Object;
    folder->set("name", sanitizeUtf8(node.name));
    folder->set("type", "folder");
    folder->set("children", kids);
    out.add(folder);
}

const char* stateText(NodeState s) {
    switch (s) {
    case Connected: return "connected";
    case Connecting: return "connecting";
    case Failed: return "failed";
    default: return "disconnected";
    }
}

// Closes the descriptor on every return path of writeFile(); -1 means there is nothing to close.
struct FdGuard {
    int fd = -1;
    ~FdGuard() {
        if (fd >= 0) ::close(fd);
    }
};

// Folders that already exist are not an error.
bool createParentFolder(const fs::path& path, std::string& error) {
    const fs::path folder = path.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the directory (" + toUtf8(folder) + "): " + ec.message();
        return false;
    }
    return true;
}

} // namespace

void setFileNodeConfig(const std::string& folderText, uint64_t limit) {
    setFilesDirectory(folderText);
    rotationLimit.store(limit);
}

uint64_t fileRotationLimit() { return rotationLimit.load(); }

void applyFileNodeConfig(const Poco::Util::AbstractConfiguration& config, Poco::Logger& logger) {
    uint64_t megabytes = 10;
    try {
        megabytes = config.getUInt64("file.max_size_mb", 10);
    } catch (const Poco::Exception& e) {
        // An unusable size falls back to 10 MB and loading goes on, whereas an unusable directory
        // below ends it without changing either setting.
        megabytes = 10;
        logger.warning("Read file.max_size_mb failed (default 10 MB): " + e.displayText());
    }
    std::string folder;
    try {
        folder = config.getString("file.directory", "");
    } catch (const Poco::Exception& e) {
        logger.warning("Read file.* failed: " + e.displayText());
        return;
    }
    // The shift turns megabytes into bytes: 10 << 20 is 10485760.
    setFileNodeConfig(folder, megabytes << 20);
}

FileImpl::FileImpl(std::string id, std::string name, std::string host, uint16_t port, std::string password,
                   Poco::Logger* logger)
    : StubNode(std::move(id), std::move(name), std::move(host), port, std::move(password), logger) {}

// The reader's status callback holds a pointer to this node, so the reader must be stopped before
// the members are destroyed.
FileImpl::~FileImpl() { stopNode(); }

const NodeTypeInfo& FileImpl::typeInfo() {
    static const NodeTypeInfo info{
        "file", "File",
        "Liest und schreibt eine Textdatei im Tolvareen-Dateiordner. Lesen: Klartext, XML, JSON oder CSV, jede "
        "Aenderung der Datei loest die Rules auf ihren Feldern aus. Schreiben: Inhalt ersetzen (z. B. fuer "
        "OBS-Textquellen), Zeile anhaengen oder Zeile mit Zeitstempel anhaengen",
        0, OtherTransport, InOut};
    return info;
}

// Swallows every exception, since a logging problem must not change the outcome of a write or a
// connect; it is also called from a handler in tree().
void FileImpl::logAt(int priority, const std::string& text) const {
    try {
        Poco::Logger& l = logger();
        l.log(Poco::Message(l.name(), text, static_cast<Poco::Message::Priority>(priority)));
    } catch (...) {
    }
}

// ---- options ----

bool FileImpl::parseOptions(const std::string& text, FileOptions& record, std::string& error) {
    const std::string rest = trim(text);
    // Blank text and null mean no options and leave record as the caller prepared it.
    if (rest.empty() || rest == "null") return true;
    Poco::Dynamic::Var parsed;
    try {
        if (rest[0] != '{' && rest[0] != '[') {
            // The parser takes only objects and arrays at the top; a lone value is checked inside
            // an array so that valid JSON of the wrong kind is told apart from broken text.
            parseOutsideJson("[" + rest + "]");
            error = "the options must be a JSON object";
            return false;
        }
        parsed = parseOutsideJson(rest);
    } catch (const Poco::JSON::JSONException& e) {
        // The handlers go from the most derived class to the base; in another order the JSON
        // message would never be used.
        error = "the options are not valid JSON: " + e.displayText();
        return false;
    } catch (const Poco::Exception& e) {
        error = "the options are not valid: " + e.message();
        return false;
    } catch (const std::exception& e) {
        error = std::string("the options are not valid: ") + e.what();
        return false;
    }
    // The type is checked before extract(), which throws on a mismatch; an array at the top ends
    // here.
    if (parsed.type() != typeid(Poco::JSON::Object::Ptr)) {
        error = "the options must be a JSON object";
        return false;
    }
    const auto object = parsed.extract<Poco::JSON::Object::Ptr>();
    if (!object) {
        error = "the options must be a JSON object";
        return false;
    }
    // Keys are applied one at a time, so record may be partly changed when a later key fails.
    // Callers should use it only after a true result.
    for (const std::string& key : object->getNames()) {
        const Poco::Dynamic::Var value = object->get(key);
        if (key == "format") {
            if (!value.isString()) {
                error = "'format' must be a string";
                return false;
            }
            const std::string word = value.extract<std::string>();
            if (!parseFormatName(word, record.format)) {
                error = "unknown format '" + word + "' (expected auto, text, xml, json or csv)";
                return false;
            }
        } else if (key == "header") {
            // Only real JSON booleans pass; 1 or "true" are refused.
            if (value.type() != typeid(bool)) {
                error = "'header' must be true or false";
                return false;
            }
            record.header = value.extract<bool>();
        } else if (key == "delimiter") {
            if (!value.isString()) {
                error = "'delimiter' must be a string";
                return false;
            }
            std::string word = value.extract<std::string>();
            for (char& c : word)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (word.empty() || word == "auto") record.delimiter = 0;
            else if (word == "," || word == "comma") record.delimiter = ',';
            else if (word == ";" || word == "semicolon") record.delimiter = ';';
            else if (word == "tab" || word == "\t") record.delimiter = '\t';
            else if (word == "|" || word == "pipe") record.delimiter = '|';
            else {
                error = "unknown delimiter '" + word + "' (expected auto, \",\", \";\", tab or \"|\")";
                return false;
            }
        } else {
            error = "unknown option '" + key + "'";
            return false;
        }
    }
    return true;
}

// Writes only what differs from the defaults, in a fixed order, so equal options give equal text
// and all defaults give an empty string. Example: no header with a tab delimiter gives
// {"header":false,"delimiter":"tab"}.
std::string FileImpl::serializeOptions(const FileOptions& options) {
    std::string members;
    auto add = [&](const std::string& member) {
        if (!members.empty()) members += ",";
        members += member;
    };
    if (options.format != kFormatAuto) add("\"format\":\"" + formatName(options.format) + "\"");
    if (!options.header) add("\"header\":false");
    if (options.delimiter != 0)
        add(options.delimiter == '\t' ? std::string("\"delimiter\":\"tab\"")
                                      : std::string("\"delimiter\":\"") + options.delimiter + "\"");
    return members.empty() ? std::string() : "{" + members + "}";
}

// An empty normalized text can also mean all defaults, so callers must look at the return value to
// detect an error.
bool FileImpl::normalizeOptions(const std::string& text, std::string& normalized, std::string& error) {
    normalized.clear();
    FileOptions record;
    if (!parseOptions(text, record, error)) return false;
    normalized = serializeOptions(record);
    return true;
}

// Invalid text is logged and replaced by the defaults, never applied in part. Call this before the
// first subscription: ensureReader() copies the options when it creates the reader.
void FileImpl::setOptions(const std::string& optionsJson) {
    FileOptions record;
    std::string error;
    if (!parseOptions(optionsJson, record, error)) {
        logAt(Poco::Message::PRIO_WARNING, "File '" + host() + "': ignoring invalid options (" + error + ")");
        record = FileOptions{};
    }
    std::lock_guard<std::mutex> lock(optionsMutex_);
    options_ = record;
    optionsText_ = serializeOptions(record);
}

std::string FileImpl::options() const {
    std::lock_guard<std::mutex> lock(optionsMutex_);
    return optionsText_;
}

// ---- connect and lifetime ----

bool FileImpl::connect() {
    setState(Connecting);
    fs::path path;
    std::string error;
    bool ok = resolveFilePath(host(), path, error);
    if (ok) {
        try {
            // Appending an empty string creates a missing file and proves that it can be opened
            // for writing, without touching existing content.
            ok = createParentFolder(path, error) && writeFile(path, true, std::string(), error);
        } catch (const std::exception& e) {
            ok = false;
            error = e.what();
        } catch (...) {
            ok = false;
            error = "unexpected error";
        }
    }
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        resolvedPath_ = ok ? toUtf8(path) : std::string();
        lastError_ = ok ? std::string() : error;
        writeFailed_ = false;
    }
    if (!ok) {
        setState(Failed);
        logAt(Poco::Message::PRIO_WARNING, "File '" + host() + "': " + error);
        return false;
    }
    // Must come before updateState(), which does nothing while the node is not running. That call
    // then brings in a read failure the reader may have reported earlier.
    running_.store(true);
    setState(Connected);
    updateState();
    FileOptions opts;
    {
        std::lock_guard<std::mutex> lock(optionsMutex_);
        opts = options_;
    }
    logAt(Poco::Message::PRIO_INFORMATION,
          "File node: " + toUtf8(path) + " (write = replace, append = line, log = timestamped line; read as " +
              formatName(effectiveFormat(opts.format, path)) + ")");
    return true;
}

// Can run more than once, as disconnect() followed by the destructor does: the second run finds no
// reader to stop.
void FileImpl::stopNode() {
    // Set before readerMutex_ is taken. ensureReader() tests the flag under that mutex, so it
    // either stored its reader in time for the swap below or returns none.
    stopping_.exchange(true);
    running_.exchange(false);
    std::shared_ptr<FileReader> reader;
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        reader.swap(reader_);
    }
    // Stopped outside the mutex so that unsubscribe() and tree() are not held up meanwhile.
    if (reader) reader->stop();
    StubNode::disconnect();
    reader.reset();
}

void FileImpl::disconnect() { stopNode(); }

// Derives the state from both failure flags: the node is Connected only when neither reading nor
// writing has failed. setState() is called after the mutex is released.
void FileImpl::updateState() {
    if (!running_.load()) return;
    NodeState next;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        next = (writeFailed_ || readFailed_) ? Failed : Connected;
    }
    setState(next);
}

// Handed to the reader as its status callback. A good read clears lastError_ only if no write
// failure is pending, so the reason for a Failed state stays visible; recordWriteSuccess() does
// the same the other way round.
void FileImpl::onReadStatus(bool ok, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        readFailed_ = !ok;
        if (!ok) lastError_ = message;
        else if (!writeFailed_) lastError_.clear();
    }
    updateState();
}

// ---- subscriptions ----

std::string FileImpl::stripFilePrefix(const std::string& path) {
    if (path == "/File") return std::string();
    if (path.size() > 5 && path.compare(0, 5, "/File") == 0 && path[5] == '/') return path.substr(5);
    return path;
}

// Creates the reader on first use, under readerMutex_, so concurrent subscribers share one.
// optionsMutex_ is taken inside readerMutex_; code that needs both must keep this order to avoid a
// deadlock.
std::shared_ptr<FileReader> FileImpl::ensureReader() {
    std::lock_guard<std::mutex> lock(readerMutex_);
    if (stopping_.load()) return nullptr;
    if (!reader_) {
        FileOptions opts;
        {
            std::lock_guard<std::mutex> optionsLock(optionsMutex_);
            opts = options_;
        }
        const std::string fileName = host();
        reader_ = std::make_shared<FileReader>(
            id_, fileName, logger(), opts,
            [fileName](fs::path& path, std::string& error) { return resolveFilePath(fileName, path, error); },
            [this](bool ok, const std::string& text) { onReadStatus(ok, text); });
    }
    return reader_;
}

bool FileImpl::subscribe(const std::string& path, ValueCallback callback) {
    if (stopping_.load()) return false;
    const std::string readerPath = stripFilePrefix(path);
    // Checked first so that an unknown path does not create a reader.
    if (!isPublishedPath(readerPath)) return false;
    const auto reader = ensureReader();
    if (!reader) return false;
    return reader->subscribe(path, readerPath, std::move(callback));
}

bool FileImpl::unsubscribe(const std::string& path) {
    // The local copy keeps the reader alive even if stopNode() takes it out of the node at the
    // same moment.
    std::shared_ptr<FileReader> reader;
    {
        std::lock_guard<std::mutex> lock(readerMutex_);
        reader = reader_;
    }
    if (!reader) return false;
    reader->unsubscribe(path);
    return true;
}

// ---- tree ----

FileImpl::FileReadout FileImpl::readSnapshot(const std::string& fileName, const FileOptions& options) {
    FileReadout readout;
    // A first guess from the configured name, so a format can be shown even if the path does not
    // resolve; the resolved path decides further down.
    readout.format = options.format == kFormatAuto ? formatFromExtension(fileName) : options.format;
    fs::path path;
    std::string error;
    if (!resolveFilePath(fileName, path, error)) {
        readout.status = error;
        return readout;
    }
    readout.path = toUtf8(path);
    readout.format = effectiveFormat(options.format, path);
    std::string bytes;
    ReadOutcome outcome;
    {
        // set() holds the same per-path lock while it writes, so no half-finished write is read
        // here. The lock covers the read only, not the parsing.
        const auto fileLock = lockForPath(path);
        std::lock_guard<std::mutex> guard(*fileLock);
        outcome = readFileSafely(path, kReadLimit, bytes, readout.info, error);
    }
    switch (outcome) {
    case ReadTooLarge:
        readout.status = "the file is too large to read (" + std::to_string(readout.info.size) +
                         " bytes; the reader's limit is 1024 KiB)";
        return readout;
    case ReadMissing:
        readout.status = "the file does not exist";
        return readout;
    case ReadOutside:
    case ReadFailed:
        readout.status = error;
        return readout;
    case ReadOk:
        break;
    }
    FileParseResult parsed = parseFileContent(bytes, readout.format, options);
    if (!parsed.ok) {
        readout.status = parsed.error;
        return readout;
    }
    readout.ok = true;
    readout.format = parsed.content.format;
    readout.encoding = parsed.content.encoding;
    readout.text = std::move(parsed.content.text);
    readout.fields = std::move(parsed.content.fields);
    readout.truncated = parsed.content.truncated;
    readout.status = bytes.empty() ? "empty" : "ok (" + readout.encoding + ")";
    return readout;
}

// Builds the node's display tree. Shared state is copied under short locks first, and the file is
// read with none of the node's mutexes held. The snapshot is taken anew on each call and does not
// need a running reader.
Poco::JSON::Array::Ptr FileImpl::tree() {
    Poco::JSON::Array::Ptr roots = new Poco::JSON::Array;
    try {
        uint64_t writes;
        std::string lastWrite, lastError, resolvedPath;
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            writes = writes_;
            lastWrite = lastWrite_;
            lastError = lastError_;
            resolvedPath = resolvedPath_;
        }
        FileOptions opts;
        {
            std::lock_guard<std::mutex> lock(optionsMutex_);
            opts = options_;
        }
        const FileReadout readout = readSnapshot(host(), opts);
        // Stays 0 as long as nothing has created a reader.
        uint64_t revision = 0;
        {
            std::shared_ptr<FileReader> reader;
            {
                std::lock_guard<std::mutex> lock(readerMutex_);
                reader = reader_;
            }
            if (reader) revision = reader->revisionState().revision;
        }
        std::string size;
        if (readout.info.exists) {
            // If the snapshot did not reach the file, the last known path is queried instead, so
            // the size can still appear next to the error.
            size = std::to_string(readout.info.size);
        } else if (!resolvedPath.empty()) {
            const FileStat now = statFile(fs::path(resolvedPath));
            if (now.exists) size = std::to_string(now.size);
        }

        Poco::JSON::Array::Ptr children = new Poco::JSON::Array;
        addLeaf(*children, "state", "string", stateText(state()), true);
        addLeaf(*children, "path", "string", resolvedPath.empty() ? "(not resolved)" : resolvedPath, true);
        addLeaf(*children, "size", "integer", size, true);
        addLeaf(*children, "modified", "string", formatTimestamp(readout.info), true);
        addLeaf(*children, "format", "string", formatName(readout.format), true);
        addLeaf(*children, "revision", "integer", std::to_string(revision), true);
        addLeaf(*children, "readStatus", "string", readout.status, true);
        addLeaf(*children, "writes", "integer", std::to_string(writes), true);
        addLeaf(*children, "lastWrite", "string", lastWrite, true);
        addLeaf(*children, "lastError", "string", lastError, true);
        addLeaf(*children, "content", "text", readout.ok ? shortenForDisplay(readout.text) : std::string(), true);

        int budget = kTreeLeafBudget;
        if (readout.ok && !readout.fields.empty()) {
            FieldTreeNode root{"fields", {}, {}, {}};
            for (const auto& field : readout.fields) {
                // Each path is walked from the root, creating levels as needed: "rows/1/name"
                // leads to rows, then 1, then name. No node pointer is kept between fields,
                // because adding siblings can move nodes.
                FieldTreeNode* node = &root;
                std::size_t start = 0;
                for (;;) {
                    const std::size_t slash = field.path.find('/', start);
                    node = &node->child(field.path.substr(start, slash == std::string::npos ? std::string::npos
                                                                                             : slash - start));
                    if (slash == std::string::npos) break;
                    start = slash + 1;
                }
                node->value = field.value;
            }
            addFolder(root, *children, budget);
        }
        // Exactly 500 fields use up the budget but are all shown, hence the extra size test. The
        // second condition covers fields the parser itself had to leave out.
        if ((budget <= 0 && readout.fields.size() > static_cast<std::size_t>(kTreeLeafBudget)) || readout.truncated) {
            addLeaf(*children, "_truncated", "string",
                    "not all fields are shown (" + std::to_string(readout.fields.size()) +
                        " in the file; the tree shows the first 500)",
                    true);
        }
        // The writable leaves; their names must match the ones set() accepts.
        addLeaf(*children, "write", "text", "", false);
        addLeaf(*children, "append", "text", "", false);
        addLeaf(*children, "log", "text", "", false);

        Poco::JSON::Object::Ptr device = new Poco::JSON::Object;
        device->set("name", "File");
        device->set("type", "device");
        device->set("children", children);
        roots->add(device);
    } catch (const std::exception& e) {
        // The caller still gets an array, though possibly an empty one.
        logAt(Poco::Message::PRIO_ERROR, "File '" + host() + "': cannot build the tree: " + e.what());
    }
    return roots;
}

// The reply names only the path; the detailed reason is in lastError_ and appears in the tree.
Poco::JSON::Object::Ptr FileImpl::action(const std::string& path, const std::string& value) {
    Poco::JSON::Object::Ptr result = new Poco::JSON::Object;
    const bool ok = set(path, value);
    result->set("ok", ok);
    if (!ok) result->set("error", sanitizeUtf8("File action failed (path '" + path + "')"));
    return result;
}

// ---- writes ----

std::string FileImpl::nowText() {
    // Local time with 19 characters, well within the buffer. localtime_r() fills the caller's
    // struct, so threads do not share a result.
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Keeps a log entry on one line by writing control characters as visible text: byte 0x1B becomes
// \x1B. Tabs stay, and bytes from 0x80 up pass through, so UTF-8 is preserved.
std::string FileImpl::escapeForLog(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out.push_back(ch);
        else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        } else out.push_back(ch);
    }
    return out;
}

// Writes data to an already resolved path, creating the file but not its folder. With append set,
// existing content is kept and data goes to the end.
bool FileImpl::writeFile(const fs::path& path, bool append, const std::string& data, std::string& error) {
    const std::string pathText = toUtf8(path);
    const std::string openError = "cannot open the file for writing (" + pathText + ")";
    // The folder is opened first and checked, then the file is opened relative to it without
    // following a link: a link swapped in after the name was resolved cannot redirect the write.
    FdGuard folder;
    folder.fd = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0) {
        error = openError;
        return false;
    }
    fs::path finalFolder, finalDir, finalFile;
    std::string folderError;
    if (!filesDirectoryFinalPath(finalFolder, folderError)) {
        error = folderError;
        return false;
    }
    // The target's folder may be the files directory itself or lie below it; both sides are
    // compared as final paths, with links resolved.
    if (!finalPathOfFd(folder.fd, finalDir) ||
        !(finalDir == finalFolder || isInsideFolder(finalFolder, finalDir))) {
        error = "the opened file is not inside the files directory (" + toUtf8(finalFolder) +
                "); a folder link that points elsewhere does not count";
        return false;
    }
    FdGuard file;
    file.fd = ::openat(folder.fd, path.filename().c_str(),
                       O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0), 0644);
    if (file.fd < 0) {
        error = openError;
        return false;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "the path is not a regular file (" + pathText + ")";
        return false;
    }
    if (!finalPathOfFd(file.fd, finalFile) || !isInsideFolder(finalFolder, finalFile)) {
        error = "the opened file is not inside the files directory (" + toUtf8(finalFolder) +
                "); a folder link that points elsewhere does not count";
        return false;
    }
    const std::string writeError = "write failed (" + pathText + ") \xE2\x80\x94 disk full or no permission?";
    // Emptied only here, and not with O_TRUNC at open, so a file that fails one of the checks
    // above keeps its content.
    if (!append && ::ftruncate(file.fd, 0) != 0) {
        error = writeError;
        return false;
    }
    std::size_t done = 0;
    // write() may accept only part of the data, so the loop continues from the first unwritten
    // byte.
    while (done < data.size()) {
        const ssize_t n = ::write(file.fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = writeError;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    const int fd = file.fd;
    // Takes the descriptor from the guard, which would otherwise close it a second time. The
    // result of close() matters because some file systems report a failed write only then.
    file.fd = -1;
    if (::close(fd) != 0) {
        error = writeError;
        return false;
    }
    return true;
}

// Writes a neighbouring temporary file and renames it over the target, so anyone reading sees
// either the old or the new content. Being in the same folder keeps the rename within one file
// system.
bool FileImpl::replaceFile(const fs::path& path, const std::string& data, std::string& error) {
    if (!createParentFolder(path, error)) return false;
    fs::path temp = path;
    temp += ".tvq-tmp";
    std::string tempError;
    if (writeFile(temp, false, data, tempError)) {
        std::error_code ec;
        fs::rename(temp, path, ec);
        if (!ec) return true;
    }
    std::error_code ignored;
    fs::remove(temp, ignored);
    // When the temporary file or the rename fails, the target is overwritten in place; only this
    // attempt's error reaches the caller.
    return writeFile(path, false, data, error);
}

// Appends, moving the file to ".1" first if it would grow beyond limit. The caller holds the
// path's lock, so no other set() comes between the size check and the write.
bool FileImpl::appendWithRotation(const fs::path& path, const std::string& data, uint64_t limit, std::string& error,
                                  bool& rotated) {
    rotated = false;
    if (!createParentFolder(path, error)) return false;
    if (limit != 0) {
        const FileStat current = statFile(path);
        // With a limit of 10485760, a file of 10485700 bytes and 100 new bytes rotates, as
        // 10485800 is larger; reaching the limit exactly does not. An empty file is never rotated,
        // even for data above the limit.
        if (current.exists && current.size != 0 && current.size + data.size() > limit) {
            fs::path old = path;
            old += ".1";
            std::error_code ec;
            fs::remove(old, ec);
            fs::rename(path, old, ec);
            // Only one old file is kept. If the rename fails, rotated stays false and the data is
            // appended to the current file anyway.
            rotated = !ec;
        }
    }
    return writeFile(path, true, data, error);
}

void FileImpl::recordWriteSuccess() {
    bool hadFailed;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        hadFailed = writeFailed_;
        writeFailed_ = false;
        // Lets the next failure be logged at once instead of waiting out the repeat interval.
        failureLogged_ = false;
        ++writes_;
        lastWrite_ = nowText();
        if (!readFailed_) lastError_.clear();
    }
    if (hadFailed) {
        // Recomputed rather than set to Connected, since a read failure may still be pending.
        updateState();
        logAt(Poco::Message::PRIO_INFORMATION, "File '" + host() + "': writing works again");
    }
}

// Every failure updates lastError_, but a lasting one is logged at most once per 60 seconds: of
// failures at 0, 30 and 61 seconds, the first and third are logged. markFailed is false for bad
// requests, which say nothing about the file and leave the node state alone.
void FileImpl::recordWriteFailure(const std::string& message, bool markFailed) {
    bool shouldLog = false;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        lastError_ = message;
        const int64_t now = steadyNs();
        if (!failureLogged_ || now - lastFailureLogNs_ >= kFailureLogRepeatNs) {
            shouldLog = true;
            failureLogged_ = true;
            lastFailureLogNs_ = now;
        }
        if (markFailed) writeFailed_ = true;
    }
    if (markFailed) setState(Failed);
    if (shouldLog) logAt(Poco::Message::PRIO_WARNING, "File '" + host() + "': " + message);
}

// Carries out one write, append or log request. The path is resolved anew each time, so writing
// does not depend on an earlier successful connect().
bool FileImpl::set(const std::string& path, const std::string& value) {
    const std::string leaf = stripFilePrefix(path);
    if (leaf != "/write" && leaf != "/append" && leaf != "/log") {
        recordWriteFailure("unknown leaf '" + path + "' \xE2\x80\x94 expected write, append or log", false);
        return false;
    }
    // Measured on the incoming value, before the timestamp, escapes and line end are added;
    // exactly 1 MiB still passes.
    if (value.size() > kValueLimit) {
        recordWriteFailure("value too large (" + std::to_string(value.size()) + " bytes, the limit is 1 MiB)", false);
        return false;
    }
    fs::path filePath;
    std::string error;
    if (!resolveFilePath(host(), filePath, error)) {
        recordWriteFailure(error, true);
        return false;
    }
    std::string data;
    if (leaf == "/write") data = value;
    else if (leaf == "/append") data = value + "\r\n";
    else data = nowText() + " " + escapeForLog(value) + "\r\n";

    // Loaded once, so the limit in the log message below is the one the rotation used.
    const uint64_t limit = rotationLimit.load();
    bool ok = false;
    bool rotated = false;
    try {
        // Declared before the guard and therefore destroyed after it, so the mutex outlives its
        // lock.
        const auto fileLock = lockForPath(filePath);
        std::lock_guard<std::mutex> guard(*fileLock);
        ok = leaf == "/write" ? replaceFile(filePath, data, error)
                              : appendWithRotation(filePath, data, limit, error, rotated);
    } catch (const std::exception& e) {
        ok = false;
        error = e.what();
    } catch (...) {
        ok = false;
        error = "unexpected error while writing";
    }
    // Reported separately from ok, because a rotation may have happened even if the append after
    // it failed.
    if (rotated)
        logAt(Poco::Message::PRIO_INFORMATION, "File '" + host() + "': rotated, the old content is in " +
                                                   toUtf8(filePath) + ".1 (limit " + std::to_string(limit / 1048576) +
                                                   " MB)");
    if (ok) {
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            // A successful write also fills in the path for a node whose connect() had failed.
            resolvedPath_ = toUtf8(filePath);
        }
        recordWriteSuccess();
        return true;
    }
    recordWriteFailure(error, true);
    return false;
}

} // namespace tvq::nodes
