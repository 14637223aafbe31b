// Batches of rows calculated on worker threads and written in input order.
//
// The reader fills a batch, submits it and takes the next one from a fixed pool; a worker calculates a batch
// into its output text; whichever thread completes the batch that is next in input order writes it, and any
// completed batches after it, and returns them to the pool. The pool bounds the rows in flight, so memory
// stays flat whatever the input's size (the caller sizes each batch by the pool's size, so that the pool's
// whole holds a fixed budget whatever the number of workers), and the output is the same bytes whatever the
// number of workers.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::cli {

// Batch: default-constructible, with a member `std::uint64_t seq` that the pipeline numbers.
template <class Batch>
class OrderedPipeline {
public:
    using Work = std::function<void(Batch&)>;  // calculates a batch (on a worker)
    using Sink = std::function<void(Batch&)>;  // writes a batch (one at a time, in input order)

    // The batches in the pool: enough to keep every worker busy while the reader fills and the writer writes.
    static std::size_t poolSize(int workers) { return static_cast<std::size_t>(2 * workers + 2); }

    OrderedPipeline(int workers, Work work, Sink sink)
        : work_(std::move(work)), sink_(std::move(sink)), slots_(poolSize(workers)) {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            pool_.push_back(std::make_unique<Batch>());
            free_.push_back(pool_.back().get());
        }
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { run(); });
    }
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;
    ~OrderedPipeline() { finish(); }

    // A free batch to fill; waits while every batch is in flight.
    Batch& acquire() {
        std::unique_lock lk(m_);
        freeCv_.wait(lk, [&] { return !free_.empty(); });
        Batch* b = free_.back();
        free_.pop_back();
        return *b;
    }

    void submit(Batch& b) {
        std::lock_guard lk(m_);
        b.seq = nextSubmit_++;
        queue_.push_back(&b);
        workCv_.notify_one();
    }

    // Gives back a batch acquired but not submitted.
    void release(Batch& b) {
        std::lock_guard lk(m_);
        free_.push_back(&b);
        freeCv_.notify_one();
    }

    // Waits until every submitted batch is written; stops the workers.
    void finish() {
        {
            std::lock_guard lk(m_);
            if (closed_) return;
            closed_ = true;
            workCv_.notify_all();
        }
        for (std::thread& t : threads_) t.join();
    }

private:
    void run() {
        for (;;) {
            Batch* b;
            {
                std::unique_lock lk(m_);
                workCv_.wait(lk, [&] { return closed_ || !queue_.empty(); });
                if (queue_.empty()) return;
                b = queue_.front();
                queue_.pop_front();
            }
            work_(*b);
            complete(*b);
        }
    }

    void complete(Batch& b) {
        std::unique_lock lk(m_);
        slots_[b.seq % slots_.size()] = &b;
        if (writing_) return;  // the thread that is writing picks it up when its turn comes
        writing_ = true;
        for (;;) {
            Batch*& slot = slots_[nextWrite_ % slots_.size()];
            if (!slot || slot->seq != nextWrite_) break;
            Batch* next = slot;
            slot = nullptr;
            ++nextWrite_;
            lk.unlock();
            sink_(*next);
            lk.lock();
            free_.push_back(next);
            freeCv_.notify_one();
        }
        writing_ = false;
    }

    Work work_;
    Sink sink_;
    std::mutex m_;
    std::condition_variable workCv_, freeCv_;
    std::vector<std::unique_ptr<Batch>> pool_;
    std::vector<Batch*> free_;
    std::deque<Batch*> queue_;
    std::vector<Batch*> slots_;  // completed batches by sequence number modulo the pool size
    std::uint64_t nextSubmit_ = 0, nextWrite_ = 0;
    bool writing_ = false, closed_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace velmora::cli
