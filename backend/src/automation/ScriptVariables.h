#pragma once
#include <string>
#include <unordered_set>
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

    // Whether a variable has one of `names`. Asks find for each name unless a source can
    // answer at once (a script run asks it for every binding of its global).
    virtual bool anyNamed(const std::unordered_set<std::string>& names) const {
        std::string text;
        for (const std::string& name : names)
            if (find(name, text)) return true;
        return false;
    }
};

} // namespace tvq
