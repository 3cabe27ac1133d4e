// What each container format can keep and do, as data: one constant record
// per format. The front ends name a format only to hand the user's choice on,
// and ask here what that format allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kagiroku {

// The formats a container can have: 1 the original container, 2 the sealed
// one (scrypt, AES-256-GCM); 0 where a file's format is not known.
constexpr int UnknownFormat = 0;
constexpr int OriginalFormat = 1;
constexpr int SealedFormat = 2;

struct PasswordRule {
    int minBytes = 4;  // for a new container
    int maxBytes = 255;
    bool shiftJis = false;  // counted in Shift-JIS (CP932) bytes; otherwise UTF-8 bytes
};

struct FormatTraits {
    int format = UnknownFormat;
    // Header and data are authenticated: a changed byte is found, and a wrong
    // password is told apart from damage.
    bool authenticated = false;
    // The key comes from the password through scrypt at a cost the writer
    // chooses (about a second at the default), before the first byte.
    bool derivesKey = false;
    bool streams = false;            // may be written to or read from a pipe
    bool storesChosenName = false;   // keeps a name other than the source's own
    bool checkVerifiesData = false;  // a check reads every byte, not only the password and the length
    bool holdsEmptyFile = false;
    bool namesInShiftJis = false;  // stored names kept in Shift-JIS (CP932); otherwise UTF-8
    PasswordRule password;
    int maxNameBytes = 0;   // of the stored name, in its encoding
    int64_t sizeLimit = 0;  // a container reaches no further than this many bytes; 0: no limit
};

// The record of a format; that of a format not known (0) promises nothing and
// holds text to the strictest rules.
const FormatTraits& TraitsOf(int format);
// The one format that can be read from a pipe: a container coming through one
// is of that format.
int StreamedFormat();

enum class PasswordFit { Fits, TooShort, TooLong, NotStorable };
// The password against the format's rule; forNew: for a new container (the
// minimum applies), otherwise only the maximum.
PasswordFit FitPassword(const std::string& password, int format, bool forNew);
// The password's length as a container of that format counts it; -1 when the
// format cannot hold it.
int PasswordByteLength(const std::string& password, int format);
// The fewest bytes any format that can hold the password counts for it (its
// byte count when none can): what an edit limited to the longest password
// measures.
std::size_t ShortestPasswordLength(const std::string& password);

// Whether a file's name can be kept by a container of that format.
bool NameFits(const std::string& name, int format);

// scrypt's cost for a format that derives its key (N = 2^cost): the default,
// the accepted range, the cost below which a new container is cheap to attack,
// and the highest cost a self-decrypting program asks of Windows.
int DefaultKdfCost();
int MinKdfCost();
int MaxKdfCost();
int WarnKdfCost();
int MaxExecutableKdfCost();

}  // namespace kagiroku
