// Compress first and extract after decryption, with the real LHA library beside this test.
#include "WorkflowFixture.h"

#include "archiver/Archiver.h"
#include "tests/archiver/LhaCommand.h"
#include <cstdio>

#include "app/OutputName.h"
#include "app/RunSteps.h"
#include "engine/files/FileNames.h"
#include "engine/format1/Container.h"

namespace kagiroku::test {
namespace {

using Compress = WorkflowTest;

const std::string Text(3000, 'x');

// The name a container stores, read with the right password.
std::string StoredName(const std::string& container, const std::string& password) {
    const EngineResult probed = ProbeContainer(container, password);
    EXPECT_TRUE(probed.Ok());
    return probed.name;
}

TEST_F(Compress, LibraryIsThere) { ASSERT_TRUE(LhaAvailable()); }

TEST_F(Compress, StoresTheArchiveUnderTheSourceNameAndCleansUp) {
    const std::string source = File("a.txt", Text);
    const std::string output = dir / "a.&xt";
    w.Check(CheckTag::CompressFirst);
    Encrypt(source, output, "pass");
    wf.Run();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(OnlyBox().text.rfind(output + "\r\r作成成功です！　Size : ", 0), 0u) << OnlyBox().text;
    EXPECT_EQ(StoredName(output, "pass"), "a.lzh");
    EXPECT_LT(ReadFile(output).size(), Text.size());  // compressed indeed
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"a.&xt", "a.txt"}));
    EXPECT_EQ(w.List(Field::Source), std::vector<std::string>{source});
    EXPECT_EQ(ReadFile(source), Text);
}

TEST_F(Compress, PreExistingFilesAreNeverTouched) {
    // The source's own ".lzh" name, and an ".lzh" beside a source.
    const std::string lzh = File("old.lzh", "an archive the user keeps");
    const std::string txt = File("b.txt", Text);
    const std::string besides = File("b.lzh", "another archive the user keeps");
    w.Check(CheckTag::CompressFirst);
    for (const auto& source : {lzh, txt}) {
        SCOPED_TRACE(source);
        boxes.calls.clear();
        const std::string output = MakeOutputName(source, false);
        Encrypt(source, output, "pass");
        wf.Run();
        EXPECT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(StoredName(output, "pass"), source == lzh ? "old.lzh" : "b.lzh");
    }
    EXPECT_EQ(ReadFile(lzh), "an archive the user keeps");
    EXPECT_EQ(ReadFile(besides), "another archive the user keeps");
    EXPECT_EQ(ReadFile(txt), Text);
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"b.&xt", "b.lzh", "b.txt", "old.&zh", "old.lzh"}));
}

TEST_F(Compress, DeleteSourceDeletesTheUsersFile) {
    const std::string source = File("a.txt", Text);
    const std::string keep = File("a.lzh", "kept");
    w.Check(CheckTag::CompressFirst);
    w.Check(CheckTag::DeleteSource);
    Encrypt(source, dir / "a.&xt", "pass");
    wf.Run();
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"a.&xt", "a.lzh"}));
    EXPECT_EQ(ReadFile(keep), "kept");
}

TEST_F(Compress, RoundTripWithExtraction) {
    const std::string source = File("a.txt", Text);
    w.Check(CheckTag::CompressFirst);
    Encrypt(source, dir / "a.&xt", "pass");
    wf.Run();

    // Decrypt a copy in a folder of its own: a.lzh is restored, then extracted.
    TempFolder other;
    const std::string container = other / "a.&xt";
    WriteFile(container, ReadFile(dir / "a.&xt"));
    boxes.calls.clear();
    w.Check(CheckTag::ExtractResult);
    Decrypt(container, "pass");
    wf.Run();
    const std::string restored = other / "a.lzh";
    EXPECT_NE(OnlyBox().text.find("\r\r" + restored + "\r解凍しました！"), std::string::npos) << OnlyBox().text;
    EXPECT_EQ(ReadFile(other / "a.txt"), Text);
    EXPECT_TRUE(IsFile(restored));
}

TEST_F(Compress, ExtractionNeverReplacesAnExistingFile) {
    // a.txt is still beside the container when a.lzh is extracted there.
    const std::string source = File("a.txt", Text);
    w.Check(CheckTag::CompressFirst);
    Encrypt(source, dir / "a.&xt", "pass");
    wf.Run();
    WriteFile(source, "changed since");
    boxes.calls.clear();
    w.Check(CheckTag::ExtractResult);
    Decrypt(dir / "a.&xt", "pass");
    wf.Run();
    EXPECT_NE(OnlyBox().text.find("\r解凍失敗です！"), std::string::npos) << OnlyBox().text;
    EXPECT_EQ(ReadFile(source), "changed since");

    // The command line's consent: replace without asking.
    DecryptOptions force;
    force.extract = true;
    force.replaceExisting = true;
    force.replaceExtracted = true;
    const Outcome result = RunDecryption(dir / "a.&xt", "pass", force, nullptr);
    EXPECT_EQ(result.extract, ExtractStatus::Extracted);
    EXPECT_EQ(ReadFile(source), Text);
}

// A member whose target is the container it came from is skipped, and the
// box names the container.
TEST_F(Compress, AMemberNeverReplacesItsContainer) {
    const std::string member = File("c.&zh", "a member named like the container");
    TempFolder other;
    const std::string archive = other / "c.lzh";
    ASSERT_TRUE(LhaCommand(nullptr, "u", archive, member));
    const std::string container = Container(archive, other / "c.&zh", "pass");
    std::remove(archive.c_str());
    const std::string before = ReadFile(container);
    w.Check(CheckTag::ExtractResult);
    Decrypt(container, "pass");
    wf.Run();
    EXPECT_NE(OnlyBox().text.find("\r解凍失敗です！"), std::string::npos) << OnlyBox().text;
    EXPECT_NE(OnlyBox().text.find(container + " を上書きする書庫内ﾌｧｲﾙは解凍しませんでした！"), std::string::npos)
        << OnlyBox().text;
    EXPECT_EQ(ReadFile(container), before);
}

TEST_F(Compress, UpperCaseLzhIsExtracted) {
    const std::string member = File("m.txt", Text);
    TempFolder other;
    const std::string archive = other / "DATA.LZH";
    ASSERT_TRUE(LhaCommand(nullptr, "u", archive, member));
    const std::string container = Container(archive, other / "d.&ZH", "pass");
    std::remove(archive.c_str());
    w.Check(CheckTag::ExtractResult);
    Decrypt(container, "pass");
    wf.Run();
    EXPECT_NE(OnlyBox().text.find("\r\r" + archive + "\r解凍しました！"), std::string::npos) << OnlyBox().text;
    EXPECT_EQ(ReadFile(other / "m.txt"), Text);
}

// Compression reports before and after itself; format 2 then derives its key
// before enciphering. Cancel once compression is over leaves nothing.
TEST_F(Compress, EachStageIsShownAndCancelAfterCompressingLeavesNothing) {
    const std::string source = File("a.txt", Text);
    w.Check(CheckTag::CompressFirst);
    w.Check(CheckTag::NewFormat);
    Encrypt(source, dir / "a.&xt", "pass");
    wf.Run();
    EXPECT_EQ(progress.runs.at(0).status, "圧縮中...");
    EXPECT_EQ(progress.Statuses(), (std::vector<std::string>{"圧縮中...", "ﾊﾟｽﾜｰﾄﾞから鍵を作成中...", "暗号化中..."}));
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"a.&xt", "a.txt"}));

    std::remove((dir / "a.&xt").c_str());
    boxes.calls.clear();
    progress.cancelAt = 1;  // the report that compression is over
    wf.Run();
    EXPECT_EQ(OnlyBox().text, dir / "a.&xt" + "\r\r中止しました！\rﾌｧｲﾙは作成していません");
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"a.txt"});
}

// Once the archive is restored, Cancel stops the extraction only: the
// restored archive stays, nothing of the member at hand does, and the box
// says both.
TEST_F(Compress, CancelDuringExtractionKeepsTheRestoredArchiveAndSaysSo) {
    const std::string source = File("a.txt", Text);
    w.Check(CheckTag::CompressFirst);
    Encrypt(source, dir / "a.&xt", "pass");
    wf.Run();
    TempFolder other;
    const std::string container = other / "a.&xt";
    WriteFile(container, ReadFile(dir / "a.&xt"));
    w.Check(CheckTag::ExtractResult);
    Decrypt(container, "pass");

    // How many reports the restore gives, then Cancel after all of them.
    DecryptOptions plain;
    int restoreReports = 0;
    RunDecryption(container, "pass", plain, nullptr, [&](RunStage, int64_t, int64_t) { ++restoreReports; });
    std::remove((other / "a.lzh").c_str());
    boxes.calls.clear();
    progress.reports.clear();
    progress.cancelAt = restoreReports;
    wf.Run();
    const std::string restored = other / "a.lzh";
    EXPECT_EQ(OnlyBox().text.find(restored + "\r\r作成成功です！"), 0u) << OnlyBox().text;
    EXPECT_NE(
        OnlyBox().text.find("\r\r" + restored + "\r解凍を中止しました！\r復号化したﾌｧｲﾙと解凍済みのﾌｧｲﾙは残っています"),
        std::string::npos)
        << OnlyBox().text;
    EXPECT_EQ(progress.Statuses().back(), "解凍中...");
    EXPECT_EQ(ListFolder(other.Path()), (std::vector<std::string>{"a.&xt", "a.lzh"}));
}

// Compression works beside the output, where the run writes anyway: the
// source's folder (which may be read-only) gets nothing, not even for a while,
// and the archive has no name there while it is made and read (Windows: a
// fresh temporary name, marked for deletion by handle, that it never leaves).
TEST_F(Compress, CompressesBesideTheOutputNotBesideTheSource) {
    TempFolder sources, outputs;
    const std::string source = sources / "a.txt";
    WriteFile(source, Text);
    w.Check(CheckTag::CompressFirst);
    Encrypt(source, outputs / "a.&xt", "pass");
    std::vector<std::string> besideSource, besideOutput;
    bool seen = false;
    progress.watch = [&](const FakeProgress::Shown& shown) {
        if (shown.status != "圧縮中..." || seen) return;
        seen = true;
        besideSource = ListFolder(sources.Path());
        besideOutput = ListFolder(outputs.Path());
    };
    wf.Run();
    ASSERT_TRUE(seen);
    EXPECT_EQ(besideSource, std::vector<std::string>{"a.txt"});
#ifdef _WIN32
    ASSERT_EQ(besideOutput.size(), 1u);
    EXPECT_EQ(besideOutput[0].rfind("a~", 0), 0u) << besideOutput[0];
    EXPECT_EQ(ExtractFileExt(besideOutput[0]), ".~@@") << besideOutput[0];
#else
    EXPECT_EQ(besideOutput, std::vector<std::string>{});
#endif
    EXPECT_EQ(StoredName(outputs / "a.&xt", "pass"), "a.lzh");
    EXPECT_EQ(ListFolder(outputs.Path()), std::vector<std::string>{"a.&xt"});
}

}  // namespace
}  // namespace kagiroku::test
