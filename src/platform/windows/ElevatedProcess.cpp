#include "platform/ElevatedProcess.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

namespace dorva::platform
{
static_assert (ElevatedProcess::cancelledError == ERROR_CANCELLED);

ElevatedProcess::~ElevatedProcess()
{
    if (handle != nullptr)
        CloseHandle (handle);
}

bool ElevatedProcess::start (const juce::String& program, const juce::String& parameters)
{
    if (handle != nullptr)
        return false;

    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof (info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = program.toWideCharPointer();
    info.lpParameters = parameters.toWideCharPointer();
    info.nShow = SW_HIDE;

    // the shell may hand the verb to COM components; this runs on a worker thread of its own
    const auto com = CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const auto started = ShellExecuteExW (&info);
    const auto lastError = GetLastError();

    if (SUCCEEDED (com))
        CoUninitialize();

    if (! started)
    {
        error = lastError;
        return false;
    }

    error = 0;
    handle = info.hProcess;
    return handle != nullptr;
}

ElevatedProcess::Wait ElevatedProcess::waitFor (int milliseconds)
{
    if (handle == nullptr)
        return Wait::failed;

    switch (WaitForSingleObject (handle, (DWORD) juce::jmax (0, milliseconds)))
    {
        case WAIT_OBJECT_0:
            return Wait::ended;
        case WAIT_TIMEOUT:
            return Wait::timedOut;
        default:
            return Wait::failed;
    }
}
} // namespace dorva::platform
