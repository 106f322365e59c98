#include "Report.h"

#include <cstdio>
#include <map>

namespace orlvane::testrunner
{
namespace
{
    std::string attribute (const std::string& element, const std::string& name)
    {
        const auto at = element.find (" " + name + "=\"");

        if (at == std::string::npos)
            return {};

        const auto begin = at + name.size() + 3;
        return element.substr (begin, element.find ('"', begin) - begin);
    }

    std::string unescaped (const std::string& text)
    {
        static const std::pair<const char*, const char*> entities[] = {
            { "&lt;", "<" }, { "&gt;", ">" }, { "&quot;", "\"" }, { "&apos;", "'" }, { "&#x0A;", "\n" }, { "&#x0D;", "" }, { "&amp;", "&" }
        };
        std::string result;

        for (std::size_t i = 0; i < text.size();)
        {
            bool replaced = false;

            for (const auto& [entity, character] : entities)
                if (text.compare (i, std::char_traits<char>::length (entity), entity) == 0)
                {
                    result += character;
                    i += std::char_traits<char>::length (entity);
                    replaced = true;
                    break;
                }

            if (! replaced)
                result += text[i++];
        }

        return result;
    }

    std::string escaped (const std::string& text)
    {
        std::string result;

        for (const unsigned char c : text)
        {
            if (c == '&')
                result += "&amp;";
            else if (c == '<')
                result += "&lt;";
            else if (c == '>')
                result += "&gt;";
            else if (c == '"')
                result += "&quot;";
            else if (c < 0x20 && c != '\n' && c != '\t')
                result += ' '; // not allowed in XML 1.0
            else
                result += (char) c;
        }

        return result;
    }

    std::string seconds (double s)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.3f", s);
        return text;
    }
} // namespace

std::vector<SkippedCase> skippedCasesOf (const std::string& xml)
{
    std::vector<SkippedCase> cases;

    for (auto at = xml.find ("<testcase "); at != std::string::npos; at = xml.find ("<testcase ", at + 1))
    {
        const auto element = xml.substr (at, xml.find ('>', at) - at);

        if (attribute (element, "result") != "skipped")
            continue;

        auto reason = std::string();
        const auto skipped = xml.find ("<skipped message=\"", at);
        const auto next = xml.find ("<testcase ", at + 1);

        if (skipped != std::string::npos && (next == std::string::npos || skipped < next))
        {
            reason = unescaped (attribute (xml.substr (skipped, xml.find ('>', skipped) - skipped), "message"));
            // Google Test puts "file:line" and a line break before the reason
            if (const auto lineBreak = reason.find ('\n'); lineBreak != std::string::npos)
                reason = reason.substr (lineBreak + 1);
        }

        cases.push_back ({ unescaped (attribute (element, "classname")) + "." + unescaped (attribute (element, "name")), reason });
    }

    return cases;
}

std::string junitXml (const std::vector<TestOutcome>& outcomes, const std::string& suiteName)
{
    int failures = 0, notRun = 0;
    double total = 0;

    for (const auto& o : outcomes)
    {
        failures += ! o.passed && ! o.notRun;
        notRun += o.notRun;
        total += o.seconds;
    }

    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
    xml += "  <testsuite name=\"" + escaped (suiteName) + "\" tests=\"" + std::to_string (outcomes.size()) + "\" failures=\"" + std::to_string (failures)
           + "\" errors=\"0\" skipped=\"" + std::to_string (notRun) + "\" time=\"" + seconds (total) + "\">\n";

    for (const auto& o : outcomes)
    {
        xml += "    <testcase classname=\"" + escaped (suiteName) + "\" name=\"" + escaped (o.name) + "\" time=\"" + seconds (o.seconds) + "\">\n";

        if (o.notRun)
            xml += "      <skipped message=\"" + escaped (o.failure) + "\"/>\n";
        else if (! o.passed)
            xml += "      <failure message=\"" + escaped (o.failure) + "\">" + escaped (o.outputTail) + "</failure>\n";

        if (! o.skipped.empty())
        {
            std::string text;

            for (const auto& s : o.skipped)
                text += "skipped " + s.name + ": " + s.reason + "\n";

            xml += "      <system-out>" + escaped (text) + "</system-out>\n";
        }

        xml += "    </testcase>\n";
    }

    return xml + "  </testsuite>\n</testsuites>\n";
}

std::string summaryText (const std::vector<TestOutcome>& outcomes, bool underWine, double totalSeconds)
{
    int passed = 0, failed = 0, notRun = 0;
    std::size_t skippedCases = 0;
    std::string failures, skips;

    for (const auto& o : outcomes)
    {
        passed += o.passed;
        notRun += o.notRun;
        failed += ! o.passed && ! o.notRun;

        if (! o.passed)
            failures += "  " + std::string (o.notRun ? "not run" : "FAILED") + "  " + o.name + ": " + o.failure + "\n";

        for (const auto& s : o.skipped)
        {
            auto reason = s.reason.substr (0, s.reason.find ('\n'));

            if (reason.size() > 110)
                reason = reason.substr (0, 107) + "...";

            skips += "  " + o.name + "  " + s.name + "\n      " + reason + "\n";
            ++skippedCases;
        }
    }

    std::string text = "\n== " + std::to_string (outcomes.size()) + " tests: " + std::to_string (passed) + " passed, " + std::to_string (failed) + " failed, "
                       + std::to_string (notRun) + " not run, in " + seconds (totalSeconds) + " s\n";

    if (! failures.empty())
        text += failures;

    if (skippedCases > 0)
    {
        text += "== " + std::to_string (skippedCases) + " cases skipped inside them, with their reasons";
        text += underWine ? " (under Wine: these must run on real Windows):\n" : " (on Windows: look at each):\n";
        text += skips;
    }

    return text;
}
} // namespace orlvane::testrunner
