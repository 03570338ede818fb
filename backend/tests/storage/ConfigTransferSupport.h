/*
 * Opens a database in a temporary directory, loads global variables, nodes and data points from
 * it, and exports or imports the configuration over those same objects. Exports are compared as
 * text, with the time of export masked so that two runs can match.
 */
#pragma once
// A complete storage stack on one database file, wired as the service wires it.
#include "StorageTestSupport.h"

#include "core/GlobalVars.h"
#include "core/ValueStore.h"
#include "storage/ConfigTransfer.h"
#include "storage/DataPointPersistence.h"
#include "storage/Database.h"

#include <Poco/JSON/Parser.h>

#include <Poco/DateTimeFormatter.h>
#include <Poco/LocalDateTime.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace tvq::test {

struct StorageStack {
    explicit StorageStack(const TempDir& dir, Poco::Logger& logger)
        : dir(dir), logger(logger), db(std::make_shared<Database>(dir.file("tolvareen.db"), logger)),
          vars(std::make_shared<GlobalVars>()), store(std::make_shared<ValueStore>()), nodes(makeNodeManager())
    {
        db->open();
        store->setPersistCallback(persistDataPointsTo(db));
        db->loadGlobalVars(*vars);
        db->loadNodes(*nodes);
        db->loadDataPoints(*store);
    }

    // Built anew for each call over the same shared objects, so an export works on what an earlier
    // import left.
    ConfigTransfer transfer() { return ConfigTransfer(db, vars, nodes, store, logger, dir.str()); }

    std::string exportText(bool secrets = false)
    {
        std::ostringstream out;
        transfer().exportConfig(secrets)->stringify(out, 2);
        return out.str();
    }

    Poco::JSON::Object::Ptr import(const std::string& text, ImportMode mode)
    {
        Poco::JSON::Parser parser;
        // Text whose root is no object makes extract throw, so importConfig is not reached.
        return transfer().importConfig(parser.parse(text).extract<Poco::JSON::Object::Ptr>(), mode);
    }

    // Held by reference: both must outlive the stack.
    const TempDir& dir;
    Poco::Logger& logger;
    std::shared_ptr<Database> db;
    std::shared_ptr<GlobalVars> vars;
    std::shared_ptr<ValueStore> store;
    std::shared_ptr<NodeManager> nodes;
};

inline std::string maskExportTime(const std::string& text)
{
    // The single space after the colon has to match; text without it is returned unchanged.
    static const std::regex stamp(R"("exportedAt": "[^"]*")");
    return std::regex_replace(text, stamp, R"("exportedAt": "MASKED")");
}

} // namespace tvq::test
