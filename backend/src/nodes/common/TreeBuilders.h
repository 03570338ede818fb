#pragma once
#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Array.h>
#include <Poco/Timestamp.h>

#include <cstdint>
#include <string>

namespace tvq::nodes {

// Appends {"name","type","value"} (all strings) and "readonly": true only for read-only leaves.
void addLeaf(Poco::JSON::Array::Ptr children, const std::string& name, const std::string& type,
             const std::string& value, bool readonly);

// Appends {"name", "type": "integer", "value": a JSON number} and "readonly": true only for
// read-only leaves.
void addIntegerLeaf(Poco::JSON::Array::Ptr children, const std::string& name, int64_t value, bool readonly);

// Appends {"name": pattern, "type": "string", "description": what a write to it does}.
void addDescribedLeaf(Poco::JSON::Array::Ptr children, const char* name, const char* description);

// Appends {"name", "type": "folder", "children": folderChildren}.
void addFolder(Poco::JSON::Array::Ptr children, const std::string& name, Poco::JSON::Array::Ptr folderChildren);

// Appends {"name", "type": "function", "path", "description"}: a command a script can send
// with tvq.node.send.
void addFunctionLeaf(Poco::JSON::Array::Ptr children, const std::string& name, const std::string& path,
                     const std::string& description);

// Appends {"name": text, "type": "error"}: reading the device failed, and this says why.
void addErrorLeaf(Poco::JSON::Array::Ptr children, const std::string& text);

// Appends {"name": text, "type": "info"} unless text is empty: what a capped table of the
// node turned away (CappedMap::notice).
void addNoticeLeaf(Poco::JSON::Array::Ptr children, const std::string& text);

// Appends {"name": "earlier answer, read at <UTC time, ISO 8601>; a new read is under way",
// "type": "info"}: the tree it sits in is what an earlier read of the device built.
void addEarlierReadLeaf(Poco::JSON::Array::Ptr children, const Poco::Timestamp& readAt);

// The tree of a node that shows one device: [{"name", "type": "device", "children"}].
Poco::JSON::Array::Ptr deviceTree(const std::string& name, Poco::JSON::Array::Ptr children);

// Texts above 1024 bytes become their first 1024 bytes and "…"; a character that byte 1024
// falls inside is left out whole, so the text stays valid UTF-8.
std::string truncateForDisplay(const std::string& text);

// A parsed JSON value as text: null -> "", object/array -> compact JSON, scalars -> their text.
// Never throws; a failed conversion gives "".
std::string jsonValueToText(const Poco::Dynamic::Var& value);

} // namespace tvq::nodes
