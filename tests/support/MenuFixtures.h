#pragma once
// The menu-database fixtures, made by the program's own data-file writer under
// the terminal identifier "null":
//   menudb/full/     a complete data folder (two-level categories, dishes with
//                    every flag combination, taste categories, users, reasons,
//                    set components with and without captions, extra units)
//   menudb/damaged/  the same folder with broken files and rows
//   fuzz/fuzz_menudb/ seeds for the data-file fuzz target (its input form is
//                    described in fuzz/fuzz_menudb.cpp)
// The committed files are checked against the writer by a test; set
// ORVEX_WRITE_FIXTURES=1 when running test_menudb to write them anew.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace menufixtures {

constexpr const char* kKey = "null";

// Writes every fixture below `root` (the fixtures folder). YES when all were written.
bool writeAll(const QString& root);

// Files of the fuzz target's input, in this order; the input holds one part per file.
QStringList fuzzFileNames();

} // namespace menufixtures
