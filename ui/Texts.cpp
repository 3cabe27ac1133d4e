// The window's catalogues: the current language's table, and the texts
// made from it.
#include "ui/Texts.h"

#include <new>
#include <system_error>

#include "engine/core/CryptoError.h"
#include "engine/core/IoError.h"
#include "engine/core/Progress.h"

namespace kagiroku {

namespace {

// Text reads this on every call, so a change of language shows in the next text asked for.
Language current = Language::Japanese;

const char* const* TableOf(Language language) {
    switch (language) {
    case Language::Japanese: return JapaneseTexts.data();
    case Language::English: return EnglishTexts.data();
    }
    // Reached only for a value outside the enumerators, which then reads the Japanese table.
    return JapaneseTexts.data();
}

}  // namespace

void SetLanguage(Language language) { current = language; }

Language CurrentLanguage() { return current; }

const char* Text(Msg id) { return TableOf(current)[static_cast<int>(id)]; }

// Only a single digit between braces is a placeholder. With values {"a.txt"}, "{0}" gives "a.txt",
// "{5}" is dropped, and "{}" or "{x}" are copied as they are. Values are appended without a second
// scan, so a "{1}" inside a value stays literal.
std::string Format(Msg id, std::initializer_list<std::string> values) {
    const std::string text = Text(id);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '0' && text[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(text[i + 1] - '0');
            if (index < values.size()) out += *(values.begin() + index);
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// There are two forms. A caption of more than three characters that starts with "&" and has "."
// third loses those three characters. Otherwise each "&" is dropped and the character after it
// kept, so "&&" gives "&" and a final lone "&" stays.
std::string PlainCaption(const std::string& caption) {
    if (caption.size() > 3 && caption[0] == '&' && caption[2] == '.') return caption.substr(3);
    std::string plain;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        plain += caption[i];
    }
    return plain;
}

std::string IoText(int32_t code) {
    switch (code) {
    case IoFileNotFound: return Text(Msg::FileNotFound);
    case IoInvalidName: return Text(Msg::FileInvalidName);
    case IoTooManyOpenFiles: return Text(Msg::FileTooManyOpenFiles);
    case IoAccessDenied: return Text(Msg::FileAccessDenied);
    case IoReadBeyondEnd: return Text(Msg::FileReadBeyondEnd);
    case IoDiskFull: return Text(Msg::FileDiskFull);
    // Every random temporary name tried was taken: someone else is making them.
    case IoNamesTaken: return Text(Msg::FileNamesTaken);
    default: return Format(Msg::FileOther, {std::to_string(code)});
    }
}

// The pointer must not be null, since rethrowing a null exception_ptr is undefined. Catch clauses
// are tried in order, so a type matching two of them gets the first one's text. IoText has no
// closing "." and gets one here; a Cancelled joins two texts, in English "Cancelled." and then the
// line "No file was written."
std::string ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const IoError& failure) {
        return IoText(failure.Code()) + ".";
    } catch (const Cancelled&) {
        return std::string(Text(Msg::Cancelled)) + Text(Msg::NothingWritten);
    } catch (const CryptoError&) {
        return Text(Msg::CryptoFailed);
    } catch (const std::bad_alloc&) {
        return Text(Msg::OutOfMemory);
    } catch (const std::system_error& failure) {
        return Format(Msg::SystemRefused, {std::to_string(failure.code().value())});
    } catch (...) {
        return Text(Msg::InternalError);
    }
}

}  // namespace kagiroku
