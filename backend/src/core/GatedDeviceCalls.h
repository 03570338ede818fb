#pragma once
#include "core/INode.h"

#include <Poco/JSON/Object.h>

#include <string>

namespace tvq {

// A node's set and action asked from a shared thread (rule dispatch, a script, an HTTP worker):
// through the node's DeviceCallGate, so a healthy device gets every call in the kind's order and
// a failing one refuses at once with the reason.

// INode::set through the gate. False with `refusal` set (DeviceCallGate::failingText, or the
// stop) when the gate refused the call; false with `refusal` empty when the node refused.
// Exceptions of set reach the caller.
bool gatedSet(INode& node, const std::string& path, const std::string& value, std::string& refusal);

// INode::action through the gate; {"ok": false, "error": <refusal>} when the gate refused the
// call (and `refused`, when given, true). Exceptions of action reach the caller.
Poco::JSON::Object::Ptr gatedAction(INode& node, const std::string& path, const std::string& value,
                                    bool* refused = nullptr);

} // namespace tvq
