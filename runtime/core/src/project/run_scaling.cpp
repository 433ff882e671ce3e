/*
 * Converts linearly between a raw and an engineering range and keeps the numbers of that
 * conversion in a Conversion child element. ToEngineering adds the bias last and ToRaw takes it
 * off first, which makes them inverses.
 */
#include "project/run_scaling.h"

#include "common/number_text.h"
#include "common/xml_document.h"

namespace velmora {

void CRunScaling::LoadXml(CXmlDocument& doc) {
    // Without the child element the fields keep their present values.
    if (!doc.FindChildElement("Conversion")) return;
    Bias = TextToDouble(doc.GetChildAttribute("Bias"));
    MinRawRange = TextToDouble(doc.GetChildAttribute("MinRawRange"));
    MaxRawRange = TextToDouble(doc.GetChildAttribute("MaxRawRange"));
    MinEngRange = TextToDouble(doc.GetChildAttribute("MinEngRange"));
    MaxEngRange = TextToDouble(doc.GetChildAttribute("MaxEngRange"));
}

void CRunScaling::SaveXml(CXmlDocument& doc) const {
    doc.AddChildElement("Conversion");
    doc.SetChildAttribute("Bias", FormatGeneral(Bias));
    doc.SetChildAttribute("MinRawRange", FormatGeneral(MinRawRange));
    doc.SetChildAttribute("MaxRawRange", FormatGeneral(MaxRawRange));
    doc.SetChildAttribute("MinEngRange", FormatGeneral(MinEngRange));
    doc.SetChildAttribute("MaxEngRange", FormatGeneral(MaxEngRange));
}

// The raw limits must differ. With raw 0 to 1000, engineering 0 to 50 and bias 2, raw 500 gives
// 27.
double CRunScaling::ToEngineering(double raw) const {
    return MinEngRange + (raw - MinRawRange) / (MaxRawRange - MinRawRange) * (MaxEngRange - MinEngRange) + Bias;
}

// The engineering limits must differ. In the same example 27 gives back 500.
double CRunScaling::ToRaw(double engineering) const {
    return MinRawRange +
           ((engineering - Bias) - MinEngRange) / (MaxEngRange - MinEngRange) * (MaxRawRange - MinRawRange);
}

}  // namespace velmora
