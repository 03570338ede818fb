#pragma once
#include "core/INode.h"

#include <Poco/JSON/Object.h>

#include <string>

namespace tvq {

// A node's set and action asked from a shared thread (an HTTP worker, rule dispatch, a script):
// through the node's DeviceCallGate, so a device that does not answer holds one such thread
// per node for one exchange deadline, and the others are refused at once with the reason.

// INode::set within the turn. False with `refusal` set (DeviceCallGate::busyText) when the turn
// did not come; false with `refusal` empty when the node refused. Exceptions of set reach the caller.
bool setWithinTurn(INode& node, const std::string& path, const std::string& value, std::string& refusal);

// INode::action within the turn; {"ok": false, "error": DeviceCallGate::busyText()} when the
// turn did not come (and `refused`, when given, true). Exceptions of action reach the caller.
Poco::JSON::Object::Ptr actionWithinTurn(INode& node, const std::string& path, const std::string& value,
                                         bool* refused = nullptr);

} // namespace tvq
