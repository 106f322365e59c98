#pragma once

#include <string>

namespace orlvane::testrunner
{
/** The test programs name the build's files by the paths they had in the build, on a drive of
    their own (Wine's Z:, the build machine's root). The bundle holds those files in its tree
    folder at the same paths, and the drive is mapped to that folder for the run (as subst does,
    for this logon session only), and unmapped after. */
class DriveMapping
{
public:
    ~DriveMapping();

    /** Maps the drive (e.g. Z:) to the folder, or finds it mapped there already (a Wine prefix
        whose drive links to it); an empty error text on success. */
    std::wstring map (const std::wstring& drive, const std::wstring& folder);

    void remove();

private:
    std::wstring drive, folder;
    bool mapped = false;
};
} // namespace orlvane::testrunner
