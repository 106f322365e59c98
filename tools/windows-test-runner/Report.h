#pragma once

#include <string>
#include <vector>

namespace orlvane::testrunner
{
/** A case the test program skipped, with the reason it gave. */
struct SkippedCase
{
    std::string name, reason;
};

/** One test's outcome as the reports show it. */
struct TestOutcome
{
    std::string name;
    bool passed = false, notRun = false;
    double seconds = 0;
    std::string failure; // why, for one that failed or was not run
    std::string outputTail;
    std::vector<SkippedCase> skipped;
};

/** The cases a Google Test XML report marks as skipped. */
std::vector<SkippedCase> skippedCasesOf (const std::string& gtestXml);

std::string junitXml (const std::vector<TestOutcome>& outcomes, const std::string& suiteName);

/** The one-screen summary: counts, failures, and the skipped cases with their reasons. */
std::string summaryText (const std::vector<TestOutcome>& outcomes, bool underWine, double seconds);
} // namespace orlvane::testrunner
