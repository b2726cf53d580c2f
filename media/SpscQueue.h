#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace media {

// A fixed-capacity single-producer single-consumer queue of preallocated
// slots. The producer fills the slot that beginWrite() hands out and
// publishes it with commitWrite(); the consumer reads front() and releases
// it with pop(). No locks and no allocation after construction, so the
// audio callback may be either side.
template <typename T> class SpscQueue
{
public:
    explicit SpscQueue(std::size_t capacity)
        : m_capacity(capacity + 1), m_slots(std::make_unique<T[]>(capacity + 1))
    {
    }

    // Producer side.
    T *beginWrite()
    {
        const std::size_t write = m_write.load(std::memory_order_relaxed);
        const std::size_t next = (write + 1) % m_capacity;
        if (next == m_read.load(std::memory_order_acquire))
            return nullptr;
        return &m_slots[write];
    }
    void commitWrite()
    {
        const std::size_t write = m_write.load(std::memory_order_relaxed);
        m_write.store((write + 1) % m_capacity, std::memory_order_release);
    }
    bool push(const T &value)
    {
        T *slot = beginWrite();
        if (!slot)
            return false;
        *slot = value;
        commitWrite();
        return true;
    }

    // Consumer side.
    T *front()
    {
        const std::size_t read = m_read.load(std::memory_order_relaxed);
        if (read == m_write.load(std::memory_order_acquire))
            return nullptr;
        return &m_slots[read];
    }
    // The slot `ahead` places behind front() (0 is front()); null when the
    // producer has not published it yet.
    T *peek(std::size_t ahead)
    {
        const std::size_t read = m_read.load(std::memory_order_relaxed);
        const std::size_t write = m_write.load(std::memory_order_acquire);
        if (ahead >= (write + m_capacity - read) % m_capacity)
            return nullptr;
        return &m_slots[(read + ahead) % m_capacity];
    }
    void pop()
    {
        const std::size_t read = m_read.load(std::memory_order_relaxed);
        m_read.store((read + 1) % m_capacity, std::memory_order_release);
    }

    std::size_t capacity() const { return m_capacity - 1; }

    // Either side, approximate while the other one works.
    std::size_t size() const
    {
        const std::size_t write = m_write.load(std::memory_order_acquire);
        const std::size_t read = m_read.load(std::memory_order_acquire);
        return (write + m_capacity - read) % m_capacity;
    }

private:
    const std::size_t m_capacity;
    std::unique_ptr<T[]> m_slots;
    alignas(64) std::atomic<std::size_t> m_write{0};
    alignas(64) std::atomic<std::size_t> m_read{0};
};

} // namespace media
