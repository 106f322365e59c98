#include "platform/DataProtection.h"

#include <windows.h>
#include <dpapi.h>

namespace dorva::platform
{
namespace
{
    DATA_BLOB blobOf (const juce::MemoryBlock& block)
    {
        DATA_BLOB blob {};
        blob.cbData = (DWORD) block.getSize();
        blob.pbData = static_cast<BYTE*> (const_cast<void*> (block.getData()));
        return blob;
    }

    bool fitsInDword (const juce::MemoryBlock& block)
    {
        return block.getSize() <= 0xffffffffu;
    }
} // namespace

std::optional<juce::MemoryBlock> protectForUser (const juce::MemoryBlock& plain,
                                                 const juce::String& description,
                                                 const juce::MemoryBlock& entropy)
{
    if (! fitsInDword (plain) || ! fitsInDword (entropy))
        return std::nullopt;

    auto in = blobOf (plain);
    auto extra = blobOf (entropy);
    DATA_BLOB out {};

    if (! CryptProtectData (&in, description.toWideCharPointer(), entropy.isEmpty() ? nullptr : &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;

    juce::MemoryBlock result (out.pbData, out.cbData);
    LocalFree (out.pbData);
    return result;
}

std::optional<juce::MemoryBlock> unprotectForUser (const juce::MemoryBlock& blob,
                                                   const juce::MemoryBlock& entropy)
{
    if (blob.isEmpty() || ! fitsInDword (blob) || ! fitsInDword (entropy))
        return std::nullopt;

    auto in = blobOf (blob);
    auto extra = blobOf (entropy);
    DATA_BLOB out {};

    if (! CryptUnprotectData (&in, nullptr, entropy.isEmpty() ? nullptr : &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;

    juce::MemoryBlock result (out.pbData, out.cbData);
    SecureZeroMemory (out.pbData, out.cbData);
    LocalFree (out.pbData);
    return result;
}
} // namespace dorva::platform
