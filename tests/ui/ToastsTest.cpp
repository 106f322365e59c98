// The toast stack over the model's real notices, in a real window: where the cards go, which
// clicks they take, and the gallery.

#include "ViewHarness.h"

#include "ui/Toasts.h"

#include <gtest/gtest.h>

namespace dorva::ui
{
namespace
{
    using namespace test;

    /** The model with no server (refreshes fail at once) and a page below the toasts that counts
        the clicks reaching it. */
    class ToastsTest : public ::testing::Test
    {
    protected:
        struct Page : public juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff07090c)); }
            void mouseUp (const juce::MouseEvent&) override { ++clicks; }
            int clicks = 0;
        };

        struct Screen : public juce::Component
        {
            Screen (Dorva& model)
                : toasts (model)
            {
                addAndMakeVisible (page);
                addAndMakeVisible (toasts);
            }
            void resized() override
            {
                page.setBounds (getLocalBounds());
                toasts.setBounds (getLocalBounds());
            }
            Page page;
            Toasts toasts;
        };

        static Dorva::Options offline()
        {
            Dorva::Options o;
            o.apiBaseAddress = "https://localhost:9/api/dorva/v1";
            return o;
        }

        void SetUp() override { HarnessWindow::get().show (screen, width, height); }
        void TearDown() override { HarnessWindow::get().clear(); }

        // the hit list is made by painting
        void repaintNow() { paintNow (screen); }

        static constexpr int width = 1000, height = 680;
        Dorva model { offline() };
        Screen screen { model };
    };
} // namespace

TEST_F (ToastsTest, FourNoticesStackNewestLowestAndAFifthReplacesTheOldest)
{
    for (int i = 1; i <= 5; ++i)
        model.notify ("Notice number " + juce::String (i) + (i == 3 ? " with a text long enough to wrap onto a second line of the card" : ""), i == 2);

    repaintNow();
    const auto& hits = screen.toasts.getHitList();
    ASSERT_EQ (hits.size(), 4u);

    const auto& notices = model.getNotices();
    ASSERT_EQ (notices.size(), 4u);
    EXPECT_EQ (notices.front().text, "Notice number 2") << "the oldest went";

    float bottom = height - Toasts::margin;

    for (size_t i = 0; i < hits.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (hits[i].noticeId, notices[notices.size() - 1 - i].id) << "newest first, from the bottom";
        EXPECT_FLOAT_EQ (hits[i].bounds.getRight(), width - Toasts::margin);
        EXPECT_FLOAT_EQ (hits[i].bounds.getWidth(), Toasts::cardWidth);
        EXPECT_FLOAT_EQ (hits[i].bounds.getBottom(), bottom);
        bottom = hits[i].bounds.getY() - 10.0f;
    }

    EXPECT_GT (hits[2].bounds.getHeight(), hits[1].bounds.getHeight()) << "the long text wraps";
}

TEST_F (ToastsTest, AClickOnACardDismissesThatNoticeAndAClickBetweenCardsReachesThePage)
{
    model.notify ("First", false);
    model.notify ("Second", true);
    model.notify ("Third", false);
    repaintNow();

    const auto hits = screen.toasts.getHitList();
    ASSERT_EQ (hits.size(), 3u);

    // the gap of 10 between the newest and the next card, and the empty page beside the stack
    auto& harness = HarnessWindow::get();
    harness.clickAt ({ hits[0].bounds.getCentreX(), hits[0].bounds.getY() - 5.0f });
    harness.clickAt ({ 100.0f, 100.0f });
    EXPECT_EQ (screen.page.clicks, 2);
    EXPECT_EQ (model.getNotices().size(), 3u);

    harness.clickAt (hits[1].bounds.getCentre());
    EXPECT_EQ (screen.page.clicks, 2) << "the card takes its click";
    ASSERT_EQ (model.getNotices().size(), 2u);
    EXPECT_EQ (model.getNotices()[0].text, "First");
    EXPECT_EQ (model.getNotices()[1].text, "Third");
}

TEST_F (ToastsTest, Gallery)
{
    inEachLanguage ([&] (const juce::String&)
                    {
                        while (! model.getNotices().empty())
                            model.dismissNotice (model.getNotices().front().id);

                        model.notify (trFormat ("{0} {1} is installed.", { "Aurora Reverb", "2.1.0" }), false);
                        model.notify (tr ("The downloaded file is damaged (its checksum does not match). Please try again."), true);
                        model.notify (trFormat ("{0} {1} is installed.", { "Loom Studio", "5.2.0" }), false);
                        EXPECT_TRUE (saveToGallery (screen, "toasts", "three"));

                        // the settings page's error: a folder path far wider than the card
                        model.notify (trFormat ("Cannot write to {0}. Choose another folder.", { juce::String::fromUTF8 ("C:\\Users\\Aleksandra Wi\xc5\x9bniewska\\AppData\\Roaming\\Orlvane Audio\\Manager\\Downloads\\read-only-medium\\Orlvane Audio") }), true);
                        EXPECT_TRUE (saveToGallery (screen, "toasts", "long-path")); });
}
} // namespace dorva::ui
