#pragma once
// What the current thread is working for while it logs: a rule being fired or a node being
// connected. The live log feed tags each line with it, so the app can show a rule's or a
// node's latest failure where the user looks for it, not only in the log file.

#include <string>

namespace tvq {

class LogSubject {
public:
    enum class Kind { None, Rule, Node };

    // Sets the subject for this thread until the object goes; restores the one before.
    LogSubject(Kind kind, std::string id);
    ~LogSubject();
    LogSubject(const LogSubject&) = delete;
    LogSubject& operator=(const LogSubject&) = delete;

    // The current thread's subject (Kind::None and an empty id outside any).
    static Kind currentKind();
    static const std::string& currentId();

private:
    Kind previousKind_;
    std::string previousId_;
};

} // namespace tvq
