// The window's Japanese catalogue, compared byte for byte in Shift-JIS (CP932),
// and the texts made from it.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

#include "engine/core/CryptoError.h"
#include "engine/core/IoError.h"
#include "engine/core/Progress.h"
#include "tests/support/Raised.h"
#include "engine/text/TextCodec.h"
#include "ui/Texts.h"

namespace kagiroku {
namespace {

// The CP932 bytes of a text, as hex: the text itself in the Windows build,
// its conversion from UTF-8 in the Linux build.
std::string Cp932Hex(const std::string& text) {
    std::string cp932;
    EXPECT_TRUE(ToContainerText(text, cp932)) << text;
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : cp932) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(Texts, ContainerStatusesHaveTheirShiftJisTexts) {
    const struct {
        Msg id;
        const char* hex;
    } cases[] = {
        {Msg::StoredNameError, "cc a7 b2 d9 96 bc 20 83 47 83 89 81 5b 21"},
        {Msg::WrongPassword, "83 70 83 58 83 8f 81 7c 83 68 20 83 47 83 89 81 5b 21"},
        {Msg::LengthError, "83 54 83 43 83 59 20 83 47 83 89 81 5b 21"},
        {Msg::NotContainer, "88 c3 8d 86 89 bb cc a7 b2 d9 82 c5 82 cd 82 c8 82 a2 21"},
        {Msg::Failed, "8e b8 94 73 82 c5 82 b7 81 49"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp932Hex(Text(c.id)), c.hex) << static_cast<int>(c.id);
    EXPECT_NE(std::string(Text(Msg::SealedWrongPassword)), Text(Msg::WrongPassword));
}

TEST(Texts, FileFailuresHaveTheirShiftJisTexts) {
    const struct {
        int32_t code;
        const char* hex;
    } cases[] = {
        {2, "cc a7 b2 d9 82 aa 8c a9 82 c2 82 a9 82 e8 82 dc 82 b9 82 f1"},
        {3, "95 73 90 b3 82 c8 cc a7 b2 d9 96 bc 82 c5 82 b7"},
        {4, "b5 b0 cc df dd 82 b5 82 bd cc a7 b2 d9 82 aa 91 bd 82 b7 82 ac 82 dc 82 b7"},
        {5, "cc a7 b2 d9 82 d6 82 cc b1 b8 be bd 82 aa 8b 91 94 db 82 b3 82 ea 82 dc 82 b5 82 bd"},
        {100, "cc a7 b2 d9 82 cc 96 96 94 f6 88 c8 8d 7e 82 f0 93 c7 82 dd 8d 9e 82 dd 82 dc 82 b5 82 bd"},
        {101, "c3 de a8 bd b8 82 aa 82 a2 82 c1 82 cf 82 a2 82 c5 82 b7"},
        // No file operation raises 106 ("not numeric"): a system code of that
        // value has the general text.
        {106, "49 2f 4f 20 b4 d7 b0 20 28 31 30 36 29"},
        {IoNamesTaken,
         "88 ea 8e 9e cc a7 b2 d9 82 f0 8d ec 82 ea 82 dc 82 b9 82 f1 20 28 96 bc 91 4f 82 aa 82 b7 82 d7 82 c4 8e 67 97 70 92 86 82 c5 82 b7 29"},
        // "I/O ｴﾗｰ (%d)" with the code in decimal.
        {32, "49 2f 4f 20 b4 d7 b0 20 28 33 32 29"},
        {-1, "49 2f 4f 20 b4 d7 b0 20 28 2d 31 29"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp932Hex(IoText(c.code)), c.hex) << c.code;
}

TEST(Texts, EveryMessageHasATextAndFormatPutsValuesInOnce) {
    for (int id = 0; id < static_cast<int>(Msg::Count); ++id)
        EXPECT_NE(std::string(Text(static_cast<Msg>(id))), "") << id;
    EXPECT_EQ(Format(Msg::Success, {"12"}), "成功です！　Size : 12");
    // A value that looks like a placeholder stays as it is.
    EXPECT_EQ(Format(Msg::ResultBox, {"{1}", "x"}), "{1}\r\r作成x");
    EXPECT_EQ(Format(Msg::DamagedAt, {}), " ( ﾊﾞｲﾄ目)");
}

// The placeholders of a text, in order of appearance.
std::string Placeholders(const std::string& text) {
    std::string found;
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '{' && text[i + 2] == '}') found += text.substr(i, 3);
    return found;
}

// The English table speaks English: every text there, with the values the
// Japanese one takes (a text in the wrong row would lose or gain one), and no
// Japanese outside the names that stay as they are.
TEST(Texts, TheEnglishTableMatchesTheJapaneseOne) {
    for (int i = 0; i < static_cast<int>(Msg::Count); ++i) {
        const std::string japanese = JapaneseTexts[i], english = EnglishTexts[i];
        EXPECT_NE(english, "") << i;
        EXPECT_EQ(Placeholders(english), Placeholders(japanese)) << i << ": " << english;
        const auto id = static_cast<Msg>(i);
        if (id == Msg::LanguageJapanese || id == Msg::TitleText) continue;
        for (unsigned char c : english)
            EXPECT_LT(c, 0x80) << i << ": " << english;
    }
    // Accelerators are kept on every caption that had one.
    for (Msg id : {Msg::CaptionSource, Msg::CaptionOutput, Msg::CaptionPassword, Msg::CaptionConfirm, Msg::CaptionRun,
                   Msg::CaptionExecutable, Msg::CaptionDeleteSource, Msg::CaptionCheck, Msg::CaptionLanguage})
        EXPECT_NE(std::string(EnglishTexts[static_cast<int>(id)]).find('&'), std::string::npos) << static_cast<int>(id);
}

TEST(Texts, TheLanguageSetPicksTheTable) {
    SetLanguage(Language::English);
    EXPECT_EQ(Format(Msg::Success, {"12"}), "Done! Size: 12 bytes");
    EXPECT_EQ(IoText(IoDiskFull), "The disk is full");
    SetLanguage(Language::Japanese);
    EXPECT_EQ(Format(Msg::Success, {"12"}), "成功です！　Size : 12");
}

TEST(Texts, APlainCaptionLosesItsAccelerator) {
    EXPECT_EQ(PlainCaption("&L.暗号化前に圧縮する"), "暗号化前に圧縮する");
    EXPECT_EQ(PlainCaption("Compress first (&LHA)"), "Compress first (LHA)");
    EXPECT_EQ(PlainCaption("A && B"), "A & B");
    EXPECT_EQ(PlainCaption("none"), "none");
}

TEST(Texts, AnIoErrorCarriesNoTextButItsCodeFileAndOperation) {
    const IoError error(IoAccessDenied, "a.txt", IoOperation::Create);
    EXPECT_EQ(error.Code(), IoAccessDenied);
    EXPECT_EQ(error.Path(), "a.txt");
    EXPECT_EQ(error.Operation(), IoOperation::Create);
    for (unsigned char c : std::string(error.what()))
        EXPECT_LT(c, 0x80);
}

// Every type of error that can end a command of the window is told from the
// catalogue of the language shown, never in an error's own (English) words.
TEST(Texts, EveryErrorTypeIsToldInTheWindowsWords) {
    const struct {
        const char* type;
        std::function<void()> raise;
        const char* japanese;
        const char* english;
    } cases[] = {
        {"IoError", [] { throw IoError(IoDiskFull, "a.txt", IoOperation::Write); }, "ﾃﾞｨｽｸがいっぱいです.",
         "The disk is full."},
        {"Cancelled", [] { throw Cancelled(); }, "中止しました！\rﾌｧｲﾙは作成していません",
         "Cancelled.\rNo file was written."},
        {"CryptoError", [] { throw CryptoError("engine words"); },
         "システムの暗号機能 (CNG) がエラーを返しました。ﾌｧｲﾙは作成していません",
         "The system's cryptography (CNG) failed. Nothing was written."},
        {"bad_alloc", [] { throw std::bad_alloc(); }, "ﾒﾓﾘが足りません!", "Out of memory!"},
        {"system_error",
         [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
         "システムがスレッドを開始できません (エラー 11)。ﾌｧｲﾙは作成していません",
         "The system would not start a thread (error 11). Nothing was written."},
        {"runtime_error", [] { throw std::runtime_error("engine words"); },
         "予期しないエラーで中止しました。ﾌｧｲﾙは作成していません",
         "An unexpected error ended the command. Nothing was written."},
        {"int", [] { throw 7; }, "予期しないエラーで中止しました。ﾌｧｲﾙは作成していません",
         "An unexpected error ended the command. Nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SetLanguage(Language::Japanese);
        EXPECT_EQ(ErrorText(test::Raised(c.raise)), c.japanese);
        SetLanguage(Language::English);
        EXPECT_EQ(ErrorText(test::Raised(c.raise)), c.english);
    }
    SetLanguage(Language::Japanese);
}

// The guard's text of the LHA binding, as the window shows it in either language.
TEST(Texts, AMissingLhaEntryIsToldAsSpecified) {
    for (const Language language : {Language::Japanese, Language::English}) {
        SetLanguage(language);
        EXPECT_EQ(Format(Msg::LhaEntryMissing, {"UnlhaGetVersion"}), "UnlhaGetVersion: UnLha32.DLL not Loaded.");
    }
    SetLanguage(Language::Japanese);
}

}  // namespace
}  // namespace kagiroku
