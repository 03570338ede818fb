#include "service/RequestHead.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

TEST(RequestHead, CompleteOnlyWithTheEmptyLine)
{
    struct Case {
        const char* bytes;
        bool complete;
    } cases[] = {
        {"", false},
        {"GET / HTTP/1.1", false},
        {"GET / HTTP/1.1\r\nHost: x\r\n", false},
        {"GET / HTTP/1.1\r\nHost: x\r\n\r", false},
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", true},
        {"GET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\nHost: x\n\n", true},
        {"GET / HTTP/1.1\r\nHost: x\n\r\n", true},
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\nbody", true},
        {"\r\n\r\n", false},                       // blank lines before the request line are skipped
        {"\r\n\r\nGET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nX: a\r\rb\r\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequestHead::complete(c.bytes), c.complete) << testing::PrintToString(std::string(c.bytes));
}

} // namespace
} // namespace tvq
