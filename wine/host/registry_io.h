// The plug-in's registry key in Wine's registry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scenario.h"

namespace host {

// Removes the key, then, when the scenario has one, makes it with its values.
bool SetUpRegistry(const std::optional<std::vector<scenario::RegistryValue>>& values);
// Why the scenario's values, as the key now holds them, are not what it
// gives, when they are not: the A functions, through which the plug-in reads
// them and the host wrote them, convert a name, and the data of a string
// type, through the ANSI code page; bytes that are no text in it (a lead
// byte of a double-byte page without its second byte) come back as others.
std::optional<std::string> ValueTheCodePageCannotHold(const std::vector<scenario::RegistryValue>& values);
// Gives the key an access list that grants nothing, so that the system
// refuses this user (the plug-in) every opening of it, to read or to write,
// with ERROR_ACCESS_DENIED. Its owner may still change the list.
bool LockRegistry();
// Gives a locked key (also one a run that failed left locked) an access list
// that lets every user do anything with it; true too without a key.
bool UnlockRegistry();
// The key's values, or nothing when there is no key.
std::optional<std::vector<scenario::RegistryValue>> ReadRegistry();

}  // namespace host
