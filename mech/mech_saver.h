#pragma once
// Where an equipped mech is saved. The web service client implements it; the
// garage's state only starts the request and does not wait for its result.

#include "mech/loadout_records.h"

namespace mech {

class IMechSaver {
public:
    virtual ~IMechSaver() = default;
    // Starts the save; the implementation copies what it needs before returning.
    virtual void RequestSaveCustomMech(const CustomMechInfo& mech) = 0;
};

}  // namespace mech
