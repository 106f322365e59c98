// The server's console lines: what a client sent can never start a line of its own.

#include "Console.h"

#include <gtest/gtest.h>

TEST (Console, ControlCharactersAreWrittenOut)
{
    struct Case
    {
        const char* what;
        std::string text, line;
    };

    const Case cases[] = {
        { "plain text", "GET /api/dorva/v1/catalog 200", "GET /api/dorva/v1/catalog 200" },
        { "a forged line", "signed in: a@example.com on PC\r\n2027-01-04T06:00:00Z signed in: staff@example.com", "signed in: a@example.com on PC\\r\\n2027-01-04T06:00:00Z signed in: staff@example.com" },
        { "tab, NUL, escape and DEL", std::string ("a\tb") + '\0' + "c\x1b[2Jd\x7f", "a\\tb\\x00c\\x1b[2Jd\\x7f" },
        { "C1 controls in UTF-8", "x\xc2\x85y\xc2\x9bz", "x\\u0085y\\u009bz" },
        { "line and paragraph separators", "x\xe2\x80\xa8y\xe2\x80\xa9z", "x\\u2028y\\u2029z" },
        { "other UTF-8 kept", "Zażółć \xe2\x80\x94 \xc2\xa0 \xe2\x80\xa7", "Zażółć \xe2\x80\x94 \xc2\xa0 \xe2\x80\xa7" },
        { "backslashes kept", "C:\\Users\\demo", "C:\\Users\\demo" },
        { "a sequence cut at the end", "x\xc2", "x\xc2" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (orlvane::vendor::escapedLine (c.text), c.line) << c.what;
}
