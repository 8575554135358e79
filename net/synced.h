#pragma once
// A synchronised variable: a member of a NetworkedComponent whose value the
// server publishes to every observer.
//
//   class Stats : public net::NetworkedComponent {
//   public:
//       net::Synced<int16_t> Hp{this, "Hp", &Stats::OnHpChanged};   // bit 0
//       net::Synced<std::string> Name{this, "Name"};                 // bit 1
//       void NetworkHp(int16_t v) { Hp.Set(v); }
//   private:
//       void OnHpChanged(const int16_t& oldValue, const int16_t& newValue);
//   };
//
// Bits follow declaration order within each class level (at most 64 per
// level); a derived class starts its own level with its own mask. Set() marks
// the bit only when the value differs; Raw() writes without marking. Hooks run
// on clients, with the old and the new value, when an arriving value differs.

#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "net/codec.h"
#include "net/networked_component.h"

namespace net {

class SyncedBase {
public:
    SyncedBase(const SyncedBase&) = delete;
    SyncedBase& operator=(const SyncedBase&) = delete;
    virtual ~SyncedBase() = default;

    std::string_view Name() const { return _name; }
    int Bit() const { return _bit; }

    virtual void Write(NetworkWriter& writer) const = 0;
    virtual void ReadStaged(NetworkReader& reader) = 0;
    virtual void Commit(bool runHook) = 0;
    virtual void Discard() = 0;

protected:
    SyncedBase(NetworkedComponent* owner, std::type_index level, std::string_view name)
        : _owner(owner), _name(name) {
        _bit = owner->RegisterSynced(level, this);
    }
    void MarkDirty() { _owner->MarkDirty(_owner->LevelOf(this), _bit); }
    NetworkedComponent* _owner;

private:
    std::string_view _name;
    int _bit = 0;
};

template <typename T>
class Synced : public SyncedBase {
public:
    template <typename Owner>
    Synced(Owner* owner, std::string_view name, void (Owner::*hook)(const T&, const T&) = nullptr,
           T initial = T{})
        : SyncedBase(owner, std::type_index(typeid(Owner)), name), _value(std::move(initial)) {
        if (hook)
            _hook = [owner, hook](const T& oldValue, const T& newValue) {
                (owner->*hook)(oldValue, newValue);
            };
    }

    // With a starting value and no hook.
    template <typename Owner>
    Synced(Owner* owner, std::string_view name, std::nullptr_t, T initial)
        : Synced(owner, name, static_cast<void (Owner::*)(const T&, const T&)>(nullptr), std::move(initial)) {
    }

    const T& Get() const { return _value; }
    operator const T&() const { return _value; }
    const T* operator->() const { return &_value; }

    // The Network... setter: marks the change bit only when the value differs.
    void Set(T value) {
        if (_value == value)
            return;
        _value = std::move(value);
        MarkDirty();
    }
    // A plain write: the value changes here but is not published for it.
    T& Raw() { return _value; }
    // Publishes the value as it stands, after plain writes.
    void MarkChanged() { MarkDirty(); }

    void Write(NetworkWriter& writer) const override { net::Write(writer, _value); }
    void ReadStaged(NetworkReader& reader) override {
        _staged = net::Read<T>(reader);
        _hasStaged = true;
    }
    void Commit(bool runHook) override {
        if (!_hasStaged)
            return;
        _hasStaged = false;
        if (_staged == _value)
            return;
        T oldValue = std::exchange(_value, std::move(_staged));
        _staged = T{};
        if (runHook && _hook)
            _hook(oldValue, _value);
    }
    void Discard() override {
        _hasStaged = false;
        _staged = T{};
    }

private:
    T _value;
    T _staged{};
    bool _hasStaged = false;
    std::function<void(const T&, const T&)> _hook;
};

}  // namespace net
