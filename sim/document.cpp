// The host's document services over the shared record store.
#include "sim/world_internals.h"

using namespace sim;

extern "C" {

// Each entry forwards its arguments unchanged to the model function of the same name, passing W()
// as both of its first two arguments, and returns that function's status as it is.
int32_t WINAPI HostLoadRecord(uint32_t tag, RecordKey* key, void* buffer, int32_t* size, int32_t version) {
    return model::LoadRecord(W(), W(), tag, key, buffer, size, version);
}

int32_t WINAPI HostCreateRecord(uint32_t tag, RecordKey* key, const void* buffer, int32_t size,
                                int32_t version) {
    return model::CreateRecord(W(), W(), tag, key, buffer, size, version);
}

int32_t WINAPI HostDeleteRecord(uint32_t tag, RecordKey* key, int32_t version) {
    return model::DeleteRecord(W(), W(), tag, key, version);
}

int32_t WINAPI HostNextRecord(uint32_t tag, RecordKey* key, void* buffer, int32_t size, int32_t version) {
    return model::NextRecord(W(), W(), tag, key, buffer, size, version);
}

// one and zero are passed on as they come, with no check of their values here.
int32_t WINAPI HostPrePlacement(int32_t one, int32_t zero, int32_t version) {
    return model::PrePlacement(W(), W(), one, zero, version);
}

}  // extern "C"
