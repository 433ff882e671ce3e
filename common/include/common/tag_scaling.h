#pragma once
// A tag's linear scaling between raw and engineering values (element "Conversion"),
// shared by both programs.
namespace velmora {

class CXmlDocument;

class CTagScaling {
public:
    double Bias = 0;
    double MinEngRange = 0;
    double MaxEngRange = 1000;
    double MinRawRange = 0;
    double MaxRawRange = 10;

    // Reads the "Conversion" child of the current tag element; without one the defaults stay.
    void LoadXml(CXmlDocument& doc);
    // Adds the "Conversion" child to the current tag element.
    void SaveXml(CXmlDocument& doc) const;

    // True when the raw or the engineering range is empty (its bounds are equal):
    // the conversions would then divide by zero.
    bool HasEmptyRange() const;

    // No range is checked: equal bounds give an infinite or undefined number.
    double ToEngineering(double raw) const;
    double ToRaw(double engineering) const;
};

}  // namespace velmora
