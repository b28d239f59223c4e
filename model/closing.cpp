#include "model/closing.h"

#include <algorithm>
#include <iterator>
#include <vector>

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

bool HasAnswer(uint32_t style, int answer) {
    // The buttons of each button style, by the style's number.
    static const std::vector<int> kButtons[] = {
        {kIdOk},                                // MB_OK
        {kIdOk, kIdCancel},                     // MB_OKCANCEL
        {kIdAbort, kIdRetry, kIdIgnore},        // MB_ABORTRETRYIGNORE
        {kIdYes, kIdNo, kIdCancel},             // MB_YESNOCANCEL
        {kIdYes, kIdNo},                        // MB_YESNO
        {kIdRetry, kIdCancel},                  // MB_RETRYCANCEL
        {kIdCancel, kIdTryAgain, kIdContinue},  // MB_CANCELTRYCONTINUE
    };
    const uint32_t buttons = style & kButtonsMask;
    if (buttons >= std::size(kButtons)) return answer == kIdOk;
    const std::vector<int>& ids = kButtons[buttons];
    return std::find(ids.begin(), ids.end(), answer) != ids.end();
}

int32_t ClosingCommand(int32_t templateId) { return templateId == kConfirmDialogId ? kIdNo : kIdCancel; }

}  // namespace model
