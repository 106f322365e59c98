#include "platform/KnownFolders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace dorva::platform
{
juce::String knownFolderPath (KnownFolder folder)
{
    const KNOWNFOLDERID* id = nullptr;

    switch (folder)
    {
        case KnownFolder::roamingAppData:
            id = &FOLDERID_RoamingAppData;
            break;
        case KnownFolder::localAppData:
            id = &FOLDERID_LocalAppData;
            break;
        case KnownFolder::programData:
            id = &FOLDERID_ProgramData;
            break;
        case KnownFolder::programFiles:
            id = &FOLDERID_ProgramFiles;
            break;
        case KnownFolder::programFilesX86:
            id = &FOLDERID_ProgramFilesX86;
            break;
        case KnownFolder::system:
            id = &FOLDERID_System;
            break;
        case KnownFolder::windows:
            id = &FOLDERID_Windows;
            break;
        case KnownFolder::userProfiles:
            id = &FOLDERID_UserProfiles;
            break;
        case KnownFolder::publicProfile:
            id = &FOLDERID_Public;
            break;
    }

    PWSTR path = nullptr;
    juce::String result;

    if (id != nullptr && SUCCEEDED (SHGetKnownFolderPath (*id, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr)
        result = juce::String (path);

    CoTaskMemFree (path);
    return result.trimCharactersAtEnd ("\\/");
}
} // namespace dorva::platform
