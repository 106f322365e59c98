#pragma once

#include <cstddef>
#include <string>

// The rules for the words, names and numbers that the vendor's tools read from files, command
// lines and requests, in one place so that the server, its catalogue and release-sign agree.
namespace orlvane::vendor
{
/** True when every byte of text is one of allowed (so also for an empty text). */
bool onlyCharacters (const std::string& text, const char* allowed);

/** 1 to maxLength decimal digits, nothing else (no sign, no blanks). */
bool isDigits (const std::string& text, std::size_t maxLength);

/** Exactly length digits of 0-9 and a-f. */
bool isLowerHex (const std::string& text, std::size_t length);

/** 1 to 64 characters of a-z, 0-9 and -. */
bool isProductCode (const std::string& code);

/** 1 to 32 characters of digits, letters, '.', '+' and '-'. */
bool isVersion (const std::string& version);

/** 1 to 32 characters of a-z and 0-9, such as windows. */
bool isPlatformWord (const std::string& word);

/** A machine identifier as the program makes them: 64 lower-case hexadecimal digits. */
bool isMachineId (const std::string& machine);

/** A plain file name inside the server's files/: the program's installer name rules, any extension. */
bool isServableFileName (const std::string& name);
} // namespace orlvane::vendor
