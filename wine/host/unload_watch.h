// What happens to the plug-in after the host has freed it.
//
// Windows keeps a thread hook whose procedure lies in a library that has
// been freed, and its next call goes into freed memory: the host crashes.
// Wine does not crash there: it loads the library afresh for each such call
// and runs the procedure in that new copy. The host tells that apart by
// watching the loader: the plug-in loaded again after the host freed it
// means that a hook of it was called, the breach the simulation records.
#pragma once

namespace host {

// From now on, a load of the plug-in's file counts as a call into the freed
// plug-in.
void WatchForReloads();
// Whether the plug-in was loaded again since WatchForReloads.
bool ReloadedAfterUnload();

}  // namespace host
