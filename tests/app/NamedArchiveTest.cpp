// Compress first with a library that takes names only: our own, its entries
// for open files hidden, as a library of another make would lack them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "Extracted.h"
#include "app/RunSteps.h"
#include "archiver/BindingPlatform.h"
#include "tests/support/TestSupport.h"

namespace kagiroku::test {
namespace {

// The real library without UnlhaEx and UnlhaExW.
class NamesOnly : public BindingPlatform {
public:
    void* Open() override { return real_.Open(); }
    LhaProc Find(void* module, const char* name) override {
        return std::strncmp(name, "UnlhaEx", 7) == 0 ? nullptr : real_.Find(module, name);
    }
    void Close(void* module) override { real_.Close(module); }

private:
    SystemBindingPlatform real_;
};

// No library at all: nothing loads. Each try notes what the folder `watched`
// holds at that moment.
std::string watched;
std::vector<std::string> seenAtLoad;
class NoLibrary : public BindingPlatform {
public:
    void* Open() override {
        for (const std::string& name : ListFolder(watched))
            seenAtLoad.push_back(name);
        return nullptr;
    }
    LhaProc Find(void*, const char*) override { return nullptr; }
    void Close(void*) override {}
};

template <class Platform>
class Using {
public:
    Using() : before_(SetBindingPlatform(&platform_)) {}
    ~Using() { SetBindingPlatform(before_); }

private:
    Platform platform_;
    BindingPlatform* before_;
};
using UsingNamesOnly = Using<NamesOnly>;

bool IsPrivateFolder(const std::string& name) { return name.rfind("~kagiroku-", 0) == 0; }

// The archive is named in a folder of the run's own in the output's folder,
// owner-only, which holds it while the container is written and goes with
// the run; the container holds the source.
TEST(NamedArchive, ALibraryThatTakesNamesOnlyWritesInAPrivateFolderThatGoes) {
    TempFolder dir("named-archive"), outs("named-archive-out");
    const std::string source = dir / "s.dat";
    const std::string text = PatternText(200 * 1024 + 3, 5);
    WriteFile(source, text);
    const std::string output = outs / "s.&at";
    EncryptOptions options;
    options.format = 2;
    options.kdfCost = 10;
    options.compressFirst = true;
    std::string made;
    std::vector<std::string> inside;
    bool ownerOnly = true;
    Outcome result;
    {
        UsingNamesOnly names;
        result = RunEncryption(source, output, "named", options, nullptr, [&](RunStage stage, int64_t, int64_t) {
            if (stage != RunStage::Enciphering || !made.empty()) return;
            for (const std::string& name : ListFolder(outs.Path()))
                if (IsPrivateFolder(name)) made = name;
            inside = ListFolder(outs / made);
#ifndef _WIN32
            struct stat st;
            ownerOnly = stat((outs / made).c_str(), &st) == 0 && (st.st_mode & 0777) == 0700;
#endif
        });
    }
    ASSERT_EQ(result.status, Status::Success);
    EXPECT_TRUE(IsPrivateFolder(made));
    EXPECT_EQ(inside, std::vector<std::string>{"s.lzh"});
    EXPECT_TRUE(ownerOnly);
    EXPECT_EQ(ListFolder(outs.Path()), std::vector<std::string>{"s.&at"});
    EXPECT_TRUE(Extracted(output, "named", dir / "back", "s.dat") == text);
}

// A library that cannot be loaded is said as such, and nothing is made for
// it in the output's folder.
TEST(NamedArchive, WithoutALibraryNothingIsMadeAndTheLibraryIsSaidToBeMissing) {
    TempFolder dir("no-library"), outs("no-library-out");
    const std::string source = dir / "s.dat";
    WriteFile(source, PatternText(1000, 6));
    EncryptOptions options;
    options.format = 2;
    options.kdfCost = 10;
    options.compressFirst = true;
    Outcome result;
    watched = outs.Path();
    seenAtLoad.clear();
    {
        Using<NoLibrary> none;
        result = RunEncryption(source, outs / "s.&at", "named", options, nullptr, {});
    }
    EXPECT_EQ(result.status, Status::CompressFailed);
    EXPECT_EQ(result.lha.outcome, LhaOutcome::Unavailable);
    EXPECT_TRUE(ListFolder(outs.Path()).empty());
    EXPECT_TRUE(seenAtLoad.empty()) << "nothing is made before the library is tried";
}

}  // namespace
}  // namespace kagiroku::test
