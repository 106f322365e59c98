#include "Mailer.h"

#include "Console.h"
#include "FileUtilities.h"
#include "Json.h"

#include <curl/curl.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

namespace orlvane::vendor
{
namespace
{
    std::string minutesText (int n, const std::string& language)
    {
        const auto number = std::to_string (n);

        if (language == "pl")
        {
            if (n == 1)
                return number + " minutę";

            const bool few = n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14);
            return number + (few ? " minuty" : " minut");
        }

        return number + (n == 1 ? " minute" : " minutes");
    }

    /** An RFC 2047 encoded word, so that a Polish subject survives any relay. */
    std::string encodedHeader (const std::string& text)
    {
        std::string base64 (sodium_base64_ENCODED_LEN (text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64 (base64.data(), base64.size(), (const unsigned char*) text.data(), text.size(), sodium_base64_VARIANT_ORIGINAL);
        base64.resize (std::strlen (base64.c_str()));
        return "=?UTF-8?B?" + base64 + "?=";
    }

    /** The address inside "Name <address>", or the whole text. */
    std::string bareAddress (const std::string& text)
    {
        const auto open = text.find ('<');
        const auto close = text.find ('>', open == std::string::npos ? 0 : open);

        if (open == std::string::npos || close == std::string::npos)
            return text;

        return text.substr (open + 1, close - open - 1);
    }

    struct Upload
    {
        std::string data;
        std::size_t sent = 0;
    };

    size_t readUpload (char* buffer, size_t size, size_t count, void* user)
    {
        auto& upload = *static_cast<Upload*> (user);
        const auto n = std::min (size * count, upload.data.size() - upload.sent);
        std::memcpy (buffer, upload.data.data() + upload.sent, n);
        upload.sent += n;
        return n;
    }
} // namespace

Mailer::Mailer (MailSettings s)
    : settings (std::move (s))
{
    // once, before any request thread may use libcurl
    if (! settings.smtpUrl.empty())
        curl_global_init (CURL_GLOBAL_DEFAULT);
}

Mailer::Message Mailer::codeMessage (const std::string& code, const std::string& language, int minutesValid)
{
    if (language == "pl")
        return { "Twój kod logowania do Orlvane Audio",
                 "Twój kod logowania: " + code + "\n\nKod jest ważny przez " + minutesText (minutesValid, "pl")
                     + ". Jeśli nie prosiłeś o niego, zignoruj tę wiadomość.\n\nOrlvane Audio\n" };

    return { "Your Orlvane Audio sign-in code",
             "Your sign-in code: " + code + "\n\nThe code is valid for " + minutesText (minutesValid, "en")
                 + ". If you did not ask for it, you can ignore this e-mail.\n\nOrlvane Audio\n" };
}

std::string Mailer::sendCode (const std::string& email, const std::string& code, const std::string& language, int minutesValid)
{
    const auto message = codeMessage (code, language, minutesValid);
    const auto now = unixNow();
    const Json entry { { "time", isoTime (now) },
                       { "to", email },
                       { "code", code },
                       { "lang", language },
                       { "subject", message.subject },
                       { "text", message.text } };

    {
        const std::lock_guard<std::mutex> guard (outboxLock);

        if (const auto error = appendToFile (settings.outboxPath, writeJson (entry) + "\n"); ! error.empty())
            consoleLine ("warning: " + error);
    }

    consoleLine ("outbox: sign-in code " + code + " for " + email + " (valid " + minutesText (minutesValid, "en") + ")");

    if (settings.smtpUrl.empty())
        return {};

    return sendSmtp (email, message);
}

std::string Mailer::sendSmtp (const std::string& email, const Message& message)
{
    std::unique_ptr<CURL, void (*) (CURL*)> curl (curl_easy_init(), curl_easy_cleanup);

    if (curl == nullptr)
        return "libcurl could not start";

    unsigned char random[12];
    randombytes_buf (random, sizeof (random));
    char id[32];

    for (std::size_t i = 0; i < sizeof (random); ++i)
        std::snprintf (id + i * 2, 3, "%02x", random[i]);

    char date[64];
    const auto t = (std::time_t) unixNow();
    std::tm parts {};
#ifdef _WIN32
    gmtime_s (&parts, &t);
#else
    gmtime_r (&t, &parts);
#endif
    std::strftime (date, sizeof (date), "%a, %d %b %Y %H:%M:%S +0000", &parts);

    Upload upload;
    upload.data = std::string ("Date: ") + date + "\r\n"
                  + "From: " + settings.from + "\r\n"
                  + "To: <" + email + ">\r\n"
                  + "Message-ID: <" + id + "@orlvane-vendor-server>\r\n"
                  + "Subject: " + encodedHeader (message.subject) + "\r\n"
                  + "MIME-Version: 1.0\r\n"
                  + "Content-Type: text/plain; charset=UTF-8\r\n"
                  + "Content-Transfer-Encoding: 8bit\r\n\r\n";

    // lines in CR LF; a line of a single "." is escaped by libcurl
    for (const auto c : message.text)
        upload.data += c == '\n' ? std::string ("\r\n") : std::string (1, c);

    const auto from = "<" + bareAddress (settings.from) + ">";
    const auto to = "<" + email + ">";
    curl_slist* recipients = curl_slist_append (nullptr, to.c_str());

    curl_easy_setopt (curl.get(), CURLOPT_URL, settings.smtpUrl.c_str());
    curl_easy_setopt (curl.get(), CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt (curl.get(), CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt (curl.get(), CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt (curl.get(), CURLOPT_READDATA, &upload);
    curl_easy_setopt (curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt (curl.get(), CURLOPT_USE_SSL, (long) CURLUSESSL_TRY);
    curl_easy_setopt (curl.get(), CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt (curl.get(), CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt (curl.get(), CURLOPT_NOSIGNAL, 1L);

    if (! settings.smtpUser.empty())
    {
        curl_easy_setopt (curl.get(), CURLOPT_USERNAME, settings.smtpUser.c_str());
        curl_easy_setopt (curl.get(), CURLOPT_PASSWORD, settings.smtpPassword.c_str());
    }

    const auto code = curl_easy_perform (curl.get());
    curl_slist_free_all (recipients);

    if (code != CURLE_OK)
    {
        const auto error = std::string ("the SMTP relay refused the message: ") + curl_easy_strerror (code);
        consoleLine ("warning: " + error);
        return error;
    }

    return {};
}
} // namespace orlvane::vendor
