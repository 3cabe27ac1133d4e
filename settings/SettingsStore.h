// The settings store: one INI file beside the program, single values, window bounds and string lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kagiroku {

// Something with a position and a size on the screen: the main window, or a
// test double. LoadBounds sets left, top and width; the height is only saved.
class Bounds {
public:
    virtual ~Bounds() = default;
    virtual int32_t Left() const = 0;
    virtual int32_t Top() const = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual void SetLeft(int32_t value) = 0;
    virtual void SetTop(int32_t value) = 0;
    virtual void SetWidth(int32_t value) = 0;
};

// An ordered list of strings: a combo box's drop-down items, or a test double.
class StringList {
public:
    virtual ~StringList() = default;
    virtual std::size_t Count() const = 0;
    virtual std::string Item(std::size_t index) const = 0;
    virtual void Clear() = 0;
    virtual void Add(const std::string& text) = 0;
};

// Plain holders for callers that have no control of their own.
struct BoundsRecord : Bounds {
    int32_t left = 0, top = 0, width = 0, height = 0;
    BoundsRecord() = default;
    BoundsRecord(int32_t l, int32_t t, int32_t w, int32_t h) : left(l), top(t), width(w), height(h) {}
    int32_t Left() const override { return left; }
    int32_t Top() const override { return top; }
    int32_t Width() const override { return width; }
    int32_t Height() const override { return height; }
    void SetLeft(int32_t value) override { left = value; }
    void SetTop(int32_t value) override { top = value; }
    void SetWidth(int32_t value) override { width = value; }
};

struct StringVector : StringList {
    std::vector<std::string> items;
    StringVector() = default;
    explicit StringVector(std::vector<std::string> initial) : items(std::move(initial)) {}
    std::size_t Count() const override { return items.size(); }
    std::string Item(std::size_t index) const override { return items.at(index); }
    void Clear() override { items.clear(); }
    void Add(const std::string& text) override { items.push_back(text); }
};

// Texts are UTF-8 on every platform. A value read back holds at most this many
// characters (UTF-16 units on Windows, whose settings file is UTF-16; bytes
// elsewhere); longer values are cut.
constexpr std::size_t SettingTextMax = 254;

// The settings file is the program's own path with the extension ".INI", and
// the program's section is the program's file name without its extension.
// Tests and tools may set another program path (SettingsTesting.h).

// An empty name becomes the settings file's path; any other is kept.
// Returns true when a file of that name exists.
bool ResolveSettingsFile(std::string& file);
// An empty name becomes the program's section; any other is kept.
void ResolveSettingsSection(std::string& section);

// Single values; file and section must already be resolved. Reads give the
// default when the file, section or key is missing. Writes create what they
// need and report nothing: a file that cannot be written keeps its old contents.
int32_t ReadSettingInt(const std::string& file, const std::string& section, const std::string& key,
                       int32_t defaultValue);
std::string ReadSettingText(const std::string& file, const std::string& section, const std::string& key,
                            const std::string& defaultText);
void WriteSettingText(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value);

// The operations below resolve an empty file or section name first.
void EraseSettingsSection(std::string file, std::string section);

// Window geometry as "left,top,width,height" under key ("" means "XYWH").
// Loading applies left, top and width only, and nothing without a settings file.
void LoadBounds(std::string file, std::string section, std::string key, Bounds& control);
void SaveBounds(std::string file, std::string section, std::string key, const Bounds& control);

// A list kept as prefix1, prefix2, ... in its own section. LoadList replaces
// the list's contents (it keeps them when there is no settings file) and reads
// up to the first missing or empty entry, at most prefix.Count (default 999).
// SaveList rewrites the section, skipping empty entries, and writes no count.
// Both return the number of entries read or written.
int32_t LoadList(std::string file, std::string section, const std::string& prefix, StringList& list);
int32_t SaveList(std::string file, std::string section, const std::string& prefix, const StringList& list);

// The leading integer of a text: decimal, "$" hex or "0x" hex; 0 when rejected.
int32_t ParseIntText(const std::string& text);

}  // namespace kagiroku
