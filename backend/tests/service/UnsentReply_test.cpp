// What waits for room in the client's socket goes out as it was written: short copies, copies
// behind lasting bytes and lasting bytes alike.

#include "core/LastingBytes.h"
#include "core/SharePool.h"
#include "service/front/UnsentReply.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace tvq {
namespace {

std::string readAll(int fd, std::size_t size)
{
    std::string got(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd, got.data() + done, size - done, 0);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    got.resize(done);
    return got;
}

TEST(UnsentReply, ShortCopiesBesideLastingBytesGoOutAsTheyWereHeld)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const auto budget = SharePool::create({1 << 20, 1 << 20, 0});
    const SharePool::Holder holder{"client", false};
    static const char lasting[] = "a file compiled in";
    const LastingBytes marked(lasting, sizeof lasting - 1);

    // Each short copy is a piece of its own (none joins lasting bytes): shorter than a string's
    // own room, so its bytes live inside the piece.
    UnsentReply unsent;
    const std::string first = "0\r\n", second = "\r\n\r\n";
    ASSERT_TRUE(unsent.hold(first.data(), first.size(), budget.get(), holder));
    ASSERT_TRUE(unsent.hold(lasting, sizeof lasting - 1, budget.get(), holder));
    ASSERT_TRUE(unsent.hold(second.data(), second.size(), budget.get(), holder));
    EXPECT_EQ(unsent.copied(), first.size() + second.size());

    std::size_t sent = 0;
    EXPECT_EQ(unsent.sendSome(fds[0], sent), UnsentReply::Sent::All);
    const std::string expected = first + lasting + second;
    EXPECT_EQ(sent, expected.size());
    EXPECT_EQ(readAll(fds[1], expected.size()), expected);
    EXPECT_EQ(budget->inUse(), 0u);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(UnsentReply, SharedTextWaitsAsAReferenceKeepingItsOwnerUntilSent)
{
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // No room for copies at all: a shared text must not need any.
    const auto budget = SharePool::create({0, 0, 0});
    const SharePool::Holder holder{"client", false};
    auto text = std::make_shared<const std::string>("a built export many readers share");
    std::weak_ptr<const std::string> alive = text;

    UnsentReply unsent;
    {
        const LastingBytes marked(text->data(), text->size(), text);
        ASSERT_TRUE(unsent.hold(text->data(), text->size(), budget.get(), holder));
    }
    EXPECT_EQ(unsent.copied(), 0u);
    const std::string expected = *text;
    text.reset(); // its builder let go: the waiting reply keeps it
    EXPECT_FALSE(alive.expired());

    std::size_t sent = 0;
    EXPECT_EQ(unsent.sendSome(fds[0], sent), UnsentReply::Sent::All);
    EXPECT_EQ(readAll(fds[1], expected.size()), expected);
    EXPECT_TRUE(alive.expired()); // sent: the reference went with it
    EXPECT_EQ(budget->inUse(), 0u);
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace
} // namespace tvq
