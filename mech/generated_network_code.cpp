/*
 * Each function hands its record to the net::WriteRecord or net::ReadRecord template for the
 * record's type, whose net::Record specialisation lists the fields. Write is overloaded on the
 * pointer type, so the static type of the argument decides which list is used.
 */
#include "mech/generated_network_code.h"

namespace mech {

void GeneratedNetworkCode::Write(net::NetworkWriter& writer, const PartGenericInfo* value) {
    net::WriteRecord(writer, value);
}
void GeneratedNetworkCode::Write(net::NetworkWriter& writer, const PartStats* value) {
    net::WriteRecord(writer, value);
}
void GeneratedNetworkCode::Write(net::NetworkWriter& writer, const VorpelInfo* value) {
    net::WriteRecord(writer, value);
}
void GeneratedNetworkCode::Write(net::NetworkWriter& writer, const CustomInfo* value) {
    net::WriteRecord(writer, value);
}

// Yields a plain PartGenericInfo even where a full catalogue entry was written.
std::shared_ptr<PartGenericInfo> GeneratedNetworkCode::ReadPartGenericInfo(net::NetworkReader& reader) {
    return net::ReadRecord<PartGenericInfo>(reader);
}
std::shared_ptr<PartStats> GeneratedNetworkCode::ReadPartStats(net::NetworkReader& reader) {
    return net::ReadRecord<PartStats>(reader);
}
std::shared_ptr<VorpelInfo> GeneratedNetworkCode::ReadVorpelInfo(net::NetworkReader& reader) {
    return net::ReadRecord<VorpelInfo>(reader);
}
std::shared_ptr<CustomInfo> GeneratedNetworkCode::ReadCustomInfo(net::NetworkReader& reader) {
    return net::ReadRecord<CustomInfo>(reader);
}

}  // namespace mech
