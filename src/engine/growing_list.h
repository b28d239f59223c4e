// A list of plain records that doubles its room as it fills, for lists whose
// length the document decides. A list that cannot grow says so and stays as
// it was; nothing throws.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

template <typename Item>
struct GrowingList {
    static_assert(std::is_trivially_copyable_v<Item>, "moved by realloc");
    Item* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

// The count is an int32 and the list's size in bytes a size_t.
template <typename Item>
constexpr size_t kMostItems = std::min<size_t>(INT32_MAX, SIZE_MAX / sizeof(Item));

// Room for at least `wanted` items in all. False when it cannot be had.
template <typename Item>
bool Reserve(GrowingList<Item>* list, size_t wanted) {
    if (wanted <= static_cast<size_t>(list->capacity)) return true;
    if (wanted > kMostItems<Item>) return false;
    void* items = std::realloc(list->items, wanted * sizeof(Item));
    if (items == nullptr) return false;
    list->items = static_cast<Item*>(items);
    list->capacity = static_cast<int32_t>(wanted);
    return true;
}

// Appends an item, doubling the room when the list is full. False when it
// is full and cannot grow: the item is not stored.
template <typename Item>
bool Append(GrowingList<Item>* list, const Item& item) {
    if (list->count == list->capacity) {
        const size_t capacity = static_cast<size_t>(list->capacity);
        if (capacity >= kMostItems<Item>) return false;
        const size_t grown = capacity == 0                     ? 16
                             : capacity > kMostItems<Item> / 2 ? kMostItems<Item>
                                                               : capacity * 2;
        if (!Reserve(list, grown)) return false;
    }
    list->items[list->count] = item;
    ++list->count;
    return true;
}

template <typename Item>
void Release(GrowingList<Item>* list) {
    std::free(list->items);
    *list = GrowingList<Item>{};
}
