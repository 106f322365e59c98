#pragma once

#include <string>

namespace orlvane::testrunner
{
/** The development CA trusted by the current user for the run: its certificate in the user's
    Root store (the registry key the store is kept in, which needs no confirmation), taken away
    again by the destructor unless it was there before. */
class DevCaTrust
{
public:
    ~DevCaTrust();

    /** Trusts the CA (DER file) and checks that the server's certificate (PEM file) now has a
        trusted chain for localhost; an empty error text on success. */
    std::wstring trust (const std::wstring& caDerFile, const std::wstring& serverPemFile);

    void remove();

private:
    std::wstring keyPath;
    bool added = false;
};
} // namespace orlvane::testrunner
