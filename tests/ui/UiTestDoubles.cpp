// Test doubles of the window, the message boxes, the open dialog and a drop.
#include "UiTestDoubles.h"

#include <exception>
#include <stdexcept>

#include "engine/format2/SealedContainer.h"

namespace kagiroku::test {

// FakeWindow returns these label captions and this password hint, and the tests build their
// expected box texts from the same constants, so editing one here changes both sides.
const char* const Label1Caption = "&T.暗号化対象ファイル名：";
const char* const Label2Caption = "&S.暗号化出力ファイル名：";
const char* const Label3Caption = "&T.復号化対象ファイル名：";
const char* const Edit1Hint =
    "ﾊﾟｽﾜｰﾄﾞは、4 - 255 Byte範囲にして下さい！\r　　（記号,数字,全角,英字大小区別有り）\r"
    "　　※文章をﾊﾟｽﾜｰﾄﾞに出来ます";

FakeWindow::FakeWindow() = default;

// A field that was never set reads as an empty string and does not fail.
std::string FakeWindow::Text(Field field) const {
    Touch();
    auto it = texts.find(field);
    return it == texts.end() ? std::string() : it->second;
}

// Only the three file fields have a label; any other field throws std::logic_error, so a stray
// caption request fails the test.
std::string FakeWindow::LabelCaption(Field box) const {
    switch (box) {
    case Field::Source: return Label1Caption;
    case Field::Output: return Label2Caption;
    case Field::Container: return Label3Caption;
    default: throw std::logic_error("no label for PasswordEdit");
    }
}

bool FakeWindow::Checked(int tag) const {
    Touch();
    auto it = checks.find(tag);
    return it != checks.end() && it->second;
}

int FakeWindow::ListCount(Field box) const {
    auto it = lists.find(box);
    return it == lists.end() ? 0 : static_cast<int>(it->second.size());
}

std::string FakeWindow::ListItem(Field box, int index) const {
    return lists.at(box).at(static_cast<std::size_t>(index));
}

void FakeWindow::ListInsert(Field box, int index, const std::string& text) {
    Touch();
    auto& list = lists[box];
    list.insert(list.begin() + index, text);
}

// The entry is copied out before the erase, and to counts positions after the removal: moving
// {a,b,c} from 0 to 2 gives {b,c}, then {b,c,a}.
void FakeWindow::ListMove(Field box, int from, int to) {
    auto& list = lists.at(box);
    const std::string entry = list.at(static_cast<std::size_t>(from));
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, entry);
}

void FakeWindow::ListDelete(Field box, int index) {
    auto& list = lists.at(box);
    list.erase(list.begin() + index);
}

// This throws std::out_of_range when the list is missing or empty.
void FakeWindow::ListSelectFirst(Field box) { texts[box] = lists.at(box).at(0); }

// Queued answers are used in order; once the queue is empty, a Yes/No box gets Yes and any other
// box gets Ok.
int RecordingBoxes::Show(void* owner, const std::string& text, const std::string& caption, unsigned style) {
    Touch();
    calls.push_back({owner, text, caption, style});
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return (style & BoxStyle::YesNo) != 0 ? BoxResult::Yes : BoxResult::Ok;
}

// The settings are recorded even for a cancel, and a cancel leaves chosen as it was.
bool FakeDialog::Execute(void*) {
    runs.push_back({title, initialDir, fileName, filter, hideReadOnly, fileMustExist});
    if (answer.empty()) return false;
    chosen = answer;
    return true;
}

namespace {

// FakeReport holds the run's report list, counter and watch by reference, so it must not outlive
// FakeProgress::Run.
class FakeReport : public ProgressReport {
public:
    FakeReport(std::vector<FakeProgress::Shown>& shown, int& counted, int cancelAt, void* owner,
               const std::function<void(const FakeProgress::Shown&)>& watch)
        : shown_(shown), counted_(counted), cancelAt_(cancelAt), owner_(owner), watch_(watch) {}
    void Report(const std::string& status, int64_t done, int64_t total, bool cancellable) override {
        // Only cancellable reports count, and each is tested before the increment: with cancelAt
        // 1, the first shows (0 < 1) and the second throws Cancelled unrecorded.
        if (cancellable && cancelAt_ >= 0 && counted_++ >= cancelAt_) throw Cancelled();
        shown_.push_back({status, done, total, cancellable});
        if (watch_) watch_(shown_.back());
    }
    void* Owner() const override { return owner_; }

private:
    std::vector<FakeProgress::Shown>& shown_;
    int& counted_;
    int cancelAt_;
    void* owner_;
    const std::function<void(const FakeProgress::Shown&)>& watch_;
};

}  // namespace

void FakeProgress::Run(void* owner, const std::string& fileName, const std::string& status,
                       const std::function<void(ProgressReport&)>& work) {
    runs.push_back({owner, fileName, status});
    // The opening status bypasses FakeReport, so it never counts toward cancelAt and never reaches
    // watch.
    reports.push_back({status, 0, 0, true});
    int counted = 0;
    FakeReport report(reports, counted, cancelAt, dialogHandle, watch);
    // An exception leaving a std::thread's function terminates the program, so it is caught on the
    // worker and rethrown here after join.
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(report);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

// Only consecutive repeats are dropped: A, A, B, A gives A, B, A.
std::vector<std::string> FakeProgress::Statuses() const {
    std::vector<std::string> statuses;
    for (const Shown& shown : reports)
        if (statuses.empty() || statuses.back() != shown.status) statuses.push_back(shown.status);
    return statuses;
}

}  // namespace kagiroku::test
