#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#if ORLVANE_TEST_DATA_FOLDERS
    #include "base/DataFolders.h"

namespace
{
// Every test gets fresh data folders of its own, never the user's real profile, so tests can run
// side by side and a crashed one leaves the profile as it was. Kept when a test failed.
class FreshDataFolders : public ::testing::EmptyTestEventListener
{
public:
    FreshDataFolders()
    {
        // outside the Wine user's profile, whose Temp lives in AppData
        const auto base = (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName().containsChar ('\\')
                               ? juce::File ("C:\\orlvane-tests")
                               : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orlvane-tests"));
        root = base.getChildFile (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileNameWithoutExtension()
                                  + "-" + juce::Uuid().toString().substring (0, 12));
        root.deleteRecursively();
        use (root.getChildFile ("outside-tests"));
    }

    void OnTestStart (const ::testing::TestInfo& info) override
    {
        use (root.getChildFile (juce::File::createLegalFileName (juce::String (info.test_suite_name()) + "." + info.name())));
    }

    void OnTestEnd (const ::testing::TestInfo&) override { use (root.getChildFile ("outside-tests")); }

    void OnTestProgramEnd (const ::testing::UnitTest& unitTest) override
    {
        dorva::setDataRoot (root.getChildFile ("outside-tests"));

        if (unitTest.Passed())
            root.deleteRecursively();
        else
            std::printf ("test data folders kept in %s\n", root.getFullPathName().toRawUTF8());
    }

private:
    static void use (const juce::File& folder)
    {
        folder.deleteRecursively();
        folder.createDirectory();
        dorva::setDataRoot (folder);
    }

    juce::File root;
};
} // namespace
#endif

// JUCE's message manager and leak detectors want an initialised runtime around every test.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
#if ORLVANE_TEST_DATA_FOLDERS
    ::testing::UnitTest::GetInstance()->listeners().Append (new FreshDataFolders());
#endif
    return RUN_ALL_TESTS();
}
