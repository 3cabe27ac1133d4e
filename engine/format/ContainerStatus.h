// The statuses of both formats' readers and writers, which the container
// service (app/) turns into its outcomes; the front ends word them.
#pragma once

#include <cstdint>

namespace kagiroku {

// Negative results of ProbeContainer and DecryptContainer (and, for the last
// two, of the writers).
constexpr int32_t FileNameError = -1;  // stored name missing, or unsafe to restore
constexpr int32_t PasswordError = -2;
constexpr int32_t SizeError = -3;
constexpr int32_t NotContainer = -4;
// The password opens KeyCheck, but PasswordLength differs: the byte moved, as
// the container's end was cut or grew.
constexpr int32_t EndDamagedError = -7;
// A name or password that the format's text cannot hold (checked before any
// file is opened or created). A stored name that is not valid text is a
// FileNameError instead.
constexpr int32_t TextEncodingError = -5;
// An output that names one of the operation's own inputs, refused before
// anything is created: DecryptContainer when the restored file would be the
// container itself, EncryptContainer when the output is the source.
constexpr int32_t SameFileError = -6;
// Format 2 (SealedContainer.h).
constexpr int32_t SealedPasswordError = -20;  // the key's commitment differs: a wrong password
constexpr int32_t DamagedError = -21;         // a chunk does not open, or the chunks end wrongly
constexpr int32_t ParameterError = -22;       // scrypt parameters outside the accepted range
constexpr int32_t NewerFormatError = -23;     // a version or flag this program does not know
constexpr int32_t MemoryError = -24;          // scrypt's working memory cannot be had
constexpr int32_t TargetExistsError = -25;    // the restored name is taken and may not be replaced
constexpr int32_t HeaderDamagedError = -26;   // the clear header or the name block is damaged

}  // namespace kagiroku
