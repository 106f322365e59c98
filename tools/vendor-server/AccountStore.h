#pragma once

#include "Json.h"
#include "RateLimiter.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace orlvane::vendor
{
struct Account
{
    std::string email, name;
    bool staff = false;
};

/** What a sign-in tells about the computer; the session is bound to the machine. */
struct MachineInfo
{
    std::string machine, machineName, os, appVersion, language;
};

struct StoreLimits
{
    int codesPerWindow = 5; // code requests per address within the window
    int failuresPerWindow = 10; // wrong sign-ins per address within the window
    int clientFailuresPerWindow = 30; // wrong sign-ins per client network address within the window
    int globalFailuresPerWindow = 300; // wrong sign-ins of all clients together within the window
    std::int64_t window = 15 * 60; // seconds
    std::int64_t codeLifetime = 15 * 60;
    int wrongAttemptsPerCode = 5; // a code is used up after this many wrong tries
    std::int64_t sessionLifetime = 90 * 24 * 3600; // since the session's last use
    std::size_t maxEntries = 10000; // keys per limit table, and pending codes
};

/** Accounts, sign-in codes, sessions and what each computer reported as installed. Sessions and
    accounts persist in state.json in the data folder (tokens only as SHA-256); codes and rate
    limits live in memory. Every operation locks, so the server's threads share one store.
*/
class AccountStore
{
public:
    /** Reads accounts.json (optional: the defined accounts) and state.json of the data folder.
        A damaged state.json is kept aside under another name and the store starts empty.
        Returns an error text for a damaged accounts.json; warnings go to the console.
    */
    std::string open (const std::string& dataFolder, const std::string& tokenPrefix, StoreLimits limits);

    struct CodeResult
    {
        bool rateLimited = false;
        std::int64_t retryAfter = 0;
        std::string code; // empty when no code is sent (an address that may not sign in)
    };

    /** A new 6-digit code for the address (replacing an older one), unless the address asked too often. */
    CodeResult issueCode (const std::string& email, std::int64_t now);

    struct SignInResult
    {
        std::string error; // empty, "invalid_credentials" or "rate_limited"
        std::string limit; // with "rate_limited": "address", "client" or "everyone"
        std::int64_t retryAfter = 0;
        std::string token;
        Account account;
    };

    /** Exchanges a valid code (once) for a session token bound to the machine. Wrong codes are
        limited per e-mail address, per client (its network address) and for all clients together,
        and a limited sign-in is refused before its code is looked at.
    */
    SignInResult signIn (const std::string& email, const std::string& code, const MachineInfo& machine, const std::string& client, std::int64_t now);

    struct SessionCheck
    {
        std::string error; // empty, "invalid_session" or "machine_mismatch"
        Account account;
        std::string machine;
    };

    /** The account of a token. machineClaim must be the session's machine: a token alone, without
        the computer it was granted to, is no session ("machine_mismatch" when it is missing too).
    */
    SessionCheck check (const std::string& token, const std::string& machineClaim, std::int64_t now);

    /** Revokes the token's session; false when there was none. */
    bool signOut (const std::string& token);

    /** Remembers the versions a computer of the account reported as installed. */
    void recordInstalled (const std::string& email,
                          const std::string& machine,
                          const std::map<std::string, std::string>& versions,
                          std::int64_t now);

    // for the test mode
    void expireCodes();
    int revokeSessions (const std::string& email); // every account when email is empty
    void resetLimits();
    Json describe() const;

    static std::string normalisedEmail (const std::string& email);
    static bool isEmailAddress (const std::string& email);

private:
    struct PendingCode
    {
        std::string code;
        std::int64_t expiresAt = 0;
        int wrongAttempts = 0;
    };

    struct Session
    {
        std::string email, machine, machineName, os, appVersion;
        std::int64_t createdAt = 0, lastUsedAt = 0;
    };

    struct StoredAccount
    {
        Account account;
        bool defined = false; // from accounts.json
        std::int64_t lastSignIn = 0;
        Json installed = Json::object(); // machine: { code: { "version", "seen_at" } }
    };

    bool mayHaveAccount (const std::string& email) const;

    /** Before a new pending code: expired codes go, and at the cap the one that expires first. */
    void makeRoomForCode (std::int64_t now);
    void save() const;

    mutable std::mutex lock;
    std::string statePath, prefix;
    StoreLimits limits;
    bool openSignUp = true;
    std::map<std::string, StoredAccount> accounts; // by normalised e-mail
    std::map<std::string, Session> sessions; // by SHA-256 of the token
    std::map<std::string, PendingCode> codes; // by normalised e-mail
    RateLimiter codeRequests, failures, clientFailures, allFailures; // failures by address, by client, of everyone
};
} // namespace orlvane::vendor
