// The formats' records, and the rules that read them.
#include "app/Formats.h"

#include <algorithm>

#include "engine/core/SecretMemory.h"
#include "engine/format/ContainerLayout.h"
#include "engine/text/TextCodec.h"
#include "engine/text/WideText.h"

namespace kagiroku {

namespace {

constexpr FormatTraits Original = {
    OriginalFormat,
    /*authenticated=*/false,
    /*derivesKey=*/false,
    /*streams=*/false,
    /*storesChosenName=*/false,
    /*checkVerifiesData=*/false,
    /*holdsEmptyFile=*/false,
    /*namesInShiftJis=*/true,
    PasswordRule{4, KR1_MAX_PASSWORD, true},
    KR1_MAX_NAME,
    KR1_MAX_SIZE,
};

constexpr FormatTraits Sealed = {
    SealedFormat,
    /*authenticated=*/true,
    /*derivesKey=*/true,
    /*streams=*/true,
    /*storesChosenName=*/true,
    /*checkVerifiesData=*/true,
    /*holdsEmptyFile=*/true,
    /*namesInShiftJis=*/false,
    PasswordRule{4, KR2_MAX_PASSWORD, false},
    KR2_MAX_NAME,
    0,
};

// A file whose format is not known promises nothing: it is held to the
// strictest rules for text, and no limit of its own is known.
constexpr FormatTraits Unknown = {
    UnknownFormat,
    /*authenticated=*/false,
    /*derivesKey=*/false,
    /*streams=*/false,
    /*storesChosenName=*/false,
    /*checkVerifiesData=*/false,
    /*holdsEmptyFile=*/false,
    /*namesInShiftJis=*/true,
    PasswordRule{4, KR1_MAX_PASSWORD, true},
    KR1_MAX_NAME,
    0,
};

constexpr const FormatTraits* Every[] = {&Original, &Sealed};

// Text as a container of the format keeps it; false when it cannot.
bool AsStored(const std::string& text, const FormatTraits& traits, std::string& stored) {
    if (traits.namesInShiftJis) return ToContainerText(text, stored);
    if (!IsValidUtf8(text)) return false;
    stored = text;
    return true;
}

}  // namespace

const FormatTraits& TraitsOf(int format) {
    for (const FormatTraits* traits : Every)
        if (traits->format == format) return *traits;
    return Unknown;
}

int StreamedFormat() {
    for (const FormatTraits* traits : Every)
        if (traits->streams) return traits->format;
    return UnknownFormat;
}

int PasswordByteLength(const std::string& password, int format) {
    WipedBytes stored;
    return AsStored(password, TraitsOf(format), stored.bytes) ? static_cast<int>(stored.bytes.size()) : -1;
}

PasswordFit FitPassword(const std::string& password, int format, bool forNew) {
    const PasswordRule& rule = TraitsOf(format).password;
    const int length = PasswordByteLength(password, format);
    if (length < 0) return PasswordFit::NotStorable;
    if (length > rule.maxBytes) return PasswordFit::TooLong;
    if (forNew && length < rule.minBytes) return PasswordFit::TooShort;
    return PasswordFit::Fits;
}

std::size_t ShortestPasswordLength(const std::string& password) {
    std::size_t shortest = password.size();
    for (const FormatTraits* traits : Every) {
        const int length = PasswordByteLength(password, traits->format);
        if (length >= 0) shortest = std::min(shortest, static_cast<std::size_t>(length));
    }
    return shortest;
}

bool NameFits(const std::string& name, int format) {
    std::string stored;
    return AsStored(name, TraitsOf(format), stored);
}

int DefaultKdfCost() { return KR2_LOGN_DEFAULT; }
int MinKdfCost() { return KR2_LOGN_MIN; }
int MaxKdfCost() { return KR2_LOGN_MAX; }
int WarnKdfCost() { return KR2_LOGN_WARN; }
int MaxExecutableKdfCost() { return KR2_LOGN_EXE_MAX; }

}  // namespace kagiroku
