#pragma once
// Remote calls, declared once per class as a static member:
//
//   class Player : public net::NetworkedComponent {
//   public:
//       void CmdSetName(std::string name) { kCmdSetName.Send(*this, name); }
//   private:
//       void HandleCmdSetName(std::string name);
//       static const net::Command<Player, std::string> kCmdSetName;
//   };
//   // After the class (it must be complete), in the header:
//   inline const net::Command<Player, std::string> Player::kCmdSetName{"CmdSetName",
//   &Player::HandleCmdSetName};
//
// The declaration registers the call under its signature, the call name and
// the argument encodings in our own spelling ("CmdSetName(string)"), from
// which its wire id is made, so every build of this source speaks the same
// ids. A class whose call would share a signature with another class's names
// itself with `static constexpr std::string_view kNetworkName = "Player";`,
// which then leads the signature ("Player::CmdSetName(string)"). Two calls
// with one signature or one id are a start-up error (CallRegistry::Problems).
// Arguments travel in order, each through its codec. Commands run on the server and only for
// the connection that owns the object; client calls run on every observer;
// targeted calls on the owner alone.

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "net/codec.h"
#include "net/messages.h"
#include "net/network_writer_pool.h"
#include "net/networked_component.h"
#include "net/transport.h"

namespace net {

enum class CallKind : uint8_t { Command, ClientCall, TargetCall };

MessageType MessageTypeOf(CallKind kind);

struct CallInfo {
    CallKind Kind = CallKind::Command;
    std::string Name;
    std::string Signature;
    net::Channel Channel = Channel::Reliable;
    // Whether the call belongs to the class of this behaviour.
    std::function<bool(const NetworkedComponent&)> IsFor;
    // Reads the arguments and runs the handler; false when the arguments are
    // malformed (short, bad values, or bytes left over), in which case nothing ran.
    std::function<bool(NetworkedComponent&, NetworkReader&)> Invoke;
};

class CallRegistry {
public:
    // Returns the wire id. A second call with the same id (the same signature
    // or a hash collision) is not registered; it is listed in Problems().
    static uint32_t Register(CallInfo info);
    static const CallInfo* Find(uint32_t id);
    // One line per clash among the declared calls; servers and clients refuse
    // to start while there is any.
    static const std::vector<std::string>& Problems();
    // The wire id of a signature.
    static uint32_t IdOf(std::string_view signature);
    // Every registered id, in increasing order.
    static std::vector<uint32_t> Ids();
};

template <typename Owner>
concept NamedForNetwork = requires {
    { Owner::kNetworkName } -> std::convertible_to<std::string_view>;
};

template <typename Owner, typename... Args>
std::string CallSignature(std::string_view name) {
    std::string signature;
    if constexpr (NamedForNetwork<Owner>) signature = std::string(Owner::kNetworkName) + "::";
    signature += std::string(name) + "(";
    bool first = true;
    ((signature += (first ? "" : ",") + std::string(EncodingName<std::decay_t<Args>>()), first = false), ...);
    return signature + ")";
}

template <CallKind K, typename Owner, typename... Args>
class RemoteCall {
public:
    using Handler = void (Owner::*)(Args...);

    RemoteCall(std::string_view name, Handler handler, Channel channel = Channel::Reliable) : _name(name) {
        CallInfo info;
        info.Kind = K;
        info.Name = std::string(name);
        info.Signature = CallSignature<Owner, Args...>(name);
        info.Channel = channel;
        info.IsFor = [](const NetworkedComponent& b) { return dynamic_cast<const Owner*>(&b) != nullptr; };
        info.Invoke = [handler](NetworkedComponent& b, NetworkReader& reader) {
            auto* owner = dynamic_cast<Owner*>(&b);
            if (!owner)
                return false;
            std::tuple<std::decay_t<Args>...> values{Read<std::decay_t<Args>>(reader)...};
            if (!reader.Ok() || !reader.AtEnd())
                return false;
            std::apply([&](auto&... v) { (owner->*handler)(std::move(v)...); }, values);
            return true;
        };
        _channel = channel;
        _id = CallRegistry::Register(std::move(info));
    }

    void Send(Owner& self, const std::decay_t<Args>&... args) const {
        if (!self.CanSendCall(K, _name))
            return;
        PooledWriter writer;
        writer->WriteByte(static_cast<uint8_t>(MessageTypeOf(K)));
        writer->WriteVarUInt(self.NetId());
        writer->WriteByte(self.ComponentIndex());
        writer->WriteUInt32(_id);
        (Write(*writer, args), ...);
        self.SendCallMessage(K, _name, _channel, *writer);
    }

    uint32_t Id() const { return _id; }
    std::string_view Name() const { return _name; }

private:
    std::string_view _name;
    Channel _channel = Channel::Reliable;
    uint32_t _id = 0;
};

template <typename Owner, typename... Args>
using Command = RemoteCall<CallKind::Command, Owner, Args...>;
template <typename Owner, typename... Args>
using ClientCall = RemoteCall<CallKind::ClientCall, Owner, Args...>;
template <typename Owner, typename... Args>
using TargetCall = RemoteCall<CallKind::TargetCall, Owner, Args...>;

}  // namespace net
