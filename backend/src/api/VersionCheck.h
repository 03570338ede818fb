#pragma once
// The check that a save is based on the record as it is stored: a write may carry the version
// it was based on ("version" in the body, "?version=" for a DELETE); when the record moved on
// meanwhile the route answers 409 with the record as it is now and stores nothing. Every REST
// write of a kind holds that kind's lock from its check to the end of its write, versioned or
// not, so no other save slips between them. A write that sends no version is not checked.

#include "api/ApiRequest.h"

#include <Poco/JSON/Object.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace tvq {

enum class EditedRecord { RoutingGroup, ScheduledTask, GlobalVariable, Node, ScriptRule, DataPoint };

using RecordWriteHold = std::unique_lock<std::timed_mutex>;

// Takes the kind's lock, held from the version check to the end of the write. Another save of
// the kind holds it for a moment, an import for as long as it runs: past a bounded wait the
// write is refused with 503, the reason and Retry-After (nothing done), and false is returned.
bool holdRecordWrites(ApiRequest& r, EditedRecord kind, RecordWriteHold& hold);

// Every kind's lock, taken in one order: held by a write of many records at once (an import),
// so no versioned save lands between its check and the import, nor the other way round.
std::vector<RecordWriteHold> holdAllRecordWrites();

// How long a save waits for its kind's lock (10 s); tests shorten it.
void setRecordWriteWait(std::chrono::milliseconds wait);

constexpr const char* kRecordWritesBusy =
    "busy: another save of this kind of record or a configuration import is in progress; try again";

// The "version" member of a write's body; "" when the body sends none (or an empty one).
std::string sentVersion(const Poco::JSON::Object::Ptr& body);
// The "version" query parameter of the request target; "" when there is none.
std::string sentVersion(const ApiRequest& r);

constexpr const char* kStaleVersion = "saved elsewhere meanwhile: this is the record as it is now";

// True (nothing answered) when no version was sent or it is the current one; otherwise answers
// 409 {"current": current, "error": kStaleVersion, "ok": false} and returns false.
bool versionStillCurrent(ApiRequest& r, const std::string& sent, const std::string& current,
                         const Poco::JSON::Object::Ptr& currentRecord);

}  // namespace tvq
