/*
 * Writes text through a std::ostream into a ChunkedText and checks that the pieces taken out join
 * up to the same text. The totals sit around the piece size, where a boundary mistake would show.
 * Taking the pieces also empties the buffer.
 */
#include "core/ChunkedText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tvq {
namespace {

TEST(ChunkedText, KeepsWhatIsWrittenInPiecesInOrder) {
    const std::size_t piece = ChunkedText::kPieceBytes;
    for (std::size_t total : {std::size_t(0), std::size_t(1), piece - 1, piece, piece + 1, 3 * piece + 17}) {
        ChunkedText text;
        std::ostream out(&text);
        std::string expected;
        // Single characters, short writes and one write longer than a piece.
        for (std::size_t i = 0; expected.size() < total; ++i) {
            const std::size_t room = total - expected.size();
            // Cycles through one character, up to 100 and up to piece + 5, each cut to the room
            // left so the total is met exactly.
            std::string part = i % 3 == 0 ? std::string(1, char('a' + i % 26))
                                          : std::string(std::min(room, i % 3 == 1 ? std::size_t(100) : piece + 5), char('0' + i % 10));
            part.resize(std::min(part.size(), room));
            // put hands the buffer one character and write a whole block, so both ways into the
            // stream buffer are used.
            if (part.size() == 1) out.put(part[0]);
            else out.write(part.data(), std::streamsize(part.size()));
            expected += part;
        }
        ASSERT_TRUE(out.good());
        EXPECT_EQ(text.size(), total);
        std::string joined;
        for (const std::string& p : text.takePieces()) {
            EXPECT_LE(p.size(), piece);
            EXPECT_FALSE(p.empty());
            joined += p;
        }
        EXPECT_EQ(joined, expected) << total;
        EXPECT_EQ(text.size(), 0u);
        EXPECT_TRUE(text.takePieces().empty());
    }
}

} // namespace
} // namespace tvq
