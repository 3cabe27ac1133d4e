// The write-behind sink: every byte reaches the target once and in order, and
// a failure of the writing thread reaches the caller.
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "engine/core/IoError.h"
#include "engine/files/WriteBehind.h"

namespace kagiroku {
namespace {

class StringSink : public ByteSink {
public:
    void Write(const std::uint8_t* buffer, std::size_t count) override {
        if (failAfter >= 0 && static_cast<long>(bytes.size() + count) > failAfter) throw IoError(IoDiskFull);
        bytes.append(reinterpret_cast<const char*>(buffer), count);
    }
    std::string bytes;
    long failAfter = -1;
};

TEST(WriteBehind, BytesArriveInOrderWhateverTheSizesOfTheWrites) {
    const test::Bytes data = test::PatternBytes(1000003, 5);
    for (const std::size_t step : {std::size_t{1}, std::size_t{999}, std::size_t{4096}, std::size_t{70000}}) {
        // Two buffers, and a ring of four with the writes of one step across them.
        const std::size_t slots = step == 999 || step == 4096 ? 4 : 2;
        StringSink target;
        {
            WriteBehind behind(target, 4096, slots);
            for (std::size_t at = 0; at < data.size(); at += step) {
                const std::size_t n = std::min(step, data.size() - at);
                if (step == 999) {
                    // In place: Reserve and Commit, as the chunk loops write.
                    std::copy(data.begin() + at, data.begin() + at + n, behind.Reserve(n));
                    behind.Commit(n);
                } else {
                    behind.Write(data.data() + at, n);
                }
            }
            behind.Finish();
        }
        EXPECT_EQ(test::ToBytes(target.bytes), data) << "steps of " << step;
    }
}

TEST(WriteBehind, AFailedWriteReachesTheCaller) {
    const test::Bytes data = test::PatternBytes(100000, 6);
    StringSink target;
    target.failAfter = 50000;
    WriteBehind behind(target, 4096);
    const int32_t code = test::IoCodeOf([&] {
        for (std::size_t at = 0; at < data.size(); at += 1000)
            behind.Write(data.data() + at, 1000);
        behind.Finish();
    });
    EXPECT_EQ(code, IoDiskFull);
    EXPECT_LE(target.bytes.size(), 50000u);
}

TEST(WriteBehind, DroppedWithoutFinishStopsTheThread) {
    const test::Bytes data = test::PatternBytes(100000, 7);
    StringSink target;
    {
        WriteBehind behind(target, 4096);
        behind.Write(data.data(), data.size());
    }
    EXPECT_TRUE(target.bytes.size() < data.size());
    EXPECT_EQ(target.bytes, std::string(data.begin(), data.begin() + static_cast<long>(target.bytes.size())));
}

}  // namespace
}  // namespace kagiroku
