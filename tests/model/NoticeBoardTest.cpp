#include "model/NoticeBoard.h"

#include <gtest/gtest.h>

namespace dorva
{
namespace
{
    juce::StringArray textsOf (const NoticeBoard& board)
    {
        juce::StringArray texts;
        for (const auto& notice : board.getNotices())
            texts.add (notice.text);
        return texts;
    }

    struct Step
    {
        const char* what;
        const char* post; ///< posted at `at` unless null
        int dismiss; ///< the n-th notice posted (from 1), 0 for none
        double at;
        const char* after; ///< the texts left, comma-separated
    };
} // namespace

TEST (NoticeBoard, KeepsTheNewestWithinItsCapacityAndLifetime)
{
    // capacity 3, lifetime 100 ms
    const Step steps[] = {
        { "first", "a", 0, 0, "a" },
        { "second", "b", 0, 10, "a,b" },
        { "third", "c", 0, 20, "a,b,c" },
        { "a fourth drops the oldest", "d", 0, 30, "b,c,d" },
        { "dismissing one by its id", nullptr, 3, 40, "b,d" },
        { "dismissing one already gone changes nothing", nullptr, 1, 40, "b,d" },
        { "b is exactly the lifetime old: it stays", nullptr, 0, 110, "b,d" },
        { "past it, b goes", nullptr, 0, 110.5, "d" },
        { "then d", nullptr, 0, 131, "" },
    };

    NoticeBoard board (3, 100.0);
    std::vector<int> ids;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const auto before = textsOf (board);

        if (step.post != nullptr)
            ids.push_back (board.post (step.post, false, step.at).id);
        else if (step.dismiss > 0)
            EXPECT_EQ (board.dismiss (ids[(size_t) step.dismiss - 1]), before.contains ("c") && step.dismiss == 3);
        else
            EXPECT_EQ (board.expire (step.at), before != juce::StringArray::fromTokens (step.after, ",", {}));

        EXPECT_EQ (textsOf (board), juce::StringArray::fromTokens (step.after, ",", {}));
    }

    // ids are never given twice, also after notices went
    EXPECT_EQ (board.post ("e", true, 200).id, (int) ids.size() + 1);
    EXPECT_TRUE (board.getNotices().back().isError);
}
} // namespace dorva
