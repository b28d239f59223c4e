// The host's record services and the pre-placement service, exported by
// ordinal over the shared record store.
#include "host.h"

using host::W;

extern "C" {

// Each service hands the world's document and ledger to the model function of the same name, which
// does all the checking, logging and answering; this file adds nothing but the WINAPI entry
// points.
int32_t WINAPI HostLoadRecord(uint32_t tag, RecordKey* key, void* buffer, int32_t* size, int32_t version) {
    return model::LoadRecord(W().document, W().ledger, tag, key, buffer, size, version);
}

int32_t WINAPI HostCreateRecord(uint32_t tag, RecordKey* key, const void* buffer, int32_t size,
                                int32_t version) {
    return model::CreateRecord(W().document, W().ledger, tag, key, buffer, size, version);
}

int32_t WINAPI HostDeleteRecord(uint32_t tag, RecordKey* key, int32_t version) {
    return model::DeleteRecord(W().document, W().ledger, tag, key, version);
}

int32_t WINAPI HostNextRecord(uint32_t tag, RecordKey* key, void* buffer, int32_t size, int32_t version) {
    return model::NextRecord(W().document, W().ledger, tag, key, buffer, size, version);
}

// The arguments reach the model unchecked, so the model alone judges them.
int32_t WINAPI HostPrePlacement(int32_t one, int32_t zero, int32_t version) {
    return model::PrePlacement(W().document, W().ledger, one, zero, version);
}

}  // extern "C"
