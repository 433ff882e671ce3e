#pragma once
// BIFF8 record ids and fixed values of the workbook stream.
#include <cstddef>
#include <cstdint>

namespace velmora::tool::workbook::biff {

inline constexpr uint16_t kFormula = 0x0006;
inline constexpr uint16_t kEof = 0x000A;
inline constexpr uint16_t kFilePass = 0x002F;
inline constexpr uint16_t kFont = 0x0031;
inline constexpr uint16_t kContinue = 0x003C;
inline constexpr uint16_t kWindow1 = 0x003D;
inline constexpr uint16_t kCodePage = 0x0042;
inline constexpr uint16_t kBoundSheet = 0x0085;
inline constexpr uint16_t kMulRk = 0x00BD;
inline constexpr uint16_t kMulBlank = 0x00BE;
inline constexpr uint16_t kRString = 0x00D6;
inline constexpr uint16_t kXf = 0x00E0;
inline constexpr uint16_t kSst = 0x00FC;
inline constexpr uint16_t kLabelSst = 0x00FD;
inline constexpr uint16_t kExtSst = 0x00FF;
inline constexpr uint16_t kDimensions = 0x0200;
inline constexpr uint16_t kBlank = 0x0201;
inline constexpr uint16_t kNumber = 0x0203;
inline constexpr uint16_t kLabel = 0x0204;
inline constexpr uint16_t kBoolErr = 0x0205;
inline constexpr uint16_t kString = 0x0207;
inline constexpr uint16_t kWindow2 = 0x023E;
inline constexpr uint16_t kRk = 0x027E;
inline constexpr uint16_t kStyle = 0x0293;
inline constexpr uint16_t kBof = 0x0809;

inline constexpr uint16_t kBiff8Version = 0x0600;
inline constexpr uint16_t kBofGlobals = 0x0005;
inline constexpr uint16_t kBofWorksheet = 0x0010;
inline constexpr uint8_t kSheetTypeWorksheet = 0x00;

// Largest data part of one record; longer data goes on in CONTINUE records.
inline constexpr size_t kMaxRecordData = 8224;

// Option flags of a BIFF8 Unicode string.
inline constexpr uint8_t kStringHighByte = 0x01;
inline constexpr uint8_t kStringExtended = 0x04;
inline constexpr uint8_t kStringRich = 0x08;

// The cell XF every written cell uses: after the 15 style XFs.
inline constexpr uint16_t kCellXf = 15;

}  // namespace velmora::tool::workbook::biff
