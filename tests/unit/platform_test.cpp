// The portable helpers that go with the platform interfaces.

#include <gtest/gtest.h>

#include "platform/blanks.h"
#include "platform/http.h"

namespace nivra {
namespace {

TEST(TrimBlanksAndControls, DropsThemAtBothEndsOnly)
{
    // The blank inside "a b.zip" stays, as only the runs at the two ends are cut.
    EXPECT_EQ(TrimBlanksAndControls(" \thttp://h/a b.zip\r\n"), "http://h/a b.zip");
    EXPECT_EQ(TrimBlanksAndControls("\x01\x20"), "");
}

TEST(ParseContentLength, AcceptsOnlyPlainNumbers)
{
    EXPECT_EQ(ParseContentLength("1234"), 1234);
    EXPECT_EQ(ParseContentLength(" \t 0 \r\n"), 0);
    // This is above 4294967295, so a 32-bit result could not hold it.
    EXPECT_EQ(ParseContentLength("5000000000"), 5000000000LL);
    EXPECT_EQ(ParseContentLength(""), -1);
    EXPECT_EQ(ParseContentLength("12a"), -1);
    EXPECT_EQ(ParseContentLength("-5"), -1);
    // Twenty nines exceed the signed 64-bit maximum of 9223372036854775807, so overflow answers -1
    // just as malformed text does.
    EXPECT_EQ(ParseContentLength("99999999999999999999"), -1);
}

}  // namespace
}  // namespace nivra
