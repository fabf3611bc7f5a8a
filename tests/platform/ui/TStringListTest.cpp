/*
 * Checks when TStringList calls OnChange and what its copies carry over. A table of small changes
 * is run, each on a fresh list of "a" and "b", and both the number of notifications and the
 * resulting strings are compared. Calls that leave the texts as they were must stay silent, and a
 * batch counts as one change.
 */
#include "platform/ui/TStringList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillorn
{
namespace
{

TEST(StringList, NotifiesEveryRealChangeOnce)
{
    struct TCase
    {
        const char* What;
        std::function<void(TStringList&)> Change;
        int Notifications;
        std::vector<std::string> After;
    };
    // Index 2 equals the count, so inserting there appends, while deleting there is ignored, as is
    // inserting at 3.
    const std::vector<TCase> cases = {
        {"add", [](TStringList& l) { l.Add("c"); }, 1, {"a", "b", "c"}},
        {"insert", [](TStringList& l) { l.Insert(1, "x"); }, 1, {"a", "x", "b"}},
        {"insert at the end", [](TStringList& l) { l.Insert(2, "x"); }, 1, {"a", "b", "x"}},
        {"insert beyond", [](TStringList& l) { l.Insert(3, "x"); }, 0, {"a", "b"}},
        {"delete", [](TStringList& l) { l.Delete(0); }, 1, {"b"}},
        {"delete beyond", [](TStringList& l) { l.Delete(2); }, 0, {"a", "b"}},
        {"replace", [](TStringList& l) { l.SetStrings(1, "y"); }, 1, {"a", "y"}},
        {"replace by the same", [](TStringList& l) { l.SetStrings(1, "b"); }, 0, {"a", "b"}},
        {"clear", [](TStringList& l) { l.Clear(); }, 1, {}},
        {"clear twice",
         [](TStringList& l)
         {
             l.Clear();
             l.Clear();
         },
         1,
         {}},
        {"assign",
         [](TStringList& l) {
             l.Assign({"0", "1", "2"});
         },
         1,
         {"0", "1", "2"}},
        {"assign the same",
         [](TStringList& l) {
             l = TStringList{"a", "b"};
         },
         0,
         {"a", "b"}},
        {"batch",
         [](TStringList& l)
         {
             // Three changes between BeginUpdate() and EndUpdate() are reported together, once.
             l.BeginUpdate();
             l.Clear();
             l.Add("z");
             l.Add("w");
             l.EndUpdate();
         },
         1,
         {"z", "w"}},
        {"empty batch",
         [](TStringList& l)
         {
             l.BeginUpdate();
             l.EndUpdate();
         },
         0,
         {"a", "b"}},
    };
    for (const TCase& c : cases)
    {
        TStringList list{"a", "b"};
        int notifications = 0;
        // Attached after the list is filled, so the two starting strings are not counted.
        list.OnChange = [&] { ++notifications; };
        c.Change(list);
        EXPECT_EQ(notifications, c.Notifications) << c.What;
        std::vector<std::string> after;
        for (int i = 0; i < list.Count(); ++i)
            after.push_back(list[i]);
        EXPECT_EQ(after, c.After) << c.What;
    }
}

TEST(StringList, CopiesTakeTheTextsButNotTheHandler)
{
    TStringList source{"Off", "Strict"};
    int notifications = 0;
    source.OnChange = [&] { ++notifications; };
    // The copy has no handler, so adding to it leaves the source's count at 0.
    TStringList copy = source;
    copy.Add("more");
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(copy.IndexOf("Strict"), 1);
    EXPECT_EQ(copy.IndexOf("none"), -1);
    // Reading past the end gives an empty string instead of failing.
    EXPECT_EQ(copy[7], "");
}

} // namespace
} // namespace quillorn
