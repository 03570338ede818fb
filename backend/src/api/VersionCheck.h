#pragma once
// The check that a save is based on the record as it is stored: a write may carry the version
// it was based on ("version" in the body, "?version=" for a DELETE); when the record moved on
// meanwhile the route answers 409 with the record as it is now and stores nothing. Every REST
// write holds its record from its check to the end of its write, versioned or not, so no other
// save of that record slips between them. A write that sends no version is not checked.

#include "api/ApiRequest.h"

#include <Poco/JSON/Object.h>

#include <chrono>
#include <string>
#include <vector>

namespace tvq {

enum class EditedRecord { RoutingGroup, ScheduledTask, GlobalVariable, Node, ScriptRule, DataPoint };

// A write's hold on one record: its kind shared (an import takes the kind whole) and the record
// itself alone, from the version check to the end of the write. Saves of other records of the
// kind go on beside it, so a write that waits on a device (a first subscribe reading a slow
// console's tree) holds up only writes of the same record. Empty until holdRecordWrites fills it.
class RecordWriteHold {
public:
    RecordWriteHold() = default;
    RecordWriteHold(RecordWriteHold&& other) noexcept;
    RecordWriteHold& operator=(RecordWriteHold&&) noexcept;
    RecordWriteHold(const RecordWriteHold&) = delete;
    RecordWriteHold& operator=(const RecordWriteHold&) = delete;
    ~RecordWriteHold();

    // The write is stored and what is left waits on a device (a first subscribe reading a
    // console's tree): the kind is let go, so an import waits for none of it, and only the record
    // stays held, until the hold ends.
    void keepRecordOnly();

private:
    friend bool holdRecordWrites(ApiRequest&, EditedRecord, const std::string&, RecordWriteHold&);
    friend std::vector<RecordWriteHold> holdAllRecordWrites();
    void release();

    EditedRecord kind_ = EditedRecord::RoutingGroup;
    std::string record_;
    bool kindShared_ = false;
    bool kindWhole_ = false;
    bool recordAwaited_ = false; // counted among those that hold or await the record
    bool recordHeld_ = false;
};

// Takes the record's hold (`record`: its id, or for a record not made yet what names it; empty
// holds the kind shared only). Another save of the record holds it for a moment, an import the
// whole kind for as long as it stores: the write waits for the import however long it stores, for
// anything else (another save, an import still waiting for one) a bounded time. Past that, or
// when the service stops, the write is refused with 503, the reason and Retry-After (nothing
// done), and false is returned.
bool holdRecordWrites(ApiRequest& r, EditedRecord kind, const std::string& record, RecordWriteHold& hold);

// Every kind whole, taken in one order: held by a write of many records at once (an import),
// so no versioned save lands between its check and the import, nor the other way round. Empty,
// nothing held, once the service stops (stopRecordWrites): the import is to store nothing.
std::vector<RecordWriteHold> holdAllRecordWrites();

// Counts an import under way, from its document's check to its answer, for as long as it lives.
class ImportUnderWay {
public:
    ImportUnderWay();
    ~ImportUnderWay();
    ImportUnderWay(const ImportUnderWay&) = delete;
    ImportUnderWay& operator=(const ImportUnderWay&) = delete;
};

// Whether an import is under way: the service's stop lets it end (stored, or refused once the
// stop came before it stored) and answer before it closes the connections.
bool importUnderWay();

// How long a save waits for another save, or for an import that does not store yet (10 s); tests
// shorten it.
void setRecordWriteWait(std::chrono::milliseconds wait);

// Saves and imports waiting now for a record or a kind another write holds.
std::size_t writesAwaitingRecords();

// The service stops: every save waiting for its record or kind is refused now, and those to come
// are refused rather than wait. False lets them wait again.
void stopRecordWrites(bool stopping = true);

constexpr const char* kRecordWritesBusy =
    "busy: another save of this kind of record or a configuration import is in progress; try again";
constexpr const char* kRecordWritesStopping = "the service is stopping; nothing was saved, try again once it runs";

// The "version" member of a write's body; "" when the body sends none (or an empty one).
std::string sentVersion(const Poco::JSON::Object::Ptr& body);
// The "version" query parameter of the request target; "" when there is none.
std::string sentVersion(const ApiRequest& r);

constexpr const char* kStaleVersion = "saved elsewhere meanwhile: this is the record as it is now";

// True (nothing answered) when no version was sent or it is the current one; otherwise answers
// 409 {"current": current, "error": kStaleVersion, "ok": false} and returns false.
bool versionStillCurrent(ApiRequest& r, const std::string& sent, const std::string& current,
                         const Poco::JSON::Object::Ptr& currentRecord);

// 409 {"current": currentRecord, "error": error, "ok": false}: the write found the record other
// than the caller took it to be and stored nothing.
void sendConflict(ApiRequest& r, const std::string& error, const Poco::JSON::Object::Ptr& currentRecord);

}  // namespace tvq
