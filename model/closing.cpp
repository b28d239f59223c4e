#include "model/closing.h"

#include "model/ledger.h"

namespace model {

namespace {

constexpr uint32_t kButtonsMask = 0x0000000F;
constexpr uint32_t kOk = 0x0;
constexpr uint32_t kYesNo = 0x4;
constexpr uint32_t kAbortRetryIgnore = 0x2;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdNo = 7;
constexpr int32_t kConfirmDialogId = 20129;

}  // namespace

int ClosingAnswer(uint32_t style) {
    switch (style & kButtonsMask) {
        case kOk: return kIdOk;
        case kYesNo: return kIdNo;
        case kAbortRetryIgnore: return kIdAbort;  // no Cancel and no No; closing is Abort
        default: return kIdCancel;                // OK/Cancel, Yes/No/Cancel, Retry/Cancel, ...
    }
}

bool HasAnswerButton(uint32_t style, int answer) {
    // The buttons of each MB_ button set, by answer id.
    static const int kButtons[7][3] = {
        {kIdOk, 0, 0}, {kIdOk, kIdCancel, 0}, {kIdAbort, 4, 5},    {6, kIdNo, kIdCancel},
        {6, kIdNo, 0}, {4, kIdCancel, 0},     {kIdCancel, 10, 11},
    };
    const uint32_t set = style & kButtonsMask;
    if (set >= 7 || answer == 0) return false;
    for (int id : kButtons[set]) {
        if (id == answer) return true;
    }
    return false;
}

std::string NoButtonBreach(const std::string& caption, int answer) {
    return Format("message box \"%s\" has no button %d to answer with", caption.c_str(), answer);
}

int32_t ClosingCommand(int32_t templateId) { return templateId == kConfirmDialogId ? kIdNo : kIdCancel; }

}  // namespace model
