#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/** What the sample installers, their uninstallers and the program's own installer share: the
    command line, the log, folders, files, the registry and a little JSON. Plain Win32, no
    runtime beyond the C++ library, so that every sample program is a small static executable.
*/
namespace orlvane::sample
{
/** Exit codes, apart from a product's own test code. */
enum ExitCode : int
{
    exitSuccess = 0,
    exitBadArguments = 2,
    exitFailed = 4,
    exitCancelled = 5,
    exitAlreadyRunning = 1618 // the code Windows Installer uses for "another installation is in progress"
};

//==============================================================================
std::wstring widen (const std::string& utf8);
std::string narrow (const std::wstring& text);
std::wstring lowerCase (std::wstring text);
bool equalsIgnoringCase (const std::wstring& a, const std::wstring& b);
bool startsWithIgnoringCase (const std::wstring& text, const std::wstring& start);

//==============================================================================
/** The switches of the vendor's installer family. Names are matched without case; a value
    follows "=" and may be quoted as a whole or from after the "=". */
struct Switches
{
    bool verySilent = false;
    bool silent = false;
    bool suppressMessageBoxes = false;
    bool noRestart = false;
    bool closeApplications = false;
    bool noCloseApplications = false;
    bool restartApplications = false;
    bool noRestartApplications = false;
    bool fromManager = false;
    bool worker = false; // an uninstaller's own background phase

    std::optional<std::wstring> log; // present with "/LOG"; empty without a path
    std::wstring orlvaneDir, vst3Dir, dir;

    /** The first argument that is not understood, or a folder that is not an absolute path;
        empty when the command line is fine. */
    std::wstring error;

    bool anySilent() const { return verySilent || silent; }
    bool showMessages() const { return ! anySilent() && ! suppressMessageBoxes; }
};

/** Parses the process's own command line (the program name is skipped). */
Switches parseCommandLine();
Switches parseArguments (const std::vector<std::wstring>& arguments);

//==============================================================================
/** Appends UTF-8 lines with CR LF ends, each after the local time, to the file named by /LOG.
    Without a file it only keeps quiet. Shared for appending, so that an uninstaller's two
    phases can write one log. */
class Log
{
public:
    Log() = default;
    ~Log();
    Log (const Log&) = delete;
    Log& operator= (const Log&) = delete;

    void open (const std::wstring& path);
    void line (const std::wstring& text);
    void close();

private:
    HANDLE file = INVALID_HANDLE_VALUE;
};

/** Writes the TEMP, TMP and PATH this process got, each as "Environment NAME=value" (or
    "Environment NAME is not set"), and the names of all its variables as "Environment names:"
    followed by them, each after a blank: what its caller gave it, for tests to read back. */
void logEnvironment (Log& log);

//==============================================================================
std::wstring ownExecutablePath();
std::wstring fileNameOf (const std::wstring& path);
std::wstring parentOf (const std::wstring& path);
std::wstring join (const std::wstring& folder, const std::wstring& name);

/** The full, normalised form of an absolute path (no trailing separator); empty for a relative
    or otherwise unusable text. */
std::wstring absoluteFolder (const std::wstring& text);

std::wstring knownFolder (const GUID& id);
std::wstring programFilesFolder();
std::wstring tempFolder();
std::wstring systemFolder();

/** The vendor's data folder when none is given: the system drive's "Orlvane Audio". */
std::wstring defaultVendorFolder();
/** The system's standard VST3 folder: Program Files, "Common Files", "VST3". */
std::wstring defaultVst3Folder();

bool fileExists (const std::wstring& path);
bool folderExists (const std::wstring& path);

/** Creates a folder and its missing parents; the folders this call created are appended to
    created, outermost first. */
bool createFolders (const std::wstring& path, std::vector<std::wstring>& created);

/** Writes the bytes to a temporary file beside the target and moves it over the target. */
bool writeFileReplacing (const std::wstring& path, const std::string& bytes);
bool copyFileReplacing (const std::wstring& source, const std::wstring& target);
std::optional<std::string> readWholeFile (const std::wstring& path, std::size_t limit);

/** True when the file is gone afterwards (also when it never existed). */
bool deleteFileIfPresent (const std::wstring& path);
/** Removes the folder when it exists and is empty; true when it is gone afterwards. */
bool removeFolderIfEmpty (const std::wstring& path);

//==============================================================================
/** Registry access in the 64-bit view. */
bool writeRegistryString (HKEY root, const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& value);
std::optional<std::wstring> readRegistryString (HKEY root, const std::wstring& keyPath, const std::wstring& valueName);
/** Deletes a key that has no subkeys; true when it is gone afterwards. */
bool deleteRegistryKey (HKEY root, const std::wstring& keyPath);
/** Deletes a key only when it has neither subkeys nor values. */
void deleteRegistryKeyIfEmpty (HKEY root, const std::wstring& keyPath);

//==============================================================================
std::wstring jsonString (const std::wstring& text);
/** The current UTC time as "YYYY-MM-DDThh:mm:ssZ". */
std::wstring utcTimestamp();
std::wstring decimal (std::int64_t value);

/** A message box unless the switches ask for silence. */
void tellUser (const Switches& switches, const std::wstring& title, const std::wstring& text, bool isError);
bool askUser (const Switches& switches, const std::wstring& title, const std::wstring& question);

/** A named mutex held until the process ends; false when another process holds it already. */
bool claimSingleInstance (const std::wstring& name);

/** Queues a file or an empty folder for deletion at the next start of Windows (needs
    administrator rights; failures are ignored by callers). */
bool deleteAtReboot (const std::wstring& path);
} // namespace orlvane::sample
