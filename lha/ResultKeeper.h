// The result of a command over many members: the first error, or else the first warning.
#pragma once
#include "lha/LhaResult.h"

namespace kagiroku {

class ResultKeeper {
public:
    void Note(int code) {
        if (code == kLhaOk) return;
        if (code_ == kLhaOk || (LhaIsError(code) && !LhaIsError(code_))) code_ = code;
    }
    int Code() const { return code_; }

private:
    int code_ = kLhaOk;
};

}  // namespace kagiroku
