#include "platform/IdleConnections.h"

#include <windows.h>
#include <wininet.h>

namespace dorva::platform
{
void closeIdleConnections()
{
    // WinINet rereads its settings and lets go of the connections it keeps for reuse
    InternetSetOptionW (nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
}
} // namespace dorva::platform
