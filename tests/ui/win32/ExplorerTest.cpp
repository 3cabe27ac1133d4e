// The program's Explorer entries under Wine, in a prefix of their own: /register and /unregister, the Send To
// shortcut read back through the shell, the verb's command run as Explorer would, and the user's registry and
// Send To folder compared with how they were before.
#include <gtest/gtest.h>

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/text/WideText.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/win32/UiDriver.h"
#include "ui/win32/ControlIds.h"

namespace kagiroku {
namespace {

const wchar_t* const Classes = L"Software\\Classes";
const wchar_t* const AllFilesKey = L"Software\\Classes\\*";
const wchar_t* const VerbKey = L"Software\\Classes\\*\\shell\\KagiRoku";
const wchar_t* const OtherVerbKey = L"Software\\Classes\\*\\shell\\Other";

std::string SendToFolder() {
    wchar_t* folder = nullptr;
    std::string path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_SendTo, 0, nullptr, &folder))) path = NarrowZ(folder) + "\\";
    CoTaskMemFree(folder);
    return path;
}

std::string Shortcut() { return SendToFolder() + "KagiRoku.lnk"; }

// A key with its values and keys below it, as text; "" when there is no such key.
void DumpKey(const std::wstring& path, std::string& out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    out += "[" + Narrow(path) + "]\n";
    std::vector<wchar_t> name(16384);
    std::vector<BYTE> data(1 << 16);
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size()), type = 0, size = static_cast<DWORD>(data.size());
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
        out += Narrow(name.data(), nameLength) + " " + std::to_string(type) + " ";
        out.append(reinterpret_cast<const char*>(data.data()), size);
        out += "\n";
    }
    std::vector<std::wstring> children;
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        children.emplace_back(name.data(), nameLength);
    }
    RegCloseKey(key);
    std::sort(children.begin(), children.end());
    for (const std::wstring& child : children)
        DumpKey(path + L"\\" + child, out);
}

// What registering may touch: the user's classes and the Send To folder (names and bytes).
std::string Snapshot() {
    std::string seen;
    DumpKey(Classes, seen);
    const std::string folder = SendToFolder();
    for (const std::string& name : test::ListFolder(folder)) {
        seen += "<" + name + ">";
        if (test::IsFile(folder + name)) seen += test::ReadFile(folder + name);
        seen += "\n";
    }
    return seen;
}

std::string RegistryText(const wchar_t* key, const wchar_t* name) {
    wchar_t value[2048] = L"";
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return "";
    return NarrowZ(value);
}

void SetRegistryText(const std::wstring& path, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring wide = Wide(text);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// The target of a shortcut file, read through the shell's link object; "" when it is none.
std::string ShortcutTarget(const std::string& path) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string target;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(Wide(path).c_str(), STGM_READ))) {
        wchar_t found[MAX_PATH] = L"";
        if (link->GetPath(found, MAX_PATH, nullptr, 0) == S_OK) target = NarrowZ(found);
    }
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
    return target;
}

// Runs the program with these arguments and gives its exit status.
int RunSwitch(UiDriver& ui, const std::vector<std::string>& args) {
    ui.Start(args);
    return ui.ExitStatus();
}

// Both entries in place, naming this copy of the program.
void ExpectRegisteredFor(UiDriver& ui) {
    const std::string program = ui.Path("KagiRoku.exe");
    EXPECT_EQ(ShortcutTarget(Shortcut()), program);
    EXPECT_EQ(RegistryText(VerbKey, nullptr), "KagiRoku で暗号化/復号化");
    EXPECT_EQ(RegistryText(VerbKey, L"MultiSelectModel"), "Single");
    EXPECT_EQ(RegistryText(VerbKey, L"Icon"), program + ",0");
    EXPECT_EQ(RegistryText((std::wstring(VerbKey) + L"\\command").c_str(), nullptr), "\"" + program + "\" \"%1\"");
}

class Explorer : public ::testing::Test {
protected:
    // Nothing from an earlier run that stopped half-way: no verb for every file at all (the prefix is the
    // test's own), no shortcut.
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, AllFilesKey);
        DeleteFileW(Wide(Shortcut()).c_str());
        ASSERT_FALSE(SendToFolder().empty());
    }
};

// Registered and removed twice: into a registry without the keys above the verb, and beside a verb and a
// Send To item of someone else's, which stay as they were. Nothing goes into the program's folder.
TEST_F(Explorer, RegisterThenUnregisterLeavesEverythingAsItWas) {
    UiDriver ui("Explorer", false);
    for (const bool others : {false, true}) {
        SCOPED_TRACE(others ? "beside others" : "alone");
        if (others) {
            SetRegistryText(OtherVerbKey, "Other");
            SetRegistryText(std::wstring(OtherVerbKey) + L"\\command", "notepad.exe \"%1\"");
            test::WriteFile(SendToFolder() + "Other.txt", "someone else's");
        }
        const std::string before = Snapshot();
        EXPECT_EQ(before.find("[Software\\Classes\\*]") != std::string::npos, others);
        EXPECT_EQ(RunSwitch(ui, {"/register", "/quiet"}), 0);
        ExpectRegisteredFor(ui);
        EXPECT_EQ(RunSwitch(ui, {"/unregister", "/quiet"}), 0);
        EXPECT_EQ(Snapshot(), before);
        // Removing what is not there is no failure.
        EXPECT_EQ(RunSwitch(ui, {"/unregister", "/quiet"}), 0);
        EXPECT_EQ(Snapshot(), before);
    }
    EXPECT_EQ(RegistryText((std::wstring(OtherVerbKey) + L"\\command").c_str(), nullptr), "notepad.exe \"%1\"");
    EXPECT_EQ(ui.Files(), std::vector<std::string>{"KagiRoku.exe"});
    RegDeleteKeyW(HKEY_CURRENT_USER, (std::wstring(OtherVerbKey) + L"\\command").c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, OtherVerbKey);
    DeleteFileW(Wide(SendToFolder() + "Other.txt").c_str());
}

// Wine runs no "*\shell" verb itself: its command, as Explorer builds it for one selected file, opens the
// window with that file; a switch with a file beside it is a file name, and registers nothing.
TEST_F(Explorer, TheVerbsCommandOpensTheWindowWithTheFile) {
    UiDriver ui("ExplorerVerb");
    ui.WriteFile("plan.txt", "figures\r\n");
    ASSERT_EQ(RunSwitch(ui, {"/register", "/quiet"}), 0);
    std::string command = RegistryText((std::wstring(VerbKey) + L"\\command").c_str(), nullptr);
    command.replace(command.find("%1"), 2, ui.Path("plan.txt"));
    ui.StartLine(command);
    ui.MainWindow();
    EXPECT_EQ(ui.ActiveTab(), 0);
    EXPECT_EQ(ui.Text(IdSourceBox), ui.Path("plan.txt"));
    ui.Close();
    EXPECT_EQ(RunSwitch(ui, {"/unregister", "/quiet"}), 0);

    ui.Start({ui.Path("plan.txt"), "/register"});
    const MessageBoxSeen box = ui.WaitBox();
    ASSERT_TRUE(box.Handle);
    EXPECT_EQ(box.Text, ui.Path("plan.txt") + "\r\r一度に扱えるのは 1 ﾌｧｲﾙです！ ほかの 1 個は取り込んでいません");
    ui.Answer(box, IDOK);
    ui.MainWindow();
    EXPECT_EQ(ui.Text(IdSourceBox), ui.Path("plan.txt"));
    ui.Close();
    EXPECT_EQ(ShortcutTarget(Shortcut()), "");
    EXPECT_EQ(RegistryText(VerbKey, nullptr), "");
}

// Without /quiet a box says what was done, in the window's language.
TEST_F(Explorer, WithoutQuietABoxTells) {
    UiDriver ui("ExplorerBoxes", false);
    const struct {
        const char* which;
        const char* text;
    } runs[] = {
        {"/register", "「送る」とﾌｧｲﾙの右クリックメニューに KagiRoku を登録しました！"},
        {"/unregister", "「送る」とﾌｧｲﾙの右クリックメニューから KagiRoku を外しました！"},
    };
    for (const auto& run : runs) {
        ui.Start({run.which});
        const MessageBoxSeen box = ui.WaitBox();
        ASSERT_TRUE(box.Handle);
        EXPECT_EQ(box.Caption, "《 確認 》");
        EXPECT_EQ(box.Text, run.text);
        ui.Answer(box, IDOK);
        EXPECT_EQ(ui.ExitStatus(), 0);
    }
    EXPECT_EQ(ShortcutTarget(Shortcut()), "");
}

// A folder where the shortcut would go: registering fails (non-zero, and a box without /quiet) and leaves it
// as it is; removing leaves it too, since it is not ours.
TEST_F(Explorer, WhatIsNotOursStaysAndAFailureIsNonZero) {
    UiDriver ui("ExplorerFailure", false);
    ASSERT_TRUE(CreateDirectoryW(Wide(Shortcut()).c_str(), nullptr));
    test::WriteFile(Shortcut() + "\\inside.txt", "kept");
    EXPECT_NE(RunSwitch(ui, {"/register", "/quiet"}), 0);
    ui.Start({"/register"});
    const MessageBoxSeen box = ui.WaitBox();
    ASSERT_TRUE(box.Handle);
    EXPECT_EQ(box.Caption, "《 エラー 》");
    EXPECT_EQ(box.Text.rfind("「送る」と右クリックメニューを変更できませんでした！ (ｴﾗｰ ", 0), 0u) << box.Text;
    ui.Answer(box, IDOK);
    EXPECT_NE(ui.ExitStatus(), 0);
    EXPECT_EQ(RunSwitch(ui, {"/unregister", "/quiet"}), 0);
    EXPECT_EQ(RegistryText(VerbKey, nullptr), "");
    EXPECT_EQ(test::ListFolder(SendToFolder()), std::vector<std::string>{"KagiRoku.lnk"});
    EXPECT_EQ(test::ReadFile(Shortcut() + "\\inside.txt"), "kept");
    DeleteFileW(Wide(Shortcut() + "\\inside.txt").c_str());
    RemoveDirectoryW(Wide(Shortcut()).c_str());
}

// A copy elsewhere (a moved program) finds itself unregistered: removing from it leaves the other copy's
// entries, registering from it makes them its own, and removing them then leaves nothing.
TEST_F(Explorer, AnotherCopyReplacesTheEntriesButDoesNotRemoveThem) {
    UiDriver first("ExplorerFirst", false), moved("ExplorerMoved", false);
    const std::string before = Snapshot();
    ASSERT_EQ(RunSwitch(first, {"/register", "/quiet"}), 0);
    EXPECT_EQ(RunSwitch(moved, {"/unregister", "/quiet"}), 0);
    ExpectRegisteredFor(first);
    EXPECT_EQ(RunSwitch(moved, {"/register", "/quiet"}), 0);
    ExpectRegisteredFor(moved);
    EXPECT_EQ(RunSwitch(first, {"/unregister", "/quiet"}), 0);
    ExpectRegisteredFor(moved);
    EXPECT_EQ(RunSwitch(moved, {"/unregister", "/quiet"}), 0);
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace kagiroku
