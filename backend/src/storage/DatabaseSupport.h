#pragma once
// Small helpers shared by the Database implementation files; not part of its interface.
#include <Poco/Data/LOB.h>
#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <string>

namespace tvq::dbsupport {

// A text column read whole. The library reads a text column into a string only up to its first
// zero byte; a stored value, code or password may hold one, so such columns are read as bytes.
// The column must not be NULL (COALESCE it): a NULL leaves the previous row's bytes in place.
using WholeText = Poco::Data::CLOB;

inline std::string textOf(const WholeText& column)
{
    return column.size() == 0 ? std::string() : std::string(column.rawContent(), column.size());
}

inline void logAt(Poco::Logger& logger, int priority, const std::string& text)
{
    try {
        const auto prio = static_cast<Poco::Message::Priority>(priority);
        if (logger.is(prio))
            logger.log(Poco::Message(logger.name(), text, prio));
    } catch (...) {
        // Logging never fails an operation.
    }
}

// Runs body; a POCO exception is logged as "<what> failed: <display text>" at priority,
// any other exception silently. Returns whether body completed.
template <class Body>
bool attempt(Poco::Logger& logger, const std::string& what, int priority, Body&& body)
{
    try {
        body();
        return true;
    } catch (const Poco::Exception& e) {
        logAt(logger, priority, what + " failed: " + e.displayText());
    } catch (...) {
    }
    return false;
}

} // namespace tvq::dbsupport
