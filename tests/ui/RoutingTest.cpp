// File selection: routing by content, change handling, browse dialog, drops.
#include "UnreadableFile.h"
#include "WorkflowFixture.h"

#include <cstdint>

#include "engine/core/IoError.h"
#include "engine/format2/SealedContainer.h"

namespace kagiroku::test {
namespace {

using Routing = WorkflowTest;

const std::string Text = "a text file of some length\n";

// An ordinary program whose last two bytes, read as the stub size, are 0.
std::string BadExe() { return std::string("MZ program bytes") + '\0' + '\0'; }

TEST_F(Routing, TextFileGoesToTheEncryptTab) {
    const std::string file = File("a.txt", Text);
    w.tab = Tab::Decrypt;
    w.SetText(Field::Container, "old container");
    EXPECT_TRUE(wf.RouteFile(file));
    EXPECT_EQ(w.tab, Tab::Encrypt);
    EXPECT_EQ(w.Text(Field::Source), file);
    EXPECT_EQ(w.Text(Field::Output), dir / "a.&xt");
    EXPECT_EQ(w.Text(Field::Container), "");
    EXPECT_TRUE(w.LastFocusIs(Field::Password));
    EXPECT_FALSE(w.updatedFor.empty());
    EXPECT_EQ(w.updatedFor.back(), Tab::Encrypt);
    EXPECT_FALSE(wf.InChange());
}

TEST_F(Routing, ContainersGoToTheDecryptTab) {
    const std::string source = File("a.txt", Text);
    const std::string stub = File("stub.bin", std::string(100, 'S'));
    const std::string names[] = {Container(source, dir / "a.&xt", "pass"),
                                 Container(source, dir / "a.exe", "pass", stub)};
    for (const auto& container : names) {
        SCOPED_TRACE(container);
        Encrypt(source, dir / "a.&xt", "");
        w.updatedFor.clear();
        EXPECT_TRUE(wf.RouteFile(container));
        EXPECT_EQ(w.tab, Tab::Decrypt);
        EXPECT_EQ(w.Text(Field::Source), "");
        EXPECT_EQ(w.Text(Field::Output), "");
        EXPECT_EQ(w.Text(Field::Container), container);
        EXPECT_EQ(w.updatedFor, std::vector<Tab>{Tab::Decrypt});
    }
}

TEST_F(Routing, ExeWithBadSizeFieldIsNotPlaced) {
    const std::string exe = File("prog.exe", BadExe());
    Encrypt("keep", "keep.&", "");
    EXPECT_FALSE(wf.RouteFile(exe));
    EXPECT_EQ(w.Text(Field::Source), "keep");
    EXPECT_EQ(w.Text(Field::Output), "keep.&");
    EXPECT_TRUE(w.updatedFor.empty());
}

TEST_F(Routing, MissingFileRaisesAndChangesNothing) {
    Encrypt("keep", "keep.&", "");
    EXPECT_THROW(wf.RouteFile(dir / "missing.txt"), IoError);
    EXPECT_EQ(w.Text(Field::Source), "keep");
    EXPECT_TRUE(w.updatedFor.empty());
}

TEST_F(Routing, ChangeHandlingClearsItsFlagAfterAFileError) {
    // A file that exists but cannot be opened: the probe raises.
    const std::string locked = dir / "locked.txt";
    UnreadableFile hold(locked);
    Encrypt(locked, "", "");
    EXPECT_THROW(wf.FileNameChanged(Field::Source), IoError);
    EXPECT_FALSE(wf.InChange());
    EXPECT_EQ(w.Text(Field::Output), "");
    EXPECT_TRUE(w.focus.empty());
}

// Files too short to hold a container, or (without being format 2) too
// large for format 1, are simply no container: the encrypt tab takes them.
TEST_F(Routing, FilesOutsideAContainersSizesGoToTheEncryptTab) {
    const std::string large = dir / "large.bin";
    MakeLargeFile(large, (std::uint64_t{1} << 31) + 5);
    // A tiny ".exe" whose size field points inside it, but leaves no room
    // for a container behind.
    const std::string tinyExe = File("tiny.exe", std::string("\x01\x02\x03\x04", 4) + '\x02' + '\0');
    const std::string cases[] = {File("five.txt", "12345"), File("one.txt", "x"),
                                 File("twenty.txt", std::string(20, 'k')), tinyExe, large};
    for (const std::string& file : cases) {
        SCOPED_TRACE(file);
        Decrypt("old container", "");
        EXPECT_TRUE(wf.RouteFile(file));
        EXPECT_EQ(w.tab, Tab::Encrypt);
        EXPECT_EQ(w.Text(Field::Source), file);
        EXPECT_EQ(w.Text(Field::Container), "");
    }
    // Dropped, the first of them is placed and the rest are not asked for.
    FakeDrop drop({cases[0], large});
    wf.DropFiles(drop);
    EXPECT_EQ(drop.asked, std::vector<int>{0});
    EXPECT_EQ(w.Text(Field::Source), cases[0]);
    EXPECT_EQ(w.Text(Field::Output), dir / "five.&xt");
}

TEST_F(Routing, FormatTwoContainersAreRecognisedByContent) {
    const std::string source = File("a.txt", Text);
    SealOptions plain, executable;
    plain.logN = executable.logN = FastKdfCost;
    executable.executable = true;
    // The executable one carries a stub; its name need not end in ".exe".
    const std::string sealed = dir / "a.kr2", sealedExe = dir / "a-exe.&xt";
    ASSERT_EQ(EncryptSealed(source, sealed, "pass", plain, false).status, EngineStatus::Ok);
    std::vector<std::string> containers{sealed};
#ifdef KAGIROKU_UI_HAS_STUB
    ASSERT_EQ(EncryptSealed(source, sealedExe, "pass", executable, false).status, EngineStatus::Ok);
    containers.push_back(sealedExe);
#endif
    for (const std::string& container : containers) {
        SCOPED_TRACE(container);
        Encrypt(source, dir / "a.&xt", "");
        EXPECT_TRUE(wf.RouteFile(container));
        EXPECT_EQ(w.tab, Tab::Decrypt);
        EXPECT_EQ(w.Text(Field::Source), "");
        EXPECT_EQ(w.Text(Field::Container), container);
    }
}

TEST_F(Routing, ChangeHandlingIgnoresNamesOfNoFile) {
    Encrypt(dir / "missing.txt", "keep", "");
    wf.FileNameChanged(Field::Source);
    Encrypt(dir.Path(), "keep", "");  // a folder is no file
    wf.FileNameChanged(Field::Source);
    EXPECT_EQ(w.Text(Field::Output), "keep");
    EXPECT_TRUE(w.focus.empty());
}

TEST_F(Routing, ContainerTypedAsSourceMovesToTheDecryptTab) {
    const std::string container = ContainerOf("a.txt", Text, dir / "a.&xt", "pass");
    Encrypt(container, "old.&", "");
    wf.FileNameChanged(Field::Source);
    EXPECT_EQ(w.tab, Tab::Decrypt);
    EXPECT_EQ(w.Text(Field::Source), "");
    EXPECT_EQ(w.Text(Field::Output), "");
    EXPECT_EQ(w.Text(Field::Container), container);
    EXPECT_TRUE(w.LastFocusIs(Field::Password));
}

TEST_F(Routing, TypedPasswordKeepsTheFocusWhereItWas) {
    const std::string file = File("a.txt", Text);
    Encrypt(file, "", "abcd");
    w.Check(CheckTag::MakeExecutable);
    wf.FileNameChanged(Field::Source);
    EXPECT_EQ(w.Text(Field::Output), dir / "a.exe");
    EXPECT_TRUE(w.focus.empty());
}

TEST_F(Routing, DropPlacesTheFirstFileThatFits) {
    const std::string text = File("a.txt", Text);
    const std::string container = ContainerOf("b.txt", Text, dir / "b.&xt", "pass");
    const std::string badExe = File("prog.exe", BadExe());

    FakeDrop textFirst({text, container});
    wf.DropFiles(textFirst);
    EXPECT_EQ(textFirst.asked, std::vector<int>{0});
    EXPECT_EQ(textFirst.finished, 1);
    EXPECT_EQ(w.tab, Tab::Encrypt);
    EXPECT_EQ(w.Text(Field::Source), text);
    EXPECT_EQ(w.Text(Field::Output), dir / "a.&xt");

    FakeDrop badFirst({badExe, container});
    wf.DropFiles(badFirst);
    EXPECT_EQ(badFirst.asked, (std::vector<int>{0, 1}));
    EXPECT_EQ(w.tab, Tab::Decrypt);
    EXPECT_EQ(w.Text(Field::Source), "");
    EXPECT_EQ(w.Text(Field::Container), container);

    FakeDrop missingFirst({dir / "missing.txt", text});
    EXPECT_THROW(wf.DropFiles(missingFirst), IoError);
    EXPECT_EQ(missingFirst.asked, std::vector<int>{0});
    EXPECT_EQ(missingFirst.finished, 1);
    EXPECT_EQ(w.tab, Tab::Decrypt);

    FakeDrop nothingFits({badExe});
    wf.DropFiles(nothingFits);
    EXPECT_EQ(nothingFits.finished, 1);
}

// Several files on the command line (Send To with many selected): the first that can be placed is taken, and
// one box names it and counts the others; one file alone, or none placed, shows no such box.
TEST_F(Routing, CommandLineTakesTheFirstFileAndCountsTheOthers) {
    const std::string text = File("a.txt", Text);
    const std::string container = ContainerOf("b.txt", Text, dir / "b.&xt", "pass");
    const std::string badExe = File("prog.exe", BadExe());

    wf.RouteCommandLineFiles({badExe, container, text});
    EXPECT_EQ(w.tab, Tab::Decrypt);
    EXPECT_EQ(w.Text(Field::Container), container);
    const BoxCall box = OnlyBox();
    EXPECT_EQ(box.text, container + "\r\r一度に扱えるのは 1 ﾌｧｲﾙです！ ほかの 2 個は取り込んでいません");
    EXPECT_EQ(box.style, BoxStyle::IconInformation);

    boxes.calls.clear();
    wf.RouteCommandLineFiles({text});
    wf.RouteCommandLineFiles({badExe, badExe});
    wf.RouteCommandLineFiles({});
    EXPECT_EQ(w.Text(Field::Source), text);
    EXPECT_TRUE(boxes.calls.empty());

    // A file error ends the routing before anything is counted.
    EXPECT_THROW(wf.RouteCommandLineFiles({dir / "missing.txt", container, text}), IoError);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(Routing, BrowseSettingsFollowTheBox) {
    const std::string text = File("a.txt", Text);
    const std::string doc = "*.*|*.*|*.txt|*.txt|*.doc|*.doc|*.log|*.log";
    const std::string con = "*.*|*.*|*.exe|*.exe|*.&*|*.&*";
    Encrypt(text, dir / "a.&xt", "");
    Decrypt(dir / "c.&xt", "");
    w.tab = Tab::Encrypt;
    for (Field box : {Field::Source, Field::Output, Field::Container})
        wf.Browse(box);  // all cancelled
    ASSERT_EQ(dialog.runs.size(), 3u);
    const char* titles[] = {"暗号化対象ファイル名", "暗号化出力ファイル名", "復号化対象ファイル名"};
    const char* files[] = {"a.txt", "a.&xt", "c.&xt"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(dialog.runs[i].title, titles[i]);
        EXPECT_TRUE(dialog.runs[i].hideReadOnly);
        EXPECT_EQ(dialog.runs[i].fileMustExist, i != 1);
        EXPECT_EQ(dialog.runs[i].initialDir, dir.Path());
        EXPECT_EQ(dialog.runs[i].fileName, files[i]);
        EXPECT_EQ(dialog.runs[i].filter, i == 2 ? con : doc);
    }
    // Cancelled: nothing changed.
    EXPECT_EQ(w.Text(Field::Source), text);
    EXPECT_EQ(w.tab, Tab::Encrypt);
}

TEST_F(Routing, EmptyBoxKeepsTheDialogsLastFolderAndName) {
    dialog.initialDir = "previous folder";
    dialog.fileName = "previous.txt";
    wf.Browse(Field::Output);
    ASSERT_EQ(dialog.runs.size(), 1u);
    EXPECT_EQ(dialog.runs[0].initialDir, "previous folder");
    EXPECT_EQ(dialog.runs[0].fileName, "previous.txt");
}

TEST_F(Routing, ChosenFilesAreRoutedExceptForTheOutput) {
    const std::string text = File("a.txt", Text);
    const std::string container = ContainerOf("b.txt", Text, dir / "b.&xt", "pass");

    // A plain file chosen as container goes to the encrypt tab.
    w.tab = Tab::Decrypt;
    dialog.answer = text;
    wf.Browse(Field::Container);
    EXPECT_EQ(w.tab, Tab::Encrypt);
    EXPECT_EQ(w.Text(Field::Source), text);
    EXPECT_EQ(w.Text(Field::Output), dir / "a.&xt");
    EXPECT_EQ(w.Text(Field::Container), "");

    // The output dialog only sets the output box, even for a container.
    dialog.answer = container;
    wf.Browse(Field::Output);
    EXPECT_EQ(w.tab, Tab::Encrypt);
    EXPECT_EQ(w.Text(Field::Output), container);
    EXPECT_EQ(w.Text(Field::Source), text);

    // A container chosen as source goes to the decrypt tab.
    wf.Browse(Field::Source);
    EXPECT_EQ(w.tab, Tab::Decrypt);
    EXPECT_EQ(w.Text(Field::Container), container);
    EXPECT_EQ(w.Text(Field::Source), "");
}

}  // namespace
}  // namespace kagiroku::test
