// A tag's address text as the project file or a user gives it, read as an
// address number and under each driver grammar.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/address_text.h"
#include "support/fuzz_check.h"

using namespace velmora::drivers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CAddressText text(std::string(reinterpret_cast<const char*>(data), size));
    (void)text.ToNumber();
    for (AddressGrammar grammar : {AddressGrammar::kFull, AddressGrammar::kFullWithoutOrBits, AddressGrammar::kDecimal}) {
        const auto address = text.ToTagAddress(grammar);
        // The decimal grammar knows no modifiers.
        if (address && grammar == AddressGrammar::kDecimal) FUZZ_CHECK(address->modifier == kModifierNone);
    }
    return 0;
}
