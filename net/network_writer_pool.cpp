#include "net/network_writer_pool.h"

namespace net {
namespace {

// Everything runs on the main thread; a pool per thread keeps that cheap and safe.
std::vector<std::unique_ptr<NetworkWriter>>& Pool() {
    thread_local std::vector<std::unique_ptr<NetworkWriter>> pool;
    return pool;
}

}  // namespace

PooledWriter::PooledWriter() {
    auto& pool = Pool();
    if (pool.empty()) {
        _writer = std::make_unique<NetworkWriter>();
    } else {
        _writer = std::move(pool.back());
        pool.pop_back();
    }
    _writer->Reset();
}

PooledWriter::~PooledWriter() {
    auto& pool = Pool();
    if (pool.size() < 64) pool.push_back(std::move(_writer));
}

}  // namespace net
