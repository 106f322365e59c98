#include "DriveMapping.h"

#include "Processes.h"

#include <windows.h>

namespace orlvane::testrunner
{
namespace
{
    const wchar_t* const markerName = L"\\orlvane-test-bundle.id";
}

DriveMapping::~DriveMapping()
{
    remove();
}

std::wstring DriveMapping::map (const std::wstring& driveName, const std::wstring& treeFolder)
{
    const auto marker = readText (treeFolder + markerName);

    if (marker.empty())
        return L"the bundle's tree has no " + std::wstring (markerName + 1);

    const auto reachesTree = [&]
    { return readText (driveName + markerName) == marker; };

    wchar_t target[1024] = {};

    if (::QueryDosDeviceW (driveName.c_str(), target, 1024) != 0)
    {
        if (reachesTree())
            return {};

        return L"the drive " + driveName + L" is in use (" + target + L"), and the bundle's tests need it for their files: free it (subst "
               + driveName + L" /d, or another drive letter for what is on it) and run again";
    }

    if (! ::DefineDosDeviceW (0, driveName.c_str(), treeFolder.c_str()))
        return L"cannot map " + driveName + L" to " + treeFolder + L" (error " + std::to_wstring (::GetLastError()) + L")";

    drive = driveName;
    folder = treeFolder;
    mapped = true;

    if (! reachesTree())
    {
        remove();
        return L"the drive " + driveName + L" mapped to " + treeFolder
               + L" does not show its files (under Wine: link the prefix's dosdevices/" + driveName + L" to that folder instead)";
    }

    return {};
}

void DriveMapping::remove()
{
    if (mapped)
        ::DefineDosDeviceW (DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, drive.c_str(), folder.c_str());

    mapped = false;
}
} // namespace orlvane::testrunner
