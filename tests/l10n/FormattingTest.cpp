#include "l10n/Formatting.h"
#include "LanguageGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

using dorva::LanguageGuard;

namespace
{
// Unix time of noon local time on a day, month from 1.
juce::int64 localNoon (int year, int month, int day)
{
    return juce::Time (year, month - 1, day, 12, 0, 0, 0, true).toMilliseconds() / 1000;
}
} // namespace

TEST (FormatSize, RoundsByTheSizeOfTheNumber)
{
    struct Case
    {
        juce::int64 bytes;
        const char* english;
        const char* polish;
    };

    const Case cases[] = {
        { 0, "0 MB", "0 MB" },
        { -1, "0 MB", "0 MB" },
        { std::numeric_limits<juce::int64>::min(), "0 MB", "0 MB" },
        { 1, "0.0 MB", "0,0 MB" },
        { 52428, "0.0 MB", "0,0 MB" }, // 0.04999... MB
        { 52429, "0.1 MB", "0,1 MB" }, // 0.05000... MB
        { 262144, "0.2 MB", "0,2 MB" }, // 0.25 MB: a tie goes to the even tenth
        { 786432, "0.8 MB", "0,8 MB" }, // 0.75 MB
        { 1048576, "1.0 MB", "1,0 MB" },
        { 10276045, "9.8 MB", "9,8 MB" },
        { 10485759, "10.0 MB", "10,0 MB" }, // just below 10 MB keeps its decimal
        { 10485760, "10 MB", "10 MB" },
        { 11010048, "10 MB", "10 MB" }, // 10.5 MB: to the even neighbour
        { 11534335, "11 MB", "11 MB" },
        { 12058624, "12 MB", "12 MB" }, // 11.5 MB
        { 769654784, "734 MB", "734 MB" },
        { 1072693248, "1023 MB", "1023 MB" },
        { 1073217536, "1024 MB", "1024 MB" }, // 1023.5 MB
        { 1073741823, "1024 MB", "1024 MB" }, // one byte below 1 GB
        { 1073741824, "1.0 GB", "1,0 GB" },
        { 1127428915, "1.0 GB", "1,0 GB" }, // 1.04999... GB
        { 2576980378, "2.4 GB", "2,4 GB" },
        { 1099511627776, "1024.0 GB", "1024,0 GB" },
        { std::numeric_limits<juce::int64>::max(), "8589934592.0 GB", "8589934592,0 GB" },
    };

    for (const auto& c : cases)
    {
        {
            LanguageGuard english ("en");
            EXPECT_EQ (dorva::formatSize (c.bytes), c.english) << c.bytes;
        }
        {
            LanguageGuard polish ("pl");
            EXPECT_EQ (dorva::formatSize (c.bytes), c.polish) << c.bytes;
        }
    }
}

TEST (FormatDate, WritesDayMonthAndYearInTheCurrentLanguage)
{
    const char* const english[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const char* const polish[] = { "sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "paź", "lis", "gru" };

    for (int month = 1; month <= 12; ++month)
    {
        const auto day = month * 2;
        const auto time = localNoon (2023, month, day);
        {
            LanguageGuard language ("en");
            EXPECT_EQ (dorva::formatDate (time), juce::String (day) + " " + english[month - 1] + " 2023");
        }
        {
            LanguageGuard language ("pl");
            EXPECT_EQ (dorva::formatDate (time), juce::String (day) + " " + juce::String::fromUTF8 (polish[month - 1]) + " 2023");
        }
    }

    EXPECT_EQ (dorva::formatDate (localNoon (2024, 3, 5)), "5 Mar 2024");
    EXPECT_EQ (dorva::formatDate (localNoon (2999, 12, 31)), "31 Dec 2999");
    EXPECT_EQ (dorva::formatDate (localNoon (1970, 1, 2)), "2 Jan 1970");
}

TEST (FormatDate, IsEmptyForTimesItCannotShow)
{
    for (const auto time : { juce::int64 (0), juce::int64 (-1), std::numeric_limits<juce::int64>::min(),
                             juce::int64 (32503680000), // 3000-01-01 UTC
                             std::numeric_limits<juce::int64>::max() })
    {
        EXPECT_EQ (dorva::formatDate (time), "") << time;
    }

    EXPECT_NE (dorva::formatDate (1), "");
}

TEST (FormatIsoDate, ShowsDaysAndLeavesEverythingElseAlone)
{
    struct Case
    {
        const char* text;
        const char* english;
        const char* polish;
    };

    const Case cases[] = {
        { "2024-03-05", "5 Mar 2024", "5 mar 2024" },
        { "2024-10-31", "31 Oct 2024", "31 paź 2024" },
        { "2024-3-5", "5 Mar 2024", "5 mar 2024" },
        { "2024-03-05T10:15:00Z", "5 Mar 2024", "5 mar 2024" },
        { "2024-03-05 23:59", "5 Mar 2024", "5 mar 2024" },
        { "2024-02-29", "29 Feb 2024", "29 lut 2024" },
        { "2000-02-29", "29 Feb 2000", "29 lut 2000" },
        { "2100-02-28", "28 Feb 2100", "28 lut 2100" },
        { "2999-12-31", "31 Dec 2999", "31 gru 2999" },
        { "02024-03-0000005", "5 Mar 2024", "5 mar 2024" },
        // not three parts
        { "", "", "" },
        { "2024-03", "2024-03", "2024-03" },
        { "2024", "2024", "2024" },
        { "2024-03-05-01", "2024-03-05-01", "2024-03-05-01" },
        { "2024-03-05T10:15:00-05:00", "2024-03-05T10:15:00-05:00", "2024-03-05T10:15:00-05:00" },
        // three parts that are no day
        { "x-y-z", "x-y-z", "x-y-z" },
        { "2024--05", "2024--05", "2024--05" },
        { " 2024-03-05", " 2024-03-05", " 2024-03-05" },
        { "2024-13-01", "2024-13-01", "2024-13-01" },
        { "2024-00-10", "2024-00-10", "2024-00-10" },
        { "2024-01-00", "2024-01-00", "2024-01-00" },
        { "2024-02-30", "2024-02-30", "2024-02-30" },
        { "2023-02-29", "2023-02-29", "2023-02-29" },
        { "1900-02-29", "1900-02-29", "1900-02-29" },
        { "2100-02-29", "2100-02-29", "2100-02-29" }, // a century is a leap year only every 400 years
        { "0-01-01", "0-01-01", "0-01-01" },
        { "99999999999-01-01", "99999999999-01-01", "99999999999-01-01" },
        // days the clock cannot show stay as written
        { "1969-07-20", "1969-07-20", "1969-07-20" },
        { "3000-01-01", "3000-01-01", "3000-01-01" },
    };

    for (const auto& c : cases)
    {
        {
            LanguageGuard language ("en");
            EXPECT_EQ (dorva::formatIsoDate (c.text), juce::String::fromUTF8 (c.english)) << c.text;
        }
        {
            LanguageGuard language ("pl");
            EXPECT_EQ (dorva::formatIsoDate (c.text), juce::String::fromUTF8 (c.polish)) << c.text;
        }
    }
}

#if ! JUCE_WINDOWS
namespace
{
// Runs a function with the process's time zone set to a POSIX TZ value.
template <typename Function>
void inTimeZone (const char* zone, Function&& function)
{
    const auto* previous = std::getenv ("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    setenv ("TZ", zone, 1);
    tzset();
    function();

    if (previous != nullptr)
        setenv ("TZ", saved.c_str(), 1);
    else
        unsetenv ("TZ");

    tzset();
}
} // namespace

TEST (FormatDate, UsesTheLocalTimeZone)
{
    const juce::int64 lateOnTheFifthUtc = 1709679600; // 2024-03-05 23:00:00 UTC

    inTimeZone ("UTC0", [&]
                { EXPECT_EQ (dorva::formatDate (lateOnTheFifthUtc), "5 Mar 2024"); });
    inTimeZone ("<+01>-1", [&]
                { EXPECT_EQ (dorva::formatDate (lateOnTheFifthUtc), "6 Mar 2024"); });
    inTimeZone ("<-05>5", [&]
                { EXPECT_EQ (dorva::formatDate (lateOnTheFifthUtc), "5 Mar 2024"); });
}

TEST (FormatIsoDate, KeepsTheDayInEveryTimeZone)
{
    for (const auto* zone : { "UTC0", "<+14>-14", "<-12>12", "<+0530>-5:30" })
        inTimeZone (zone, [&]
                    { EXPECT_EQ (dorva::formatIsoDate ("2024-03-05"), "5 Mar 2024") << zone; });
}
#endif
