#pragma once
// Handles of the order model. Tables and order lines are shared between lists
// (the current table, the offline tables, the deleted and copied lines), so
// every list holds them through these.

#include <memory>

class NSDeskClass;
class NSDishClass;

using DeskPtr = std::shared_ptr<NSDeskClass>;
using DishPtr = std::shared_ptr<NSDishClass>;
