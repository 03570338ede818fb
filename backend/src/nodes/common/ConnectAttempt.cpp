/*
 * Turns a connect that throws into a bool and a logged warning.
 */
#include "nodes/common/ConnectAttempt.h"

#include <Poco/Net/NetException.h>

namespace tvq::nodes {

bool attemptConnect(Poco::Logger& logger, const std::string& failedText, const std::function<void()>& connect,
                    const std::string& otherErrorText) {
    try {
        connect();
        return true;
    } catch (const Poco::Net::NetException& e) {
        // This handler must stay ahead of the Poco::Exception one: NetException derives from it
        // and would otherwise be caught there.
        logger.warning(failedText + e.displayText());
    } catch (const Poco::Exception& e) {
        logger.warning((otherErrorText.empty() ? failedText : otherErrorText) + e.displayText());
    } catch (...) {
    }
    return false;
}

} // namespace tvq::nodes
