/*
 * Converts linearly between a raw range and an engineering range, with a bias on the engineering
 * side, and keeps the five values as attributes of a "Conversion" element.
 */
#include "common/tag_scaling.h"

#include "common/number_text.h"
#include "common/xml_document.h"

namespace velmora {

void CTagScaling::LoadXml(CXmlDocument& doc) {
    // Without the element the present values stay.
    if (!doc.FindChildElement("Conversion")) return;
    Bias = TextToDouble(doc.GetChildAttribute("Bias"));
    MinRawRange = TextToDouble(doc.GetChildAttribute("MinRawRange"));
    MaxRawRange = TextToDouble(doc.GetChildAttribute("MaxRawRange"));
    MinEngRange = TextToDouble(doc.GetChildAttribute("MinEngRange"));
    MaxEngRange = TextToDouble(doc.GetChildAttribute("MaxEngRange"));
}

void CTagScaling::SaveXml(CXmlDocument& doc) const {
    doc.AddChildElement("Conversion");
    doc.SetChildAttribute("Bias", FormatShortest(Bias));
    doc.SetChildAttribute("MinRawRange", FormatShortest(MinRawRange));
    doc.SetChildAttribute("MaxRawRange", FormatShortest(MaxRawRange));
    doc.SetChildAttribute("MinEngRange", FormatShortest(MinEngRange));
    doc.SetChildAttribute("MaxEngRange", FormatShortest(MaxEngRange));
}

// An empty raw range makes ToEngineering divide by zero, and an empty engineering range does so in
// ToRaw, so this is the check to make before converting.
bool CTagScaling::HasEmptyRange() const { return MinRawRange == MaxRawRange || MinEngRange == MaxEngRange; }

double CTagScaling::ToEngineering(double raw) const {
    // With raw 0 to 4000, engineering 0 to 100 and bias 5, raw 1000 gives 25 + 5 = 30. Values
    // outside the range are extended, not clamped: 5000 gives 130.
    return MinEngRange + (raw - MinRawRange) / (MaxRawRange - MinRawRange) * (MaxEngRange - MinEngRange) + Bias;
}

double CTagScaling::ToRaw(double engineering) const {
    // The bias comes off first, as it was added last: 30 becomes 25, then raw 1000.
    return MinRawRange +
           ((engineering - Bias) - MinEngRange) / (MaxEngRange - MinEngRange) * (MaxRawRange - MinRawRange);
}

}  // namespace velmora
