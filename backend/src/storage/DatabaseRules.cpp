// Script rules.
#include "automation/RuleEngine.h"
#include "automation/ScriptRule.h"
#include "storage/Database.h"
#include "storage/DatabaseReadTurn.h"
#include "storage/DatabaseSupport.h"
#include "storage/DatabaseWrite.h"

#include <Poco/Data/Statement.h>

using namespace Poco::Data::Keywords;
using Poco::Data::Statement;

namespace tvq {

// Adds a rule or overwrites all its columns when the id exists. This changes the table alone; a
// RuleEngine that already loaded the rule is not told here.
StoreResult Database::saveRule(const std::string& id, const std::string& name, const std::string& language,
                        const std::string& code, const std::string& outputNodeId, const std::string& outputPath)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("saveRule");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return write("saveRule", [&] {
        std::string i = id, n = name, l = language, c = code, on = outputNodeId, op = outputPath;
        // Taken from the clock on each save, as the caller has no way to pass a time.
        Poco::Int64 updated = nowSeconds();
        Statement st(session());
        st << "INSERT INTO rules(id,name,language,code,output_node_id,output_path,updated_at) VALUES(?,?,?,?,?,?,?) ON "
              "CONFLICT(id) DO UPDATE SET   name=excluded.name, language=excluded.language,   code=excluded.code, "
              "output_node_id=excluded.output_node_id,   output_path=excluded.output_path, "
              "updated_at=excluded.updated_at",
            use(i), use(n), use(l), use(c), use(on), use(op), use(updated), now;
    });
}

void Database::loadRules(RuleEngine& engine)
{
    // Loaded at start-up into another part, which is called row by row: on the writing
    // connection, as a writer would, so nothing it does meets a read held open here.
    const WriteGate::Share writing(&gate_);
    // Must follow the share: the constructor asks the gate whether this thread holds it, and picks
    // the writing connection and mutex_ if so. That mutex is recursive, so the engine can call
    // back into the database on this thread.
    const ReadTurn turn(*this);
    // An exception out of engine.load ends the loop as a database error does; rules handed over
    // before it stay in the engine.
    dbsupport::attempt(logger_, "loadRules", 3, [&] {
        std::string id, name, language, outputNodeId, outputPath;
        dbsupport::WholeText code;
        Statement st(turn.session());
        // Without the COALESCE a rule whose code is NULL would be loaded with the script of the
        // row before it.
        st << "SELECT id, name, language, COALESCE(code,''), output_node_id, output_path FROM rules", into(id),
            into(name), into(language), into(code), into(outputNodeId), into(outputPath), range(0, 1);
        while (!st.done()) {
            if (st.execute() == 0)
                break;
            // A row without an id is passed over and the rules after it are still loaded.
            if (id.empty())
                continue;
            ScriptRule rule;
            rule.id = id;
            rule.name = name;
            rule.language = parseScriptLanguage(language);
            rule.code = dbsupport::textOf(code);
            rule.outputNodeId = outputNodeId;
            rule.outputPath = outputPath;
            engine.load(rule);
        }
    });
}

// Removes the row; an unknown id is no error.
StoreResult Database::deleteRule(const std::string& id)
{
    const WriteGate::Share turn(&gate_);
    if (!turn)
        return refusedAsBusy("deleteRule");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return write("deleteRule", [&] {
        std::string i = id;
        Statement st(session());
        st << "DELETE FROM rules WHERE id=?", use(i), now;
    });
}

} // namespace tvq
