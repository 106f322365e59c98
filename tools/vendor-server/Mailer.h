#pragma once

#include <mutex>
#include <string>

namespace orlvane::vendor
{
struct MailSettings
{
    std::string outboxPath; // every message is appended here, one JSON object per line
    std::string smtpUrl; // smtp://host:port or smtps://host:port; empty: the outbox only
    std::string from = "Orlvane Audio <no-reply@localhost>";
    std::string smtpUser;
    std::string smtpPassword;
};

/** Delivers sign-in codes: always to the outbox (and the console), and through an SMTP relay
    when one is configured.
*/
class Mailer
{
public:
    explicit Mailer (MailSettings settings);

    /** Returns an error text when the message could not be delivered, empty on success. */
    std::string sendCode (const std::string& email, const std::string& code, const std::string& language, int minutesValid);

    struct Message
    {
        std::string subject, text;
    };

    static Message codeMessage (const std::string& code, const std::string& language, int minutesValid);

private:
    std::string sendSmtp (const std::string& email, const Message& message);

    MailSettings settings;
    std::mutex outboxLock;
};
} // namespace orlvane::vendor
