// Message boxes: styles, caption defaults, owner defaults, the Yes/No answer.
#include <gtest/gtest.h>

#include "UiTestDoubles.h"
#include "ui/MessageBoxes.h"

namespace kagiroku::test {
namespace {

void* const Owner = reinterpret_cast<void*>(0x1234);

TEST(MessageBoxes, StylesAndCaptionDefaults) {
    RecordingBoxes boxes;
    ShowErrorBox(boxes, Owner, "e");
    ShowInfoBox(boxes, Owner, "i");
    EXPECT_TRUE(AskYesNo(boxes, Owner, "q"));
    ShowInfoBox(boxes, Owner, "c", "復号化ﾌｧｲﾙ名");
    ASSERT_EQ(boxes.calls.size(), 4u);
    EXPECT_EQ(boxes.calls[0].style, 16u);
    EXPECT_EQ(boxes.calls[0].caption, "《 エラー 》");
    EXPECT_EQ(boxes.calls[1].style, 64u);
    EXPECT_EQ(boxes.calls[1].caption, "《 確認 》");
    EXPECT_EQ(boxes.calls[2].style, 36u);
    EXPECT_EQ(boxes.calls[2].caption, "《 確認 》");
    EXPECT_EQ(boxes.calls[3].caption, "復号化ﾌｧｲﾙ名");
    for (const auto& call : boxes.calls)
        EXPECT_EQ(call.owner, Owner);
}

TEST(MessageBoxes, MissingOwnerBecomesTheActiveWindow) {
    RecordingBoxes boxes;
    ShowMessageBox(boxes, nullptr, "t", "", 0);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].owner, boxes.activeWindow);
    EXPECT_EQ(boxes.calls[0].caption, "《 確認 》");
}

TEST(MessageBoxes, AskYesNoIsTrueOnlyForYes) {
    RecordingBoxes boxes;
    boxes.answers = {BoxResult::No, BoxResult::Yes, BoxResult::Ok};
    EXPECT_FALSE(AskYesNo(boxes, Owner, "q"));
    EXPECT_TRUE(AskYesNo(boxes, Owner, "q"));
    EXPECT_FALSE(AskYesNo(boxes, Owner, "q"));
}

// Texts are UTF-8 on every platform (Windows shows them through its wide calls).
TEST(MessageBoxes, CaptionsAreUtf8Bytes) {
    EXPECT_EQ(DefaultBoxCaption(16), "\xE3\x80\x8A\x20\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\x20\xE3\x80\x8B");
    EXPECT_EQ(DefaultBoxCaption(64), "\xE3\x80\x8A\x20\xE7\xA2\xBA\xE8\xAA\x8D\x20\xE3\x80\x8B");
}

}  // namespace
}  // namespace kagiroku::test
