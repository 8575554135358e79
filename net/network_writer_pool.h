#pragma once
// Senders borrow their byte buffers here and give them back after sending, so
// a steady stream of calls allocates nothing once the buffers have grown.

#include <memory>
#include <vector>

#include "net/network_writer.h"

namespace net {

class PooledWriter {
public:
    PooledWriter();
    ~PooledWriter();
    PooledWriter(const PooledWriter&) = delete;
    PooledWriter& operator=(const PooledWriter&) = delete;

    NetworkWriter& operator*() { return *_writer; }
    NetworkWriter* operator->() { return _writer.get(); }

private:
    std::unique_ptr<NetworkWriter> _writer;
};

}  // namespace net
