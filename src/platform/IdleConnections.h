#pragma once

namespace dorva::platform
{
/** Closes the keep-alive connections the system's HTTP library holds unused for the next
    request to the same server, so that none left by a request ended early carries another. */
void closeIdleConnections();
} // namespace dorva::platform
