#pragma once

// The equipped-item slots and ownership records of the accessories, addressed by bus index 0-7
// and item type 0-9 through the store's own per-bus accessors (setBus3Flags, getBus3Flags...).
namespace acessories {

// The item index stored in the slot; a bus or item type out of range raises a GameError.
int savedSlot(int busIndex, int itemType);
void storeSlot(int busIndex, int itemType, int item);

// The partner of an item type in an exclusive pair (roof lights with roof light bars, front
// light bars with front bull bars), or -1.
int partnerOf(int itemType);

// Whether the bus owns the item: item 0 always, any other only with a record of exactly 1.
bool owns(int item, int itemType, int busIndex);

}  // namespace acessories
