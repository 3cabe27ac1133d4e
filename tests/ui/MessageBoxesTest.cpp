// Message boxes: styles, caption defaults, owner defaults, the Yes/No answer.
#include <gtest/gtest.h>

#include <cstdio>

#include "UiTestDoubles.h"
#include "WorkflowFixture.h"
#include "ui/MessageBoxes.h"
#include "ui/Texts.h"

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
    EXPECT_EQ(boxes.calls[2].style, 292u);  // the question defaults to No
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

// Results: in Japanese every kind keeps the information icon and its caption;
// in English a failure is an error box, a notice a warning, a success information.
TEST(MessageBoxes, ResultBoxesHaveOneStylePerKindInEnglish) {
    const struct {
        Language language;
        Tells kind;
        unsigned style;
        const char* caption;
    } cases[] = {
        {Language::Japanese, Tells::Success, 64, "復号化ﾌｧｲﾙ名"},
        {Language::Japanese, Tells::Failure, 64, "復号化ﾌｧｲﾙ名"},
        {Language::Japanese, Tells::Notice, 64, "復号化ﾌｧｲﾙ名"},
        {Language::English, Tells::Success, 64, "復号化ﾌｧｲﾙ名"},
        {Language::English, Tells::Failure, 16, "KagiRoku - Error"},
        {Language::English, Tells::Notice, 48, "KagiRoku"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SetLanguage(c.language);
        RecordingBoxes boxes;
        ShowResultBox(boxes, Owner, "t", c.kind, "復号化ﾌｧｲﾙ名");
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].style, c.style);
        EXPECT_EQ(boxes.calls[0].caption, c.caption);
        EXPECT_EQ(FailureCaption("KagiRoku"), c.language == Language::English ? "KagiRoku - Error" : "KagiRoku");
    }
    SetLanguage(Language::Japanese);
}

// Texts are UTF-8 on every platform (Windows shows them through its wide calls).
TEST(MessageBoxes, CaptionsAreUtf8Bytes) {
    EXPECT_EQ(DefaultBoxCaption(16), "\xE3\x80\x8A\x20\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\x20\xE3\x80\x8B");
    EXPECT_EQ(DefaultBoxCaption(64), "\xE3\x80\x8A\x20\xE7\xA2\xBA\xE8\xAA\x8D\x20\xE3\x80\x8B");
}

using ResultBoxes = WorkflowTest;

// In English the boxes of one run differ by what they tell: a wrong password
// is an error, a success is information; in Japanese both stay information.
TEST_F(ResultBoxes, InEnglishAFailureIsAnErrorBoxAndASuccessInformation) {
    const std::string container = ContainerOf("a.txt", "plain text", dir / "a.&xt", "right");
    for (const Language language : {Language::English, Language::Japanese}) {
        SetLanguage(language);
        boxes.calls.clear();
        Decrypt(container, "wrong");
        wf.Run();
        Decrypt(container, "right");
        wf.Run();
        std::remove((dir / "a.txt").c_str());
        ASSERT_EQ(boxes.calls.size(), 2u);
        const bool english = language == Language::English;
        EXPECT_EQ(boxes.calls[0].style, english ? BoxStyle::IconError : BoxStyle::IconInformation);
        EXPECT_EQ(boxes.calls[0].caption, english ? "KagiRoku - Error" : "《 確認 》");
        EXPECT_EQ(boxes.calls[1].style, BoxStyle::IconInformation);
        EXPECT_EQ(boxes.calls[1].caption, english ? "KagiRoku" : "《 確認 》");
    }
}

}  // namespace
}  // namespace kagiroku::test
