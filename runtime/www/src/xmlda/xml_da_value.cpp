#include <cmath>

#include "xmlda/xml_da_source.h"

namespace velmora::www {

bool ValuesEqual(const XmlDaValue& a, const XmlDaValue& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: return a.integer == b.integer;
    case 6:
    case 7: return std::fabs(a.real - b.real) < 1e-6;
    case 8: return a.text && b.text && *a.text == *b.text;
    default: return false;  // None, Time and unknown codes carry no comparable value
    }
}

}  // namespace velmora::www
