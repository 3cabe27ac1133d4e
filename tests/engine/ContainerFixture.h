// Shared pieces of the container tests: a reference container builder and stand-in inputs.
#pragma once

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "engine/format1/Cipher.h"
#include "engine/format1/Container.h"
#include "engine/core/IoError.h"

namespace kagiroku {
namespace test {

// The container layout built independently of the writer, from the reference
// cipher: [stub] "KagiRoku" 0x0A KeyCheck N Name Body PasswordLength [StubSize].
// name and key are the CP932 bytes the container keeps.
Bytes ReferenceContainer(const std::string& name, const std::string& key, const Bytes& body, const Bytes& stub = {});

// A stand-in for the stub image: "MZ" and pattern bytes, 6848 bytes by default.
Bytes StandInStub(std::size_t size = 6848);

// A password of n ASCII bytes.
std::string AsciiPassword(std::size_t n);

}  // namespace test
}  // namespace kagiroku
