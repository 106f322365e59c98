#include "DevCaTrust.h"

#include "Manifest.h"
#include "Processes.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <vector>

namespace orlvane::testrunner
{
namespace
{
    void appendProperty (std::vector<unsigned char>& blob, DWORD id, const unsigned char* data, DWORD size)
    {
        for (const DWORD word : { id, (DWORD) 1, size })
            for (int shift = 0; shift < 32; shift += 8)
                blob.push_back ((unsigned char) (word >> shift));

        blob.insert (blob.end(), data, data + size);
    }

    /** Whether the chain engine of the current user trusts the certificate for localhost. */
    std::wstring checkServerChain (const std::string& pem)
    {
        DWORD size = 0;

        if (! ::CryptStringToBinaryA (pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
            return L"the server certificate cannot be read";

        std::vector<BYTE> der (size);
        ::CryptStringToBinaryA (pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr);
        const auto* certificate = ::CertCreateCertificateContext (X509_ASN_ENCODING, der.data(), size);

        if (certificate == nullptr)
            return L"the server certificate cannot be read";

        CERT_CHAIN_PARA parameters {};
        parameters.cbSize = sizeof (parameters);
        PCCERT_CHAIN_CONTEXT chain = nullptr;
        std::wstring error;

        if (! ::CertGetCertificateChain (nullptr, certificate, nullptr, nullptr, &parameters, 0, nullptr, &chain))
            error = L"no certificate chain for the server";
        else
        {
            wchar_t host[] = L"localhost";
            SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl {};
            ssl.cbSize = sizeof (ssl);
            ssl.dwAuthType = AUTHTYPE_SERVER;
            ssl.pwszServerName = host;
            CERT_CHAIN_POLICY_PARA policy {};
            policy.cbSize = sizeof (policy);
            policy.pvExtraPolicyPara = &ssl;
            CERT_CHAIN_POLICY_STATUS status {};
            status.cbSize = sizeof (status);

            if (! ::CertVerifyCertificateChainPolicy (CERT_CHAIN_POLICY_SSL, chain, &policy, &status) || status.dwError != 0)
                error = L"the server's certificate is not trusted for localhost (error 0x" + std::to_wstring (status.dwError) + L")";

            ::CertFreeCertificateChain (chain);
        }

        ::CertFreeCertificateContext (certificate);
        return error;
    }
} // namespace

DevCaTrust::~DevCaTrust()
{
    remove();
}

std::wstring DevCaTrust::trust (const std::wstring& caDerFile, const std::wstring& serverPemFile)
{
    const auto der = readText (caDerFile);
    const auto* ca = ::CertCreateCertificateContext (X509_ASN_ENCODING, (const BYTE*) der.data(), (DWORD) der.size());

    if (ca == nullptr)
        return L"cannot read the development CA " + caDerFile;

    BYTE hash[20] = {};
    DWORD hashSize = sizeof (hash);
    ::CertGetCertificateContextProperty (ca, CERT_SHA1_HASH_PROP_ID, hash, &hashSize);
    ::CertFreeCertificateContext (ca);

    wchar_t thumbprint[41] = {};

    for (int i = 0; i < 20; ++i)
        std::swprintf (thumbprint + i * 2, 3, L"%02X", hash[i]);

    keyPath = std::wstring (L"Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\") + thumbprint;
    HKEY key = nullptr;
    DWORD disposition = 0;

    if (::RegCreateKeyExW (HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return L"cannot write HKCU\\" + keyPath;

    added = disposition == REG_CREATED_NEW_KEY;

    if (added)
    {
        // the store's serialized form: the SHA-1 property, then the certificate itself
        std::vector<unsigned char> blob;
        appendProperty (blob, CERT_SHA1_HASH_PROP_ID, hash, 20);
        appendProperty (blob, 32, (const unsigned char*) der.data(), (DWORD) der.size()); // CERT_CERT_PROP_ID
        ::RegSetValueExW (key, L"Blob", 0, REG_BINARY, blob.data(), (DWORD) blob.size());
    }

    ::RegCloseKey (key);
    return checkServerChain (readText (serverPemFile));
}

void DevCaTrust::remove()
{
    if (added)
        ::RegDeleteKeyW (HKEY_CURRENT_USER, keyPath.c_str());

    added = false;
}
} // namespace orlvane::testrunner
