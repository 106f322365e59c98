/* The least a Windows program can do to fetch a file over HTTPS: InternetOpenUrl, then
   InternetReadFile into one 64 KiB buffer until the end, optionally written to a file with
   WriteFile. The yardstick of bench/transfer.sh for the program's own transfer under Wine.

       wininet_read URL [OUTPUT-FILE]

   Prints the bytes read, the seconds from opening the address to the last byte and those to the
   first block. The first
   request of a process loads the system's roots (a quarter of a second under Wine), which the
   program has done long before it downloads an installer: so the server's home page is read
   once, untimed, before. */

#include <windows.h>
#include <wininet.h>

#include <stdio.h>
#include <wchar.h>

/* Reads the home page of the address's server, which costs what the first request of a process
   costs. */
static void warmUp (HINTERNET session, const wchar_t* url)
{
    wchar_t host[256], origin[300];
    URL_COMPONENTSW parts;
    HINTERNET page;
    DWORD got = 0;
    char scrap[4096];

    ZeroMemory (&parts, sizeof (parts));
    parts.dwStructSize = sizeof (parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof (host) / sizeof (host[0]);

    if (! InternetCrackUrlW (url, 0, 0, &parts))
        return;

    swprintf (origin, sizeof (origin) / sizeof (origin[0]), L"https://%ls:%u/", host, (unsigned) parts.nPort);
    page = InternetOpenUrlW (session, origin, NULL, 0, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES, 0);

    if (page == NULL)
        return;

    while (InternetReadFile (page, scrap, sizeof (scrap), &got) && got > 0)
    {
    }

    InternetCloseHandle (page);
}

int wmain (int argc, wchar_t** argv)
{
    static char buffer[65536];
    HINTERNET session, request;
    HANDLE output = INVALID_HANDLE_VALUE;
    LARGE_INTEGER frequency, start, end, first;
    unsigned long long total = 0;
    DWORD status = 0, statusSize = sizeof (status), got = 0, written = 0;
    int result = 0;

    if (argc < 2)
    {
        fprintf (stderr, "usage: wininet_read URL [OUTPUT-FILE]\n");
        return 2;
    }

    if (argc > 2)
    {
        output = CreateFileW (argv[2], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);

        if (output == INVALID_HANDLE_VALUE)
        {
            fprintf (stderr, "cannot create the output file (%lu)\n", GetLastError());
            return 1;
        }
    }

    session = InternetOpenW (L"wininet_read", INTERNET_OPEN_TYPE_PRECONFIG, NULL, NULL, 0);

    if (session == NULL)
    {
        fprintf (stderr, "InternetOpen failed (%lu)\n", GetLastError());
        return 1;
    }

    warmUp (session, argv[1]);

    QueryPerformanceFrequency (&frequency);
    QueryPerformanceCounter (&start);

    /* no cache entry: what the program's transfer asks for too */
    request = InternetOpenUrlW (session, argv[1], NULL, 0, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES, 0);

    if (request == NULL)
    {
        fprintf (stderr, "InternetOpenUrl failed (%lu)\n", GetLastError());
        InternetCloseHandle (session);
        return 1;
    }

    if (! HttpQueryInfoW (request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &statusSize, NULL) || status != 200)
    {
        fprintf (stderr, "status %lu\n", status);
        result = 1;
    }

    while (result == 0)
    {
        if (! InternetReadFile (request, buffer, sizeof (buffer), &got))
        {
            fprintf (stderr, "InternetReadFile failed (%lu)\n", GetLastError());
            result = 1;
            break;
        }

        if (got == 0)
            break;

        if (total == 0)
            QueryPerformanceCounter (&first);

        if (output != INVALID_HANDLE_VALUE && (! WriteFile (output, buffer, got, &written, NULL) || written != got))
        {
            fprintf (stderr, "WriteFile failed (%lu)\n", GetLastError());
            result = 1;
            break;
        }

        total += got;
    }

    if (output != INVALID_HANDLE_VALUE)
        CloseHandle (output);

    QueryPerformanceCounter (&end);
    InternetCloseHandle (request);
    InternetCloseHandle (session);

    if (total == 0)
        first = end;

    printf ("%llu %.6f %.6f\n", total, (double) (end.QuadPart - start.QuadPart) / (double) frequency.QuadPart, (double) (first.QuadPart - start.QuadPart) / (double) frequency.QuadPart);
    return result;
}
