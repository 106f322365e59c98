#include "Manifest.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orlvane::testrunner
{
std::wstring widen (const std::string& utf8)
{
    if (utf8.empty())
        return {};

    std::wstring text ((std::size_t)::MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), nullptr, 0), L'\0');
    ::MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), text.data(), (int) text.size());
    return text;
}

std::string narrow (const std::wstring& text)
{
    if (text.empty())
        return {};

    std::string utf8 ((std::size_t)::WideCharToMultiByte (CP_UTF8, 0, text.data(), (int) text.size(), nullptr, 0, nullptr, nullptr), '\0');
    ::WideCharToMultiByte (CP_UTF8, 0, text.data(), (int) text.size(), utf8.data(), (int) utf8.size(), nullptr, nullptr);
    return utf8;
}

namespace
{
    std::vector<std::wstring> split (const std::wstring& line, wchar_t separator)
    {
        std::vector<std::wstring> fields;
        std::wstringstream in (line);

        for (std::wstring field; std::getline (in, field, separator);)
            fields.push_back (field);

        return fields;
    }
} // namespace

// Lines of tab-separated fields:
//   drive  Z:
//   set    NAME  VALUE
//   file   relative\path
//   server NAME  STATE  ARGUMENT...
//   test   NAME  TIMEOUT  EXPECTED-EXIT|-  WORKING-FOLDER  FIXTURE,...  VAR=VALUE<US>...  PROGRAM  ARGUMENT...
std::wstring readManifest (const std::wstring& path, Manifest& manifest)
{
    std::ifstream in (std::filesystem::path (path), std::ios::binary);

    if (! in)
        return L"cannot read " + path;

    int lineNumber = 0;

    for (std::string raw; std::getline (in, raw);)
    {
        ++lineNumber;

        if (! raw.empty() && raw.back() == '\r')
            raw.pop_back();

        if (raw.empty() || raw[0] == '#')
            continue;

        const auto fields = split (widen (raw), L'\t');
        const auto bad = [&]
        { return path + L" line " + std::to_wstring (lineNumber) + L" is not understood"; };

        if (fields[0] == L"drive" && fields.size() == 2)
            manifest.drive = fields[1];
        else if (fields[0] == L"set" && fields.size() == 3)
            manifest.settings[fields[1]] = fields[2];
        else if (fields[0] == L"file" && fields.size() == 2)
            manifest.files.push_back (fields[1]);
        else if (fields[0] == L"server" && fields.size() >= 3)
            manifest.servers.push_back ({ fields[1], fields[2], { fields.begin() + 3, fields.end() } });
        else if (fields[0] == L"test" && fields.size() >= 8)
        {
            TestEntry test;
            test.name = fields[1];
            test.timeoutSeconds = std::max (1, _wtoi (fields[2].c_str()));
            test.exitCodeOnly = fields[3] != L"-";
            test.expectedExitCode = test.exitCodeOnly ? _wtoi (fields[3].c_str()) : 0;
            test.workingFolder = fields[4];

            if (! fields[5].empty())
                test.fixtures = split (fields[5], L',');

            if (! fields[6].empty())
                test.environment = split (fields[6], L'\x1f');

            test.program = fields[7];
            test.arguments.assign (fields.begin() + 8, fields.end());
            manifest.tests.push_back (std::move (test));
        }
        else
            return bad();
    }

    if (manifest.drive.size() != 2 || manifest.drive[1] != L':' || manifest.tests.empty())
        return path + L" names no tests";

    return {};
}
} // namespace orlvane::testrunner
