#include "model/closing.h"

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

int32_t ClosingCommand(int32_t templateId) { return templateId == kConfirmDialogId ? kIdNo : kIdCancel; }

}  // namespace model
