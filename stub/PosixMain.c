/* Entry of the stub's POSIX console build. */
#include "stub/StubPlatformPosix.h"
#include "stub/Stub.h"

int main(int argc, char** argv) {
    PlatformPosixStart(argc, argv);
    PlatformExit(StubMain());
}
