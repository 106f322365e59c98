#pragma once

#include <map>
#include <string>
#include <vector>

namespace orlvane::testrunner
{
/** A reference server the tests need, started as ctest's fixture starts it. */
struct ServerFixture
{
    std::wstring name, state;
    std::vector<std::wstring> arguments;
};

/** One ctest test: a Windows program, its arguments and the environment ctest gives it. */
struct TestEntry
{
    std::wstring name, program, workingFolder;
    std::vector<std::wstring> arguments, environment, fixtures;
    int timeoutSeconds = 300;
    int expectedExitCode = 0; // an exit-code test passes with this code (ctest: expect-exit.sh)
    bool exitCodeOnly = false;
};

/** The bundle's list (tests.txt): its files, servers and tests, in the order ctest runs them. */
struct Manifest
{
    std::vector<std::wstring> files; // relative to the tree, with backslashes
    std::vector<ServerFixture> servers;
    std::vector<TestEntry> tests;
    std::wstring drive; // the drive the tests name the build's files on (Z:)
    std::map<std::wstring, std::wstring> settings; // server-program, ca-der, server-pem: paths on it
};

/** Reads the list; an empty error text on success. */
std::wstring readManifest (const std::wstring& path, Manifest& manifest);

std::wstring widen (const std::string& utf8);
std::string narrow (const std::wstring& text);
} // namespace orlvane::testrunner
