// One program in three roles, chosen by the file's own name: the product's installer (any name),
// its uninstaller (a copy named "unins000.exe") and, for applications, the application itself
// (a copy named "<Product Name>.exe").

#include "SampleProduct.h"
#include "SetupSupport.h"

#include <knownfolders.h>

#include <algorithm>

namespace orlvane::sample
{
namespace
{
    const std::wstring code = widen (sampleProduct.code);
    const std::wstring name = widen (sampleProduct.name);
    const std::wstring version = widen (sampleProduct.version);
    const std::wstring receiptKey = L"Software\\Orlvane Audio\\Installed\\" + code;
    const std::wstring title = name + L" " + version;

    /** Where this product's pieces go. */
    struct Layout
    {
        std::wstring appFolder, uninstaller, uninstallData, application, plugin, preset, manifest;
    };

    Layout layoutFor (const std::wstring& vendorFolder, const std::wstring& vst3Folder)
    {
        Layout l;
        l.appFolder = join (join (programFilesFolder(), L"Orlvane Audio"), name);
        l.uninstaller = join (l.appFolder, L"unins000.exe");
        l.uninstallData = join (l.appFolder, L"unins000.dat");

        if (sampleProduct.kind == ProductKind::app)
            l.application = join (l.appFolder, name + L".exe");
        else
            l.plugin = join (vst3Folder, name + L".vst3");

        l.preset = join (join (join (vendorFolder, name), L"Presets"), L"Factory.preset");
        l.manifest = join (join (join (knownFolder (FOLDERID_ProgramData), L"Orlvane Audio"), L"Installed"), code + L".json");
        return l;
    }

    //==============================================================================
    /** What the uninstaller removes, kept beside it as UTF-8 "key=value" lines. Files go
        first, then the receipts, then the folders the installers created (innermost first, each
        only when empty). An update adds to the list of the version before it. */
    struct UninstallData
    {
        std::wstring product;
        std::vector<std::wstring> files, receipts, manifests, folders;
    };

    const char* const uninstallDataHeader = "Orlvane Audio sample uninstall data 1";

    void addOnce (std::vector<std::wstring>& list, const std::wstring& item)
    {
        if (std::none_of (list.begin(), list.end(), [&] (const auto& existing)
                          { return equalsIgnoringCase (existing, item); }))
            list.push_back (item);
    }

    std::optional<UninstallData> readUninstallData (const std::wstring& path)
    {
        const auto bytes = readWholeFile (path, 1 << 20);

        if (! bytes)
            return std::nullopt;

        const auto text = widen (*bytes);
        UninstallData data;
        bool headerSeen = false;
        size_t start = 0;

        while (start < text.size())
        {
            auto end = text.find (L'\n', start);

            if (end == std::wstring::npos)
                end = text.size();

            auto line = text.substr (start, end - start);
            start = end + 1;

            if (! line.empty() && line.back() == L'\r')
                line.pop_back();

            if (! headerSeen)
            {
                if (line != widen (uninstallDataHeader))
                    return std::nullopt;

                headerSeen = true;
                continue;
            }

            const auto equals = line.find (L'=');

            if (equals == std::wstring::npos)
                continue;

            const auto key = line.substr (0, equals);
            const auto value = line.substr (equals + 1);

            if (key == L"product")
                data.product = value;
            else if (key == L"file")
                addOnce (data.files, value);
            else if (key == L"receipt")
                addOnce (data.receipts, value);
            else if (key == L"manifest")
                addOnce (data.manifests, value);
            else if (key == L"folder")
                addOnce (data.folders, value);
        }

        if (! headerSeen || data.product.empty())
            return std::nullopt;

        return data;
    }

    bool writeUninstallData (const std::wstring& path, const UninstallData& data)
    {
        std::wstring text = widen (uninstallDataHeader) + L"\r\nproduct=" + data.product + L"\r\n";

        const std::pair<const wchar_t*, const std::vector<std::wstring>*> lists[] = {
            { L"file", &data.files }, { L"receipt", &data.receipts }, { L"manifest", &data.manifests }, { L"folder", &data.folders }
        };

        for (const auto& [key, list] : lists)
            for (const auto& item : *list)
                text += std::wstring (key) + L"=" + item + L"\r\n";

        return writeFileReplacing (path, narrow (text));
    }

    HKEY hiveFor (const std::wstring& receipt)
    {
        return receipt == L"HKCU" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    }

    //==============================================================================
    std::wstring receiptJson (const Layout& layout)
    {
        const bool app = sampleProduct.kind == ProductKind::app;
        const auto component = std::wstring (app ? L"app" : L"vst3");
        const auto componentPath = app ? layout.application : layout.plugin;

        return L"{\"product\":" + jsonString (code)
               + L",\"name\":" + jsonString (name)
               + L",\"version\":" + jsonString (version)
               + L",\"installed_at\":" + jsonString (utcTimestamp())
               + L",\"uninstall\":" + jsonString (layout.uninstaller)
               + L",\"components\":{" + jsonString (component) + L":" + jsonString (componentPath) + L"}}";
    }

    std::string payloadText (const wchar_t* what)
    {
        return narrow (L"Orlvane Audio sample " + std::wstring (what) + L"\r\nproduct: " + code + L"\r\nname: " + name + L"\r\nversion: " + version + L"\r\n");
    }

    std::wstring defaultLogPath (const wchar_t* what)
    {
        return join (tempFolder(), code + L"-" + what + L".log");
    }

    int refuseArguments (const Switches& switches, Log& log)
    {
        log.line (L"Refused: " + switches.error);
        tellUser (switches, title, L"The setup cannot start: " + switches.error, true);
        return exitBadArguments;
    }

    //==============================================================================
    /** Everything an install writes, so that a failed one can be taken back. */
    struct Installation
    {
        std::vector<std::wstring> createdFolders, createdFiles;
        bool receiptCreated = false;
    };

    bool writeFile (Installation& run, const std::wstring& path, const std::string& bytes, const std::wstring* copyFrom, Log& log)
    {
        const bool existed = fileExists (path);
        const bool ok = copyFrom != nullptr ? copyFileReplacing (*copyFrom, path) : writeFileReplacing (path, bytes);

        if (! ok)
        {
            log.line (L"Could not write " + path + L" (error " + decimal (GetLastError()) + L")");
            return false;
        }

        if (! existed)
            run.createdFiles.push_back (path);

        log.line (L"Wrote " + path);
        return true;
    }

    bool makeFolder (Installation& run, const std::wstring& path, Log& log)
    {
        if (createFolders (path, run.createdFolders))
            return true;

        log.line (L"Could not create the folder " + path + L" (error " + decimal (GetLastError()) + L")");
        return false;
    }

    bool writeReceipt (Installation& run, const Layout& layout, Log& log)
    {
        const auto json = receiptJson (layout);

        if (sampleProduct.receipt == ReceiptKind::manifest)
        {
            if (! makeFolder (run, parentOf (layout.manifest), log))
                return false;

            return writeFile (run, layout.manifest, narrow (json), nullptr, log);
        }

        const auto hive = sampleProduct.receipt == ReceiptKind::user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        const auto hiveName = std::wstring (hive == HKEY_CURRENT_USER ? L"HKCU" : L"HKLM");
        const bool existed = readRegistryString (hive, receiptKey, L"receipt").has_value();

        if (! writeRegistryString (hive, receiptKey, L"receipt", json))
        {
            log.line (L"Could not write the receipt " + hiveName + L"\\" + receiptKey);
            return false;
        }

        run.receiptCreated = ! existed;
        log.line (L"Wrote the receipt " + hiveName + L"\\" + receiptKey);
        return true;
    }

    void rollBack (const Installation& run, Log& log)
    {
        log.line (L"Taking back what this setup wrote");

        if (run.receiptCreated)
            deleteRegistryKey (sampleProduct.receipt == ReceiptKind::user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, receiptKey);

        for (auto f = run.createdFiles.rbegin(); f != run.createdFiles.rend(); ++f)
            deleteFileIfPresent (*f);

        for (auto f = run.createdFolders.rbegin(); f != run.createdFolders.rend(); ++f)
            removeFolderIfEmpty (*f);
    }

    int install (const Switches& switches, Log& log)
    {
        if (sampleProduct.singleInstance && ! claimSingleInstance (L"Global\\OrlvaneAudioSetup-" + code))
        {
            log.line (L"Another setup of " + name + L" is running");
            tellUser (switches, title, L"Another setup of " + name + L" is running.", true);
            return exitAlreadyRunning;
        }

        if (! askUser (switches, title, L"Install " + title + L"?"))
            return exitCancelled;

        const auto vendorFolder = switches.orlvaneDir.empty() ? defaultVendorFolder() : switches.orlvaneDir;
        const auto vst3Folder = switches.vst3Dir.empty() ? defaultVst3Folder() : switches.vst3Dir;
        const auto layout = layoutFor (vendorFolder, vst3Folder);
        const auto self = ownExecutablePath();

        log.line (L"Vendor folder: " + vendorFolder);

        if (sampleProduct.kind == ProductKind::plugin)
            log.line (L"VST3 folder: " + vst3Folder);

        auto data = readUninstallData (layout.uninstallData).value_or (UninstallData {});

        if (! data.product.empty() && data.product != code)
            data = UninstallData {};

        if (! data.product.empty())
            log.line (L"Updating the installation in " + layout.appFolder);

        data.product = code;
        Installation run;

        const bool written = [&]
        {
            if (! makeFolder (run, layout.appFolder, log) || ! makeFolder (run, parentOf (layout.preset), log))
                return false;

            if (sampleProduct.kind == ProductKind::plugin)
            {
                if (! makeFolder (run, vst3Folder, log) || ! writeFile (run, layout.plugin, payloadText (L"VST3 plug-in"), nullptr, log))
                    return false;
            }
            else if (! writeFile (run, layout.application, {}, &self, log))
            {
                return false;
            }

            if (! writeFile (run, layout.preset, payloadText (L"preset"), nullptr, log)
                || ! writeFile (run, layout.uninstaller, {}, &self, log))
                return false;

            if (sampleProduct.installDelayMs > 0)
            {
                log.line (L"Taking " + decimal (sampleProduct.installDelayMs) + L" ms");
                Sleep ((DWORD) sampleProduct.installDelayMs);
            }

            for (const auto& file : { layout.plugin, layout.application, layout.preset })
                if (! file.empty())
                    addOnce (data.files, file);

            if (sampleProduct.receipt == ReceiptKind::manifest)
                addOnce (data.manifests, layout.manifest);
            else
                addOnce (data.receipts, sampleProduct.receipt == ReceiptKind::user ? L"HKCU" : L"HKLM");

            // written before the receipt, so that every receipt has its uninstaller's list, and
            // again after it with the folders the manifest needed
            const bool dataExisted = fileExists (layout.uninstallData);
            const auto saveData = [&]
            {
                for (const auto& folder : run.createdFolders)
                    addOnce (data.folders, folder);

                if (writeUninstallData (layout.uninstallData, data))
                    return true;

                log.line (L"Could not write " + layout.uninstallData);
                return false;
            };

            if (! saveData())
                return false;

            if (! dataExisted)
                run.createdFiles.push_back (layout.uninstallData);

            return writeReceipt (run, layout, log) && saveData();
        }();

        if (! written)
        {
            rollBack (run, log);
            tellUser (switches, title, name + L" could not be installed. See the setup log for details.", true);
            return exitFailed;
        }

        log.line (L"Installed " + title);
        tellUser (switches, title, title + L" is installed.", false);
        return sampleProduct.exitCode;
    }

    //==============================================================================
    /** The uninstaller's own file cannot be deleted while it runs, but it can be moved: it goes
        to the Temp folder and is queued for deletion at the next start of Windows, so that its
        folder can go at once. */
    bool moveSelfAway (const std::wstring& self, Log& log)
    {
        const auto target = join (tempFolder(), L"unins-" + code + L"-" + decimal (GetCurrentProcessId()) + L"-" + decimal ((std::int64_t) GetTickCount64()) + L".tmp");

        if (MoveFileExW (self.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        {
            deleteAtReboot (target);
            log.line (L"Moved the uninstaller to " + target);
            return true;
        }

        log.line (L"The uninstaller stays until Windows restarts (error " + decimal (GetLastError()) + L")");
        deleteAtReboot (self);
        return false;
    }

    int removeProduct (const std::wstring& self, const std::wstring& dataPath, UninstallData data, Log& log)
    {
        std::vector<std::wstring> remaining;

        for (const auto& file : data.files)
        {
            if (deleteFileIfPresent (file))
            {
                log.line (L"Removed " + file);
            }
            else
            {
                log.line (L"Could not remove " + file + L" (error " + decimal (GetLastError()) + L")");
                remaining.push_back (file);
            }
        }

        if (! remaining.empty())
        {
            // the product stays installed as far as anyone can tell, with what is left to remove
            data.files = remaining;
            writeUninstallData (dataPath, data);
            return exitFailed;
        }

        bool receiptsGone = true;

        for (const auto& receipt : data.receipts)
        {
            const auto hive = hiveFor (receipt);

            if (deleteRegistryKey (hive, receiptKey))
            {
                log.line (L"Removed the receipt " + receipt + L"\\" + receiptKey);
                deleteRegistryKeyIfEmpty (hive, L"Software\\Orlvane Audio\\Installed");
                deleteRegistryKeyIfEmpty (hive, L"Software\\Orlvane Audio");
            }
            else
            {
                log.line (L"Could not remove the receipt " + receipt + L"\\" + receiptKey);
                receiptsGone = false;
            }
        }

        for (const auto& manifest : data.manifests)
        {
            if (deleteFileIfPresent (manifest))
                log.line (L"Removed " + manifest);
            else
                receiptsGone = false;
        }

        if (! receiptsGone)
        {
            data.files.clear();
            writeUninstallData (dataPath, data);
            return exitFailed;
        }

        deleteFileIfPresent (dataPath);
        const bool moved = moveSelfAway (self, log);
        const auto ownFolder = parentOf (self);

        for (auto folder = data.folders.rbegin(); folder != data.folders.rend(); ++folder)
        {
            if (removeFolderIfEmpty (*folder))
                log.line (L"Removed the folder " + *folder);
            else if (! moved && equalsIgnoringCase (*folder, ownFolder))
                deleteAtReboot (*folder);
            else
                log.line (L"Kept the folder " + *folder + L", which is not empty");
        }

        log.line (L"Uninstalled " + title);
        return exitSuccess;
    }

    bool startWorker (const std::wstring& self, const std::wstring& logPath, Log& log)
    {
        auto commandLine = L"\"" + self + L"\" /WORKER /VERYSILENT /SUPPRESSMSGBOXES";

        if (! logPath.empty())
            commandLine += L" \"/LOG=" + logPath + L"\"";

        STARTUPINFOW startup {};
        startup.cb = sizeof (startup);
        PROCESS_INFORMATION process {};
        const auto folder = systemFolder();

        if (! CreateProcessW (self.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, folder.c_str(), &startup, &process))
        {
            log.line (L"Could not start the background removal (error " + decimal (GetLastError()) + L")");
            return false;
        }

        log.line (L"The removal goes on in the background, process " + decimal (process.dwProcessId));
        CloseHandle (process.hThread);
        CloseHandle (process.hProcess);
        return true;
    }

    int uninstall (const Switches& switches, const std::wstring& logPath, Log& log)
    {
        const auto self = ownExecutablePath();
        const auto dataPath = join (parentOf (self), L"unins000.dat");

        // the runner starts uninstallers in their own folder, which has to go
        SetCurrentDirectoryW (systemFolder().c_str());

        const auto data = readUninstallData (dataPath);

        if (! data || data->product != code)
        {
            log.line (L"No uninstall data of " + code + L" in " + dataPath);
            tellUser (switches, title, L"The uninstall data of " + name + L" is missing.", true);
            return exitFailed;
        }

        if (! switches.worker)
        {
            if (! askUser (switches, title, L"Remove " + name + L" from this computer?"))
                return exitCancelled;

            if (sampleProduct.uninstallHangs || sampleProduct.uninstallDelayMs > 0)
                return startWorker (self, logPath, log) ? exitSuccess : exitFailed;
        }
        else if (sampleProduct.uninstallHangs)
        {
            log.line (L"The background removal waits without end");
            Sleep (INFINITE);
        }
        else if (sampleProduct.uninstallDelayMs > 0)
        {
            log.line (L"The background removal starts in " + decimal (sampleProduct.uninstallDelayMs) + L" ms");
            Sleep ((DWORD) sampleProduct.uninstallDelayMs);
        }

        const auto result = removeProduct (self, dataPath, *data, log);

        if (result == exitSuccess)
            tellUser (switches, title, name + L" was removed from this computer.", false);
        else
            tellUser (switches, title, name + L" could not be removed completely. See the log for details.", true);

        return result;
    }

    int runApplication()
    {
        MessageBoxW (nullptr, (title + L"\n\nA sample application by Orlvane Audio.").c_str(), name.c_str(), MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
        return exitSuccess;
    }
} // namespace
} // namespace orlvane::sample

int WINAPI wWinMain (HINSTANCE, HINSTANCE, PWSTR, int)
{
    using namespace orlvane::sample;

    const auto fileName = fileNameOf (ownExecutablePath());
    const bool isUninstaller = startsWithIgnoringCase (fileName, L"unins");

    if (! isUninstaller && sampleProduct.kind == ProductKind::app && equalsIgnoringCase (fileName, name + L".exe"))
        return runApplication();

    const auto switches = parseCommandLine();
    std::wstring logPath;

    if (switches.log)
        logPath = switches.log->empty() ? defaultLogPath (isUninstaller ? L"uninstall" : L"setup") : *switches.log;

    Log log;
    log.open (logPath);
    log.line (std::wstring (isUninstaller ? (switches.worker ? L"Background removal of " : L"Uninstaller of ") : L"Setup of ") + title + L" (" + code + L")");
    log.line (L"Command line: " + std::wstring (GetCommandLineW()));
    logEnvironment (log);

    if (! switches.error.empty())
        return refuseArguments (switches, log);

    const auto result = isUninstaller ? uninstall (switches, logPath, log) : install (switches, log);
    log.line (L"Exit code " + decimal (result));
    return result;
}
