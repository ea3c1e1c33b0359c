#pragma once
// The bits of a dish's flag word in the store (`dish.flags`), the word the
// tablets read as the dish's kinds.
namespace DishFlags {
enum : int {
    Set = 1,
    Custom = 2, // a dish typed in: name and price given with the order
    VarQty = 4, // weighed
    MustMethod = 8,
    Decimal = 32,
    Discount = 64,
    AddOns = 128,
    Fixed = 256, // a fixed set
};
} // namespace DishFlags
