#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tvq {

// Named values a script sees as globals, read when the script first looks at a name
// rather than copied into every run up front (see ScriptSandbox::setVariables).
class ScriptVariables {
public:
    virtual ~ScriptVariables() = default;

    // Text of the variable `name`; false when there is none.
    virtual bool find(const std::string& name, std::string& text) const = 0;

    // Every (name, text) in order; of two entries with one name the later one counts.
    virtual std::vector<std::pair<std::string, std::string>> all() const = 0;
};

} // namespace tvq
