#pragma once
#include "core/NodeManager.h"
#include "core/StoreResult.h"
#include "storage/ImportDocument.h"
#include "storage/ImportMode.h"

#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace tvq {

class ConfigSink;
class ConfigSource;
class Database;
class GlobalVars;
class NodeManager;
class ValueStore;

// Export and import of the whole configuration as one JSON document. Holds no state of
// its own: build one per request from the long-lived service objects, call one operation.
// Export and import never overlap (ImportMutex).
class ConfigTransfer {
public:
    // dataRoot: the service's data folder (with or without a trailing '/'); safety copies
    // go to its "backup" folder.
    ConfigTransfer(std::shared_ptr<Database> database, std::shared_ptr<GlobalVars> globalVars,
                   std::shared_ptr<NodeManager> nodeManager, std::shared_ptr<ValueStore> valueStore,
                   Poco::Logger& logger, std::string dataRoot);
    ~ConfigTransfer();

    // The configuration document. Node passwords are written only when includeSecrets is
    // set ("includesSecrets" tells which); safety copies always include them.
    Poco::JSON::Object::Ptr exportConfig(bool includeSecrets = false);

    // The same document as text, as exportConfig(includeSecrets)->stringify(out, 2) prints it,
    // written without the tree; returns how many entries its lists hold.
    std::size_t exportConfigText(std::string& text, bool includeSecrets);
    // The same text written into out.
    std::size_t exportConfigTo(std::ostream& out, bool includeSecrets);

    // Checks the document and brings the configuration in line with it; returns the
    // report, or {"ok": false, "phase", "error"[, "errors", "moreErrors"]} with nothing changed.
    // The document is let go once it has been checked: a caller that hands over the only
    // reference frees the parsed document before the import needs its own memory.
    Poco::JSON::Object::Ptr importConfig(Poco::JSON::Object::Ptr document, ImportMode mode);
    // The same for a document in any form; the source is let go once it has been checked.
    // A write the database did not take ends it with phase "store", nothing of it stored and
    // the running service taken back to what is stored, and *stored (when given) says why.
    // The document is read, checked and its safety copy written first; holdWhileStoring (when
    // given) is called only then, and what it returns is held until the store has ended, so a
    // caller's holds on other writers last only as long as the store itself; no hold at all
    // (nullopt: the service stops) ends the import with phase "store" and nothing stored. When the database
    // took a change while the copy was being written, the copy is taken again once the holds
    // are taken, so it holds every change answered before them.
    using StoreHold = std::shared_ptr<void>;
    Poco::JSON::Object::Ptr importConfigFrom(std::unique_ptr<ConfigSource> source, ImportMode mode,
                                             StoreResult* stored = nullptr,
                                             const std::function<std::optional<StoreHold>()>& holdWhileStoring = {});

    // True when no message was produced; fills doc with every entry that passed.
    static bool validateDocument(const Poco::JSON::Object& document, ImportDocument& doc, ValidationErrors& errors);
    static bool validateDocument(const ConfigSource& source, ImportDocument& doc, ValidationErrors& errors);

    // Writes text as a numbered safety copy below dataRoot/backup (owner-only), keeps the
    // ten newest; returns the path, or empty text with reason filled in (and diskFull set when
    // the disk had no room). A copy not written whole is removed.
    std::string writeSafetyCopy(const std::string& text, std::string& reason, bool& diskFull);

    const std::string& backupFolder() const { return backupFolder_; }

    // Writes a safety copy of the configuration as it is now, node passwords included (it
    // exists to restore); path stays empty when the configuration holds nothing. False with the
    // import's error text (and diskFull set when the disk had no room) when it could not be
    // read or written.
    bool takeSafetyCopy(std::string& path, std::string& error, bool& diskFull);

private:
    struct ImportRun;

    void writeDocument(ConfigSink& sink, bool includeSecrets);
    // Why the document's nodes may not be applied (too many for the process); empty when they
    // may, and then `room` holds their room until the import ends.
    std::string nodeBoundRefusal(const ImportDocument& doc, ImportMode mode, NodeManager::RoomHold& room) const;

    std::shared_ptr<Database> database_;
    std::shared_ptr<GlobalVars> globalVars_;
    std::shared_ptr<NodeManager> nodeManager_;
    std::shared_ptr<ValueStore> valueStore_;
    Poco::Logger& logger_;
    std::string backupFolder_;
};

} // namespace tvq
