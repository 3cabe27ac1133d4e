// The sealed container's writers with their random bytes given: for the test
// vectors and the tests that compare containers byte for byte, never for use.
#pragma once

#include "engine/SealedContainer.h"

namespace kagiroku {

// salt: KR2_SALT_SIZE bytes; prefix: KR2_NONCE_PREFIX_SIZE bytes.
SealedResult EncryptSealedWith(const std::string& sourcePath, const std::string& outputPath,
                               const std::string& password, const SealOptions& options, bool replace,
                               const std::uint8_t* salt, const std::uint8_t* prefix,
                               const ProgressCallback& progress = {});
// stub "": a plain container; otherwise the executable variant around it.
SealedResult SealStreamWith(ByteSource& plain, ByteSink& out, const std::string& password,
                            const std::string& storedName, int logN, const std::uint8_t* salt,
                            const std::uint8_t* prefix, const std::string& stub,
                            const ProgressCallback& progress = {});

}  // namespace kagiroku
