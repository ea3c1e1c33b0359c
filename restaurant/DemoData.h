#pragma once
// The demo restaurant that a new database starts with.

class Db;

namespace DemoData {

// Fills an empty store (inside the caller's transaction). The staff's
// passwords are the ones docs/protocol-and-server.md lists.
void seed(Db& db);

} // namespace DemoData
