/*
 * Checks how attemptConnect turns the outcome of a connect function into a result and a log line.
 * Each table row supplies a function that returns or throws, and the test compares the returned
 * flag and the warnings written. No exception may leave the call, whatever its type.
 */
#include "nodes/common/ConnectAttempt.h"

#include "support/LogCapture.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tvq::nodes;
using tvq::test::LogCapture;

namespace {

struct Attempt {
    std::string name;
    std::function<void()> connect;
    // Prefix for Poco errors that are not network errors. When empty, the time-out is logged with
    // the ordinary prefix; a refused connection or unknown host uses that one regardless.
    std::string otherErrorText;
    bool connected;
    // Empty for success, and also for exceptions from outside Poco, which give false without a
    // line.
    std::vector<std::string> warnings;
};

} // namespace

TEST(ConnectAttempt, EveryKindOfFailureIsLoggedOnceOrNotAtAll) {
    const std::vector<Attempt> table = {
        {"success", [] {}, "", true, {}},
        {"network error", [] { throw Poco::Net::ConnectionRefusedException("127.0.0.1:1"); }, "", false,
         {"X connect failed: Connection refused: 127.0.0.1:1"}},
        {"time-out, one text", [] { throw Poco::TimeoutException(); }, "", false, {"X connect failed: Timeout"}},
        {"time-out, own text", [] { throw Poco::TimeoutException(); }, "X connect error: ", false,
         {"X connect error: Timeout"}},
        {"network error, own text for others", [] { throw Poco::Net::HostNotFoundException("nowhere"); },
         "X connect error: ", false, {"X connect failed: Host not found: nowhere"}},
        {"standard exception", [] { throw std::runtime_error("bad"); }, "", false, {}},
        {"anything else", [] { throw 7; }, "", false, {}},
    };
    for (const auto& attempt : table) {
        SCOPED_TRACE(attempt.name);
        // A new capture for each row keeps earlier warnings out of the comparison.
        LogCapture log;
        EXPECT_EQ(attemptConnect(log.logger(), "X connect failed: ", attempt.connect, attempt.otherErrorText),
                  attempt.connected);
        std::vector<std::string> warnings;
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.priority, Poco::Message::PRIO_WARNING);
            warnings.push_back(line.text);
        }
        EXPECT_EQ(warnings, attempt.warnings);
    }
}
