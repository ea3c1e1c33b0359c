#pragma once
// How the C library's heap keeps memory, set once at the terminal's start
// (and by the benchmarks that measure the terminal, so that they measure it
// as it runs).
//
// By default the heap gives the memory at its top back to the system as soon
// as a free leaves more than 128 KB there. A sync allocates and frees buffers
// of tens of kilobytes per file on several threads: each gives pages back and
// faults fresh ones in, costing a system call and a page fault per page,
// which on a virtual machine costs more than the work on the bytes. Here each
// heap keeps a few megabytes it has once used; blocks of 128 KB or more still
// come from the system and go back when freed.
//
// The restaurant server does not set it: its many connection threads would
// each keep their heap's megabytes (48 large requests at once raised its peak
// by half), and its reads of files gain nothing by it.

namespace HeapPolicy {
// Before the program's threads start; a no-op where the C library has no
// such settings.
void apply();
} // namespace HeapPolicy
