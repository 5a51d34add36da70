#pragma once

#include <functional>

// Runs job(0) .. job(count - 1), each once, at the same time on the calling thread and the threads of Qt's global
// pool, and returns when every one has run. The calling thread takes jobs too, so nothing waits for a pool thread
// that is slow to start on a busy machine, or for a pool whose threads are all busy: the caller only waits for the
// jobs already under way. The jobs must touch nothing that another job writes, nor any widget. Every job runs even
// when one throws; the first exception thrown is thrown here once all have ended.
void RunInParallel(int count, const std::function<void(int)> &job);
