#include "platform/Registry.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace dorva::platform
{
namespace
{
    HKEY rootOf (RegistryHive hive)
    {
        switch (hive)
        {
            case RegistryHive::currentUser:
                return HKEY_CURRENT_USER;
            case RegistryHive::localMachine:
                return HKEY_LOCAL_MACHINE;
            case RegistryHive::classesRoot:
                return HKEY_CLASSES_ROOT;
        }

        return HKEY_CURRENT_USER;
    }

    // nullptr names the default value, which RegSetValueEx and friends also take as L""
    const wchar_t* valueNameOf (const juce::String& name)
    {
        return name.isEmpty() ? nullptr : name.toWideCharPointer();
    }

    struct OpenKey
    {
        OpenKey (RegistryHive hive, const juce::String& path, REGSAM access)
            : status (RegOpenKeyExW (rootOf (hive), path.toWideCharPointer(), 0, access | KEY_WOW64_64KEY, &key))
        {
        }

        ~OpenKey()
        {
            if (status == ERROR_SUCCESS)
                RegCloseKey (key);
        }

        OpenKey (const OpenKey&) = delete;
        OpenKey& operator= (const OpenKey&) = delete;

        HKEY key = nullptr;
        LSTATUS status;
    };
} // namespace

namespace
{
    constexpr size_t firstReadBytes = 4096;

    std::optional<juce::String> readString (RegistryHive hive,
                                            const juce::String& keyPath,
                                            const juce::String& valueName,
                                            size_t bufferBytes)
    {
        OpenKey k (hive, keyPath, KEY_QUERY_VALUE);

        if (k.status != ERROR_SUCCESS)
            return std::nullopt;

        // Most values are short: they are read into a small buffer, and only one that does not
        // fit is read again into a buffer of the size it needs (a scan reads a couple of
        // thousand receipts, each of which may be up to bufferBytes long).
        auto capacity = std::min (bufferBytes, firstReadBytes);
        std::vector<wchar_t> buffer;

        for (int attempt = 0; attempt < 2; ++attempt)
        {
            buffer.assign (capacity / sizeof (wchar_t) + 1, 0);
            auto size = (DWORD) capacity;
            const auto status = RegGetValueW (k.key, nullptr, valueNameOf (valueName), RRF_RT_REG_SZ, nullptr, buffer.data(), &size);

            if (status == ERROR_SUCCESS)
            {
                const auto chars = std::min ((size_t) size / sizeof (wchar_t), buffer.size() - 1);
                return juce::String (buffer.data(), wcsnlen (buffer.data(), chars));
            }

            if (status != ERROR_MORE_DATA || (size_t) size <= capacity || (size_t) size > bufferBytes)
                return std::nullopt;

            // once more with the size the value needs; one that has grown again meanwhile is
            // not read
            capacity = (size_t) size;
        }

        return std::nullopt;
    }
} // namespace

std::optional<juce::String> readRegistryString (RegistryHive hive,
                                                const juce::String& keyPath,
                                                const juce::String& valueName,
                                                size_t bufferBytes)
{
    if (bufferBytes < sizeof (wchar_t) || bufferBytes > 0x7fffffff)
        return std::nullopt;

    // The classes root is the user's classes over the machine's. Windows merges the two itself;
    // Wine's HKEY_CLASSES_ROOT shows the machine's alone, so the merge is done here.
    if (hive == RegistryHive::classesRoot)
    {
        if (auto value = readString (RegistryHive::currentUser, "Software\\Classes\\" + keyPath, valueName, bufferBytes))
            return value;

        return readString (RegistryHive::localMachine, "Software\\Classes\\" + keyPath, valueName, bufferBytes);
    }

    return readString (hive, keyPath, valueName, bufferBytes);
}

bool writeRegistryString (RegistryHive hive,
                          const juce::String& keyPath,
                          const juce::String& valueName,
                          const juce::String& value)
{
    HKEY key = nullptr;

    if (RegCreateKeyExW (rootOf (hive), keyPath.toWideCharPointer(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;

    const auto* text = value.toWideCharPointer();
    const auto bytes = (DWORD) ((std::wcslen (text) + 1) * sizeof (wchar_t));
    const auto status = RegSetValueExW (key, valueNameOf (valueName), 0, REG_SZ, reinterpret_cast<const BYTE*> (text), bytes);
    RegCloseKey (key);
    return status == ERROR_SUCCESS;
}

bool deleteRegistryValue (RegistryHive hive, const juce::String& keyPath, const juce::String& valueName)
{
    OpenKey k (hive, keyPath, KEY_SET_VALUE);

    if (k.status == ERROR_FILE_NOT_FOUND)
        return true;

    if (k.status != ERROR_SUCCESS)
        return false;

    const auto status = RegDeleteValueW (k.key, valueNameOf (valueName));
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool deleteRegistryKey (RegistryHive hive, const juce::String& keyPath)
{
    // an empty path would name the hive itself
    if (keyPath.trimCharactersAtStart ("\\").isEmpty())
        return false;

    {
        OpenKey k (hive, keyPath, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE);

        if (k.status == ERROR_FILE_NOT_FOUND)
            return true;

        if (k.status != ERROR_SUCCESS || RegDeleteTreeW (k.key, nullptr) != ERROR_SUCCESS)
            return false;
    }

    const auto status = RegDeleteKeyExW (rootOf (hive), keyPath.toWideCharPointer(), KEY_WOW64_64KEY, 0);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool registryKeyExists (RegistryHive hive, const juce::String& keyPath)
{
    if (hive == RegistryHive::classesRoot)
        return registryKeyExists (RegistryHive::currentUser, "Software\\Classes\\" + keyPath)
               || registryKeyExists (RegistryHive::localMachine, "Software\\Classes\\" + keyPath);

    return OpenKey (hive, keyPath, KEY_QUERY_VALUE).status == ERROR_SUCCESS;
}

juce::StringArray registrySubkeyNames (RegistryHive hive,
                                       const juce::String& keyPath,
                                       int maxIndexes,
                                       int nameBufferChars)
{
    juce::StringArray names;
    OpenKey k (hive, keyPath, KEY_ENUMERATE_SUB_KEYS);

    if (k.status != ERROR_SUCCESS || nameBufferChars < 1)
        return names;

    std::vector<wchar_t> name ((size_t) nameBufferChars, 0);

    for (DWORD index = 0; (int) index < maxIndexes; ++index)
    {
        auto length = (DWORD) nameBufferChars;
        const auto status = RegEnumKeyExW (k.key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);

        if (status == ERROR_NO_MORE_ITEMS)
            break;

        if (status == ERROR_SUCCESS)
            names.add (juce::String (name.data(), std::min ((size_t) length, name.size())));
    }

    return names;
}
} // namespace dorva::platform
