// What the DHD auth probe shows of a console's answer: the token field and the whole token
// masked, every other byte as received.
#include "nodes/console/DhdTokenMask.h"

#include <gtest/gtest.h>

namespace tvq::nodes {
namespace {

struct MaskCase {
    const char* token;
    const char* text;
    const char* shown;
};

TEST(DhdTokenMask, MasksTheTokenFieldAndTheWholeTokenOnly) {
    const MaskCase cases[] = {
        // a one-letter token leaves words that hold the letter alone
        {"x", "Poco: Exception: next text", "Poco: Exception: next text"},
        {"x", R"({"msgID":1,"success":false,"error":{"message":"bad token x","code":401}})",
         R"({"msgID":1,"success":false,"error":{"message":"bad token *","code":401}})"},
        {"x", R"({"method":"auth","msgID":1,"token":"x"})", R"({"method":"auth","msgID":1,"token":"*"})"},
        // the field itself, whatever it holds, also nested and when it is not the sent token
        {"x", R"({"msgID":1,"token":"secret-42"})", R"({"msgID":1,"token":"*********"})"},
        {"abc", R"({"a":[{"token":"zz"}],"b":"zz-top"})", R"({"a":[{"token":"**"}],"b":"**-top"})"},
        // the token inside a longer word stays; standing alone or between signs it goes
        {"tok", "tokens tok, (tok) mytok tok_1 tok", "tokens ***, (***) mytok tok_1 ***"},
        {"tok-7", R"(echo "tok-7" and tok-77)", R"(echo "*****" and tok-77)"},
        // a token that is not a word is masked wherever it stands
        {"-", "a-b", "a*b"},
        // a token with a quote also masked in its escaped form inside JSON
        {"a\"b", R"({"token":"a\"b","m":"a\"b"})", R"({"token":"****","m":"****"})"},
        // no token, no JSON: unchanged
        {"", "plain text", "plain text"},
        {"", R"({"token":""})", R"({"token":""})"},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(maskDhdToken(c.text, c.token), c.shown) << "token " << c.token << " in " << c.text;
}

TEST(DhdTokenMask, DeepOrBrokenAnswersStillMaskTheSentToken) {
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "[";
    deep += R"("t0k")";
    for (int i = 0; i < 200; ++i) deep += "]";
    const std::string shown = maskDhdToken(deep, "t0k");
    EXPECT_EQ(shown.find("t0k"), std::string::npos);
    EXPECT_EQ(maskDhdToken(R"({"token":"t0k")", "t0k"), R"({"token":"***")");
}

} // namespace
} // namespace tvq::nodes
