// Starting the other process of a run and talking to it, one line a
// command and one line an answer, over its standard input and output.
#include "peer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hex.h"
#include "host.h"

namespace {

// Started from the host's folder, with quotes so that a folder name with spaces stays one path.
constexpr char kPeerFile[] = "stavenor-peer.exe";

// toPeer stays null until StartPeer has made the pipes; Ask and StopPeer take it to mean that no
// peer runs.
HANDLE toPeer = nullptr;
HANDLE fromPeer = nullptr;
PROCESS_INFORMATION peer = {};
HWND peerWindow = nullptr;

// True only when every byte, newline included, went into the pipe.
bool WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    return WriteFile(toPeer, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE &&
           written == text.size();
}

// Reads one byte at a time so nothing past the newline is taken from the pipe, and drops CR so
// that "ok\r\n" reads as "ok". If the pipe ends before a newline, the result is nothing, even when
// some text was read.
std::optional<std::string> ReadLine() {
    std::string line;
    char c = 0;
    DWORD read = 0;
    while (ReadFile(fromPeer, &c, 1, &read, nullptr) && read == 1) {
        if (c == '\n') return line;
        if (c != '\r') line += c;
    }
    return std::nullopt;
}

// Gives nothing when no peer was started or the command could not be written.
std::optional<std::string> Ask(const std::string& command) {
    if (toPeer == nullptr || !WriteLine(command)) return std::nullopt;
    return ReadLine();
}

// A name as the peer takes it.
std::string Hex(const std::string& text) {
    // Written as hex, the name can hold spaces without splitting the command's words.
    return scenario::HexFromBytes(model::Bytes(text.begin(), text.end()));
}

// The block from an answer to "read" or "post".
std::optional<scenario::PublishedBlock> BlockFromAnswer(const std::string& name,
                                                        const std::optional<std::string>& answer) {
    // No answer at all ends the run; "absent" means no block of that name.
    if (!answer) host::Fail("the other process did not answer");
    if (*answer == "absent") return std::nullopt;
    scenario::PublishedBlock block;
    block.name = name;
    unsigned long size = 0;
    long value = 0;
    // "block 16 3" gives read 2 and menuId 3; "block 16" gives read 1 and leaves menuId unset;
    // "block 16 3 posted" still gives 2, because sscanf stops after the number.
    const int read = std::sscanf(answer->c_str(), "block %lu %ld", &size, &value);
    if (read < 1) host::Fail("the other process answered '" + *answer + "'");
    if (read == 2) block.menuId = static_cast<int32_t>(value);
    return block;
}

}  // namespace

namespace host {

bool StartPeer(bool closed) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE peerInput = nullptr;
    HANDLE peerOutput = nullptr;
    if (!CreatePipe(&peerInput, &toPeer, &inherit, 0) || !CreatePipe(&fromPeer, &peerOutput, &inherit, 0)) {
        return false;
    }
    // The host's own ends must not be inherited. If the peer held the write end of its own input,
    // closing toPeer in StopPeer would never bring it end of file.
    SetHandleInformation(toPeer, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromPeer, HANDLE_FLAG_INHERIT, 0);

    // An empty access list: no one may open the peer's process.
    SECURITY_DESCRIPTOR descriptor = {};
    // A DACL that is present but empty grants no access at all, unlike a null DACL, which grants
    // everything.
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    ACL acl = {};
    InitializeAcl(&acl, sizeof acl, ACL_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE);
    SECURITY_ATTRIBUTES noAccess = {sizeof noAccess, &descriptor, FALSE};

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = peerInput;
    startup.hStdOutput = peerOutput;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string command = "\"" + ExeFolder() + kPeerFile + "\"";
    const BOOL started = CreateProcessA(nullptr, command.data(), closed ? &noAccess : nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &peer);
    // With the host's copies of the peer's ends closed, ReadLine sees the pipe end once the peer
    // exits instead of blocking for ever.
    CloseHandle(peerInput);
    CloseHandle(peerOutput);
    if (!started) return false;
    // The peer's first line names its window.
    const std::optional<std::string> hello = ReadLine();
    // The line is "window <decimal handle>"; any other line fails the start.
    unsigned long handle = 0;
    if (!hello || std::sscanf(hello->c_str(), "window %lu", &handle) != 1) return false;
    peerWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
    return true;
}

void StopPeer() {
    if (toPeer == nullptr) return;
    // The pipe is closed after "quit", so a peer that ignores the word still sees end of input;
    // the wait is at most 5 s.
    WriteLine("quit");
    CloseHandle(toPeer);
    toPeer = nullptr;
    WaitForSingleObject(peer.hProcess, 5000);
    CloseHandle(fromPeer);
    CloseHandle(peer.hProcess);
    CloseHandle(peer.hThread);
    fromPeer = nullptr;
}

// Sends "block" or "readonly", then the hex name and the hex bytes; true only for the exact answer
// "ok".
bool PeerHoldsBlock(const std::string& name, const model::Bytes& bytes, bool readOnlyForOthers) {
    return Ask(std::string(readOnlyForOthers ? "readonly " : "block ") + Hex(name) + " " +
               scenario::HexFromBytes(bytes)) == std::optional<std::string>("ok");
}

bool PeerHoldsOtherObject(const std::string& name) {
    return Ask("object " + Hex(name)) == std::optional<std::string>("ok");
}

std::optional<scenario::PublishedBlock> PeerReadsBlock(const std::string& name) {
    return BlockFromAnswer(name, Ask("read " + Hex(name)));
}

std::optional<scenario::PublishedBlock> PeerPostsCommand(const std::string& name,
                                                         const std::string& windowClass, bool* posted) {
    const std::optional<std::string> answer = Ask("post " + Hex(name) + " " + Hex(windowClass));
    // An answer such as "block 8 42 posted" sets posted. "absent", or anything no longer than "
    // posted", leaves it false, and the answer is then read as a block as usual.
    const std::string suffix = " posted";
    *posted = answer && answer->size() > suffix.size() &&
              answer->compare(answer->size() - suffix.size(), suffix.size(), suffix) == 0;
    return BlockFromAnswer(name, answer);
}

HWND PeerWindow() { return peerWindow; }

}  // namespace host
