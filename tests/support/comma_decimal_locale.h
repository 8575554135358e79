#pragma once

#include <clocale>
#include <locale>
#include <string>

namespace testsupport {

// A decimal comma for both the C and the C++ locale while it lives; the C
// locale only where the system has one installed.
class CommaDecimalLocale {
public:
    CommaDecimalLocale() : _previousGlobal(std::locale::global(std::locale(std::locale::classic(), new Comma))) {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        _previousC = current ? current : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "es_ES.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name)) break;
    }
    ~CommaDecimalLocale() {
        std::setlocale(LC_NUMERIC, _previousC.c_str());
        std::locale::global(_previousGlobal);
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

private:
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::locale _previousGlobal;
    std::string _previousC;
};

}  // namespace testsupport
