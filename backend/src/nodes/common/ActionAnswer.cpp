/*
 * Builds the JSON answer of a node action; an error text passed along with ok set is dropped.
 */
#include "nodes/common/ActionAnswer.h"

namespace tvq::nodes {

Poco::JSON::Object::Ptr actionAnswer(bool ok, const std::string& error) {
    Poco::JSON::Object::Ptr result = new Poco::JSON::Object;
    result->set("ok", ok);
    if (!ok) result->set("error", error);
    return result;
}

Poco::JSON::Object::Ptr actionFailure(const std::string& error) { return actionAnswer(false, error); }

} // namespace tvq::nodes
