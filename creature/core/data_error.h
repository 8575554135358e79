#pragma once
// The one error type of the creature data: a file or record that cannot be read, or a combo that
// cannot be mixed. Its text names the file, record and key concerned.

#include <stdexcept>
#include <string>

namespace creature::VorpelCore::VorpelMixer {

class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace creature::VorpelCore::VorpelMixer
