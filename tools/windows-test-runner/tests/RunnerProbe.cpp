// A stand-in test program for the runner's own check: ends with the exit code it is given and,
// as a Google Test program does, writes its report where GTEST_OUTPUT says, with one skipped case.

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main (int argc, char** argv)
{
    const int code = argc > 1 ? std::atoi (argv[1]) : 0;
    std::printf ("probe ending with %d\n", code);

    if (const char* output = std::getenv ("GTEST_OUTPUT"); output != nullptr && std::strncmp (output, "xml:", 4) == 0)
        if (FILE* f = std::fopen (output + 4, "w"))
        {
            std::fputs ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites tests=\"2\">\n  <testsuite name=\"Probe\" tests=\"2\">\n"
                        "    <testcase name=\"Runs\" status=\"run\" result=\"completed\" classname=\"Probe\" />\n"
                        "    <testcase name=\"OnlyOnWindows\" status=\"run\" result=\"skipped\" classname=\"Probe\">\n"
                        "      <skipped message=\"Probe.cpp:1&#x0A;only real Windows &amp; its &quot;DWM&quot; show this\"><![CDATA[]]></skipped>\n"
                        "    </testcase>\n  </testsuite>\n</testsuites>\n",
                        f);
            std::fclose (f);
        }

    return code;
}
