#pragma once

#include <juce_core/juce_core.h>

// The elevated runner's work folder under the Windows Temp folder: its name, its place, what it
// holds and who may touch it.
namespace dorva
{
/** The work folder: owner Administrators, a protected list with full access for SYSTEM and
    Administrators only, inherited by everything inside: the job's log and the installers' logs
    are no user's to read. */
inline constexpr const char* workFolderSddl = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

/** The status file's own descriptor: as the work folder's, and read and execute (0x1200a9) for
    the signed-in user alone (the job file's owner, by its security identifier), so that the
    unelevated program can follow the job but change nothing; without a reader, none. */
juce::String statusFileSddl (const juce::String& readerSid);

/** The stage folder for the copies of installers: the same without Users. */
inline constexpr const char* stageFolderSddl = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

inline constexpr const char* statusFileName = "status.json";
inline constexpr const char* jobLogFileName = "job.log";
inline constexpr const char* stageFolderName = "stage";

/** The TEMP and TMP of the installers and uninstallers, made with the stage folder's descriptor:
    what an installer unpacks there and then runs, no user can have put there or change. */
inline constexpr const char* tempFolderName = "temp";

/** "OrlvaneAudioManager-" followed by exactly 32 characters of "0123456789abcdef". */
bool isWorkFolderName (const juce::String& name);

/** "Temp" under the parent of the given Windows system folder, joined with the work-folder name;
    empty when the name is not a work-folder name or the system folder has no parent. */
juce::String workDirectoryFor (const juce::String& name, const juce::String& systemFolder);

/** The same below this computer's system folder (normally C:\Windows\Temp\<name>); juce::File()
    when there is none. */
juce::File workDirectoryFor (const juce::String& name);

/** "install-" + product code + "-" + item index + ".log": an installer's own log in the work folder. */
juce::String installerLogName (const juce::String& productCode, int index);

/** "setup-" + item index + ".exe": the copy of an installer in the stage folder. */
juce::String stageCopyName (int index);
} // namespace dorva
