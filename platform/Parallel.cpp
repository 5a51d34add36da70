/*
 * Spreads numbered jobs over the calling thread and pool threads through one reference-counted
 * state. Each worker draws the next index from an atomic counter until none remain. A second
 * counter, of jobs not yet ended, tells the caller when to return.
 */
#include "platform/Parallel.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// Outlives the call: a pool thread that starts after the last job was taken finds nothing left and touches no more.
struct TShared
{
    // Points at the caller's function, dereferenced only for an index below count, while the
    // caller still waits.
    const std::function<void(int)> *job;
    int count;
    std::atomic<int> next{0};
    std::atomic<int> left;
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr error;

    TShared(const std::function<void(int)> &job, int count) : job(&job), count(count), left(count) {}

    void work()
    {
        for (int index; (index = next.fetch_add(1)) < count;) {
            try {
                (*job)(index);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (!error)
                    error = std::current_exception();
            }
            if (left.fetch_sub(1) == 1) {
                // Without the mutex, this wake-up could fall between the caller's test of left and
                // its sleep, and be lost.
                const std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    }
};

} // namespace

void RunInParallel(int count, const std::function<void(int)> &job)
{
    if (count <= 0)
        return;
    if (count == 1) {
        job(0);
        return;
    }
    const auto shared = std::make_shared<TShared>(job, count);
    QThreadPool *pool = QThreadPool::globalInstance();
    // For 3 jobs and 8 pool threads, min(2, 7) gives 2 helpers beside the caller.
    const int helpers = std::min(count - 1, std::max(0, pool->maxThreadCount() - 1));
    for (int helper = 0; helper < helpers; ++helper)
        pool->start([shared] { shared->work(); });
    shared->work();
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->left.load() == 0; });
    if (shared->error)
        std::rethrow_exception(shared->error);
}
