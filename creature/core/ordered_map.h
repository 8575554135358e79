#pragma once
// Insertion-ordered map. Creature data is order-sensitive everywhere (first match wins, draw order,
// the combo walk of the builders), so every map of this module keeps the order in which keys arrived.
// Setting an existing key replaces its value in place and keeps its position.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace creature {

template <typename K, typename V>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using LookupKey = std::conditional_t<std::is_same_v<K, std::string>, std::string_view, const K&>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> items) {
        for (const auto& item : items) {
            Set(item.first, item.second);
        }
    }
    OrderedMap(const OrderedMap& other) : _items(other._items) { RebuildIndex(); }
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) {
            _items = other._items;
            RebuildIndex();
        }
        return *this;
    }
    // Moving keeps the element buffer, so the index's views stay valid.
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    void Reserve(size_t count) {
        if (count > _items.capacity()) {
            _items.reserve(count);
            RebuildIndex();
        }
    }

    size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    iterator begin() { return _items.begin(); }
    iterator end() { return _items.end(); }
    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }
    const value_type& At(size_t index) const { return _items[index]; }

    V* Find(LookupKey key) {
        size_t i = IndexOf(key);
        return i == npos ? nullptr : &_items[i].second;
    }
    const V* Find(LookupKey key) const {
        size_t i = IndexOf(key);
        return i == npos ? nullptr : &_items[i].second;
    }
    bool Contains(LookupKey key) const { return IndexOf(key) != npos; }

    // Insert or replace (the position of an existing key does not change).
    V& Set(K key, V value) {
        size_t i = IndexOf(key);
        if (i != npos) {
            _items[i].second = std::move(value);
            return _items[i].second;
        }
        return Append(std::move(key), std::move(value));
    }

    // Insert only when absent; returns false when the key was already there.
    bool TryAdd(K key, V value) {
        if (IndexOf(key) != npos) {
            return false;
        }
        Append(std::move(key), std::move(value));
        return true;
    }

    // The value under key, default-constructed and appended when absent.
    V& operator[](LookupKey key) {
        size_t i = IndexOf(key);
        if (i != npos) {
            return _items[i].second;
        }
        return Append(K(key), V{});
    }

    void clear() {
        _items.clear();
        _index.clear();
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a._items == b._items; }

private:
    static constexpr size_t npos = static_cast<size_t>(-1);
    // Small maps (a combo, a timeline map of a few bones) are searched linearly; the index is
    // built only once a map grows past this size.
    static constexpr size_t kLinearLimit = 12;

    struct Hash {
        using is_transparent = void;
        size_t operator()(LookupKey key) const {
            if constexpr (std::is_same_v<K, std::string>) {
                return std::hash<std::string_view>{}(key);
            } else {
                return std::hash<K>{}(key);
            }
        }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(LookupKey a, LookupKey b) const { return a == b; }
    };

    size_t IndexOf(LookupKey key) const {
        if (_index.empty()) {
            for (size_t i = 0; i < _items.size(); ++i) {
                if (LookupKey(_items[i].first) == key) {
                    return i;
                }
            }
            return npos;
        }
        auto it = _index.find(key);
        return it == _index.end() ? npos : it->second;
    }

    V& Append(K key, V value) {
        bool moves = _items.size() == _items.capacity();
        _items.emplace_back(std::move(key), std::move(value));
        if (moves || _index.empty()) {
            RebuildIndex();
        } else {
            _index.emplace(IndexKey(_items.back().first), _items.size() - 1);
        }
        return _items.back().second;
    }

    void RebuildIndex() {
        _index.clear();
        if (_items.size() <= kLinearLimit) {
            return;
        }
        _index.reserve(_items.capacity());
        for (size_t i = 0; i < _items.size(); ++i) {
            _index.emplace(IndexKey(_items[i].first), i);
        }
    }

    // Text keys are indexed by views into _items; the index is rebuilt whenever the elements move
    // (growth, copy), never left pointing at old storage.
    using StoredKey = std::conditional_t<std::is_same_v<K, std::string>, std::string_view, K>;
    static StoredKey IndexKey(const K& key) { return StoredKey(key); }

    std::vector<value_type> _items;
    std::unordered_map<StoredKey, size_t, Hash, Equal> _index;
};

}  // namespace creature

namespace creature {

// An insertion-ordered map whose copies share one storage until one of them changes: a copy costs
// a reference count, and the first change to a shared map copies it (copy on change). Readers may
// use Identity() to recognise the same records in two holders. References and pointers a changing
// call returns are good only until the map is next copied.
template <typename K, typename V>
class SharedOrderedMap {
public:
    using Map = OrderedMap<K, V>;
    using value_type = typename Map::value_type;
    using const_iterator = typename Map::const_iterator;
    using LookupKey = typename Map::LookupKey;

    SharedOrderedMap() = default;
    SharedOrderedMap(std::initializer_list<value_type> items) : _map(std::make_shared<Map>(items)) {}

    size_t size() const { return _map ? _map->size() : 0; }
    bool empty() const { return size() == 0; }
    // Iteration is read-only, so walking a shared map never copies it.
    const_iterator begin() const { return _map ? std::as_const(*_map).begin() : Empty().begin(); }
    const_iterator end() const { return _map ? std::as_const(*_map).end() : Empty().end(); }
    const value_type& At(size_t index) const { return _map->At(index); }
    const V* Find(LookupKey key) const { return _map ? std::as_const(*_map).Find(key) : nullptr; }
    bool Contains(LookupKey key) const { return _map && _map->Contains(key); }

    V* Find(LookupKey key) { return Find(key, std::as_const(*this).Find(key) != nullptr); }
    V& Set(K key, V value) { return Own().Set(std::move(key), std::move(value)); }
    bool TryAdd(K key, V value) { return Own().TryAdd(std::move(key), std::move(value)); }
    V& operator[](LookupKey key) { return Own()[key]; }
    void Reserve(size_t count) { Own().Reserve(count); }
    void clear() { _map.reset(); }

    // The shared storage; null for an empty map that never held anything.
    const void* Identity() const { return _map.get(); }
    // Whether another map holds the same storage.
    bool Shared() const { return _map && _map.use_count() > 1; }

    friend bool operator==(const SharedOrderedMap& a, const SharedOrderedMap& b) {
        return a._map == b._map || (a.empty() && b.empty()) || (a._map && b._map && *a._map == *b._map);
    }

private:
    static const Map& Empty() {
        static const Map empty;
        return empty;
    }
    V* Find(LookupKey key, bool present) { return present ? Own().Find(key) : nullptr; }
    Map& Own() {
        if (!_map) {
            _map = std::make_shared<Map>();
        } else if (_map.use_count() > 1) {
            _map = std::make_shared<Map>(*_map);
        }
        return *_map;
    }

    std::shared_ptr<Map> _map;
};

}  // namespace creature
