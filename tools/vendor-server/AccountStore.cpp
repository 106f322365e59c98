#include "AccountStore.h"

#include "Console.h"
#include "FileUtilities.h"
#include "ReleaseSigning.h"

#include <cstdio>
#include <sodium.h>

namespace orlvane::vendor
{
namespace
{
    std::string tokenHash (const std::string& token)
    {
        unsigned char hash[crypto_hash_sha256_BYTES];
        crypto_hash_sha256 (hash, (const unsigned char*) token.data(), token.size());
        return toHex (hash, sizeof (hash));
    }

    std::string newToken (const std::string& prefix)
    {
        unsigned char bytes[32];
        randombytes_buf (bytes, sizeof (bytes));
        return prefix + toBase64Url (bytes, sizeof (bytes));
    }

    std::string newCode()
    {
        char text[8];
        std::snprintf (text, sizeof (text), "%06u", (unsigned) randombytes_uniform (1000000));
        return text;
    }

    bool sameText (const std::string& a, const std::string& b)
    {
        return a.size() == b.size() && sodium_memcmp (a.data(), b.data(), a.size()) == 0;
    }

    std::int64_t integerOr (const Json& object, const char* name, std::int64_t fallback)
    {
        const auto* m = member (object, name);
        return m != nullptr && m->is_number_integer() ? m->get<std::int64_t>() : fallback;
    }
} // namespace

std::string AccountStore::normalisedEmail (const std::string& email)
{
    const auto first = email.find_first_not_of (" \t\r\n");

    if (first == std::string::npos)
        return {};

    auto text = email.substr (first, email.find_last_not_of (" \t\r\n") - first + 1);

    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');

    return text;
}

bool AccountStore::isEmailAddress (const std::string& email)
{
    if (email.size() < 3 || email.size() > 254)
        return false;

    const auto at = email.find ('@');

    if (at == std::string::npos || at == 0 || at > 64 || email.find ('@', at + 1) != std::string::npos)
        return false;

    for (const auto c : email)
        if ((unsigned char) c <= 32 || (unsigned char) c >= 127 || std::string ("<>()[]\\,;:\"").find (c) != std::string::npos)
            return false;

    const auto domain = email.substr (at + 1);
    return domain.find ('.') != std::string::npos && domain.find ("..") == std::string::npos
           && domain.front() != '.' && domain.back() != '.' && domain.front() != '-' && domain.back() != '-';
}

std::string AccountStore::open (const std::string& dataFolder, const std::string& tokenPrefix, StoreLimits newLimits)
{
    if (sodium_init() < 0)
        return "libsodium could not be initialised";

    const std::lock_guard<std::mutex> guard (lock);
    prefix = tokenPrefix;
    limits = newLimits;
    codeRequests.configure (limits.codesPerWindow, limits.window, limits.maxEntries);
    failures.configure (limits.failuresPerWindow, limits.window, limits.maxEntries);
    clientFailures.configure (limits.clientFailuresPerWindow, limits.window, limits.maxEntries);
    allFailures.configure (limits.globalFailuresPerWindow, limits.window, 1);
    statePath = dataFolder + "/state.json";

    if (const auto text = readWholeFile (statePath))
    {
        const auto state = parseJson (*text);

        if (state.is_object())
        {
            if (const auto* stored = member (state, "accounts"); stored != nullptr && stored->is_object())
            {
                for (const auto& [email, item] : stored->items())
                {
                    auto& a = accounts[email];
                    a.account = { email, textOr (item, "name"), boolOr (item, "staff", false) };
                    a.lastSignIn = integerOr (item, "last_sign_in", 0);

                    if (const auto* installed = member (item, "installed"); installed != nullptr && installed->is_object())
                        a.installed = *installed;
                }
            }

            if (const auto* stored = member (state, "sessions"); stored != nullptr && stored->is_object())
            {
                for (const auto& [hash, item] : stored->items())
                {
                    Session s { textOr (item, "email"), textOr (item, "machine"), textOr (item, "machine_name"), textOr (item, "os"), textOr (item, "app_version"), integerOr (item, "created_at", 0), integerOr (item, "last_used_at", 0) };

                    if (! s.email.empty() && hash.size() == 64)
                        sessions[hash] = s;
                }
            }
        }
        else
        {
            // keep the damaged file for a person to look at; start afresh
            const auto aside = statePath + ".damaged-" + std::to_string (unixNow());
            std::rename (statePath.c_str(), aside.c_str());
            consoleLine ("warning: " + statePath + " was damaged; kept as " + aside + ", starting with no sessions");
        }
    }

    const auto accountsPath = dataFolder + "/accounts.json";

    if (const auto text = readWholeFile (accountsPath))
    {
        const auto definition = parseJson (*text);
        const auto* list = member (definition, "accounts");

        if (! definition.is_object() || (list != nullptr && ! list->is_array()))
            return accountsPath + " must be an object with a list \"accounts\"";

        openSignUp = boolOr (definition, "open_sign_up", true);

        if (list != nullptr)
        {
            for (const auto& item : *list)
            {
                const auto email = normalisedEmail (textOr (item, "email"));

                if (! isEmailAddress (email))
                    return accountsPath + ": \"" + textOr (item, "email") + "\" is not an e-mail address";

                auto& a = accounts[email];
                a.account = { email, textOr (item, "name"), boolOr (item, "staff", false) };
                a.defined = true;
            }
        }
    }

    return {};
}

bool AccountStore::mayHaveAccount (const std::string& email) const
{
    return openSignUp || accounts.count (email) != 0;
}

void AccountStore::makeRoomForCode (std::int64_t now)
{
    auto first = codes.end();

    for (auto c = codes.begin(); c != codes.end();)
    {
        if (c->second.expiresAt <= now)
        {
            c = codes.erase (c);
            continue;
        }

        if (first == codes.end() || c->second.expiresAt < first->second.expiresAt)
            first = c;

        ++c;
    }

    if (codes.size() >= limits.maxEntries && first != codes.end())
        codes.erase (first);
}

AccountStore::CodeResult AccountStore::issueCode (const std::string& emailText, std::int64_t now)
{
    const auto email = normalisedEmail (emailText);
    const std::lock_guard<std::mutex> guard (lock);
    CodeResult result;

    if (! codeRequests.allows (email, now, result.retryAfter))
    {
        result.rateLimited = true;
        return result;
    }

    codeRequests.count (email, now);

    if (! mayHaveAccount (email))
        return result;

    // a flood of new addresses must not fill the memory: the table has a cap
    if (codes.count (email) == 0 && codes.size() >= limits.maxEntries)
        makeRoomForCode (now);

    result.code = newCode();
    codes[email] = { result.code, now + limits.codeLifetime, 0 };
    return result;
}

AccountStore::SignInResult AccountStore::signIn (const std::string& emailText, const std::string& code, const MachineInfo& machine, const std::string& client, std::int64_t now)
{
    const auto email = normalisedEmail (emailText);
    const std::lock_guard<std::mutex> guard (lock);
    SignInResult result;

    // guessing is limited per address, per client and for everyone: many clients that guess a
    // little each still meet the last limit
    const auto limited = [&] (RateLimiter& limiter, const std::string& key, const char* name)
    {
        if (limiter.allows (key, now, result.retryAfter))
            return false;

        result.error = "rate_limited";
        result.limit = name;
        return true;
    };

    if (limited (failures, email, "address") || limited (clientFailures, client, "client") || limited (allFailures, {}, "everyone"))
        return result;

    const auto pending = codes.find (email);
    const bool valid = pending != codes.end() && pending->second.expiresAt > now && sameText (pending->second.code, code);

    if (! valid)
    {
        failures.count (email, now);
        clientFailures.count (client, now);
        allFailures.count ({}, now);

        if (pending != codes.end() && (pending->second.expiresAt <= now || ++pending->second.wrongAttempts >= limits.wrongAttemptsPerCode))
            codes.erase (pending);

        result.error = "invalid_credentials";
        return result;
    }

    // a right code ends the address's count, but not the client's: a client could otherwise
    // sign in to an account of its own now and then to go on guessing others
    codes.erase (pending);
    failures.forget (email);

    auto& stored = accounts[email];

    if (stored.account.email.empty())
        stored.account.email = email;

    stored.lastSignIn = now;
    result.token = newToken (prefix);
    result.account = stored.account;
    sessions[tokenHash (result.token)] = { email, machine.machine, machine.machineName, machine.os, machine.appVersion, now, now };
    save();
    return result;
}

AccountStore::SessionCheck AccountStore::check (const std::string& token, const std::string& machineClaim, std::int64_t now)
{
    SessionCheck result;
    result.error = "invalid_session";

    if (token.size() <= prefix.size() || token.compare (0, prefix.size(), prefix) != 0)
        return result;

    const std::lock_guard<std::mutex> guard (lock);
    const auto s = sessions.find (tokenHash (token));

    if (s == sessions.end())
        return result;

    if (s->second.lastUsedAt + limits.sessionLifetime <= now)
    {
        sessions.erase (s);
        save();
        return result;
    }

    // a session stored without its machine matches no claim either
    if (machineClaim.empty() || machineClaim != s->second.machine)
    {
        result.error = "machine_mismatch";
        return result;
    }

    // the last use is stored only now and then, not on every request
    const bool saveNow = now - s->second.lastUsedAt > 3600;
    s->second.lastUsedAt = now;

    if (saveNow)
        save();

    result.error.clear();
    result.machine = s->second.machine;
    const auto a = accounts.find (s->second.email);
    result.account = a != accounts.end() ? a->second.account : Account { s->second.email, {}, false };
    return result;
}

bool AccountStore::signOut (const std::string& token)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (sessions.erase (tokenHash (token)) == 0)
        return false;

    save();
    return true;
}

void AccountStore::recordInstalled (const std::string& email,
                                    const std::string& machine,
                                    const std::map<std::string, std::string>& versions,
                                    std::int64_t now)
{
    const std::lock_guard<std::mutex> guard (lock);
    auto& stored = accounts[email];
    Json reported = Json::object();

    for (const auto& [code, version] : versions)
        reported[code] = { { "version", version }, { "seen_at", now } };

    auto& previous = stored.installed[machine.empty() ? std::string ("unknown") : machine];
    bool changed = ! previous.is_object() || previous.size() != reported.size();

    if (! changed)
        for (const auto& [code, item] : reported.items())
            changed = changed || ! previous.contains (code) || previous[code].value ("version", "") != item["version"];

    previous = reported;

    // the file is written when the versions changed, not for every refresh
    if (changed)
        save();
}

void AccountStore::expireCodes()
{
    const std::lock_guard<std::mutex> guard (lock);

    for (auto& entry : codes)
        entry.second.expiresAt = 0;
}

int AccountStore::revokeSessions (const std::string& emailText)
{
    const auto email = normalisedEmail (emailText);
    const std::lock_guard<std::mutex> guard (lock);
    int revoked = 0;

    for (auto i = sessions.begin(); i != sessions.end();)
    {
        if (email.empty() || i->second.email == email)
        {
            i = sessions.erase (i);
            ++revoked;
        }
        else
        {
            ++i;
        }
    }

    save();
    return revoked;
}

void AccountStore::resetLimits()
{
    const std::lock_guard<std::mutex> guard (lock);
    codeRequests.clear();
    failures.clear();
    clientFailures.clear();
    allFailures.clear();
}

Json AccountStore::describe() const
{
    const std::lock_guard<std::mutex> guard (lock);
    Json result { { "accounts", Json::object() }, { "sessions", Json::array() }, { "pending_codes", Json::array() } };

    for (const auto& [email, a] : accounts)
        result["accounts"][email] = { { "name", a.account.name }, { "staff", a.account.staff }, { "installed", a.installed } };

    for (const auto& [hash, s] : sessions)
        result["sessions"].push_back ({ { "email", s.email }, { "machine", s.machine }, { "machine_name", s.machineName }, { "os", s.os }, { "app_version", s.appVersion } });

    for (const auto& [email, c] : codes)
        result["pending_codes"].push_back (email);

    // how many keys each limit table holds now
    result["limit_tables"] = { { "code_requests", codeRequests.keys() }, { "address_failures", failures.keys() }, { "client_failures", clientFailures.keys() } };

    return result;
}

void AccountStore::save() const
{
    Json state { { "accounts", Json::object() }, { "sessions", Json::object() } };

    for (const auto& [email, a] : accounts)
        state["accounts"][email] = { { "name", a.account.name },
                                     { "staff", a.account.staff },
                                     { "last_sign_in", a.lastSignIn },
                                     { "installed", a.installed } };

    for (const auto& [hash, s] : sessions)
        state["sessions"][hash] = { { "email", s.email },
                                    { "machine", s.machine },
                                    { "machine_name", s.machineName },
                                    { "os", s.os },
                                    { "app_version", s.appVersion },
                                    { "created_at", s.createdAt },
                                    { "last_used_at", s.lastUsedAt } };

    // holds no token, only their hashes, but still nobody else's business
    if (const auto error = writeFileAtomically (statePath, state.dump (2, ' ', false, Json::error_handler_t::replace) + "\n", 0600); ! error.empty())
        consoleLine ("warning: " + error);
}
} // namespace orlvane::vendor
