// Threads, processor placement and the processor topology.
#pragma once
#include <atomic>
#include <cstdint>

// Starts a detached thread running entry(argument); false when it cannot be created.
bool StartDetachedThread(void (*entry)(int), int argument);

// Number of processors the process may use.
int CountProcessors();

// Highest NUMA node number the system describes, or -1 when it describes none.
int ReadHighestNumaNode();
// Processor mask (processors 0..63) of a node; 0 when unknown or empty.
uint64_t ReadNodeProcessorMask(int node);

// Processor the calling thread runs on now, -1 when unknown.
int CurrentProcessor();
// Binds the calling thread to the processors of mask; returns the previous mask (0 when unknown).
uint64_t BindCurrentThread(uint64_t mask);

// Times the process has been switched out against its will (its threads together).
int64_t CountInvoluntarySwitches();
// Lets a spinning thread yield the processor's pipeline to its sibling.
void PauseSpin();
// Gives the processor to another thread that is ready to run, if there is one.
void YieldProcessor();
// One step of a wait that spins first, then yields the processor and at last
// sleeps a little at every step: spins counts the steps so far.
void SpinThenBackOff(int* spins);
// Sleeps while *word holds expected, at most timeout_ms (negative: no bound);
// may return early for no reason, so the caller checks again.
void SleepOnWord(std::atomic<int32_t>* word, int32_t expected, int timeout_ms);
// Wakes every thread sleeping on word.
void WakeWordSleepers(std::atomic<int32_t>* word);
