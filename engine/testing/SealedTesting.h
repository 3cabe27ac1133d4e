// The sealed container's test hooks (the test-only library
// kagiroku_engine_testing): its writers with their random bytes given, for the
// test vectors and the tests that compare containers byte for byte, a probe
// that opens the name and stops, and its stream reader with the key given,
// for the fuzzer. No product links them.
#pragma once

#include "engine/format2/SealedContainer.h"

namespace kagiroku {

// salt: KR2_SALT_SIZE bytes; prefix: KR2_NONCE_PREFIX_SIZE bytes.
EngineResult EncryptSealedWith(const std::string& sourcePath, const std::string& outputPath,
                               const std::string& password, const SealOptions& options, bool replace,
                               const std::uint8_t* salt, const std::uint8_t* prefix,
                               const ProgressCallback& progress = {});
// stub "": a plain container; otherwise the executable variant around it.
EngineResult SealStreamWith(ByteSource& plain, ByteSink& out, const std::string& password,
                            const std::string& storedName, int logN, const std::uint8_t* salt,
                            const std::uint8_t* prefix, const std::string& stub, const ProgressCallback& progress = {});

// A plain container whose stored name skips the stored-name rule (any name
// of 1 to 1024 bytes of UTF-8), as another writer may make one: for the tests
// of the readers' refusals.
EngineResult SealStreamWithAnyName(ByteSource& plain, ByteSink& out, const std::string& password,
                                   const std::string& storedName, int logN);

// Derives the key and opens the name block: result.name and, for a file,
// result.size (the plaintext size). Writes nothing.
EngineResult ProbeSealed(const std::string& path, const std::string& password);

// OpenStream with scrypt's output given instead of derived from a password,
// so that a fuzzer reaches the name block and the chunks without paying for
// scrypt on every input. The clear header is read and checked exactly as
// OpenStream does (a LogN, r or p outside what the product accepts is refused
// all the same), and so is the commitment; info receives what the header
// says. derived: KR2_DERIVED_SIZE bytes (the key, then the commitment).
EngineResult OpenStreamWithKey(ByteSource& sealed, ByteSink& out, const std::uint8_t* derived, SealedHeaderInfo& info,
                               const ProgressCallback& progress = {});

}  // namespace kagiroku
