// The container service: what Inspect tells, the outcomes of Check and
// Decrypt for damage of every kind (the same status and byte from both), the
// format rules, and file failures as outcomes.
#include <gtest/gtest.h>

#include "app/Containers.h"
#include "engine/format/ContainerLayout.h"
#include "tests/support/StringStreams.h"
#include "tests/support/TestSupport.h"

namespace kagiroku::test {
namespace {

// Keeps key derivation quick. Inspect reports this cost back for a sealed container.
constexpr int FastKdfCost = 10;

// Each test gets its own TempFolder, so the folder listings compared below hold only that test's
// files.
class Containers : public ::testing::Test {
protected:
    // A container of `format` holding `size` pattern bytes as a.txt.
    std::string Make(int format, std::size_t size, const std::string& name, bool executable = false) {
        // The source is removed after encrypting, so Decrypt can later restore a.txt into the same
        // folder, as the taken-name test relies on.
        const std::string source = dir / "a.txt";
        WriteFile(source, PatternText(size, 7));
        EncryptRequest request;
        request.source = source;
        request.output = dir / name;
        request.password.bytes = "secret";
        request.format = format;
        request.kdfCost = FastKdfCost;
        request.executable = executable;
        // EXPECT rather than ASSERT: a failed Encrypt is reported with the container's name, and
        // the test goes on.
        const Outcome made = Encrypt(request);
        EXPECT_EQ(made.status, Status::Success) << name;
        RemoveFile(source);
        return request.output;
    }
    std::string File(const std::string& name, const std::string& bytes) {
        WriteFile(dir / name, bytes);
        return dir / name;
    }
    // Both helpers leave replace at its default, which the taken-name test needs to get
    // OutputExists.
    static Outcome Checked(const std::string& container, const std::string& password) {
        CheckRequest request;
        request.container = container;
        request.password.bytes = password;
        return Check(request);
    }
    static Outcome Decrypted(const std::string& container, const std::string& password) {
        DecryptRequest request;
        request.container = container;
        request.password.bytes = password;
        return Decrypt(request);
    }

    TempFolder dir{"containers"};
};

TEST_F(Containers, InspectTellsWhatAFileIs) {
    const std::string one = Make(OriginalFormat, 500, "one.k");
    const std::string two = Make(SealedFormat, 500, "two.k");
    // Files of 0 and 10 bytes are too short for a header, so outOfRange is true. The longer text
    // is read and refused. The "MZ" file ends in two zero bytes, a stub size of zero.
    const struct {
        std::string path;
        Status status;
        int format;
        bool outOfRange;
    } cases[] = {
        {one, Status::Success, OriginalFormat, false},
        {two, Status::Success, SealedFormat, false},
        {File("empty.k", ""), Status::NotContainer, 0, true},
        {File("short.k", "0123456789"), Status::NotContainer, 0, true},
        {File("text.k", "a text file long enough to be read as a header\n"), Status::NotContainer, 0, false},
        {File("zero.exe", std::string("MZ program whose stub size is zero") + '\0' + '\0'), Status::NotContainerProgram,
         0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ContainerInfo info = Inspect(c.path);
        EXPECT_EQ(info.status, c.status);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.outOfRange, c.outOfRange);
        // No case was made with executable set.
        EXPECT_FALSE(info.executable);
    }
    const ContainerInfo sealed = Inspect(two);
    // storedSize is the 500 plain bytes given to Make, not the container's size.
    EXPECT_EQ(sealed.storedSize, 500);
    EXPECT_EQ(sealed.kdfCost, FastKdfCost);
    EXPECT_TRUE(sealed.derivesKey);
    EXPECT_FALSE(Inspect(one).derivesKey);
    // A missing file is thrown as IoError rather than returned as a status.
    EXPECT_THROW(Inspect(dir / "missing.k"), IoError);
}

// Check and Decrypt find the same damage at the same byte, and write nothing.
TEST_F(Containers, CheckFindsDamageAsDecryptDoesAndWritesNothing) {
    // The cut case below assumes the payload runs past the first chunk.
    const std::string good = Make(SealedFormat, 200000, "good.k");
    const std::string bytes = ReadFile(good);
    const std::size_t middle = bytes.size() / 2;
    std::string flipped = bytes;
    // XOR with 0x55 changes one byte in the middle of the container, inside chunk data.
    flipped[middle] = static_cast<char>(flipped[middle] ^ 0x55);
    // Cut where the second chunk starts.
    const std::size_t nameBlock = static_cast<unsigned char>(bytes[KR2_NAME_BLOCK_SIZE_OFFSET]) |
                                  static_cast<unsigned char>(bytes[KR2_NAME_BLOCK_SIZE_OFFSET + 1]) << 8;
    // Clear header, then name block, then one full sealed chunk. Cutting here leaves the file
    // ending just after a full first chunk.
    const std::size_t secondChunk = KR2_CLEAR_HEADER_SIZE + nameBlock + KR2_SEALED_CHUNK_SIZE;
    const struct {
        std::string path;
        std::string password;
        Status status;
    } cases[] = {
        {good, "wrong!", Status::WrongPassword},
        {File("flipped.k", flipped), "secret", Status::Damaged},
        {File("cut.k", bytes.substr(0, secondChunk)), "secret", Status::CutShort},
        {File("tail.k", bytes + "x"), "secret", Status::Damaged},
    };
    // Compared after every case, so neither Check nor a failed Decrypt may leave a file, whole or
    // partial.
    const std::vector<std::string> before = ListFolder(dir.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome checked = Checked(c.path, c.password);
        const Outcome restored = Decrypted(c.path, c.password);
        EXPECT_EQ(checked.status, c.status);
        EXPECT_EQ(restored.status, checked.status);
        EXPECT_EQ(restored.offset, checked.offset);
        // A wrong password has no place in the file. Damage must name a byte from 1 to the file's
        // size.
        if (c.status != Status::WrongPassword) {
            EXPECT_GT(checked.offset, 0);
            EXPECT_LE(checked.offset, static_cast<int64_t>(bytes.size()));
        }
        EXPECT_EQ(ListFolder(dir.Path()), before);
    }
    // After the damaged copies, the untouched container still checks, with its stored name and
    // plain size.
    const Outcome ok = Checked(good, "secret");
    EXPECT_EQ(ok.status, Status::Success);
    EXPECT_EQ(ok.storedName, "a.txt");
    EXPECT_EQ(ok.size, 200000);
    EXPECT_EQ(ListFolder(dir.Path()), before);
}

TEST_F(Containers, FormatOneCheckTriesThePasswordAndTheLength) {
    const std::string one = Make(OriginalFormat, 300, "one.k");
    EXPECT_EQ(Checked(one, "wrong!").status, Status::WrongPassword);
    const Outcome ok = Checked(one, "secret");
    EXPECT_EQ(ok.status, Status::Success);
    EXPECT_EQ(ok.size, 300);
    // Format 1's check does not verify the data, so Success here covers only the password and the
    // length.
    EXPECT_FALSE(TraitsOf(ok.format).checkVerifiesData);
}

TEST_F(Containers, ATakenNameIsAnOutcomeAndReplaceWritesOverIt) {
    const std::string two = Make(SealedFormat, 100, "two.k");
    WriteFile(dir / "a.txt", "mine");
    // The default refuses a taken name: the outcome names the path and "mine" is left as it was.
    const Outcome refused = Decrypted(two, "secret");
    EXPECT_EQ(refused.status, Status::OutputExists);
    EXPECT_EQ(refused.output, dir / "a.txt");
    EXPECT_EQ(ReadFile(dir / "a.txt"), "mine");
    DecryptRequest request;
    request.container = two;
    request.password.bytes = "secret";
    // With replace, the restored pattern of 100 bytes takes the place of "mine".
    request.replace = true;
    const Outcome replaced = Decrypt(request);
    EXPECT_EQ(replaced.status, Status::Success);
    EXPECT_EQ(ReadFile(dir / "a.txt"), PatternText(100, 7));
}

// Each refusal of a writer is its own status, the same from both formats
// where both refuse, and names the input it concerns.
TEST_F(Containers, EncryptionRefusalsAreOutcomesOfTheirOwn) {
    WriteFile(dir / "a.txt", "some text");
    WriteFile(dir / "empty.txt", "");
    const struct {
        int format;
        const char* source;
        const char* output;
        const char* password;
        Status status;
        InputKind concerns;
    } cases[] = {
        {OriginalFormat, "a.txt", "a.txt", "secret", Status::OutputIsInput, InputKind::Source},
        {SealedFormat, "a.txt", "a.txt", "secret", Status::OutputIsInput, InputKind::Source},
        {OriginalFormat, "empty.txt", "e.k", "secret", Status::EmptySource, InputKind::None},
        {SealedFormat, "empty.txt", "e.k", "secret", Status::Success, InputKind::None},
        {SealedFormat, "a.txt", "p.k", "", Status::PasswordLength, InputKind::None},
    };
    // replace is set, so files left by an earlier case cannot change a later outcome. Format 2
    // holds an empty file where format 1 refuses it, and an empty password is refused by length.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.output + ", format " + std::to_string(c.format));
        EncryptRequest request;
        request.source = dir / c.source;
        request.output = dir / c.output;
        request.password.bytes = c.password;
        request.format = c.format;
        request.kdfCost = FastKdfCost;
        request.replace = true;
        const Outcome outcome = Encrypt(request);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.concerns, c.concerns);
        // A refused request reports a size of 0.
        if (!outcome.Ok()) {
            EXPECT_EQ(outcome.size, 0);
        }
    }
    // Output equal to source is refused before a.txt is touched, and the password refusal creates
    // no p.k.
    EXPECT_EQ(ReadFile(dir / "a.txt"), "some text");
    EXPECT_FALSE(PathExists(dir / "p.k"));
}

TEST_F(Containers, FileFailuresComeBackAsOutcomesNamingTheFile) {
    EncryptRequest request;
    request.source = dir / "missing.txt";
    request.output = dir / "out.k";
    request.password.bytes = "secret";
    request.kdfCost = FastKdfCost;
    // No format is set, so the default one is used. A missing source is an outcome naming the
    // file, the Open step and the code, not a thrown error.
    const Outcome outcome = Encrypt(request);
    EXPECT_EQ(outcome.status, Status::IoFailure);
    EXPECT_EQ(outcome.io.code, IoFileNotFound);
    EXPECT_EQ(outcome.io.file, request.source);
    EXPECT_EQ(outcome.io.operation, IoOperation::Open);
    EXPECT_FALSE(PathExists(request.output));
}

TEST_F(Containers, FormatRules) {
    const struct {
        const char* password;
        int format;
        PasswordFit fit;
    } cases[] = {
        {"abcd", OriginalFormat, PasswordFit::Fits},
        {"abc", OriginalFormat, PasswordFit::TooShort},
        {"\xE3\x81\x82\xE3\x81\x82", OriginalFormat, PasswordFit::Fits},  // 4 Shift-JIS bytes
        {"\xE3\x81\x82", OriginalFormat, PasswordFit::TooShort},          // 2 Shift-JIS bytes
        {"pass\xF0\x9F\x98\x80", OriginalFormat, PasswordFit::NotStorable},
        {"pass\xF0\x9F\x98\x80", SealedFormat, PasswordFit::Fits},
        {"\xFF\xFE\xFD\xFC", SealedFormat, PasswordFit::NotStorable},
    };
    // Format 1 counts a password in Shift-JIS bytes with a minimum of 4. Each three-byte UTF-8
    // character stores as two bytes there, so two of them make 4 and fit. A character Shift-JIS
    // cannot hold is NotStorable in format 1 but fits format 2. Bytes that are not valid UTF-8 are
    // NotStorable even in format 2.
    for (const auto& c : cases)
        EXPECT_EQ(FitPassword(c.password, c.format, true), c.fit) << c.password << " " << c.format;
    // With the third argument false, "abc" fits format 1, yet 256 bytes are still too long for
    // format 2.
    EXPECT_EQ(FitPassword(std::string(256, 'x'), SealedFormat, false), PasswordFit::TooLong);
    EXPECT_EQ(FitPassword("abc", OriginalFormat, false), PasswordFit::Fits);
    EXPECT_TRUE(TraitsOf(OriginalFormat).password.shiftJis);
    EXPECT_FALSE(TraitsOf(SealedFormat).password.shiftJis);
    EXPECT_TRUE(NameFits("caf\xC3\xA9.txt", SealedFormat));
    // A four-byte UTF-8 character has no Shift-JIS form, so format 1 refuses the name.
    EXPECT_FALSE(NameFits("smile\xF0\x9F\x98\x80.txt", OriginalFormat));
    EXPECT_TRUE(NameFits("\xE6\x97\xA5\xE6\x9C\xAC.txt", OriginalFormat));
}

}  // namespace
}  // namespace kagiroku::test

namespace kagiroku::test {
namespace {

// Each format's record against what the service does with that format: a
// record that promised more or less than the format keeps would steer the
// front ends wrong.
TEST_F(Containers, EachFormatsRecordTellsWhatTheServiceDoes) {
    // Each result is compared with the format's own traits rather than a fixed answer. A trait
    // changed without the service, or the service without the trait, fails here.
    for (const int format : {OriginalFormat, SealedFormat}) {
        SCOPED_TRACE(format);
        const FormatTraits& traits = TraitsOf(format);
        EXPECT_EQ(traits.format, format);
        const std::string container = Make(format, 3000, "c" + std::to_string(format) + ".k");
        EXPECT_EQ(Inspect(container).derivesKey, traits.derivesKey);

        // A changed byte of the data is found by a check only where it verifies the data.
        std::string bytes = ReadFile(container);
        // One bit, 100 bytes from the end, lies in the data. A check passes it only when the
        // format does not verify data.
        bytes[bytes.size() - 100] ^= 0x01;
        const std::string changed = File("changed.k", bytes);
        EXPECT_EQ(Checked(changed, "secret").Ok(), !traits.checkVerifiesData);

        EncryptRequest request;
        // File writes the same names on each pass, so the second format starts from fresh sources.
        request.source = File("empty.txt", "");
        request.output = dir / "empty.k";
        request.password.bytes = "secret";
        request.format = format;
        request.kdfCost = FastKdfCost;
        EXPECT_EQ(Encrypt(request).status, traits.holdsEmptyFile ? Status::Success : Status::EmptySource);

        StringSink sink;
        request.source = File("b.txt", "through a pipe");
        // With a sink the container goes to memory instead of a file, so the stored name is given
        // directly. Formats that cannot stream refuse this as Unsupported.
        request.sink = &sink;
        request.storedName = "b.txt";
        EXPECT_EQ(Encrypt(request).status, traits.streams ? Status::Success : Status::Unsupported);
    }
    EXPECT_TRUE(TraitsOf(StreamedFormat()).streams);
}

// What is not known is held to the strictest rules: Shift-JIS for text, and
// an edit measures a password by the format that counts it shortest.
TEST(Formats, AnUnknownFormatHoldsTextStrictly) {
    const FormatTraits& unknown = TraitsOf(UnknownFormat);
    EXPECT_EQ(unknown.format, UnknownFormat);
    EXPECT_TRUE(unknown.namesInShiftJis);
    EXPECT_FALSE(NameFits("smile\xF0\x9F\x98\x80.txt", UnknownFormat));
    // Two three-byte UTF-8 characters count as 4 under Shift-JIS rules. The shortest count is the
    // smaller of 6 and 4. For "smile" and a four-byte character, which Shift-JIS cannot hold, only
    // the UTF-8 count remains: 5 + 4 = 9.
    EXPECT_EQ(PasswordByteLength("\xE6\x97\xA5\xE6\x9C\xAC", UnknownFormat), 4);
    EXPECT_EQ(ShortestPasswordLength("\xE6\x97\xA5\xE6\x9C\xAC"), 4u);
    EXPECT_EQ(ShortestPasswordLength("smile\xF0\x9F\x98\x80"), 9u);
    // An unknown format promises no size limit.
    EXPECT_EQ(unknown.sizeLimit, 0);
}

}  // namespace
}  // namespace kagiroku::test
