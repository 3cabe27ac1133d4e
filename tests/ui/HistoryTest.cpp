// History lists: new names on top, case-different duplicates moved, one entry dropped at most.
#include <gtest/gtest.h>

#include "UiTestDoubles.h"
#include "ui/History.h"

namespace kagiroku::test {
namespace {

// Builds file0.txt up to file<count-1>.txt in order, so index i holds name i and tests can name
// the expected first and last entries.
std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("file" + std::to_string(i) + ".txt");
    return names;
}

TEST(History, NewNameGoesOnTopAndIsSelected) {
    FakeWindow w;
    EXPECT_TRUE(AddToHistory(w, Field::Source, "a.txt", HistoryMaximum));
    EXPECT_TRUE(AddToHistory(w, Field::Source, "b.txt", HistoryMaximum));
    EXPECT_EQ(w.List(Field::Source), (std::vector<std::string>{"b.txt", "a.txt"}));
    EXPECT_EQ(w.Text(Field::Source), "b.txt");
}

// Ten names fill the list here: the new name goes on top and only the oldest, file9.txt, is
// dropped, leaving file8.txt last.
TEST(History, FullListDropsItsLastEntry) {
    FakeWindow w;
    w.List(Field::Output) = Names(10);
    EXPECT_TRUE(AddToHistory(w, Field::Output, "new.txt", HistoryMaximum));
    const auto& list = w.List(Field::Output);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), "new.txt");
    EXPECT_EQ(list.back(), "file8.txt");
}

TEST(History, CaseDifferentDuplicateMovesTheStoredEntry) {
    FakeWindow w;
    w.List(Field::Container) = Names(10);
    // FILE7.TXT matches file7.txt ignoring case, so AddToHistory returns false, adds nothing and
    // moves the stored spelling to the top; with nothing added nothing is dropped, so file9.txt
    // stays last.
    EXPECT_FALSE(AddToHistory(w, Field::Container, "FILE7.TXT", HistoryMaximum));
    const auto& list = w.List(Field::Container);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), "file7.txt");
    EXPECT_EQ(list.back(), "file9.txt");
    EXPECT_EQ(w.Text(Field::Container), "file7.txt");
}

TEST(History, LongLoadedListLosesOneEntryPerAddition) {
    FakeWindow w;
    w.List(Field::Source) = Names(15);
    // A loaded list of 15 is not cut down to the maximum: one addition drops only file14.txt, and
    // re-adding file3.txt just moves it, keeping 15.
    AddToHistory(w, Field::Source, "new.txt", HistoryMaximum);
    ASSERT_EQ(w.List(Field::Source).size(), 15u);
    EXPECT_EQ(w.List(Field::Source).back(), "file13.txt");
    AddToHistory(w, Field::Source, "file3.txt", HistoryMaximum);
    EXPECT_EQ(w.List(Field::Source).size(), 15u);
}

}  // namespace
}  // namespace kagiroku::test
