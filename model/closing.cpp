#include "model/closing.h"

#include <iterator>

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
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
constexpr int kIdTryAgain = 10;
constexpr int kIdContinue = 11;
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
    // The buttons of each button set, by the set's number (0 where a set
    // has fewer than three).
    static const int kButtons[][3] = {
        {kIdOk, 0, 0},                          // MB_OK
        {kIdOk, kIdCancel, 0},                  // MB_OKCANCEL
        {kIdAbort, kIdRetry, kIdIgnore},        // MB_ABORTRETRYIGNORE
        {kIdYes, kIdNo, kIdCancel},             // MB_YESNOCANCEL
        {kIdYes, kIdNo, 0},                     // MB_YESNO
        {kIdRetry, kIdCancel, 0},               // MB_RETRYCANCEL
        {kIdCancel, kIdTryAgain, kIdContinue},  // MB_CANCELTRYCONTINUE
    };
    const uint32_t set = style & kButtonsMask;
    if (set >= std::size(kButtons) || answer == 0) return false;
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
