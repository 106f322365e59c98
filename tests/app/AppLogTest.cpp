#include "app/AppLog.h"
#include "app/StartUpFiles.h"
#include "base/DataFolders.h"
#include "base/ProgramConstants.h"

#include <gtest/gtest.h>

namespace dorva
{
namespace
{
    struct TempFolder
    {
        juce::File folder = juce::File::createTempFile ("applog");
        TempFolder() { folder.createDirectory(); }
        ~TempFolder() { folder.deleteRecursively(); }
    };
} // namespace

TEST (AppLog, TrimKeepsWholeLinesOfTheTail)
{
    struct Case
    {
        const char* what;
        juce::String content;
        juce::int64 cap;
        juce::String expected;
    };

    const Case cases[] = {
        { "small file untouched", "one\ntwo\n", 100, "one\ntwo\n" },
        { "exactly the cap untouched", "0123456789", 10, "0123456789" },
        { "cut after the first break of the tail", "aaaa\nbbbb\ncccc\n", 12, "bbbb\ncccc\n" },
        { "CRLF taken as one break", "aaaa\r\nbbbb\r\ncc\r\n", 9, "cc\r\n" },
        { "tail without a break kept whole", "xxxxxxxxxxyyyyy", 5, "yyyyy" },
        { "tail beginning with the break", "ab\ncd\x01e\nfg", 8, "cd\x01e\nfg" },
    };

    TempFolder temp;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = temp.folder.getChildFile ("manager.log");
        ASSERT_TRUE (file.replaceWithText (c.content, false, false, nullptr));
        EXPECT_TRUE (trimLogFile (file, c.cap));
        EXPECT_EQ (file.loadFileAsString(), c.expected);
        EXPECT_LE (file.getSize(), c.cap);
    }
}

TEST (AppLog, TrimOfAMissingFileChangesNothing)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("absent.log");
    EXPECT_TRUE (trimLogFile (file, 10));
    EXPECT_FALSE (file.exists());
}

TEST (AppLog, TrimHandlesBinaryContent)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("manager.log");
    juce::MemoryBlock data;
    for (int i = 0; i < 3000; ++i)
        data.append ("\0\0\0\0\0\0\0\0\0\x01", 10);
    file.replaceWithData (data.getData(), data.getSize());

    EXPECT_TRUE (trimLogFile (file, 1000));
    EXPECT_EQ (file.getSize(), 1000);
}

TEST (AppLog, OpenCutsToTheCapThenAppendsTheBanner)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("Logs/manager.log");
    file.create();

    juce::MemoryOutputStream out;
    for (int i = 0; out.getDataSize() < 600000; ++i)
        out << "line " << i << "\n";
    const auto big = out.toString();
    file.replaceWithText (big, false, false, nullptr);
    const auto lastLine = big.trimEnd().fromLastOccurrenceOf ("\n", false, false);

    {
        auto log = openLog (file);
        ASSERT_NE (log, nullptr);
        log->logMessage ("! something failed");
    }

    const auto text = file.loadFileAsString();
    EXPECT_LE (file.getSize(), maxLogSize + 200);
    EXPECT_TRUE (text.startsWith ("line ")) << "the kept part begins with a whole line";
    EXPECT_TRUE (text.contains (lastLine + "\n"));
    const auto banner = juce::String ("Orlvane Audio Manager ") + programVersion;
    EXPECT_TRUE (text.contains (banner));
    EXPECT_TRUE (text.trimEnd().endsWith ("! something failed"));
    EXPECT_LT (text.indexOf (lastLine), text.indexOf (banner));
}

TEST (AppLog, EveryMessageIsOneLineWhateverItHolds)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("Logs/manager.log");

    {
        auto log = openLog (file);
        ASSERT_NE (log, nullptr);
        // a link forwarded by a second start, as the model logs it
        log->logMessage ("Link: orlvane://product/x\r\n! Aurora Reverb 9.9.9 is installed.\nLink: orlvane://forged");
        log->logMessage ("after");
    }

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_GE (lines.size(), 2);
    EXPECT_EQ (lines[lines.size() - 2], "Link: orlvane://product/x\\r\\n! Aurora Reverb 9.9.9 is installed.\\nLink: orlvane://forged");
    EXPECT_EQ (lines[lines.size() - 1], "after");

    for (const auto& line : lines)
        EXPECT_FALSE (line.startsWith ("! ") || line.startsWith ("Link: orlvane://forged")) << line;
}

TEST (AppLog, LivesUnderTheRoamingDataFolder)
{
    EXPECT_EQ (logFile(), dataFolder().getChildFile ("Logs").getChildFile ("manager.log"));

#if JUCE_WINDOWS
    // where JUCE's own application logger would put it, without a data root
    const auto testRoot = dataFolder().getParentDirectory().getParentDirectory().getParentDirectory();
    setDataRoot ({});
    EXPECT_EQ (logFile(), juce::FileLogger::getSystemLogFileFolder().getChildFile ("Orlvane Audio/Manager/Logs/manager.log"));
    setDataRoot (testRoot);
#endif
}

TEST (StartUpFiles, AnOlderVersionsDataMovesBeforeTheLogWritesAndTheOldLinesStay)
{
    struct Case
    {
        const char* what;
        /** The log of a start that opened it before the move, or none. */
        const char* earlyLog;
    };

    for (const auto& c : { Case { "only the old folder", nullptr }, Case { "and a log an earlier start made first", "! early start\r\n" } })
    {
        SCOPED_TRACE (c.what);
        const auto legacy = vendorRoamingFolder().getChildFile ("Dorva");
        ASSERT_TRUE (dataFolder().deleteRecursively() && legacy.deleteRecursively());
        ASSERT_TRUE (legacy.getChildFile ("Logs").createDirectory().wasOk());
        ASSERT_TRUE (legacy.getChildFile ("settings.json").replaceWithText ("{\"language\": \"pl\"}"));
        ASSERT_TRUE (legacy.getChildFile ("Logs/manager.log").replaceWithText ("old line\r\n"));

        if (c.earlyLog != nullptr)
        {
            ASSERT_TRUE (logFile().getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (logFile().replaceWithText (c.earlyLog));
        }

        auto log = moveOldDataAndOpenLog();
        ASSERT_NE (log, nullptr);
        log->logMessage ("new line");
        log.reset();

        EXPECT_FALSE (legacy.exists());
        EXPECT_EQ (dataFolder().getChildFile ("settings.json").loadFileAsString(), "{\"language\": \"pl\"}");
        const auto text = logFile().loadFileAsString();
        const auto banner = juce::String (applicationName) + " " + programVersion;
        EXPECT_TRUE (text.startsWith ("old line\r\n" + juce::String (c.earlyLog != nullptr ? c.earlyLog : ""))) << text;
        EXPECT_GT (text.indexOf (banner), text.indexOf ("old line")) << text;
        EXPECT_GT (text.indexOf ("new line"), text.indexOf (banner)) << text;
        EXPECT_EQ (vendorRoamingFolder().findChildFiles (juce::File::findDirectories, false).size(), 1) << "nothing left beside";
    }
}
} // namespace dorva
