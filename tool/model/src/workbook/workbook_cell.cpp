/*
 * Keeps a cell's type, kind of value, number and text consistent with each other. The setters
 * replace the four together through Assign, and the getters look at the kind of value rather than
 * the type, so a formula with a numeric result reads like a plain number.
 */
#include <cmath>
#include <limits>

#include "common/text_convert.h"
#include "workbook/workbook.h"

namespace velmora::tool {

namespace {

// Truncates toward zero, held within the int range; NaN gives 0.
int TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    // The limits are tested before the cast because converting a double outside the int range is
    // undefined. 3e9 gives 2147483647, while -2.7 passes both tests and becomes -2.
    if (value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

}  // namespace

int CWorkbookCell::GetInteger() const {
    int value = 0;
    GetInteger(value);
    return value;
}

bool CWorkbookCell::GetInteger(int& value) const {
    if (!HoldsNumber()) return false;
    value = TruncateToInt(m_number);
    return true;
}

double CWorkbookCell::GetDouble() const { return HoldsNumber() ? m_number : 0.0; }

const std::string& CWorkbookCell::Text() const {
    // Callers get a reference, so the answer for a cell without text has to outlive the call.
    static const std::string empty;
    return m_text ? *m_text : empty;
}

void CWorkbookCell::Assign(CellType type, Value value, double number, SharedText text) {
    m_type = type;
    m_value = value;
    m_number = number;
    m_text = std::move(text);
}

void CWorkbookCell::SetInteger(int value) { Assign(CellType::Integer, Value::Number, value, nullptr); }

bool CWorkbookCell::SetWString(std::string_view utf8) {
    if (!IsValidUtf8(utf8)) return false;
    Assign(CellType::WString, Value::Text, 0.0, std::make_shared<const std::string>(utf8));
    return true;
}

void CWorkbookCell::SetDouble(double value) { Assign(CellType::Double, Value::Number, value, nullptr); }

void CWorkbookCell::SetText(CellType textType, SharedText utf8) {
    Assign(textType, Value::Text, 0.0, std::move(utf8));
}

void CWorkbookCell::SetFormulaNumber(double result) { Assign(CellType::Formula, Value::Number, result, nullptr); }

void CWorkbookCell::SetFormulaText(SharedText result) {
    Assign(CellType::Formula, Value::Text, 0.0, std::move(result));
}

void CWorkbookCell::SetFormulaError() { Assign(CellType::Formula, Value::None, 0.0, nullptr); }

}  // namespace velmora::tool
