// The sealed container's test hooks, made of its own pieces.
#include "engine/testing/SealedTesting.h"

#include "engine/core/Random.h"
#include "engine/format2/SealedParts.h"

namespace kagiroku {

// Hands the caller's salt and nonce prefix to sealed::SealFile in place of random ones, so that
// the same inputs can be compared byte for byte.
EngineResult EncryptSealedWith(const std::string& sourcePath, const std::string& outputPath,
                               const std::string& password, const SealOptions& options, bool replace,
                               const std::uint8_t* salt, const std::uint8_t* prefix, const ProgressCallback& progress) {
    return sealed::SealFile(sourcePath, outputPath, password, options, replace, salt, prefix, progress);
}

EngineResult SealStreamWith(ByteSource& plain, ByteSink& out, const std::string& password,
                            const std::string& storedName, int logN, const std::uint8_t* salt,
                            const std::uint8_t* prefix, const std::string& stub, const ProgressCallback& progress) {
    // Keeps the stored-name rule (true), as SealStream does; SealStreamChecked turns an empty stub
    // into no stub, so "" gives a plain container.
    return sealed::SealStreamChecked(plain, out, password, storedName, logN, salt, prefix, stub, progress, true);
}

EngineResult SealStreamWithAnyName(ByteSource& plain, ByteSink& out, const std::string& password,
                                   const std::string& storedName, int logN) {
    // Fresh random salt and prefix, as SealStream draws them; false then skips the stored-name
    // rule, and no progress callback is given.
    std::uint8_t salt[KR2_SALT_SIZE], prefix[KR2_NONCE_PREFIX_SIZE];
    RandomBytes(salt, sizeof salt);
    RandomBytes(prefix, sizeof prefix);
    return sealed::SealStreamChecked(plain, out, password, storedName, logN, salt, prefix, std::string(), {}, false);
}

EngineResult ProbeSealed(const std::string& path, const std::string& password) {
    EngineResult result;
    sealed::OpenedFile f;
    sealed::OpenFileToName(path, password, f, result);
    // The size is filled in only when the name block opened; on any refusal the result carries the
    // status alone.
    if (result.Ok()) result.size = f.info.plainSize;
    return result;
}

EngineResult OpenStreamWithKey(ByteSource& sealed, ByteSink& out, const std::uint8_t* derived, SealedHeaderInfo& info,
                               const ProgressCallback& progress) {
    // A null password makes OpenAnyStream open the name with the given derived bytes instead of
    // deriving them.
    return sealed::OpenAnyStream(sealed, out, nullptr, derived, info, progress);
}

}  // namespace kagiroku
