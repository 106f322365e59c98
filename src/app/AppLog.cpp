#include "app/AppLog.h"

#include "base/DataFolders.h"
#include "base/LogText.h"
#include "base/ProgramConstants.h"

namespace dorva
{
namespace
{
    /** manager.log: every message one line, whatever it holds (links and server texts come
        from outside). */
    class ManagerLog : public juce::FileLogger
    {
    public:
        using juce::FileLogger::FileLogger;

        void logMessage (const juce::String& message) override { juce::FileLogger::logMessage (escapedForLog (message)); }
    };
} // namespace

juce::File logFile()
{
    // JUCE's log folder is the same roaming folder; through dataFolder() it follows a data root
    return fileIn (fileIn (dataFolder(), "Logs"), "manager.log");
}

bool trimLogFile (const juce::File& file, juce::int64 maxBytes)
{
    const auto size = file.getSize();

    if (size <= maxBytes)
        return true;

    juce::MemoryBlock tail;
    {
        juce::FileInputStream in (file);

        if (! in.openedOk() || ! in.setPosition (size - maxBytes))
            return false;

        if (in.readIntoMemoryBlock (tail, (ssize_t) maxBytes) != (size_t) maxBytes)
            return false;
    }

    // JUCE's own trim gives up on a tail without a line break, which would let the log grow
    // without bound; here such a tail is simply kept whole.
    const auto* bytes = static_cast<const char*> (tail.getData());
    size_t start = 0;

    while (start < tail.getSize() && bytes[start] != '\n' && bytes[start] != '\r')
        ++start;

    if (start == tail.getSize())
        start = 0;
    else if (bytes[start++] == '\r' && start < tail.getSize() && bytes[start] == '\n')
        ++start;

    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! out.write (bytes + start, tail.getSize() - start))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

std::unique_ptr<juce::FileLogger> openLog (const juce::File& file)
{
    trimLogFile (file, maxLogSize);

    // the logger's own trim is switched off (-1): the one above is the one that holds the cap
    return std::make_unique<ManagerLog> (file, juce::String (applicationName) + " " + programVersion, -1);
}
} // namespace dorva
