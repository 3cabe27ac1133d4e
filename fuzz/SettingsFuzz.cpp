// Fuzzes the settings file parser and ParseIntText.
//
// Input: a counted text for ParseIntText, then the settings file's bytes. The
// harness loads what the main window loads (geometry, option words, the three
// history lists), saves it back as the window does at close, and loads again.
// Invariants: the values read back are the values saved (entries the line
// format cannot hold, with a line break, are skipped by the save, and blanks
// around a value are never kept by the format); a second round leaves the file
// byte for byte as the first; ParseIntText agrees with itself on the decimal and
// hexadecimal texts of its own results, on padding and on letter case.
// The settings file lives in memory: the profile layer's own parser and writer
// run on it as on a file, without a file system call per input.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "settings/OptionWords.h"
#include "settings/ProfilePlatform.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTesting.h"

using namespace kagiroku;
using namespace kagiroku::fuzz;

namespace {

const char* const ListNames[] = {"ComboBoxA", "ComboBoxB", "ComboBoxC"};

// Files by name, for the profile layer.
class MemoryStorage : public ProfileStorage {
public:
    ReadResult ReadFile(const std::string& path, std::string& bytes) override {
        const auto found = files.find(path);
        if (found == files.end()) return Missing;
        bytes = found->second;
        return Read;
    }
    bool UpdateFile(const std::string& path, const std::function<bool(std::string&)>& change) override {
        std::string bytes;
        ReadFile(path, bytes);
        if (change(bytes)) files[path] = bytes;
        return true;
    }
    bool FileExists(const std::string& path) override { return files.count(path) != 0; }

    std::map<std::string, std::string> files;
};

struct Settings {
    BoundsRecord bounds{11, 22, 33, 44};
    uint8_t checkBoxes = 0, passwordFlags = 0;
    std::vector<uint16_t> words;
    std::vector<std::vector<std::string>> lists;
};

Settings Load() {
    Settings s;
    OptionWords words;
    LoadFlags(words);
    s.checkBoxes = words.CheckBoxFlags;
    s.passwordFlags = words.PasswordFlags;
    for (const OptionWord& word : words.Table)
        s.words.push_back(word.Value);
    LoadBounds("", "", "", s.bounds);
    for (const char* name : ListNames) {
        StringVector list;
        LoadList("", name, name, list);
        s.lists.push_back(list.items);
    }
    return s;
}

// What the main window saves at close, in its order.
void Save(const Settings& s) {
    SaveBounds("", "", "", s.bounds);
    OptionWords words;
    words.CheckBoxFlags = s.checkBoxes;
    words.PasswordFlags = s.passwordFlags;
    words.Table[MkpwNum].Value = s.words[MkpwNum];
    SaveFlags(words);
    for (std::size_t i = 0; i < s.lists.size(); ++i)
        SaveList("", ListNames[i], ListNames[i], StringVector(s.lists[i]));
}

std::string TrimBlanks(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The entries a save keeps, as a load gives them back.
std::vector<std::string> Kept(const std::vector<std::string>& list) {
    std::vector<std::string> kept;
    for (const std::string& entry : list)
        if (entry.find_first_of("\r\n") == std::string::npos && !TrimBlanks(entry).empty())
            kept.push_back(TrimBlanks(entry));
    return kept;
}

// A decimal text of more than 10 characters, sign included, reads as 0: so
// values below -999999999 do not come back from their own decimal text.
bool DecimalReadable(int32_t value) { return std::to_string(value).size() <= 10; }

void CheckSameValues(const Settings& saved, const Settings& loaded) {
    const int32_t savedValues[] = {saved.bounds.left, saved.bounds.top, saved.bounds.width};
    const int32_t loadedValues[] = {loaded.bounds.left, loaded.bounds.top, loaded.bounds.width};
    for (int i = 0; i < 3; ++i)
        FUZZ_CHECK(loadedValues[i] == (DecimalReadable(savedValues[i]) ? savedValues[i] : 0));
    FUZZ_CHECK(loaded.checkBoxes == saved.checkBoxes);
    FUZZ_CHECK(loaded.passwordFlags == saved.passwordFlags);
    for (std::size_t i = MkpwNum; i < OptionWordCount; ++i)
        FUZZ_CHECK(loaded.words[i] == saved.words[i]);
    for (std::size_t i = 0; i < saved.lists.size(); ++i)
        FUZZ_CHECK(loaded.lists[i] == Kept(saved.lists[i]));
}

std::string Hex(const char* format, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<uint32_t>(value));
    return text;
}

std::string CaseOf(std::string text, bool upper) {
    for (char& c : text) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void CheckParseIntText(const std::string& text) {
    const int32_t value = ParseIntText(text);
    // A decimal text of more than 10 characters (sign included) is rejected, so
    // large negatives such as -1242170623 only come back through hexadecimal.
    const std::string decimal = std::to_string(value);
    FUZZ_CHECK(ParseIntText(decimal) == (decimal.size() <= 10 ? value : 0));
    FUZZ_CHECK(ParseIntText(Hex("0x%X", value)) == value);
    FUZZ_CHECK(ParseIntText(Hex("$%x", value)) == value);
    FUZZ_CHECK(ParseIntText(std::string(" \t\x01", 3) + text + "\r\n ") == value);
    FUZZ_CHECK(ParseIntText(CaseOf(text, true)) == value);
    FUZZ_CHECK(ParseIntText(CaseOf(text, false)) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryStorage storage;
    static const bool installed = [] {
        UseProfileStorage(&storage);
        OverrideProgramPath("/settings/KagiRoku");
        return true;
    }();
    (void)installed;
    InputReader input(data, size);
    CheckParseIntText(input.Counted());

    const std::string file = "/settings/KagiRoku.INI";
    storage.files.clear();
    storage.files[file] = input.Rest();

    const Settings first = Load();
    Save(first);
    const Settings second = Load();
    CheckSameValues(first, second);
    Save(second);
    const std::string once = storage.files[file];
    const Settings third = Load();
    CheckSameValues(second, third);
    Save(third);
    FUZZ_CHECK(storage.files[file] == once);
    return 0;
}
