#include "app/CommandLine.h"

#include "base/ProgramConstants.h"
#include "install/WorkFolder.h"
#include "platform/Process.h"

namespace dorva
{
namespace
{
    bool isLinkArgument (const juce::String& argument)
    {
        return argument.trim().startsWithIgnoreCase (linkSchemePrefix);
    }

    bool isQuote (juce::juce_wchar c)
    {
        return c == '"' || c == '\'';
    }
} // namespace

CommandLine parseCommandLine (const juce::StringArray& arguments, bool elevated)
{
    CommandLine result;

    bool anyLink = false, reserved = false;

    for (const auto& argument : arguments)
    {
        if (isLinkArgument (argument))
            anyLink = true;
        else if (argument.contains ("--run-installers") || argument.contains ("--e2e"))
            reserved = true;
    }

    if (arguments.size() == 4 && arguments[0] == "--run-installers" && arguments[2] == "--workdir" && ! anyLink)
    {
        if (elevated && arguments[1].isNotEmpty() && isWorkFolderName (arguments[3]))
        {
            result.mode = LaunchMode::runner;
            result.job = arguments[1];
            result.workdir = arguments[3];
        }
        else
        {
            result.mode = LaunchMode::refused;
        }

        return result;
    }

    if (reserved)
    {
        result.mode = LaunchMode::refused;
        return result;
    }

    if (arguments.size() == 1)
    {
        if (isLinkArgument (arguments[0]))
        {
            result.mode = LaunchMode::withLink;
            result.link = arguments[0].trim();
        }
        else
        {
            result.background = arguments[0] == "--background";
        }
    }

    return result;
}

juce::StringArray splitCommandLine (const juce::String& text)
{
    juce::StringArray tokens;
    juce::String current;
    bool inToken = false, inQuotes = false;

    const auto finishToken = [&]
    {
        if (inToken)
            tokens.add (current);

        current.clear();
        inToken = false;
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (! inQuotes && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
        {
            finishToken();
            continue;
        }

        if (c == '"')
            inQuotes = ! inQuotes;

        current += c;
        inToken = true;
    }

    finishToken();

    for (auto& token : tokens)
    {
        if (token.isNotEmpty() && isQuote (token[0]))
        {
            token = token.substring (1);

            if (token.isNotEmpty() && isQuote (token.getLastCharacter()))
                token = token.dropLastCharacters (1);
        }
    }

    return tokens;
}

bool isProcessElevated()
{
    return platform::isProcessElevated();
}
} // namespace dorva
