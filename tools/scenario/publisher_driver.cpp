/*
 * Drives the host's side of the menu command publisher around a run. SetUpPublisher applies the
 * scenario's menu bar, existing shared blocks and refusals to the simulated world.
 * SendHostMessages replays host messages and opens document windows. ReadPublishedBlock reads the
 * block by name as an outside process would.
 */
#include "publisher_driver.h"

#include <cstring>
#include <iterator>

#include "host_messages.h"

namespace scenario {

namespace {

// The well-known first part of the block's name, as other processes know it.
constexpr char kBlockPrefix[] = "stavenor";

}  // namespace

void SetUpPublisher(const PublisherSetup& setup) {
    sim::World& world = sim::W();
    if (setup.menuBar) sim::SetMenuBar(world.hostWindow, *setup.menuBar);
    for (const ExistingBlock& block : setup.existingBlocks) sim::HoldSharedBlock(block.name, block.bytes);
    if (setup.noWindowThread) world.windowThreads.erase(world.hostWindow);
    world.refuseOpenProcess = setup.refuseOpenProcess;
    world.refuseHook = setup.refuseHook;
    world.refuseMapping = setup.refuseMapping;
    world.refuseView = setup.refuseView;
}

void SendHostMessages(int messages, int documentWindows) {
    sim::World& world = sim::W();
    // Messages follow OtherHostMessage's cycle of four, so i = 5 sends the second kind again. All
    // of them go out before any document window opens.
    for (int i = 0; i < messages; ++i) {
        const HostMessage sent = OtherHostMessage(i);
        sim::SendWindowMessage(sent.toMdiClient ? world.mdiClient : world.hostWindow, sent.message,
                               sent.wParam, sent.lParam);
    }
    for (int i = 0; i < documentWindows; ++i) sim::OpenDocumentWindow();
}

std::optional<PublishedBlock> ReadPublishedBlock(const std::optional<int32_t>& versionValue) {
    PublishedBlock block;
    // The name is the prefix followed by the version value in decimal, and it ends in 0 when there
    // is no value.
    block.name = kBlockPrefix + std::to_string(versionValue.value_or(0));
    const std::optional<sim::Bytes> bytes = sim::ReadSharedBlock(block.name);
    if (!bytes) return std::nullopt;
    // The first four bytes are copied with memcpy, since the data need not be aligned for an
    // int32_t. A shorter block still counts as found but leaves menuId unset.
    if (bytes->size() >= sizeof(int32_t)) {
        int32_t menuId = 0;
        std::memcpy(&menuId, bytes->data(), sizeof menuId);
        block.menuId = menuId;
    }
    return block;
}

}  // namespace scenario
