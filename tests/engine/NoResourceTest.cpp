// A program without the stub image finds no DAT1: ExtractResourceToFile gives 0 and writes nothing.
#include "ContainerFixture.h"
#include "tests/support/TwoStepWriter.h"

namespace kagiroku {
namespace {

TEST(ExtractResourceToFile, WithoutTheImageGivesZero) {
    test::TempFolder dir;
    EXPECT_EQ(ExtractResourceToFile(dir / "_#_.~@@", StubResourceName), 0);
    EXPECT_FALSE(test::PathExists(dir / "_#_.~@@"));
}

}  // namespace
}  // namespace kagiroku
