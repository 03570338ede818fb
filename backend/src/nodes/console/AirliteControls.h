#pragma once
#include "nodes/console/hid/HidAccess.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvq::nodes::airlite {

// "toggle"/"2" 2; "1"/"true"/"on"/"activate" 1; "0"/"false"/"off"/"deactivate"/"" 0; else -1.
int parseSwitchValue(const std::string& text);
// "red"/"1" 1; "green"/"2" 2; "off"/"none"/"0"/"" 0; else -1.
int parseColour(const std::string& text);
// 1 "red", 2 "green", anything else "off".
std::string colourName(int colour);
// "all" 0xFF when allowed; a decimal 1..maximum gives n - 1; else -1.
int parseModuleIndex(const std::string& item, int maximum, bool allowAll);
// "all" 255; "1a".."8a" 0..7, "1b".."8b" 8..15; "1".."16" 0..15; else -1.
int parseLedIndex(const std::string& item);

// A write below "/Airlite/ctrl/" turned into one output report, or the refusal text that
// follows "Airlite set: " in the log.
hid::ConsoleCommand encodeControl(const std::string& path, const std::string& value);

} // namespace tvq::nodes::airlite
