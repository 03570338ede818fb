#pragma once
#include <string>

namespace tvq {

// One variable (store entry) or rule as read from a configuration document, all text
// except the two flags. Handed whole to ValueStore::importEntry.
struct DataPointEntry {
    std::string id;
    std::string name;
    std::string protocol;
    std::string ip;
    std::string path;
    std::string value;
    std::string variable;
    std::string destination;
    std::string mode = "1:1";
    std::string code;
    bool active = false;
    bool logEnabled = false;
};

} // namespace tvq
