// The other process of a run: it holds named blocks (or another kind of
// object under a block's name) as another program would, reads the
// published block by its name, and owns a window. Started closed, it grants
// no one access to its process (under Wine, a process started so cannot
// create named events, so it is started closed only when that is needed).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "model/records.h"
#include "run_record.h"

namespace host {

bool StartPeer(bool closed);
void StopPeer();
// A block of that name with these bytes, held open until the peer stops;
// read-only for others, a program asking for it writable is refused.
bool PeerHoldsBlock(const std::string& name, const model::Bytes& bytes, bool readOnlyForOthers);
// An object of another kind (an event) under that name.
bool PeerHoldsOtherObject(const std::string& name);
// The block as the peer reads it by name, or nothing when no block of that
// name exists.
std::optional<scenario::PublishedBlock> PeerReadsBlock(const std::string& name);
// The block as the peer reads it by name, and whether the peer then posted
// WM_COMMAND with the identifier it holds to the top-level window of that
// class (it does not for 0).
std::optional<scenario::PublishedBlock> PeerPostsCommand(const std::string& name,
                                                         const std::string& windowClass, bool* posted);
// The peer's top-level window.
HWND PeerWindow();

}  // namespace host
