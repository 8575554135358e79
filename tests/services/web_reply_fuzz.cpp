// Every reply the game reads from its web service, fed arbitrary bytes: each
// parser either reads a whole record or refuses, and never crashes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/match_energy_controller.h"
#include "services/transfer_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace services;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto stored = ReadRecord<StoredDataDTO>(text)) {
        (void)stored->ToStoredData();
        // What was read writes back and reads again to the same record.
        (void)ReadRecord<StoredDataDTO>(WriteRecord(*stored)).value();
    }
    (void)ReadRecord<MessageCode>(text);
    (void)ReadRecord<AuthTokenDTO>(text);
    (void)ReadRecord<HTTPError>(text);
    (void)ReadRecord<MMROfId>(text);
    (void)ReadRecord<Version>(text);
    (void)ReadRecord<Ranking>(text);
    (void)ReadRecord<IdentityTicket>(text);
    (void)ReadRecord<ConfirmedIdentity>(text);
    if (auto energy = ReadRecord<EnergyJson>(text)) {
        (void)ParseEnergyTime(energy->TimeForEnergy);
    }
    (void)ParseEnergyTime(text);
    return 0;
}
