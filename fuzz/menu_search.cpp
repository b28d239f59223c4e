// The search of the host's menus for the command's text, over menu trees of
// any shape and items of any text (none, empty, longer than the buffers,
// holding zero bytes) and any identifier, for the module's menu text or any
// other. Either the search alone, or the whole publisher: the hook that
// waits for the first document window, picks the menu by the first item of
// the menu bar, searches it and publishes what it found.
//
// The identifier found and the block published are checked against a plain
// model of the depth-first search.
#include "publisher/menu_search.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "publisher/menu_publisher.h"
#include "shell/module_state.h"
#include "sim/sim.h"

namespace {

constexpr uint32_t kNoIdentifier = 0xFFFFFFFFu;  // what GetMenuItemID answers for a submenu
constexpr size_t kItemTextSize = 100;            // the search reads at most 99 characters
constexpr size_t kFirstItemTextSize = 48;        // the hook reads at most 47 of the first item

struct Case {
    bool wholePublisher = false;
    bool hasMenuBar = true;
    std::string menuText;  // as a C string: up to its first zero
    int32_t versionValue = 0;
    std::vector<sim::MenuItem> items;
};

std::vector<sim::MenuItem> ReadItems(fuzz::Input& in, const std::string& menuText) {
    std::vector<sim::MenuItem> items;
    for (size_t n = in.Below(8); n > 0; --n) {
        sim::MenuItem item;
        const uint8_t flags = in.Byte();
        if ((flags & 1u) != 0) {
            std::string text;
            if ((flags & 4u) != 0) text = menuText.substr(0, in.Byte());  // the menu text or a part of it
            const std::vector<uint8_t> more = in.Bytes(in.Byte());
            text.append(more.begin(), more.end());
            item.text = text;
        }
        item.id = in.U32();
        item.opensSubmenu = (flags & 2u) != 0;
        if (item.opensSubmenu) item.items = ReadItems(in, menuText);
        items.push_back(item);
    }
    return items;
}

Case ReadCase(fuzz::Input& in) {
    Case c;
    const uint8_t flags = in.Byte();
    c.wholePublisher = (flags & 1u) != 0;
    c.hasMenuBar = (flags & 2u) == 0;
    if ((flags & 4u) == 0) {
        c.menuText = kMenuText;
    } else {
        const std::vector<uint8_t> text = in.Bytes(in.Byte());
        c.menuText.assign(text.begin(), text.end());
        c.menuText = c.menuText.c_str();  // a C string ends at its first zero
    }
    c.versionValue = in.I32();
    c.items = ReadItems(in, c.menuText);
    return c;
}

// ---------------------------------------------------------------- the model

// What the module reads of an item's text with a buffer of the size: at
// most size - 1 bytes, then as a C string. Unset: the item gives no text.
std::optional<std::string> ReadText(const sim::MenuItem& item, size_t bufferSize) {
    if (!item.text || item.text->empty()) return std::nullopt;
    const std::string copied = item.text->substr(0, bufferSize - 1);
    return std::string(copied.c_str());
}

// Depth first: a submenu's items before the text of the item that opens it.
uint32_t Find(const std::vector<sim::MenuItem>& items, const std::string& menuText) {
    for (const sim::MenuItem& item : items) {
        const std::optional<std::string> text = ReadText(item, kItemTextSize);
        if (!text) continue;
        if (item.opensSubmenu) {
            const uint32_t found = Find(item.items, menuText);
            if (found != 0) return found;
        }
        if (text->compare(0, menuText.size(), menuText) == 0 && text->size() >= menuText.size()) {
            return item.opensSubmenu ? kNoIdentifier : item.id;
        }
    }
    return 0;
}

// The publisher searches the submenu at position 5 of the menu bar, or at 6
// when the first item gives no text.
uint32_t PublishedIdentifier(const Case& c) {
    if (!c.hasMenuBar) return 0;
    const bool firstHasText = !c.items.empty() && ReadText(c.items[0], kFirstItemTextSize).has_value();
    const size_t position = firstHasText ? 5 : 6;
    if (position >= c.items.size() || !c.items[position].opensSubmenu) return 0;
    return Find(c.items[position].items, c.menuText);
}

// ---------------------------------------------------------------- the run

void CheckSearch(const Case& c) {
    const HMENU menu = c.hasMenuBar ? sim::MakeMenu(c.items) : nullptr;
    const uint32_t found = FindMenuCommand(menu, c.menuText.c_str());
    const uint32_t want = c.hasMenuBar ? Find(c.items, c.menuText) : 0;
    FUZZ_EQ(found, want, "FindMenuCommand");
    fuzz::Note("search for \"%s\": %u", c.menuText.c_str(), found);
}

void CheckPublisher(const Case& c) {
    if (c.hasMenuBar) sim::SetMenuBar(sim::W().hostWindow, c.items);
    StartMenuPublisher(sim::ModuleInstance(), sim::W().hostWindow, c.versionValue, c.menuText.c_str(),
                       "stavenor");
    FUZZ_EQ(sim::W().hooks.size(), 1, "hooks installed");
    sim::OpenDocumentWindow();
    FUZZ_CHECK(sim::W().hooks.empty(), "the hook stayed after the first document window");

    const std::string name = fuzz::Format("stavenor%d", c.versionValue);
    const std::optional<sim::Bytes> block = sim::ReadSharedBlock(name);
    FUZZ_CHECK(block.has_value(), "no block named %s", name.c_str());
    FUZZ_EQ(block->size(), 4, "the block's size");
    const uint32_t want = PublishedIdentifier(c);
    uint32_t published = 0;
    std::memcpy(&published, block->data(), sizeof published);
    FUZZ_EQ(published, want, "the identifier published");
    fuzz::Note("publisher, \"%s\": block %s holds %u", c.menuText.c_str(), name.c_str(), published);

    StopMenuPublisher();
    FUZZ_CHECK(sim::OpenKernelHandles().empty(), "handles left open: %s",
               fuzz::Joined(sim::OpenKernelHandles()).c_str());
    FUZZ_EQ(sim::MappedViews(), 0, "views left mapped");
    FUZZ_CHECK(!sim::ReadSharedBlock(name).has_value(), "the block outlived the publisher");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const Case c = ReadCase(in);
    sim::Reset();
    if (c.wholePublisher) {
        CheckPublisher(c);
    } else {
        CheckSearch(c);
    }
    FUZZ_CHECK(sim::W().violations.empty(), "contract breaches:%s",
               fuzz::Joined(sim::W().violations).c_str());
    return 0;
}
