// The replace question of the Windows build: a real message box owned by the caller's window,
// answered here by a helper thread that presses Yes or No.
#include <gtest/gtest.h>
#include <windows.h>

#include "LhaTestSupport.h"
#include "lha/CommandInterpreter.h"
#include "lha/LhaResult.h"
#include "lha/LhaPlatform.h"

namespace kagiroku::test {
namespace {

// The test thread and Answer's thread both use this. ExtractAnswering reads it only after joining
// the helper thread.
struct Answerer {
    int button = IDNO;
    bool enter = false;  // Enter on the box's focused button instead, as the keyboard gives it
    HWND expectedOwner = nullptr;
    bool seen = false;
    bool ownedByCaller = false;
    char text[1024] = {};
};

DWORD WINAPI Answer(void* parameter) {
    Answerer* a = static_cast<Answerer*>(parameter);
    // The loop polls every 10 ms for up to 1000 rounds for a dialog (window class #32770) titled
    // UNLHA32.DLL. Once one is handled, seen ends the loop, so only the first box is answered.
    for (int i = 0; i < 1000 && !a->seen; ++i) {
        if (HWND box = FindWindowA("#32770", "UNLHA32.DLL")) {
            // The library's texts are UTF-8, shown through the wide calls.
            wchar_t wide[1024] = L"";
            GetDlgItemTextW(box, 0xFFFF, wide, 1024);
            WideCharToMultiByte(CP_UTF8, 0, wide, -1, a->text, sizeof a->text, nullptr, nullptr);
            // The box counts as the caller's only when its owner is the window passed to
            // AskReplaceFile.
            a->ownedByCaller = GetWindow(box, GW_OWNER) == a->expectedOwner;
            a->seen = true;
            if (a->enter) {
                Sleep(100);  // the box takes its focus
                GUITHREADINFO info = {};
                info.cbSize = sizeof info;
                const DWORD thread = GetWindowThreadProcessId(box, nullptr);
                // If the focused control cannot be found, the keys go to the box itself.
                HWND focus = GetGUIThreadInfo(thread, &info) && info.hwndFocus ? info.hwndFocus : box;
                PostMessageA(focus, WM_KEYDOWN, VK_RETURN, 1);
                // This key-up lParam sets repeat count 1 plus the previous-state and transition
                // bits, as for a real key release.
                PostMessageA(focus, WM_KEYUP, VK_RETURN, 0xC0000001);
            } else {
                // A WM_COMMAND carrying the button's id closes the box as if that button were
                // clicked.
                PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(a->button), 0);
            }
        }
        Sleep(10);
    }
    return 0;
}

// The owner window is made on this thread, which then runs the command. The question blocks here
// inside AskReplaceFile until the helper thread answers.
int ExtractAnswering(const TempFolder& dir, Answerer& answerer) {
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    answerer.expectedOwner = owner;
    HANDLE thread = CreateThread(nullptr, 0, Answer, &answerer, 0, nullptr);
    const int result =
        RunUnlhaCommandExclusive("e \"" + (dir / "a.lzh") + "\" \"" + (dir / "out\\") + "\"",
                                 [owner](const std::string& path) { return AskReplaceFile(owner, path); });
    // Joining the helper first keeps the owner alive while the box is open and makes the
    // answerer's fields final before the tests read them.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    DestroyWindow(owner);
    return result;
}

class LhaReplaceQuestion : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFileBytes(dir / "a.txt", ToBytes("from the archive"));
        // The archive holds "from the archive" as a.txt while out\a.txt holds other text, so
        // extracting must ask whether to replace it.
        ASSERT_EQ(RunUnlhaCommand("u \"" + (dir / "a.lzh") + "\" \"" + (dir / "a.txt") + "\"", nullptr), kLhaOk);
        MakeDirectory(dir / "out");
        WriteFileBytes(dir / "out\\a.txt", ToBytes("on disk"));
    }
    TempFolder dir;
};

TEST_F(LhaReplaceQuestion, YesReplacesTheFile) {
    Answerer answerer;
    answerer.button = IDYES;
    EXPECT_EQ(ExtractAnswering(dir, answerer), kLhaOk);
    ASSERT_TRUE(answerer.seen);
    EXPECT_TRUE(answerer.ownedByCaller);
    EXPECT_NE(std::string(answerer.text).find(dir / "out\\a.txt"), std::string::npos) << answerer.text;
    EXPECT_NE(std::string(answerer.text).find("置き換えますか"), std::string::npos) << "Japanese text";
    EXPECT_EQ(ReadFileBytes(dir / "out\\a.txt"), ToBytes("from the archive"));
}

TEST_F(LhaReplaceQuestion, NoKeepsTheFile) {
    Answerer answerer;
    answerer.button = IDNO;
    // Declining leaves the member unwritten, and the run returns kLhaMoreFresh instead of kLhaOk.
    EXPECT_EQ(ExtractAnswering(dir, answerer), kLhaMoreFresh);
    ASSERT_TRUE(answerer.seen);
    EXPECT_EQ(ReadFileBytes(dir / "out\\a.txt"), ToBytes("on disk"));
}

// The question's default is No: Enter keeps the file.
TEST_F(LhaReplaceQuestion, EnterKeepsTheFile) {
    Answerer answerer;
    answerer.enter = true;
    EXPECT_EQ(ExtractAnswering(dir, answerer), kLhaMoreFresh);
    ASSERT_TRUE(answerer.seen);
    EXPECT_EQ(ReadFileBytes(dir / "out\\a.txt"), ToBytes("on disk"));
}

}  // namespace
}  // namespace kagiroku::test
