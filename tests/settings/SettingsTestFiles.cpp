// Test folders and file helpers for the settings tests.
#include "tests/settings/SettingsTestFiles.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/WideText.h"

namespace kagiroku {
namespace {

#ifdef _WIN32
const char Separator = '\\';
#else
const char Separator = '/';
#endif

std::string MakeUniqueFolder() {
  namespace fs = std::filesystem;
  static unsigned counter = 0;
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;;) {
    fs::path dir = fs::temp_directory_path() /
                   ("kagiroku-settings-" + std::to_string(stamp) + "-" + std::to_string(++counter));
    if (fs::create_directory(dir)) return dir.string();
  }
}

std::string TrimBlanks(const std::string& text) {
  const char* blanks = " \t\r";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

void SettingsFileTest::SetUp() {
  dir_ = MakeUniqueFolder();
  ini_ = Path("test.INI");
  OverrideProgramPath("");
}

void SettingsFileTest::TearDown() {
  OverrideProgramPath("");
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string SettingsFileTest::Path(const std::string& name) const { return dir_ + Separator + name; }

void SettingsFileTest::WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

std::string SettingsFileTest::RawBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string SettingsFileTest::ReadBytes(const std::string& path) {
  const std::string bytes = RawBytes(path);
  if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return bytes;
  std::u16string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  return Utf16ToUtf8(text);
}

bool SettingsFileTest::Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

std::vector<std::string> SettingsFileTest::Lines(const std::string& path) {
  std::istringstream in(ReadBytes(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!TrimBlanks(line).empty()) lines.push_back(TrimBlanks(line));
  return lines;
}

std::vector<std::string> SettingsFileTest::Headers(const std::string& path) {
  std::vector<std::string> headers;
  for (const std::string& line : Lines(path))
    if (line[0] == '[') headers.push_back(line);
  return headers;
}

std::string IniText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

bool KeepsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  std::size_t at = 0;
  for (const std::string& line : lines)
    if (at < wanted.size() && line == wanted[at]) ++at;
  return at == wanted.size();
}

}  // namespace kagiroku
