#include "ReleaseSigning.h"

#include "Validators.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

#ifdef _WIN32
    #include <windows.h>
    #include <io.h>
    #include <process.h>
#else
    #include <unistd.h>
#endif

namespace orlvane::vendor
{
namespace
{
#ifdef _WIN32
    int createNewFile (const std::string& path, mode_t)
    {
        return ::_open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY | O_NOINHERIT, _S_IREAD | _S_IWRITE);
    }

    bool flushFile (int fd) { return ::_commit (fd) == 0; }

    // a move without MOVEFILE_REPLACE_EXISTING fails when the target exists, as link() does
    bool placeNewFile (const std::string& temp, const std::string& path)
    {
        if (::MoveFileExA (temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH))
            return true;

        errno = ::GetLastError() == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
        return false;
    }
#else
    int createNewFile (const std::string& path, mode_t mode)
    {
        return ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    }
    bool flushFile (int fd) { return ::fsync (fd) == 0; }
    bool placeNewFile (const std::string& temp, const std::string& path) { return ::link (temp.c_str(), path.c_str()) == 0; }
#endif

    std::string lowerCase (std::string text)
    {
        for (auto& c : text)
            if (c >= 'A' && c <= 'Z')
                c = (char) (c - 'A' + 'a');

        return text;
    }

    bool sodiumReady()
    {
        // sodium_init is safe to call from several threads and returns 1 once done
        static const bool ready = sodium_init() >= 0;
        return ready;
    }

    struct PkeyDeleter
    {
        void operator() (EVP_PKEY* p) const { EVP_PKEY_free (p); }
    };
    struct BioDeleter
    {
        void operator() (BIO* b) const { BIO_free (b); }
    };
    struct FileCloser
    {
        void operator() (std::FILE* f) const { std::fclose (f); }
    };
    using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
    using Bio = std::unique_ptr<BIO, BioDeleter>;

    KeyResult keyFromSeed (const std::uint8_t* seed, std::int32_t keyId)
    {
        KeyResult result;

        if (! sodiumReady())
        {
            result.error = "libsodium could not be initialised";
            return result;
        }

        SigningKey key;
        key.keyId = keyId;
        std::memcpy (key.seed.data(), seed, key.seed.size());

        if (crypto_sign_seed_keypair (key.publicKey.data(), key.secretKey.data(), key.seed.data()) != 0)
        {
            result.error = "the key pair could not be derived";
            return result;
        }

        result.key = key;
        return result;
    }

    /** Writes a new file readable by its owner only; never replaces an existing one. */
    std::string writeNewPrivateFile (const std::string& path, const std::string& content, mode_t mode)
    {
        const auto temp = path + ".tmp" + std::to_string ((long) getpid());
        const int fd = createNewFile (temp, mode);

        if (fd < 0)
            return "cannot create " + temp + ": " + std::strerror (errno);

        bool ok = true;
        std::size_t written = 0;

        while (ok && written < content.size())
        {
            const auto n = ::write (fd, content.data() + written, content.size() - written);

            if (n < 0 && errno == EINTR)
                continue;

            ok = n > 0;
            written += n > 0 ? (std::size_t) n : 0;
        }

        ok = flushFile (fd) && ok;
        ok = ::close (fd) == 0 && ok;

        if (! ok)
        {
            ::unlink (temp.c_str());
            return "cannot write " + temp;
        }

        // link fails when the target exists, so an existing key is never replaced
        if (! placeNewFile (temp, path))
        {
            const auto why = std::string (std::strerror (errno));
            ::unlink (temp.c_str());
            return "cannot create " + path + ": " + why;
        }

        ::unlink (temp.c_str());
        return {};
    }

    std::string pemOf (EVP_PKEY* pkey, bool privatePart)
    {
        Bio bio (BIO_new (BIO_s_mem()));

        if (bio == nullptr)
            return {};

        const int ok = privatePart ? PEM_write_bio_PrivateKey (bio.get(), pkey, nullptr, nullptr, 0, nullptr, nullptr)
                                   : PEM_write_bio_PUBKEY (bio.get(), pkey);

        if (ok != 1)
            return {};

        char* data = nullptr;
        const long size = BIO_get_mem_data (bio.get(), &data);
        return size > 0 ? std::string (data, (std::size_t) size) : std::string();
    }
} // namespace

SigningKey::~SigningKey()
{
    sodium_memzero (seed.data(), seed.size());
    sodium_memzero (secretKey.data(), secretKey.size());
}

std::string checkReleaseFields (const ReleaseFields& f)
{
    if (! isProductCode (f.productCode))
        return "the product code must be 1 to 64 characters of a-z, 0-9 and -";

    if (! isPlatformWord (f.platform))
        return "the platform must be a lower-case word such as windows";

    if (! isVersion (f.version))
        return "the version must be 1 to 32 characters of digits, letters, '.', '+' and '-'";

    if (! isLowerHex (lowerCase (f.sha256), 64))
        return "the SHA-256 must be 64 hexadecimal digits";

    if (f.size < 0)
        return "the size must be 0 or more";

    return {};
}

std::string releaseMessage (const ReleaseFields& f)
{
    return "orlvane-release\n1\n" + f.productCode + "\n" + f.platform + "\n" + f.version + "\n"
           + lowerCase (f.sha256) + "\n" + std::to_string (f.size);
}

KeyResult loadSigningKey (const std::string& pemPath, std::int32_t keyId)
{
    KeyResult result;

    if (keyId < 1)
    {
        result.error = "the key id must be 1 or more";
        return result;
    }

    std::unique_ptr<std::FILE, FileCloser> file (std::fopen (pemPath.c_str(), "rb"));

    if (file == nullptr)
    {
        result.error = "cannot read " + pemPath + ": " + std::strerror (errno);
        return result;
    }

    Pkey pkey (PEM_read_PrivateKey (file.get(), nullptr, nullptr, nullptr));

    if (pkey == nullptr || EVP_PKEY_id (pkey.get()) != EVP_PKEY_ED25519)
    {
        result.error = pemPath + " holds no Ed25519 private key in PEM form";
        return result;
    }

    std::array<std::uint8_t, 32> seed {};
    std::array<std::uint8_t, 32> publicKey {};
    auto seedSize = seed.size();
    auto publicSize = publicKey.size();

    if (EVP_PKEY_get_raw_private_key (pkey.get(), seed.data(), &seedSize) != 1 || seedSize != seed.size()
        || EVP_PKEY_get_raw_public_key (pkey.get(), publicKey.data(), &publicSize) != 1 || publicSize != publicKey.size())
    {
        result.error = "cannot read the key bytes of " + pemPath;
        return result;
    }

    result = keyFromSeed (seed.data(), keyId);
    sodium_memzero (seed.data(), seed.size());

    // both libraries must agree on the key pair, or the signatures would not verify
    if (result.key && result.key->publicKey != publicKey)
    {
        result.key.reset();
        result.error = "the public key of " + pemPath + " does not match its private key";
    }

    return result;
}

KeyResult generateSigningKey (std::int32_t keyId)
{
    if (keyId < 1)
        return { std::nullopt, "the key id must be 1 or more" };

    if (! sodiumReady())
        return { std::nullopt, "libsodium could not be initialised" };

    std::array<std::uint8_t, 32> seed {};
    randombytes_buf (seed.data(), seed.size());
    auto result = keyFromSeed (seed.data(), keyId);
    sodium_memzero (seed.data(), seed.size());
    return result;
}

std::string saveSigningKey (const SigningKey& key, const std::string& pemPath)
{
    Pkey pkey (EVP_PKEY_new_raw_private_key (EVP_PKEY_ED25519, nullptr, key.seed.data(), key.seed.size()));

    if (pkey == nullptr)
        return "OpenSSL cannot hold the key";

    auto pem = pemOf (pkey.get(), true);

    if (pem.empty())
        return "OpenSSL cannot write the key";

    auto error = writeNewPrivateFile (pemPath, pem, 0600);
    sodium_memzero (pem.data(), pem.size());
    return error;
}

std::string savePublicKey (const SigningKey& key, const std::string& pemPath)
{
    Pkey pkey (EVP_PKEY_new_raw_public_key (EVP_PKEY_ED25519, nullptr, key.publicKey.data(), key.publicKey.size()));

    if (pkey == nullptr)
        return "OpenSSL cannot hold the public key";

    const auto pem = pemOf (pkey.get(), false);

    if (pem.empty())
        return "OpenSSL cannot write the public key";

    return writeNewPrivateFile (pemPath, pem, 0644);
}

std::int32_t keyIdFromFileName (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    const auto name = slash == std::string::npos ? path : path.substr (slash + 1);
    const std::string prefix = "release-", suffix = ".pem";

    if (name.size() <= prefix.size() + suffix.size()
        || name.compare (0, prefix.size(), prefix) != 0
        || name.compare (name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;

    const auto digits = name.substr (prefix.size(), name.size() - prefix.size() - suffix.size());

    if (! isDigits (digits, 9) || digits[0] == '0')
        return 0;

    return (std::int32_t) std::stol (digits);
}

std::string toHex (const std::uint8_t* data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve (size * 2);

    for (std::size_t i = 0; i < size; ++i)
    {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }

    return text;
}

std::string toBase64Url (const std::uint8_t* data, std::size_t size)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;

    for (std::size_t i = 0; i < size; i += 3)
    {
        const std::uint32_t rest = (std::uint32_t) (size - i);
        std::uint32_t bits = (std::uint32_t) data[i] << 16;

        if (rest > 1)
            bits |= (std::uint32_t) data[i + 1] << 8;

        if (rest > 2)
            bits |= data[i + 2];

        text += alphabet[(bits >> 18) & 63];
        text += alphabet[(bits >> 12) & 63];

        if (rest > 1)
            text += alphabet[(bits >> 6) & 63];

        if (rest > 2)
            text += alphabet[bits & 63];
    }

    return text;
}

SignResult signRelease (const SigningKey& key, const ReleaseFields& fields)
{
    SignResult result;
    result.error = checkReleaseFields (fields);

    if (! result.error.empty())
        return result;

    if (! sodiumReady())
    {
        result.error = "libsodium could not be initialised";
        return result;
    }

    const auto message = releaseMessage (fields);
    std::array<std::uint8_t, crypto_sign_BYTES> signature {};

    if (crypto_sign_detached (signature.data(), nullptr, (const unsigned char*) message.data(), message.size(), key.secretKey.data()) != 0)
    {
        result.error = "signing failed";
        return result;
    }

    result.signature = toBase64Url (signature.data(), signature.size());
    return result;
}

bool verifyRelease (const std::array<std::uint8_t, 32>& publicKey,
                    const ReleaseFields& fields,
                    const std::string& signature)
{
    if (! checkReleaseFields (fields).empty() || ! sodiumReady())
        return false;

    std::array<std::uint8_t, crypto_sign_BYTES> bytes {};
    std::size_t size = 0;

    if (sodium_base642bin (bytes.data(), bytes.size(), signature.data(), signature.size(), nullptr, &size, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING)
            != 0
        || size != bytes.size())
        return false;

    const auto message = releaseMessage (fields);
    return crypto_sign_verify_detached (bytes.data(), (const unsigned char*) message.data(), message.size(), publicKey.data()) == 0;
}

FileDigest digestFile (const std::string& path)
{
    FileDigest digest;
    std::unique_ptr<std::FILE, FileCloser> file (std::fopen (path.c_str(), "rb"));

    if (file == nullptr)
    {
        digest.error = "cannot read " + path + ": " + std::strerror (errno);
        return digest;
    }

    std::unique_ptr<EVP_MD_CTX, void (*) (EVP_MD_CTX*)> context (EVP_MD_CTX_new(), EVP_MD_CTX_free);

    if (context == nullptr || EVP_DigestInit_ex (context.get(), EVP_sha256(), nullptr) != 1)
    {
        digest.error = "OpenSSL cannot hash";
        return digest;
    }

    std::int64_t total = 0;
    std::array<unsigned char, 1 << 16> buffer;

    for (;;)
    {
        const auto n = std::fread (buffer.data(), 1, buffer.size(), file.get());

        if (n > 0)
        {
            EVP_DigestUpdate (context.get(), buffer.data(), n);
            total += (std::int64_t) n;
        }

        if (n < buffer.size())
            break;
    }

    if (std::ferror (file.get()))
    {
        digest.error = "cannot read " + path;
        return digest;
    }

    std::array<unsigned char, EVP_MAX_MD_SIZE> hash {};
    unsigned int hashSize = 0;
    EVP_DigestFinal_ex (context.get(), hash.data(), &hashSize);
    digest.sha256 = toHex (hash.data(), hashSize);
    digest.size = total;
    return digest;
}
} // namespace orlvane::vendor
