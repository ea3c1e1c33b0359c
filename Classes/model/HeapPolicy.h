#pragma once
// How the C library's heap keeps memory, set once at a program's start by
// the terminal and the restaurant server (and by the benchmarks that measure
// them, so that they measure the programs as they run).
//
// By default the heap gives the memory at its top back to the system as soon
// as a free leaves more than 128 KB there, and takes every block of 128 KB or
// more straight from the system. A sync or a busy server allocates and frees
// buffers of tens of kilobytes per file and per request, on several threads:
// each gives pages back and faults fresh ones in, costing a system call and
// a page fault per page, which on a virtual machine costs more than the work
// on the bytes. Here each heap keeps a few megabytes it has once used.

namespace HeapPolicy {
// Before the program's threads start; a no-op where the C library has no
// such settings.
void apply();
} // namespace HeapPolicy
